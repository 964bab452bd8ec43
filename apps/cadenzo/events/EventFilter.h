#pragma once
// What the event list shows of a track and how: the filter of the Events page's tool bar (one
// bit per button, two of them showing a channel-message type of the user's choosing) and the
// texts of the grid's columns that the events do not give themselves (time, type, data).
// Plain C++, so that the filter and the texts are tested without widgets.

#include <cstdint>
#include <string>
#include <vector>

namespace cadenzo {

class TTrackEvent;
struct TMidiEnvironment;

// Filter bits, numbered as the tool-bar buttons.
enum TEventFilterBit : int {
    fbAll = 0,    // every event; the other bits are then ignored
    fbMidi = 1,   // every channel message
    fbSysEx = 2,  // system exclusive
    fbMeta = 3,   // every meta event
    fbNotes = 4,  // note-offs and note-ons
    fbVPP = 5,    // program changes and bank selects (controllers 0 and 32)
    fbOne = 6,    // channel messages of the first chosen type
    fbTempo = 7,  // tempo meta events
    fbCC = 8,     // control changes
    fbNRPN = 9,   // controllers 6, 38 and 96 to 101
    fbSig = 10,   // time-signature meta events
    fbTwo = 11,   // channel messages of the second chosen type
};
constexpr int EventFilterBitCount = 12;

// "All", "MIDI", "SysEx", ... for bits 0 to 11.
const char* FilterButtonText(int bit);

// A single kind of channel message: a status kind (the high nibble: 80, 90, ... E0 hex) and,
// for a control change, the controller number.
struct TChosenType {
    uint8_t StatusKind = 0xE0;
    uint8_t Controller = 0;  // 0..127; only with status kind B0

    bool Matches(const TTrackEvent& event) const;
    bool operator==(const TChosenType&) const = default;
};

// The types the two chosen-type lists offer, in their order: note-off, note-on, key pressure,
// the 128 controllers, program change, channel pressure, pitch bend.
const std::vector<TChosenType>& ChosenTypeChoices();
// "Note On", "CC 7 Channel Volume MSB", ...
std::string ChosenTypeText(const TChosenType& type);
// At most eight characters, for a narrow box: "Note On", "CC 7", "Bend", ...
std::string ChosenTypeShortText(const TChosenType& type);

struct TEventFilter {
    uint16_t Bits = 1u << fbAll;
    TChosenType One{0xE0, 0};   // pitch bend
    TChosenType Two{0xB0, 64};  // damper pedal

    bool Has(int bit) const { return (Bits >> bit) & 1u; }
    void Set(int bit, bool on) {
        Bits = static_cast<uint16_t>(on ? Bits | (1u << bit) : Bits & ~(1u << bit));
    }
    bool Accepts(const TTrackEvent& event) const;
};

// The "Time" column: seconds " %1.2f".
std::string SecondsText(double seconds);
// The "Type" column: a short name of the event's kind, no wider than "SysEx".
const char* EventTypeText(const TTrackEvent& event);
// The "Data" column: channel messages "$%X $%X $%X" of status and data bytes; system
// exclusive its bytes as "%.2x ", at most maxSysExBytes of them; meta events their data text.
std::string EventGridDataText(const TTrackEvent& event, const TMidiEnvironment& env,
                              int maxSysExBytes);

}  // namespace cadenzo
