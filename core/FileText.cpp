/*
 * Converts the stored bytes of file texts to UTF-8 for display and typed UTF-8 back to bytes to
 * store, using code page 1252 as the only alternative to UTF-8. Decoding keeps valid UTF-8
 * unchanged and otherwise maps each byte through the 1252 table. Encoding first checks whether the
 * typed text decodes the same as the original bytes, then tries 1252 and keeps that result only if
 * it decodes back to the same text. The UTF-8 validator is shared by both directions.
 */
#include "core/FileText.h"

#include <array>
#include <cstdint>

namespace cadenzo {

namespace {

// Code page 1252 from 0x80 to 0x9F; the undefined bytes keep their own number.
constexpr std::array<char32_t, 32> kHighControls = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Picks one to four bytes by the code point's range; for example 0x20AC is below 0x10000, so it
// becomes the three bytes E2 82 AC.
void appendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// The next character of valid UTF-8 at i (which moves past it); false at a malformed,
// overlong or surrogate sequence.
bool nextUtf8(std::string_view text, size_t& i, char32_t& c) {
    const auto byte = [&](size_t at) { return static_cast<uint8_t>(text[at]); };
    const uint8_t lead = byte(i);
    int extra = 0;
    if (lead < 0x80) {
        c = lead;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
        c = lead & 0x1F, extra = 1;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        c = lead & 0x0F, extra = 2;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        c = lead & 0x07, extra = 3;
    } else {
        return false;
    }
    // Fails when the continuation bytes would run past the end; a two-byte text starting with E0
    // needs index 2, which does not exist.
    if (i + static_cast<size_t>(extra) >= text.size()) return false;
    for (int k = 1; k <= extra; ++k) {
        const uint8_t next = byte(i + static_cast<size_t>(k));
        if ((next & 0xC0) != 0x80) return false;
        c = (c << 6) | (next & 0x3F);
    }
    static constexpr char32_t smallest[] = {0, 0x80, 0x800, 0x10000};
    // Rejects overlong forms (E0 80 80 decodes to 0, below 0x800), values above 0x10FFFF and
    // surrogates.
    if (c < smallest[extra] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return false;
    // i moves only on success, so a failed call leaves it on the bad lead byte.
    i += static_cast<size_t>(extra) + 1;
    return true;
}

bool isUtf8(std::string_view text) {
    char32_t c;
    for (size_t i = 0; i < text.size();)
        if (!nextUtf8(text, i, c)) return false;
    return true;
}

bool isAscii(std::string_view text) {
    for (char c : text)
        if (static_cast<uint8_t>(c) >= 0x80) return false;
    return true;
}

// The text (valid UTF-8) in code page 1252; false when a character has no byte there.
bool toCodePage(std::string_view text, std::string& out) {
    char32_t c;
    for (size_t i = 0; i < text.size();) {
        if (!nextUtf8(text, i, c)) return false;
        // These code points are the same number as their byte in 1252; any other is searched in
        // the table, and its index gives the byte, so U+201A at index 2 becomes 0x82.
        if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) {
            out += static_cast<char>(c);
            continue;
        }
        size_t at = 0;
        while (at < kHighControls.size() && kHighControls[at] != c)
            ++at;
        if (at == kHighControls.size()) return false;
        out += static_cast<char>(0x80 + at);
    }
    return true;
}

}  // namespace

std::string FileTextToUtf8(std::string_view bytes) {
    if (isUtf8(bytes)) return std::string(bytes);
    std::string text;
    text.reserve(bytes.size() * 2);
    for (char b : bytes) {
        const uint8_t byte = static_cast<uint8_t>(b);
        appendUtf8(text, byte >= 0x80 && byte < 0xA0 ? kHighControls[byte - 0x80] : byte);
    }
    return text;
}

std::string Utf8ToFileText(std::string_view text, std::string_view original) {
    if (FileTextToUtf8(original) == text) return std::string(original);
    // An ASCII-only original does not count as UTF-8, so it does not force UTF-8 on new text.
    const bool originalWasUtf8 = !isAscii(original) && isUtf8(original);
    std::string bytes;
    // Code-page bytes that happen to form UTF-8 would read back as other characters.
    if (originalWasUtf8 || !toCodePage(text, bytes) || FileTextToUtf8(bytes) != text)
        return std::string(text);
    // For example, "é" replacing an ASCII original becomes the single byte E9, which is not valid
    // UTF-8 and so reads back as "é".
    return bytes;
}

std::string OneLineText(std::string text) {
    for (char& c : text)
        if (static_cast<uint8_t>(c) < 0x20 || c == 0x7F) c = ' ';
    return text;
}

}  // namespace cadenzo
