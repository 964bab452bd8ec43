// The texts with which events describe themselves in the event lists.

#include <cstdio>
#include <cstdlib>

#include "core/FileText.h"
#include "core/TrackEvent.h"

namespace cadenzo {
namespace {

// The text is built in a 64-byte buffer, so snprintf cuts any longer output to 63 characters and
// still ends it with a NUL. The patterns used in this file are short number formats well within
// that limit.
std::string format(const char* pattern, auto... values) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, pattern, values...);
    return buffer;
}

// Both tables are indexed by sharps + 7: index 0 is seven flats, 7 is no sharps or flats, and 14
// is seven sharps. A given index gives the major name here and its minor name in the table below.
const char* const keyNamesMajor[15] = {"Cb", "Gb", "Db", "Ab", "Eb", "Bb", "F", "C",
                                       "G",  "D",  "A",  "E",  "B",  "F#", "C#"};
const char* const keyNamesMinor[15] = {"Ab", "Eb", "Bb", "F",  "C",  "G",  "D", "A",
                                       "E",  "B",  "F#", "C#", "G#", "D#", "A#"};

// sharps is a signed count, negative for flats. Mode 1 picks the minor names and suffix, and every
// other mode is treated as major. A count outside -7..7 falls back to a number, so sharps -9 with
// mode 0 gives "9 Flat(s) Major".
std::string keySignatureText(int sharps, int mode) {
    std::string text;
    if (sharps >= -7 && sharps <= 7)
        text = (mode == 1 ? keyNamesMinor : keyNamesMajor)[sharps + 7];
    else
        text = std::to_string(std::abs(sharps)) + " " + (sharps < 0 ? "Flat(s)" : "Sharp(s)");
    return text + (mode == 1 ? " Minor" : " Major");
}

// The one-byte manufacturer identifiers.
const char* manufacturerName(int id) {
    // Ids below 0x60 index this table directly, and a null entry comes back as an empty string
    // rather than a null pointer.
    static const char* const names[0x60] = {
        nullptr,
        "Sequential Circuits",
        "Big Briar",
        "Octave/Plateau",
        "Moog",
        "Passport Designs",
        "Lexicon",
        "Kurzweil",
        "Fender",
        "Gulbransen",
        "AKG Acoustics",
        "Voyce Music",
        "Waveframe",
        "ADA Signal Processors",
        "Garfield Electronics",
        "Ensoniq",
        "Oberheim",
        "Apple Computer",
        "Grey Matter Response",
        "Digidesign",
        "Palm Tree Instruments",
        "JL Cooper Electronics",
        "Lowrey",
        "Adams-Smith",
        "E-mu Systems",
        "Harmony Systems",
        "ART",
        "Baldwin",
        "Eventide",
        "Inventronics",
        "Key Concepts",
        "Clarity",
        "Passac",
        "SIEL",
        "Synthaxe",
        "Stepp",
        "Hohner",
        "Twister",
        "Solton",
        "Jellinghaus MS",
        "Southworth Music Systems",
        "PPG",
        "JEN",
        "SSL",
        "Audio Veritrieb",
        "Neve",
        "Soundtracs",
        "Elka",
        "Dynacord",
        "Viscount",
        "Drawmer",
        "Clavia Digital Instruments",
        "Audio Architecture",
        "General Music",
        "Cheetah Marketing",
        "C.T.M.",
        "Simmons",
        "Soundcraft Electronics",
        "Steinberg",
        "Wersi",
        "AVAB",
        "Digigram",
        "Waldorf Electronics",
        "Quasimidi",
        "Kawai",
        "Roland",
        "Korg",
        "Yamaha",
        "Casio",
        nullptr,
        "Kamiya Studio",
        "Akai",
        "Japan Victor",
        "Meisosha",
        "Hoshino Gakki",
        "Fujitsu",
        "Sony",
        "Nisshin Onpa",
        "TEAC",
        nullptr,
        "Matsushita Electric",
        "Fostex",
        "Zoom",
        "Midori Electronics",
        "Matsushita Communication",
        "Suzuki Musical",
        "Fuji Sound",
        "Acoustic Technical Laboratory",
        nullptr,
        "Faith",
        "Internet Corporation",
        nullptr,
        "Seekers",
        nullptr,
        nullptr,
        "SD Card Association",
    };
    // From 0x60 to 0x7F only three ids have names and the rest give an empty string; 0x80 and
    // above give "Unknown".
    if (id >= 0x80) return "Unknown";
    if (id < 0x60) return names[id] ? names[id] : "";
    switch (id) {
        case 0x7D:
            return "Educational";
        case 0x7E:
            return "Universal Non-Realtime";
        case 0x7F:
            return "Universal Realtime";
        default:
            return "";
    }
}

// low must lie in 0x30..0x3F, which gsText checks before calling. Slot 7 is null, and the caller
// then falls back to "GS".
const char* gsEffectName(int low) {
    static const char* const names[16] = {
        "GS Reverb Type",  "GS Reverb Depth",   "GS Reverb Pre-LPF",      "GS Reverb Level",
        "GS Reverb Time",  "GS Reverb Delay",   "GS Reverb Chorus Level", nullptr,
        "GS Chorus Type",  "GS Chorus Pre-LPF", "GS Chorus Level",        "GS Chorus Feedback",
        "GS Chorus Delay", "GS Chorus Rate",    "GS Chorus Depth",        "GS Chorus Ch Send"};
    return names[low - 0x30];
}

const char* gsPartParameterName(int parameter) {
    switch (parameter) {
        case 0x03:
            return "Pitch Bend";
        case 0x14:
            return "Assign Mode";
        case 0x15:
            return "Inst Type";
        case 0x19:
            return "Volume";
        case 0x1C:
            return "Random Pan";
        case 0x30:
            return "Vibrato Rate";
        case 0x31:
            return "Vibrato Depth";
        case 0x32:
            return "Cutoff Freq";
        case 0x33:
            return "Resonance";
        case 0x34:
            return "Attack";
        case 0x35:
            return "Delay";
        case 0x36:
            return "Release";
        case 0x37:
            return "Vibrato Delay";
        case 0x40:
            return "Pitch";
        default:
            return "Unknown";
    }
}

// A Roland GS data set (command 12 hex) to an address 40 xx xx.
bool isGSDataSet(const TSysExEvent& e) {
    // The length test requires at least 9 bytes, so that the address bytes 5 to 7 and the data
    // byte 8 that gsText reads belong to the message.
    return e.ByteAt(1) == 0x41 && e.ByteAt(3) == 0x42 && e.ByteAt(4) == 0x12 && e.SysExLength >= 9;
}

std::string gsText(const TSysExEvent& e) {
    // The three address bytes and the first data byte are read at fixed places after the header.
    const int high = e.ByteAt(5), mid = e.ByteAt(6), low = e.ByteAt(7), data = e.ByteAt(8);
    if (high != 0x40) return "Roland";
    if (mid == 0x01 && low == 0x10) return "GS Part Reserve";
    if (mid == 0x01 && low >= 0x30 && low <= 0x3F) {
        const char* name = gsEffectName(low);
        return name ? std::string(name) + " " + std::to_string(data) : "GS";
    }
    // Values of mid from 0x10 to 0x1F address the per-part blocks.
    if ((mid & 0xF0) == 0x10) {
        // Parts are numbered 1-16 in the block order 11-19, 10, 1A-1F.
        const int block = mid & 0x0F;
        // Worked through: block 0 gives part 10, blocks 1 to 9 keep their number, and 0xA to 0xF
        // become 11 to 16. So mid 0x1A gives block 10 and part 11.
        const int part = block == 0 ? 10 : block <= 9 ? block : block + 1;
        std::string text = "GS Part " + std::to_string(part) + " ";
        // Parameter 0x02 is the receive channel: data 16 reads Off, and any other value is shown
        // one higher, so 0 shows as channel 1.
        if (low == 0x02)
            return text + "RX Chan" + (data == 16 ? std::string(" Off") : std::to_string(data + 1));
        return text + gsPartParameterName(low);
    }
    return "GS";
}

// The bytes summed run from index 5 up to SysExLength - 2, and the byte at SysExLength - 1 is
// compared. The outer % 128 turns a sum that is already a multiple of 128 into 0 rather than 128.
// For a sum of 300, 300 % 128 is 44, so 84 is expected.
bool gsChecksumFails(const TSysExEvent& e) {
    // Address and data run from byte 5 to the byte before the checksum; the message ends
    // with the checksum and F7.
    int sum = 0;
    for (int i = 5; i < e.SysExLength - 1; ++i)
        sum += e.SysExData[i];
    return e.ByteAt(e.SysExLength - 1) != (128 - sum % 128) % 128;
}

// Sub-ids 1 to 8 give a leading space and a name, and 6 and 7 share one name. Any other sub-id
// adds nothing, so the manufacturer text stands alone.
std::string universalRealtimeText(int subId) {
    static const char* const names[9] = {
        nullptr,          "Midi Time Code",       "Midi Show Control",    "Notation Information",
        "Device Control", "Real Time MTC Cueing", "Midi Machine Control", "Midi Machine Control",
        "Midi Tuning"};
    return subId >= 1 && subId <= 8 ? std::string(" ") + names[subId] : std::string();
}

}  // namespace

// Below 0x80 the byte is data, not a status. From 0x80 to 0xEF the high nibble picks the name and
// the channel is ignored, so 0x93 gives index 1, "Note On". From 0xF0 up the low nibble indexes
// the system names.
const char* StatusName(uint8_t status) {
    static const char* const channelNames[7] = {
        "Note Off",       "Note On",          "Polyphonic Key Pressure", "Control Change",
        "Program Change", "Channel Pressure", "Pitch Wheel Change"};
    static const char* const systemNames[16] = {"System Exclusive",
                                                "Midi Time Code Quarter Frame",
                                                "Song Position Pointer",
                                                "Song Select",
                                                "Undefined",
                                                "Undefined",
                                                "Tune Request",
                                                "End of Exclusive",
                                                "Timing Clock",
                                                "Undefined",
                                                "Start",
                                                "Continue",
                                                "Stop",
                                                "Undefined",
                                                "Active Sensing",
                                                "Reset"};
    if (status < 0x80) return "Undefined";
    if (status < 0xF0) return channelNames[(status >> 4) - 8];
    return systemNames[status - 0xF0];
}

// A type not listed here is shown with its decimal number and no space after the word, and
// "Illegal Type" is used from 0x80 up.
std::string MetaTypeName(uint8_t type) {
    switch (type) {
        case mtSequenceNumber:
            return "Sequence Number";
        case mtText:
            return "Text";
        case mtCopyright:
            return "Copyright";
        case mtTrackName:
            return "Sequence/Track Name";
        case mtInstrument:
            return "Instrument";
        case mtLyric:
            return "Lyric";
        case mtMarker:
            return "Marker";
        case mtCuePoint:
            return "Cue Point";
        case mtProgramName:
            return "Program Name";
        case mtDeviceName:
            return "Device Name";
        case mtChannelPrefix:
            return "IMA Channeel Prefix";
        case mtPort:
            return "CW Rogue Port";
        case mtEndOfTrack:
            return "End of Track";
        case mtTempo:
            return "Tempo";
        case mtSmpteOffset:
            return "SMPTE Offset";
        case mtTimeSignature:
            return "Time Signature";
        case mtKeySignature:
            return "Key Signature";
        case mtSequencerSpecific:
            return "Proprietary";
        default:
            return type < 0x80 ? "Unknown" + std::to_string(type)
                               : "Illegal Type " + std::to_string(type);
    }
}

std::string TTrackEvent::StatusName() const {
    return cadenzo::StatusName(Status);
}

// When ControlIndex finds no control kind, Data2 is formatted as dkOther. Otherwise the kind's
// display kind is used, and kinds flagged cfCentred are shown relative to ValueCenter().
std::string TTrackEvent::ControlValueText(const TMidiEnvironment& env) const {
    const TDisplaySettings& display = env.Display;
    int kind;
    if (!ControlIndex(kind)) return display.FormatValue(dkOther, Data2);
    const TControlKind& info = ControlKindInfo(kind);
    if (info.Flags & cfCentred)
        return display.FormatCenteredValue(info.DisplayKind, GetControlValue(), ValueCenter());
    return display.FormatValue(info.DisplayKind, GetControlValue());
}

// A control change is named by its controller alone, without the status name. Note off, note on
// and key pressure add the note name and value. Program change, channel pressure and pitch wheel
// add the value only, and system statuses give the status name alone.
std::string TTrackEvent::Description(const TMidiEnvironment& env) const {
    const uint8_t type = Status & 0xF0;
    if (type == 0xB0) return std::string(ControllerName(Data1)) + " " + ControlValueText(env);
    std::string text = StatusName();
    if (type >= 0x80 && type <= 0xA0)
        text += " " + env.Display.NoteName(Data1) + " " + ControlValueText(env);
    else if (type >= 0xC0 && type <= 0xE0)
        text += " " + ControlValueText(env);
    return text;
}

std::string TMetaEvent::Description(const TMidiEnvironment&) const {
    // The trailing space stays even for types that add nothing after it.
    std::string text = MetaTypeName(MetaType) + " ";
    switch (MetaType) {
        case mtChannelPrefix:
            // The channel prefix is shown one-based, so a stored 0 reads 1.
            return text + std::to_string(MetaData[0] + 1);
        case mtPort:
            return text + std::to_string(MetaData[0]);
        case mtTempo: {
            // Only the low 24 bits of the value count, taken as microseconds per beat: 500000
            // gives 60000000 / 500000 = 120 BPM. A zero value shows 0 instead of dividing, and
            // %.4g keeps four significant digits.
            const uint32_t us = MetaValue() & 0xFFFFFF;
            return text + format("%.4g BPM", us ? 60000000.0 / us : 0.0);
        }
        case mtTimeSignature:
            return text + TimeSignatureText(*this);
        case mtKeySignature:
            // MetaData[1] is read as a signed byte so that flats come out negative, and
            // MetaData[0] is the mode.
            return text + keySignatureText(static_cast<int8_t>(MetaData[1]), MetaData[0]);
        default:
            return text;
    }
}

// Raw values are shown in hex, with multi-byte fields listed from the highest data index down to
// the lowest.
std::string TMetaEvent::DataText(const TMidiEnvironment&) const {
    switch (MetaType) {
        case mtSequenceNumber:
        case mtChannelPrefix:
        case mtPort:
        case mtTempo:
            return format("$%x", MetaValue());
        case mtSmpteOffset: {
            std::string text;
            // The five offset bytes run from index 4 down to 0, each followed by a space.
            for (int i = 4; i >= 0; --i)
                text += format("$%x ", MetaData[i]);
            return text;
        }
        case mtTimeSignature:
            return format("$%x $%x $%x $%x", MetaData[3], MetaData[2], MetaData[1], MetaData[0]);
        case mtKeySignature:
            return format("$%x $%x", MetaData[1], MetaData[0]);
        default:
            return {};
    }
}

std::string TStringEvent::DataText(const TMidiEnvironment& env) const {
    // A device-name event shows the text that DeviceNameText derives with the environment, not its
    // raw Text.
    if (MetaType == mtDeviceName) return FileTextToUtf8(DeviceNameText(env));
    if (MetaType != mtSequencerSpecific) return FileTextToUtf8(Text);
    std::string text;
    // Sequencer-specific data can be any bytes, so each byte is shown as two hex digits and the
    // text is not converted.
    for (char c : Text)
        text += format("$%02x ", static_cast<uint8_t>(c));
    return text;
}

std::string TSysExEvent::Description(const TMidiEnvironment& env) const {
    // With no data there is nothing to read a manufacturer from.
    if (SysExLength <= 0) return "None";
    const int manufacturer = ManufacturerID();
    std::string text = manufacturerName(manufacturer);
    switch (manufacturer) {
        case 0x41:
            // The reset test comes first, so that a reset is not described by gsText.
            if (IsGSReset())
                text = "GS Reset";
            else if (isGSDataSet(*this))
                text = gsText(*this);
            // This is tested apart from the choice above, so a failed checksum is also reported
            // when the text came from IsGSReset.
            if (isGSDataSet(*this) && gsChecksumFails(*this)) text += " Checksum Failed";
            break;
        case 0x43:
            if (ModelID() == 0x4B) {
                text += " QS300";
                if (IsQS300VoiceBulk()) {
                    // The voice number is shown one-based. The name follows only when the
                    // environment supplies SysExTexts, and without it the text ends in a space.
                    text += " " + std::to_string(VoiceNumber() + 1) + " ";
                    if (env.SysExTexts) text += env.SysExTexts->QS300VoiceName(*this);
                }
            } else if (ModelID() == 0x4C) {
                if (IsXGSystemOn())
                    text = "XG Reset";
                else
                    text = env.SysExTexts ? env.SysExTexts->XGText(*this, env) : "XG";
            }
            break;
        case 0x7E:
            if (IsGMReset()) text = "GM Level 1 Reset";
            break;
        case 0x7F:
            // Byte 3 is taken as the sub-id for the name appended to the manufacturer text.
            text += universalRealtimeText(ByteAt(3));
            break;
        default:
            break;
    }
    return text;
}

}  // namespace cadenzo
