/*
 * Parses and corrects the values typed into the options dialog, and packs and unpacks the
 * metronome click as a 32-bit short message. Invalid text either falls back to a fixed value or to
 * the caller's current value, or gives no result.
 */
#include "apps/cadenzo/options/OptionRules.h"

#include <algorithm>
#include <cctype>
#include <charconv>

namespace cadenzo {

namespace {

// Strips leading and trailing white space; a blank text becomes empty.
std::string_view trimmed(std::string_view text) {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front())))
        text.remove_prefix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
        text.remove_suffix(1);
    return text;
}

std::optional<long> wholeNumber(std::string_view text) {
    text = trimmed(text);
    // std::from_chars does not accept a leading '+', so it is removed here. Thus " +12 " gives 12,
    // while "12a", "" and "+" give nothing.
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    long value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) return {};
    return value;
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

}  // namespace

int NoteOffVelocityOf(std::string_view text) {
    const std::optional<long> value = wholeNumber(text);
    // "200", "-1" and "x" all give 64.
    return value && *value >= 0 && *value <= 127 ? static_cast<int>(*value) : 64;
}

int ValueSnapIntervalOf(std::string_view text, int current) {
    const std::optional<long> value = wholeNumber(text);
    if (!value) return current;
    // "300" gives 128, "1" gives 2, and "abc" keeps current.
    return static_cast<int>(std::clamp(*value, 2L, 128L));
}

// Bits 0-3 are the channel, 8-14 the note and 16-22 the velocity. For example 0x7F2599 gives note
// 37, channel 9 and velocity 127.
TClick ClickOf(uint32_t message) {
    return {static_cast<int>((message >> 8) & 0x7F), static_cast<int>(message & 0x0F),
            static_cast<int>((message >> 16) & 0x7F)};
}

uint32_t ClickMessageOf(const TClick& click) {
    const auto note = static_cast<uint32_t>(std::clamp(click.Note, 0, 127));
    const auto channel = static_cast<uint32_t>(std::clamp(click.Channel, 0, 15));
    const auto velocity = static_cast<uint32_t>(std::clamp(click.Velocity, 0, 127));
    // Note 37, channel 9 and velocity 127 pack to 0x7F2599.
    return 0x90u | channel | note << 8 | velocity << 16;
}

// Reads pairs of hex digits; white space may only fall between pairs. "F0 12 34 F7" is accepted,
// while "F 0 …" and an odd number of digits are refused.
std::optional<std::vector<uint8_t>> ResetMessageOf(std::string_view text) {
    std::vector<uint8_t> bytes;
    int high = -1;
    for (const char c : text) {
        if (std::isspace(static_cast<unsigned char>(c))) {
            if (high >= 0) return {};  // a lone digit
            continue;
        }
        const int digit = hexDigit(c);
        if (digit < 0) return {};
        if (high < 0) {
            high = digit;
        } else {
            bytes.push_back(static_cast<uint8_t>(high << 4 | digit));
            high = -1;
        }
    }
    if (high >= 0) return {};
    // A blank text is a valid empty result, not a refusal.
    if (bytes.empty()) return bytes;
    if (bytes.size() < 2 || bytes.front() != 0xF0 || bytes.back() != 0xF7) return {};
    // Every byte between F0 and F7 must have its high bit clear.
    for (size_t i = 1; i + 1 < bytes.size(); ++i)
        if (bytes[i] & 0x80) return {};
    return bytes;
}

}  // namespace cadenzo
