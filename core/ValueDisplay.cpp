/*
 * Turns note numbers, musical positions, counts and event values into display text according to
 * TDisplaySettings, and reads typed numbers back. Formatting and parsing come in mirror pairs:
 * each Parse member undoes the offset its Format counterpart adds (a count shown one-based, a
 * value shown plus one or relative to a center), so a shown text typed back yields the stored
 * number. Every typed number goes through ParseInteger, and ParseTrimmed also accepts trailing
 * blanks.
 */
#include "core/ValueDisplay.h"

#include <cstdio>
#include <limits>

namespace cadenzo {
namespace {

// Indexed by pitch class, note mod 12, starting at C.
const char* const sharpNames[12] = {"C",  "C#", "D",  "D#", "E",  "F",
                                    "F#", "G",  "G#", "A",  "A#", "B"};
const char* const flatNames[12] = {"C", "Db", "D", "Eb", "E", "F", "Gb", "G", "Ab", "A", "Bb", "B"};

// Rounds toward minus infinity rather than zero: floorDiv(-1, 12) is -1 where -1 / 12 is 0, so
// notes below 0 fall into a lower octave.
int floorDiv(int a, int b) {
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)));
}
// For b = 12 the result is always 0..11: floorMod(-1, 12) = -1 - (-1 * 12) = 11, the B of the
// octave below.
int floorMod(int a, int b) {
    return a - floorDiv(a, b) * b;
}

std::string hexText(int value) {
    char buffer[16];
    // The unsigned cast shows a negative value as its two's complement, and the "$" prefix is the
    // one ParseInteger reads back as hexadecimal.
    std::snprintf(buffer, sizeof buffer, "$%X", static_cast<unsigned>(value));
    return buffer;
}

// Only space and tab count as blanks in typed numbers.
bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

}  // namespace

std::string TDisplaySettings::NoteName(int note) const {
    const char* const* names = NoteFlats ? flatNames : sharpNames;
    // Note 60 with sharps and offset 0 gives pitch class 0, "C", and octave 60 / 12 = 5, so "C5";
    // note -1 gives "B-1".
    return names[floorMod(note, 12)] + std::to_string(floorDiv(note, 12) + NoteOctaveOffset);
}

std::string FixedNoteName(int note) {
    // Ignores the settings: the octave is always note / 12 - 2, so 60 gives "C3".
    return sharpNames[floorMod(note, 12)] + std::to_string(floorDiv(note, 12) - 2);
}

std::string TDisplaySettings::FormatPosition(const TMusicalPosition& position, bool showMeasure,
                                             bool showBeat, bool showTick) const {
    const int base = CountFromZero ? 0 : 1;
    std::string text;
    // Each shown field is shifted by the same base, ticks included, and joined with dots: measure
    // 0, beat 2, tick 5 counted from one reads "1.3.6", or "1.6" with the beat hidden.
    auto add = [&](bool shown, int32_t value) {
        if (!shown) return;
        if (!text.empty()) text += '.';
        text += std::to_string(value + base);
    };
    add(showMeasure, position.Measure);
    add(showBeat, position.Beat);
    add(showTick, position.Tick);
    return text;
}

std::string TDisplaySettings::CountText(int n) const {
    return std::to_string(CountFromZero ? n : n + 1);
}

int TDisplaySettings::ParseCount(std::string_view text) const {
    int n = 0;
    if (!ParseTrimmed(text, n)) return -1;
    // Undoes CountText: when counting from one, "1" gives 0.
    return CountFromZero ? n : n - 1;
}

uint8_t TDisplaySettings::styleOf(int displayKind) const {
    // A display kind outside the table falls back to plain decimal.
    if (displayKind < 0 || displayKind >= static_cast<int>(ValueStyles.size())) return vsDecimal;
    return ValueStyles[displayKind];
}

std::string TDisplaySettings::FormatValue(int displayKind, int value) const {
    // A negative value means no value and shows as empty text.
    if (value < 0) return {};
    switch (styleOf(displayKind)) {
        case vsDecimalPlusOne:
            // Widened to 64 bits so the largest int still gets its added one without overflow.
            return std::to_string(static_cast<int64_t>(value) + 1);
        case vsHexadecimal:
            return hexText(value);
        default:
            return std::to_string(value);
    }
}

std::string TDisplaySettings::FormatCenteredValue(int displayKind, int value, int center) const {
    if (value < 0) return {};
    switch (styleOf(displayKind)) {
        case vsDecimalPlusOne:
            // Shown relative to center: value 64 with center 64 reads "0", or "1" in the plus-one
            // style.
            return std::to_string(value - center + 1);
        // The hexadecimal style ignores center and shows the raw value, as ParseCenteredValue
        // expects.
        case vsHexadecimal:
            return hexText(value);
        default:
            return std::to_string(value - center);
    }
}

int TDisplaySettings::ParseValue(int displayKind, std::string_view text) const {
    int n = 0;
    if (!ParseInteger(text, n)) return -1;
    // A typed "1" in the plus-one style gives 0, which is what FormatValue shows as "1".
    return styleOf(displayKind) == vsDecimalPlusOne ? n - 1 : n;
}

int TDisplaySettings::ParseCenteredValue(int displayKind, std::string_view text, int center) const {
    int n = 0;
    if (!ParseInteger(text, n)) return -1;
    switch (styleOf(displayKind)) {
        case vsDecimalPlusOne:
            // Inverse of FormatCenteredValue: typed "0" with center 64 gives 64 in plain decimal
            // and 63 in the plus-one style.
            return center + n - 1;
        case vsHexadecimal:
            return n;
        default:
            return center + n;
    }
}

std::string TDisplaySettings::ChannelText(int channel) const {
    // Display kind 1 is the Channel entry of ValueStyles; with its default plus-one style, channel
    // 0 reads "1".
    return FormatValue(1, channel);
}

bool ParseInteger(std::string_view text, int& value) {
    size_t i = 0;
    while (i < text.size() && isBlank(text[i]))
        ++i;
    bool negative = false;
    // The sign comes before any "$" or "0x" prefix, so "-$10" is -16.
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
    int radix = 10;
    if (i < text.size() && text[i] == '$') {
        radix = 16;
        ++i;
    } else if (i + 1 < text.size() && text[i] == '0' &&
               (text[i + 1] == 'x' || text[i + 1] == 'X')) {
        radix = 16;
        i += 2;
    }
    // Empty text, or a sign or prefix with no digits after it, is not a number.
    if (i == text.size()) return false;
    int64_t n = 0;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        int digit;
        // Any other character, a trailing blank included, rejects the whole text.
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (radix == 16 && c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (radix == 16 && c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        else
            return false;
        n = n * radix + digit;
        // Stopping once past 2^32 keeps n from overflowing, while hexadecimal values up to
        // 0xFFFFFFFF still reach the two's complement step below.
        if (n > (int64_t{1} << 32)) return false;
    }
    if (negative) n = -n;
    // Hexadecimal text may spell a negative number in two's complement ("$FFFFFFFF" is -1).
    if (radix == 16 && n > std::numeric_limits<int32_t>::max() && n <= 0xFFFFFFFFll)
        n -= int64_t{1} << 32;
    // Decimal text beyond the int range ends here, and so does negated hexadecimal such as
    // "-$FFFFFFFF", which the two's complement step leaves alone.
    if (n < std::numeric_limits<int32_t>::min() || n > std::numeric_limits<int32_t>::max())
        return false;
    value = static_cast<int>(n);
    return true;
}

bool ParseTrimmed(std::string_view text, int& value) {
    // Trailing blanks are stripped here because ParseInteger skips only leading ones.
    while (!text.empty() && isBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back()))
        text.remove_suffix(1);
    int n = 0;
    if (!ParseInteger(text, n)) return false;
    // value is left untouched when the text fails to parse.
    value = n;
    return true;
}

}  // namespace cadenzo
