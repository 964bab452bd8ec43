#pragma once
// How the options dialog reads what a musician types into its fields: which values are
// refused, which are corrected, and how the metronome's click is packed. Plain functions, so
// that the rules are checked without a window.

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace cadenzo {

// The note-off velocity of new notes: a whole number from 0 to 127; anything else becomes 64.
int NoteOffVelocityOf(std::string_view text);

// The controller editors' value-snap interval, 2 to 128: a text that is not a whole number
// leaves the current interval unchanged; a number outside the range is brought into it.
int ValueSnapIntervalOf(std::string_view text, int current);

// The metronome's click: a note-on packed with the status in the low byte, channel 0-based.
struct TClick {
    int Note = 37;
    int Channel = 9;
    int Velocity = 127;
};
TClick ClickOf(uint32_t message);
// Values outside their ranges (note and velocity 0..127, channel 0..15) are brought into them.
uint32_t ClickMessageOf(const TClick& click);

// A port's own reset message typed as hexadecimal pairs (blanks allowed): the bytes when they
// form one system-exclusive message, F0 first and F7 last and only data bytes between; nothing
// otherwise. An empty text means no message (an empty vector).
std::optional<std::vector<uint8_t>> ResetMessageOf(std::string_view text);

}  // namespace cadenzo
