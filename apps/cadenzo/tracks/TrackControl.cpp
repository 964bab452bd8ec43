/*
 * Converts the grid's columns to and from a column-set image made of streamed component records,
 * and supplies the name tables and choices used by the column dialog. A record is a four-byte
 * signature, the class name, an empty component name, name/value property pairs ended by an empty
 * name, and an empty child list; readRecord checks these parts in the order writeRecord produces
 * them. The identifier and name tables are indexed by the enum values, so their order must follow
 * the enums. When reading, a record whose ColumnNumber lies beyond the end of the list is placed
 * at that number, and the gaps are left empty for CompactColumns to remove.
 */
#include "apps/cadenzo/tracks/TrackControl.h"

#include <cstring>

#include "core/ByteStream.h"
#include "core/ControlKinds.h"

namespace cadenzo {
namespace {

// These identifiers are what files store and what enumOf matches exactly, case included, so
// changing any spelling makes existing files unreadable.
const char* const kDisplayIdentifiers[] = {"dtText",  "dtcombo",    "dtSlider", "dtSpinner",
                                           "dtOnOff", "dtCheckBox", "dtOneShot"};
const char* const kDisplayNames[] = {"Text",          "Drop down list", "Slider",         "Spinner",
                                     "On/Off Button", "Check Box",      "One Shot Button"};
const char* const kControlIdentifiers[] = {"tctracktype", "tcname",    "tcchannel", "tcdevice",
                                           "tcpatch",     "tccontrol", "tcrpn",     "tcmute",
                                           "tcsolo",      "tcnumber"};
// The last entry, for tcnumber, is empty because the number column is never offered by name in the
// dialog.
const char* const kControlNames[] = {"Track Type",
                                     "Name",
                                     "Channel",
                                     "Output Device/Port #",
                                     "Voice,Patch,Preset...",
                                     "Midi Control",
                                     "RPN",
                                     "Mute",
                                     "Solo",
                                     ""};

constexpr char kSignature[4] = {'T', 'P', 'F', '0'};
constexpr const char* kClassName = "TTrackControl";
// Caps how far ReadColumnSet pads with empty slots, so a corrupt column number cannot make it
// allocate a huge list.
constexpr int32_t kMaxColumnNumber = 1023;

// The value types of the streamed records.
enum : uint8_t {
    vaNull = 0,
    vaInt8 = 2,
    vaInt16 = 3,
    vaInt32 = 4,
    vaString = 6,
    vaIdent = 7,
    vaLString = 12,
    vaUTF8String = 18,
};

void writeShortString(TByteWriter& out, const std::string& text) {
    // The length is a single byte, so longer text is cut to 255 bytes; writeString avoids the cut
    // for captions by switching to vaLString.
    const size_t length = std::min<size_t>(text.size(), 255);
    out.WriteByte(static_cast<uint8_t>(length));
    out.WriteBytes({reinterpret_cast<const uint8_t*>(text.data()), length});
}

void writeInteger(TByteWriter& out, const char* name, int32_t value) {
    writeShortString(out, name);
    // The smallest encoding that holds the value is chosen: 7 is written as vaInt8 and one byte,
    // 300 as vaInt16 with bytes 0x2C 0x01, and 70000 as vaInt32.
    if (value >= -128 && value <= 127) {
        out.WriteByte(vaInt8);
        out.WriteByte(static_cast<uint8_t>(static_cast<int8_t>(value)));
    } else if (value >= -32768 && value <= 32767) {
        out.WriteByte(vaInt16);
        // Going through int16_t keeps the two's-complement bits of negative values, so -2 is
        // written as 0xFE 0xFF, low byte first.
        const auto v = static_cast<uint16_t>(static_cast<int16_t>(value));
        out.WriteByte(static_cast<uint8_t>(v & 0xFF));
        out.WriteByte(static_cast<uint8_t>(v >> 8));
    } else {
        out.WriteByte(vaInt32);
        out.WriteLittleEndian32(static_cast<uint32_t>(value));
    }
}

void writeIdent(TByteWriter& out, const char* name, const char* identifier) {
    writeShortString(out, name);
    out.WriteByte(vaIdent);
    writeShortString(out, identifier);
}

void writeString(TByteWriter& out, const char* name, const std::string& text) {
    writeShortString(out, name);
    // Up to 255 bytes fit a length-byte string; anything longer gets a four-byte little-endian
    // length instead.
    if (text.size() < 256) {
        out.WriteByte(vaString);
        writeShortString(out, text);
    } else {
        out.WriteByte(vaLString);
        out.WriteLittleEndian32(static_cast<uint32_t>(text.size()));
        out.WriteBytes({reinterpret_cast<const uint8_t*>(text.data()), text.size()});
    }
}

void writeRecord(TByteWriter& out, const TTrackControl& column) {
    out.WriteBytes({reinterpret_cast<const uint8_t*>(kSignature), 4});
    writeShortString(out, kClassName);
    out.WriteByte(0);  // the component's name, cleared before writing
    writeIdent(out, "DisplayType", DisplayTypeIdentifier(column.DisplayType));
    writeInteger(out, "ColumnNumber", column.ColumnNumber);
    writeIdent(out, "ControlType", ControlTypeIdentifier(column.ControlType));
    writeInteger(out, "ControlIndex", column.ControlIndex);
    // An absent Caption reads back as the default empty string, so leaving out an empty caption
    // still round-trips to the same column.
    if (!column.Caption.empty()) writeString(out, "Caption", column.Caption);
    writeInteger(out, "ColumnWidth", column.ColumnWidth);
    // Both zero bytes matter: the first ends readRecord's property loop (an empty name), and the
    // second is the child-list byte it requires to be 0.
    out.WriteByte(0);  // end of the properties
    out.WriteByte(0);  // end of the (empty) child list
}

// --- reading --------------------------------------------------------------------------------

std::string readShortString(TByteReader& in) {
    const uint8_t length = in.ReadByte();
    const auto bytes = in.ReadBytes(length);
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

struct TValue {
    uint8_t Type = vaNull;
    int32_t Integer = 0;
    std::string Text;
};

TValue readValue(TByteReader& in) {
    TValue value;
    value.Type = in.ReadByte();
    switch (value.Type) {
        case vaInt8:
            // Casting to int8_t restores the sign, so byte 0xFE reads as -2, the reverse of
            // writeInteger.
            value.Integer = static_cast<int8_t>(in.ReadByte());
            break;
        case vaInt16: {
            const uint8_t low = in.ReadByte();
            const uint8_t high = in.ReadByte();
            value.Integer = static_cast<int16_t>(static_cast<uint16_t>(low | (high << 8)));
            break;
        }
        case vaInt32:
            value.Integer = static_cast<int32_t>(in.ReadLittleEndian32());
            break;
        case vaString:
        case vaIdent:
            value.Text = readShortString(in);
            break;
        case vaLString:
        case vaUTF8String: {
            const uint32_t length = in.ReadLittleEndian32();
            // Checking the length against what remains makes a corrupt length such as 0xFFFFFFFF
            // fail at once, before ReadBytes is asked for it.
            if (length > in.Remaining()) throw EColumnSetReadError("Stream read error");
            const auto bytes = in.ReadBytes(length);
            value.Text.assign(reinterpret_cast<const char*>(bytes.data()), bytes.size());
            break;
        }
        default:
            // vaNull and any type this reader does not handle make the record unreadable.
            throw EColumnSetReadError("Invalid property value");
    }
    return value;
}

template <typename TEnum, size_t N>
TEnum enumOf(const TValue& value, const char* const (&identifiers)[N]) {
    // Only an identifier value is accepted. The position of the matching identifier is the enum
    // value, so "dtSlider" gives 2.
    if (value.Type == vaIdent)
        for (size_t i = 0; i < N; ++i)
            if (value.Text == identifiers[i]) return static_cast<TEnum>(i);
    throw EColumnSetReadError("Invalid property value");
}

int32_t integerOf(const TValue& value) {
    if (value.Type != vaInt8 && value.Type != vaInt16 && value.Type != vaInt32)
        throw EColumnSetReadError("Invalid property value");
    return value.Integer;
}

TTrackControl readRecord(TByteReader& in) {
    const auto signature = in.ReadBytes(4);
    if (std::memcmp(signature.data(), kSignature, 4) != 0)
        throw EColumnSetReadError("Invalid stream format");
    const std::string className = readShortString(in);
    if (className != kClassName) throw EColumnSetReadError("Class " + className + " not found");
    readShortString(in);  // the component's name: not used
    TTrackControl column;
    // Properties may come in any order, and any of them may be missing, in which case the
    // TTrackControl default stays. A repeated property overwrites the earlier value.
    for (;;) {
        const std::string property = readShortString(in);
        if (property.empty()) break;
        const TValue value = readValue(in);
        if (property == "DisplayType")
            column.DisplayType = enumOf<TControlDisplayType>(value, kDisplayIdentifiers);
        else if (property == "ColumnNumber")
            column.ColumnNumber = integerOf(value);
        else if (property == "ControlType")
            column.ControlType = enumOf<TTrackControlType>(value, kControlIdentifiers);
        else if (property == "ControlIndex")
            column.ControlIndex = integerOf(value);
        else if (property == "Caption") {
            // An identifier is refused here even though it also carries text; only the three
            // string types count as a caption.
            if (value.Type != vaString && value.Type != vaLString && value.Type != vaUTF8String)
                throw EColumnSetReadError("Invalid property value");
            column.Caption = value.Text;
        } else if (property == "ColumnWidth")
            column.ColumnWidth = integerOf(value);
        else
            throw EColumnSetReadError("Error reading TrackControl." + property + ": Property " +
                                      property + " does not exist");
    }
    // The child list must be empty: any nonzero byte in place of its terminator refuses the
    // record.
    if (in.ReadByte() != 0) throw EColumnSetReadError("A column has no children");
    return column;
}

}  // namespace

const char* DisplayTypeIdentifier(int type) {
    // An index outside the table gives "" instead of reading past its end.
    return type >= 0 && type < ControlDisplayTypeCount ? kDisplayIdentifiers[type] : "";
}
const char* ControlTypeIdentifier(int type) {
    return type >= 0 && type < TrackControlTypeCount ? kControlIdentifiers[type] : "";
}
const char* DisplayTypeName(int type) {
    return type >= 0 && type < ControlDisplayTypeCount ? kDisplayNames[type] : "";
}
const char* ControlTypeName(int type) {
    return type >= 0 && type < TrackControlTypeCount ? kControlNames[type] : "";
}

// The first entry is the one the dialog preselects. Types not listed (track type, name, patch,
// number) only allow text.
std::vector<TControlDisplayType> AllowedDisplayTypes(TTrackControlType type) {
    switch (type) {
        case tcchannel:
        case tcrpn:
            return {dtSlider, dtSpinner};
        case tcdevice:
            return {dtcombo, dtSlider, dtSpinner};
        case tccontrol:
            return {dtSlider, dtSpinner, dtOnOff};
        case tcmute:
        case tcsolo:
            return {dtOnOff};
        default:
            return {dtText};
    }
}

std::vector<int> OfferedControllers() {
    std::vector<int> out;
    for (int c = 0; c < 128; ++c)
        if (std::strcmp(ControllerName(c), "Undefined") != 0) out.push_back(c);
    // 129 is skipped, so of the channel messages only these four are offered.
    for (int kind : {128, 130, 131, 132})
        out.push_back(kind);
    return out;
}

std::string ControllerChoiceName(int index) {
    static const char* const messages[] = {"Polyphonic Key Pressure", "Control Change",
                                           "Program Change", "Channel Pressure", "Pitch Bend"};
    const std::string name =
        index >= 128 && index <= 132 ? messages[index - 128] : ControllerName(index);
    return "CC #" + std::to_string(index) + " - " + name;
}

std::vector<TTrackControl> DefaultTrackControls() {
    struct TRow {
        const char* caption;
        TTrackControlType control;
        int index;
        TControlDisplayType display;
    };
    static const TRow rows[] = {
        {"#", tcnumber, 0, dtText},
        {"Type", tctracktype, 0, dtText},
        {"Name", tcname, 0, dtText},
        {"Output Device", tcdevice, 0, dtcombo},
        {"Channel", tcchannel, 0, dtSpinner},
        {"Voice Patch Preset", tcpatch, 0, dtText},
        {"Mute", tcmute, 0, dtOnOff},
        {"Volume", tccontrol, 7, dtSlider},
        {"Pan", tccontrol, 10, dtSlider},
        {"Expression", tccontrol, 11, dtSlider},
        {"Modulation", tccontrol, 1, dtSlider},
        {"Pitch Bend", tccontrol, 132, dtSlider},
    };
    std::vector<TTrackControl> out;
    for (const TRow& row : rows) {
        TTrackControl column;
        column.Caption = row.caption;
        column.ControlType = row.control;
        column.ControlIndex = row.index;
        column.DisplayType = row.display;
        // Each column is numbered by its place in the table, 0 to 11.
        column.ColumnNumber = static_cast<int32_t>(out.size());
        out.push_back(column);
    }
    return out;
}

std::vector<uint8_t> WriteColumnSet(const TColumnSlots& columns) {
    TByteWriter out;
    for (const auto& column : columns)
        if (column) writeRecord(out, *column);
    return out.TakeBytes();
}

std::vector<uint8_t> WriteColumnSet(const std::vector<TTrackControl>& columns) {
    TByteWriter out;
    for (const auto& column : columns)
        writeRecord(out, column);
    return out.TakeBytes();
}

void ReadColumnSet(std::span<const uint8_t> bytes, TColumnSlots& columns) {
    // Clearing first means that on a throw, columns hold only the records read from this image.
    columns.clear();
    TByteReader in(bytes);
    while (!in.AtEnd()) {
        TTrackControl column;
        try {
            column = readRecord(in);
        } catch (const EColumnSetReadError&) {
            throw;
        } catch (const ECadenzoError&) {
            throw EColumnSetReadError("Stream read error");
        }
        // For example, ColumnNumber 5000 is refused here before any padding is done.
        if (column.ColumnNumber > kMaxColumnNumber)
            throw EColumnSetReadError("Column number " + std::to_string(column.ColumnNumber) +
                                      " out of range");
        // A number beyond the end pads with empty slots: with two columns read, number 5 adds
        // empty slots 2 to 4 and lands at 5. A number at or below the current size is simply
        // appended, so duplicate or out-of-order numbers keep file order.
        if (column.ColumnNumber > static_cast<int32_t>(columns.size()))
            columns.resize(static_cast<size_t>(column.ColumnNumber));
        columns.push_back(std::move(column));
    }
}

std::vector<TTrackControl> CompactColumns(const TColumnSlots& columns) {
    std::vector<TTrackControl> out;
    for (const auto& column : columns) {
        if (!column) continue;
        out.push_back(*column);
        // Renumbering by position makes the result consistent after gaps are dropped: slots {A,
        // empty, B} give A as 0 and B as 1.
        out.back().ColumnNumber = static_cast<int32_t>(out.size() - 1);
    }
    return out;
}

}  // namespace cadenzo
