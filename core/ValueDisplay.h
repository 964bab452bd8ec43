#pragma once
// How positions, note numbers and values appear to the user and how typed text is read back.
// One TDisplaySettings exists per program (set by the options dialog); every text of an event,
// a grid cell or a dialog field goes through it.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace cadenzo {

enum TPositionFormat : uint8_t { pfMeasuresBeatsTicks = 0, pfTicks = 1 };

// Value display styles, per number display kind (see TDisplayKind).
enum TValueStyle : uint8_t { vsDecimal = 0, vsDecimalPlusOne = 1, vsHexadecimal = 2 };

// A position split into zero-based measure, beat within the measure and tick within the beat.
struct TMusicalPosition {
    int32_t Measure = 0;
    int32_t Beat = 0;
    int32_t Tick = 0;
};

struct TDisplaySettings {
    TPositionFormat PositionFormat = pfMeasuresBeatsTicks;
    bool CountFromZero = true;
    int NoteOctaveOffset = 0;  // the octave number of note 0, -9..9
    bool NoteFlats = false;
    // Indexed by display kind: Other, Channel, Program Change, Bank Select, Control Change,
    // Note Numbers.
    std::array<uint8_t, 6> ValueStyles = {vsDecimal, vsDecimalPlusOne, vsDecimal,
                                          vsDecimal, vsDecimal,        vsDecimal};

    // "C5" for note 60 with the default octave offset; "Db4" for 61 with flats and offset -1.
    std::string NoteName(int note) const;

    std::string FormatPosition(const TMusicalPosition& position, bool showMeasure, bool showBeat,
                               bool showTick) const;
    std::string CountText(int n) const;
    // The typed count, zero-based; -1 when the text is not a whole number.
    int ParseCount(std::string_view text) const;

    // Empty for a negative value.
    std::string FormatValue(int displayKind, int value) const;
    std::string FormatCenteredValue(int displayKind, int value, int center) const;
    // -1 when the text is not a number.
    int ParseValue(int displayKind, std::string_view text) const;
    int ParseCenteredValue(int displayKind, std::string_view text, int center) const;
    // A 0-based channel as the user counts it (1-16 by default).
    std::string ChannelText(int channel) const;

private:
    uint8_t styleOf(int displayKind) const;
};

// Sharp note names with octave note / 12 - 2 (note 60 reads "C3"), whatever the settings;
// used where a sound module's own tables name notes.
std::string FixedNoteName(int note);

// Reads an integer the way typed numbers are read everywhere in the program: optional blanks
// before, an optional sign, decimal digits or "$" / "0x" followed by hexadecimal digits.
// False when the text is not such a number or does not fit in 32 bits.
bool ParseInteger(std::string_view text, int& value);

// Strips leading and trailing blanks and stores the integer only when the whole rest is one.
bool ParseTrimmed(std::string_view text, int& value);

}  // namespace cadenzo
