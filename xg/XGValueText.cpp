// The value-text rules: how a stored XG value reads on screen and in the event list.

#include <cmath>
#include <cstdio>

#include "xg/XGTables.h"

namespace cadenzo {
namespace {

// Builds the text with snprintf into a 64-byte buffer, so a result longer than 63 characters is
// cut short, and the pattern must take exactly one double.
std::string format(const char* pattern, double value) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, pattern, value);
    return buffer;
}

// The value indexes the list directly. For example, pick(2, {"Left", "Right", "Both"}) gives
// "Both", while a negative value or one past the end gives "?".
std::string pick(int value, std::initializer_list<const char*> texts) {
    if (value < 0 || value >= static_cast<int>(texts.size())) return "?";
    return *(texts.begin() + value);
}

// value - 64 with a "+" in front when positive.
std::string signedFromCentre(int value) {
    // 64 reads "0" with no sign, 70 reads "+6", and 60 reads "-4", the minus coming from
    // to_string.
    const int v = value - 64;
    return (v > 0 ? "+" : "") + std::to_string(v);
}

// Centre text at 64, else the left text and 64 - value or the right text and value - 64.
std::string balance(int value, const char* centre, const char* left, const char* right) {
    // The distance from 64 follows the side's text. For example, 60 with "Dry " reads "Dry 4" and
    // 70 with "Wet " reads "Wet 6".
    if (value == 64) return centre;
    if (value < 64) return left + std::to_string(64 - value);
    return right + std::to_string(value - 64);
}

// Table rules: the entry scaled by divisor in the format, a blank and the unit.
std::string fromTable(int rule, int value, double divisor, const char* pattern, const char* unit) {
    // An index outside the table, or any value at all when the rule has an empty table, gives "?".
    // An entry of 125 with divisor 100 and "%.2f" reads "1.25 Hz".
    const std::span<const int32_t> table = XGRuleTable(rule);
    if (value < 0 || value >= static_cast<int>(table.size())) return "?";
    return format(pattern, table[static_cast<size_t>(value)] / divisor) + " " + unit;
}

// The name of the effect type whose MSB*128+LSB is the value.
std::string effectTypeName(TEffectType effect, int value) {
    // Searches every listed type of the effect and returns the first whose combined bytes match.
    // MSB 1 with LSB 0 matches the value 128.
    const XGEffectInfo& info = XGEffect(effect);
    for (int i = 0; i <= info.LastType; ++i)
        if (info.Types[i].MSB * 128 + info.Types[i].LSB == value) return info.Types[i].Name;
    return "?";
}

std::string detune(int byte) {
    return format("%3.1f Hz", (byte - 128) / 10.0);
}

// A number with one decimal, the decimal left out when it is zero ("0", "-1.5").
std::string shortDecimal(double value) {
    // Rounds to tenths before the test, so 1.04 reads "1". For -1.5 the tenths are -15 and fmod
    // gives -5, not zero, so it keeps its decimal as "-1.5".
    const double tenths = std::round(value * 10);
    if (std::fmod(tenths, 10) == 0) return std::to_string(static_cast<long>(tenths / 10));
    return format("%.1f", tenths / 10);
}

}  // namespace

// Each rule number picks its reading, and a rule with no case gives "?". Rules 0, 9 and 21 show
// the stored number as it is.
std::string XGValueText(int value, int rule, const TDisplaySettings& display) {
    switch (rule) {
        case 0:
        case 9:
        case 21:
            return std::to_string(value);
        case 1:
            return fromTable(1, value, 100, "%.2f", "Hz");
        case 2:
            return fromTable(2, value, 10, "%.1f", "ms");
        case 3: {
            // Zero reads THRU before the table is consulted. Entries below 1000 stay whole hertz,
            // while 3200 reads "3.2 kHz".
            if (value == 0) return "THRU";
            const std::span<const int32_t> table = XGRuleTable(3);
            if (value < 0 || value >= static_cast<int>(table.size())) return "?";
            const int hz = table[static_cast<size_t>(value)];
            if (hz < 1000) return std::to_string(hz) + " Hz";
            return format("%.1f", hz / 1000.0) + " kHz";
        }
        case 4:
            return fromTable(4, value, 10, "%.1f", "s");
        case 5:
            return fromTable(5, value, 10, "%.1f", "ms");
        case 6:
            return fromTable(6, value, 10, "%.1f", "m");
        case 7:
            return fromTable(7, value, 10, "%.1f", "ms");
        case 8:
            return fromTable(8, value, 10, "%.1f", "m");
        case 10:
        case 28:
            return signedFromCentre(value);
        case 11:
            return balance(value, "Dry=Wet", "Dry ", "Wet ");
        case 12:
            return balance(value, "Er=Rev", "Er ", "Rev ");
        case 13:
            return format("%.1f", value / 10.0);
        case 14:
            // 70 reads "6dB" and 58 reads "-6dB", with no blank before the unit.
            return std::to_string(value - 64) + "dB";
        case 15:
            return pick(value, {"Left", "Right", "Both"});
        case 16:
            return pick(value, {"S-H", "L-H", "Rdm", "Rvs", "Pit", "Spr"});
        case 17:
            return pick(value, {"A", "B"});
        case 18:
            // Three degrees per step from 64, so 70 reads "18deg".
            return std::to_string((value - 64) * 3) + "deg";
        case 19:
            // Only 1 is stereo; any other value reads mono.
            return value == 1 ? "stereo" : "mono";
        case 20:
            return pick(value, {"L<->R", "L->R", "L<-R", "L turn", "R turn", "L/R"});
        case 22:
            return pick(value, {"Off", "Stack", "Combo", "Tube"});
        case 23:
            return format("%.1f", value / 10.0) + " ms";
        case 24:
            return balance(value, "Center", "Left ", "Right ");
        case 25:
            return value == 0 ? "INSERTION" : "SYSTEM";
        case 26:
            // 127 reads OFF, 64 to 126 read AD Part 1 to 63, and 0 reads Multipart 1.
            if (value == 127) return "OFF";
            if (value > 63) return "AD Part " + std::to_string(value - 63);
            return "Multipart " + std::to_string(value + 1);
        case 27:
            // 0 and 1 read "-oodb". After that the level is relative to 64: 64 gives log10(1), so
            // "0.0dB", and 127 gives 20*log10(2), so "6.0dB".
            if (value <= 1) return "-oodb";
            return format("%-2.1fdB", 20 * std::log10((value - 1) / 63.0));
        case 29:
            // Checked here so that only a MIDI note number reaches the display settings.
            if (value < 0 || value > 127) return "?";
            return display.NoteName(value);
        case 30:
            return pick(value, {"Linear", "Exponential"});
        case 31:
            return pick(value, {"Sawtooth", "Triangle", "Sample & Hold"});
        case 32:
            return pick(value, {"Off", "On"});
        case 33:
            return signedFromCentre(value) + " cents";
        case 34:
            return signedFromCentre(value) + " semitones";
        case 35:
            return pick(value, {"1/2 octave", "1 octave", "2 octaves", "4 octaves"});
        case 36:
            return pick(value,
                        {"normal", "hard 1", "hard 2", "soft 1", "soft 2", "cross 1", "cross 2"});
        case 37:
            // 0 reads "left 7", 7 "center", 14 "right 7" and 15 "scaling".
            if (value >= 0 && value < 7) return "left " + std::to_string(7 - value);
            if (value == 7) return "center";
            if (value >= 8 && value <= 14) return "right " + std::to_string(value - 7);
            if (value == 15) return "scaling";
            return "?";
        case 38:
            return pick(value, {"0 %", "5 %", "10 %", "20 %", "50 %", "100 %"});
        case 39:
            // 0 reads random; the rest balance around 64, so 1 reads "Left 63".
            if (value == 0) return "random";
            return balance(value, "Center", "Left ", "Right ");
        case 40:
        case 41:
        case 42:
        case 43:
            // Rules 40 to 43 map in the effect order: reverb, chorus, variation, insertion.
            return effectTypeName(static_cast<TEffectType>(rule - 40), value);
        case 44:
            // 150 cents per step from -9600, so 64 reads "0 cents".
            return std::to_string(value * 150 - 9600) + " cents";
        case 45:
            return detune(value);
        case 46:
            // Two 7-bit bytes, each holding one nibble of the byte.
            return detune(((value >> 7) & 0x0F) * 16 + (value & 0x0F));
        case 47: {
            const int v = value - 64;
            // Below the centre the value divides by 64, above it by 63, so both 0 and 127 reach
            // 100. 0 reads " -100%" with a leading blank, and 127 reads "100%".
            if (v < 0) return " " + std::to_string(v * 100 / 64) + "%";
            return std::to_string(v * 100 / 63) + "%";
        }
        case 48: {
            // Four bytes, high first, each holding one nibble of a 16-bit number.
            const uint32_t bytes = static_cast<uint32_t>(value);
            // Nibbles 0, 4, 0, 0 give 1024, so tune 0 reads "0 cents". Nibbles 0, 4, 0, 10 give
            // tune 10, which reads "+1 cents".
            const int tune =
                static_cast<int>(((bytes >> 24) & 0x0F) << 12 | ((bytes >> 16) & 0x0F) << 8 |
                                 ((bytes >> 8) & 0x0F) << 4 | (bytes & 0x0F)) -
                1024;
            return (tune > 0 ? "+" : "") + shortDecimal(tune / 10.0) + " cents";
        }
        case 49:
            // Zero reads Off; any other value shows as its number.
            return value == 0 ? "Off" : std::to_string(value);
        case 50:
            return value == 0 ? "Shelving" : value == 1 ? "Peaking" : "?";
        case 51:
            return pick(value, {"Flat", "Jazz", "Pops", "Rock", "Concert"});
        case 52:
            return pick(value, {"Line", "Mic"});
        case 53:
            // 0 to 15 read A1 to A16, 16 to 31 read B1 to B16, and 127 reads Off.
            if (value >= 0 && value < 16) return "A" + std::to_string(value + 1);
            if (value >= 16 && value <= 31) return "B" + std::to_string(value - 15);
            if (value == 127) return "Off";
            return "?";
        case 54:
            return pick(value, {"Single", "Multi"});
        case 55:
            if (value == 0) return "Off";
            // 1 to 95 show as the number; 96 to 98 name their sources.
            if (value >= 1 && value <= 95) return std::to_string(value);
            if (value == 96) return "AT";
            if (value == 97) return "Velocity";
            if (value == 98) return "PB";
            return "?";
        case 56:
            // 0 to 15 read Channel 1 to 16, and 127 reads Thru.
            if (value >= 0 && value < 16) return "Channel " + std::to_string(value + 1);
            if (value == 127) return "Thru";
            return "?";
        case 57:
            // 0 to 7 read Stereo 1 to 8. 8 to 39 name a pair, so 8 reads "Ind 1+2" and 39 "Ind
            // 63+64". 40 to 103 name one output, so 40 reads "Ind 1" and 103 "Ind 64".
            if (value >= 0 && value < 8) return "Stereo " + std::to_string(value + 1);
            if (value >= 8 && value <= 39)
                return "Ind " + std::to_string(2 * value - 15) + "+" +
                       std::to_string(2 * value - 14);
            if (value >= 40 && value <= 103) return "Ind " + std::to_string(value - 39);
            return "?";
        default:
            return "?";
    }
}

}  // namespace cadenzo
