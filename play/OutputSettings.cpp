/*
 * Reads, writes and watches the INI text of the output port settings. Parse walks the text line by
 * line. A [section] line selects either the global section or a device entry, which is created the
 * first time that name is seen. Each key=value line goes to the global keys or to applyDeviceKey.
 * Keys are matched regardless of case, section names exactly. Format writes the same keys back.
 * TOutputSettingsFile remembers the file's modification time at each Load and Save, so Changed can
 * tell when something else rewrote it.
 */
#include "play/OutputSettings.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <sstream>

#include "core/Errors.h"
#include "core/FileIO.h"
#include "core/ValueDisplay.h"

#include <filesystem>

namespace cadenzo {

TXGCapabilities XGCapabilitiesOf(const TDeviceSettings& settings) {
    TXGCapabilities caps;
    caps.Parts = settings.XGParts;
    caps.ADParts = settings.XGADParts;
    caps.DrumSetups = settings.XGDrumSetups;
    caps.Effects = settings.XGEffects;
    caps.Extensions = settings.XGExtensions;
    return caps;
}
namespace {

constexpr const char* kGlobalSection = "Cadenzo Outputs";

// Strips white space at both ends. The cast to unsigned char keeps isspace defined for bytes above
// 127. For example, "  Drum Kit " becomes "Drum Kit".
std::string trim(std::string s) {
    const auto blank = [](unsigned char c) { return std::isspace(c) != 0; };
    s.erase(s.begin(), std::find_if_not(s.begin(), s.end(), blank));
    s.erase(std::find_if_not(s.rbegin(), s.rend(), blank).base(), s.end());
    return s;
}

std::string lower(std::string s) {
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// Leaves target unchanged when the text is not a number, so a bad value keeps the default or the
// earlier value.
void readInt(const std::string& value, int& target) {
    int n;
    if (ParseTrimmed(value, n)) target = n;
}

// Any non-zero number reads as true: "2" gives true, "0" gives false, and "yes" leaves target as
// it was.
void readBool(const std::string& value, bool& target) {
    int n;
    if (ParseTrimmed(value, n)) target = n != 0;
}

void applyDeviceKey(TDeviceSettings& d, const std::string& key, const std::string& value) {
    const std::string k = lower(key);
    int n = 0;
    // Keys are compared lower-cased; values are kept as given. Drum Mask keeps only the low 16
    // bits, and a Device Type outside 0 to 4 is ignored. The delay-unit test comes first because
    // "delay unit 3" also begins with "delay ". "Delay Unit 3=1" gives k.substr(11) = "3" and
    // marks delay 3 as counted in ticks, while "Delay 3=20" sets its value to 20. Indexes outside
    // 0 to 8 are dropped.
    if (k == "xg number of parts")
        readInt(value, d.XGParts);
    else if (k == "xg number of ad parts")
        readInt(value, d.XGADParts);
    else if (k == "xg number of drum setups")
        readInt(value, d.XGDrumSetups);
    else if (k == "xg number of effects")
        readInt(value, d.XGEffects);
    else if (k == "xg extensions")
        readInt(value, d.XGExtensions);
    else if (k == "patch file")
        d.PatchFile = value;
    else if (k == "drum kit")
        d.DrumKit = value;
    else if (k == "note kit")
        d.NoteKit = value;
    else if (k == "control kit")
        d.ControlKit = value;
    else if (k == "port number")
        readInt(value, d.PortNumber);
    else if (k == "drum mask" && ParseTrimmed(value, n))
        d.DrumMask = static_cast<uint16_t>(n);
    else if (k == "device type" && ParseTrimmed(value, n) && n >= 0 && n <= 4)
        d.DeviceType = static_cast<uint8_t>(n);
    else if (k == "custom reset")
        d.CustomReset = BytesOfHex(trim(value));
    else if (k == "mapper instead of")
        readBool(value, d.MapperInsteadOf);
    else if (k.rfind("delay unit ", 0) == 0 && ParseTrimmed(k.substr(11), n) && n >= 0 && n < 9)
        readBool(value, d.Delays[static_cast<size_t>(n)].InTicks);
    else if (k.rfind("delay ", 0) == 0 && ParseTrimmed(k.substr(6), n) && n >= 0 && n < 9)
        readInt(value, d.Delays[static_cast<size_t>(n)].Value);
}

}  // namespace

TDeviceSettings::TDeviceSettings() {
    for (int i = 0; i < 9; ++i)
        Delays[static_cast<size_t>(i)] = TPortDirectory::DefaultDelay(static_cast<TDelayType>(i));
}

bool TDeviceSettings::operator==(const TDeviceSettings& o) const {
    for (size_t i = 0; i < 9; ++i)
        if (Delays[i].Value != o.Delays[i].Value || Delays[i].InTicks != o.Delays[i].InTicks)
            return false;
    return XGParts == o.XGParts && XGADParts == o.XGADParts && XGDrumSetups == o.XGDrumSetups &&
           XGEffects == o.XGEffects && XGExtensions == o.XGExtensions && PatchFile == o.PatchFile &&
           DrumKit == o.DrumKit && NoteKit == o.NoteKit && ControlKit == o.ControlKit &&
           PortNumber == o.PortNumber && DrumMask == o.DrumMask && DeviceType == o.DeviceType &&
           CustomReset == o.CustomReset && MapperInsteadOf == o.MapperInsteadOf;
}

// Writes two lower-case digits per byte: "%.2x" pads 0x0A to "0a". An empty vector gives an empty
// string.
std::string HexText(const std::vector<uint8_t>& bytes) {
    std::string text;
    char pair[3];
    for (uint8_t b : bytes) {
        std::snprintf(pair, sizeof pair, "%.2x", b);
        text += pair;
    }
    return text;
}

std::vector<uint8_t> BytesOfHex(const std::string& text) {
    std::vector<uint8_t> bytes;
    // Reads whole pairs only, so a trailing odd digit is dropped: "f07" gives the single byte
    // 0xF0.
    for (size_t i = 0; i + 1 < text.size(); i += 2) {
        int value = 0;
        for (size_t j = i; j < i + 2; ++j) {
            const int c = std::tolower(static_cast<unsigned char>(text[j]));
            // Returns the bytes read before the first pair that has a non-hex digit, so "f0zz7e"
            // gives only 0xF0.
            if (!std::isxdigit(c)) return bytes;
            value = value * 16 + (std::isdigit(c) ? c - '0' : c - 'a' + 10);
        }
        bytes.push_back(static_cast<uint8_t>(value));
    }
    return bytes;
}

TDeviceSettings TOutputSettings::DeviceOr(const std::string& name, int order) const {
    TDeviceSettings settings;
    // There is no early exit, so the last entry with that name wins; SetDevice and Parse keep
    // names unique.
    for (const auto& [device, stored] : Devices)
        if (device == name) settings = stored;
    // A device with no Port Number key sorts by its order. For example, with order 3, PortNumber
    // becomes 3.
    if (settings.PortNumber == TDeviceSettings::NoPortNumber) settings.PortNumber = order;
    return settings;
}

void TOutputSettings::SetDevice(const std::string& name, const TDeviceSettings& settings) {
    for (auto& [device, stored] : Devices) {
        if (device == name) {
            stored = settings;
            return;
        }
    }
    Devices.emplace_back(name, settings);
}

TOutputSettings TOutputSettings::Parse(const std::string& text) {
    TOutputSettings result;
    std::istringstream in(text);
    std::string line, section;
    // Points into result.Devices. It is looked up again after each emplace_back, because adding an
    // entry can move the vector's elements.
    TDeviceSettings* device = nullptr;
    while (std::getline(in, line)) {
        line = trim(line);
        if (line.empty() || line[0] == ';' || line[0] == '#') continue;
        if (line.front() == '[' && line.back() == ']') {
            section = line.substr(1, line.size() - 2);
            device = nullptr;
            // Entering the global section leaves device null, so device keys there are ignored. A
            // repeated device section reuses the first entry instead of adding another.
            if (section != kGlobalSection) {
                if (std::none_of(result.Devices.begin(), result.Devices.end(),
                                 [&](const auto& d) { return d.first == section; }))
                    result.Devices.emplace_back(section, TDeviceSettings());
                for (auto& [name, settings] : result.Devices)
                    if (name == section) device = &settings;
            }
            continue;
        }
        // The line is split at the first '=', so a value may itself contain '='. A key before any
        // section is skipped: section is then empty and device is null.
        const size_t equals = line.find('=');
        if (equals == std::string::npos) continue;
        const std::string key = trim(line.substr(0, equals)), value = trim(line.substr(equals + 1));
        if (section == kGlobalSection) {
            if (lower(key) == "mapper mode")
                readInt(value, result.MapperMode);
            else if (lower(key) == "keep ports")
                readBool(value, result.KeepPorts);
            else if (lower(key) == "mapper stream out")
                readBool(value, result.MapperStreamOut);
        } else if (device) {
            applyDeviceKey(*device, key, value);
        }
    }
    return result;
}

// Applies the same line rules as Parse but only checks the shape. It returns false for a key=value
// line before any section, or for a line that is neither a comment, a section nor a key.
bool TOutputSettings::IsSettingsText(const std::string& text) {
    std::istringstream in(text);
    std::string line;
    bool inSection = false;
    while (std::getline(in, line)) {
        line = trim(line);
        if (line.empty() || line[0] == ';' || line[0] == '#') continue;
        if (line.front() == '[' && line.back() == ']') {
            inSection = true;
            continue;
        }
        if (!inSection || line.find('=') == std::string::npos) return false;
    }
    return true;
}

// Patch File is always written, even when empty. Empty kit names and an unset port number are left
// out, so a later load falls back to the defaults and to the device's order.
std::string TOutputSettings::Format() const {
    std::ostringstream out;
    out << "[" << kGlobalSection << "]\n"
        << "Mapper Mode=" << MapperMode << "\n"
        << "Keep Ports=" << (KeepPorts ? 1 : 0) << "\n"
        << "Mapper Stream Out=" << (MapperStreamOut ? 1 : 0) << "\n";
    for (const auto& [name, d] : Devices) {
        out << "\n[" << name << "]\n"
            << "XG Number of Parts=" << d.XGParts << "\n"
            << "XG Number of AD Parts=" << d.XGADParts << "\n"
            << "XG Number of Drum Setups=" << d.XGDrumSetups << "\n"
            << "XG Number of Effects=" << d.XGEffects << "\n"
            << "XG Extensions=" << d.XGExtensions << "\n"
            << "Patch File=" << d.PatchFile << "\n";
        if (!d.DrumKit.empty()) out << "Drum Kit=" << d.DrumKit << "\n";
        if (!d.NoteKit.empty()) out << "Note Kit=" << d.NoteKit << "\n";
        if (!d.ControlKit.empty()) out << "Control Kit=" << d.ControlKit << "\n";
        if (d.PortNumber != TDeviceSettings::NoPortNumber)
            out << "Port Number=" << d.PortNumber << "\n";
        out << "Drum Mask=" << d.DrumMask << "\n"
            << "Device Type=" << int{d.DeviceType} << "\n";
        for (size_t i = 0; i < 9; ++i)
            out << "Delay " << i << "=" << d.Delays[i].Value << "\n";
        for (size_t i = 0; i < 9; ++i)
            out << "Delay Unit " << i << "=" << (d.Delays[i].InTicks ? 1 : 0) << "\n";
        out << "Custom Reset=" << HexText(d.CustomReset) << "\n"
            << "Mapper Instead Of=" << (d.MapperInsteadOf ? 1 : 0) << "\n";
    }
    return out.str();
}

}  // namespace cadenzo

namespace cadenzo {

// The error_code overload makes a missing or unreadable file yield kNoFile instead of throwing.
// The raw clock count is only ever compared for equality.
int64_t TOutputSettingsFile::age() const {
    std::error_code error;
    const auto time = std::filesystem::last_write_time(path_, error);
    if (error) return kNoFile;
    return static_cast<int64_t>(time.time_since_epoch().count());
}

// The age is stored before the file is read, so Changed reports any write made after this point.
TOutputSettings TOutputSettingsFile::Load() {
    knownAge_ = age();
    if (knownAge_ == kNoFile) return TOutputSettings();
    try {
        const std::vector<uint8_t> bytes = ReadWholeFile(path_);
        return TOutputSettings::Parse(std::string(bytes.begin(), bytes.end()));
    } catch (const ECadenzoError&) {
        return TOutputSettings();  // an unreadable file counts as none: the defaults hold
    }
}

// If WriteFileAtomically throws, knownAge_ keeps its old value. After a successful write the new
// age is stored, so this program's own save does not count as a change.
void TOutputSettingsFile::Save(const TOutputSettings& settings) {
    const std::string text = settings.Format();
    WriteFileAtomically(path_, std::vector<uint8_t>(text.begin(), text.end()));
    knownAge_ = age();
}

// Any difference counts, including the file appearing or disappearing, since a missing file has
// the age kNoFile.
bool TOutputSettingsFile::Changed() const {
    return age() != knownAge_;
}

}  // namespace cadenzo
