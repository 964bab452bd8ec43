#pragma once
// The settings of the output ports, kept in "midioutputs.ini" in the program's folder: the
// mapper mode and Keep Ports, and per device (a section named by the device's name) its XG
// capacity, patch and kit files, port number, drum channels, reset kind, pacing delays and
// own reset message. The file is plain INI text that a user can read and edit.

#include <array>
#include <climits>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "core/MidiEnvironment.h"
#include "xg/XGCapabilities.h"

namespace cadenzo {

// What a port sends to reset its device: nothing, GM System On, XG System On, its own
// message ("Custom Reset") or the GS reset.
enum TDeviceType : uint8_t { dtNone = 0, dtGeneralMidi = 1, dtXG = 2, dtCustom = 3, dtGS = 4 };

struct TDeviceSettings {
    int XGParts = 16;
    int XGADParts = 0;
    int XGDrumSetups = 2;
    int XGEffects = 0;
    int XGExtensions = 0;
    std::string PatchFile, DrumKit, NoteKit, ControlKit;
    // The sort key of the port. A section without one takes the device's order when the ports
    // are built (see TOutputSettings::DeviceOr).
    static constexpr int NoPortNumber = INT32_MIN;
    int PortNumber = NoPortNumber;
    uint16_t DrumMask = 512;  // bit n: channel n+1 carries drums
    uint8_t DeviceType = dtGeneralMidi;
    std::array<TPortDirectory::TDelay, 9> Delays;  // per pacing class
    std::vector<uint8_t> CustomReset;              // the whole message, F0 to F7; empty: none
    bool MapperInsteadOf = false;

    TDeviceSettings();
    bool operator==(const TDeviceSettings&) const;
};

// What a port's module has for the XG editors: its counts of parts, A/D parts, drum setups and
// insertion effects and its extension level.
TXGCapabilities XGCapabilitiesOf(const TDeviceSettings& settings);

// The file's name; each program keeps one in its own folder.
constexpr const char* OutputSettingsFileName = "midioutputs.ini";

struct TOutputSettings {
    int MapperMode = 0;  // 0 own devices, 1 only the mapper, 2 the mapper instead of one device
    bool KeepPorts = false;
    // In mapper mode 2 the replaced device is opened as a device stream ("Mapper Stream Out").
    bool MapperStreamOut = false;
    // By device name, in the order first seen.
    std::vector<std::pair<std::string, TDeviceSettings>> Devices;

    // The settings of a device, the defaults when the file has none; without a port number in
    // the file the port number is the device's order.
    TDeviceSettings DeviceOr(const std::string& name, int order) const;
    void SetDevice(const std::string& name, const TDeviceSettings& settings);

    // Reads the text of the file; unknown sections and keys are kept out, values that do not
    // read keep their defaults.
    static TOutputSettings Parse(const std::string& text);
    // True when the text reads as settings: every line blank, a comment, a [section] or
    // key=value, and a key only within a section. An empty text holds no settings and is one.
    static bool IsSettingsText(const std::string& text);
    // The text of the file: the global keys, then every device's section.
    std::string Format() const;
};

// "midioutputs.ini" on disk: read when it changed since last seen, written atomically.
class TOutputSettingsFile {
public:
    explicit TOutputSettingsFile(std::string path) : path_(std::move(path)) {}

    const std::string& Path() const { return path_; }
    // The settings in the file (the defaults when there is none); remembers the file's age.
    TOutputSettings Load();
    // Writes the settings (write to a temporary file, then rename); throws ECadenzoError when it
    // cannot, leaving the old file as it was. Remembers the new age.
    void Save(const TOutputSettings& settings);
    // True when the file's age differs from the one remembered (another program saved it).
    bool Changed() const;

private:
    // The file's modification time in the file clock's ticks (which may be negative).
    static constexpr int64_t kNoFile = INT64_MIN;
    int64_t age() const;
    std::string path_;
    int64_t knownAge_ = kNoFile;
};

// "f07e7f0901f7" for F0 7E 7F 09 01 F7 (two lower-case digits a byte).
std::string HexText(const std::vector<uint8_t>& bytes);
// Pair by pair; a pair that is not hexadecimal ends the reading.
std::vector<uint8_t> BytesOfHex(const std::string& text);

}  // namespace cadenzo
