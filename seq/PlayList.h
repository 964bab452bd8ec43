#pragma once
// An event list that can be played: every track and reference track of the sequence. It keeps
// the summary of the kinds of events it holds and when they occur, which the sequence uses to
// refresh derived data and to classify tracks.

#include <array>
#include <cstdint>

#include "core/EventList.h"

namespace cadenzo {

// Sets of event kinds: bit k for kind k, the kinds being the event categories (notes, time
// signature, tempo, system exclusive, header text, controls, parameter numbers, port binding,
// channel prefix, end of track, other).
using TKindSet = uint16_t;
constexpr TKindSet AllKinds = 1023;  // kinds 0 to 9
constexpr TKindSet KindBit(int kind) {
    return static_cast<TKindSet>(1u << kind);
}
constexpr int KindCount = 12;
// The kinds the tempo and metronome tracks list from the conductor track.
constexpr TKindSet MapKinds = KindBit(catTimeSignature) | KindBit(catTempo);

// The largest tick, which a file can still hold; ends of track that are not placed stand here.
constexpr int32_t EndOfTime = INT32_MAX;
// The last tick an edit may move an event to: later ones are refused with this text.
constexpr int32_t LastEditTick = EndOfTime - 1;
inline constexpr const char* BeyondLastTickText =
    "This would move events past tick 2147483646, the last tick a song can use";

// A tick moved by a distance (ticks, either sign), kept within 0 to EndOfTime: for ticks
// derived from others (a spacing after an event, a delay) that must never wrap around.
constexpr int32_t OffsetTick(int32_t tick, int64_t distance) {
    const int64_t moved = int64_t{tick} + distance;
    return moved < 0 ? 0 : moved > EndOfTime ? EndOfTime : static_cast<int32_t>(moved);
}

// An event list that can be played, with the summary of its kinds.
class TPlayList : public TEventList {
public:
    explicit TPlayList(const TMidiEnvironment& env);

    TKindSet DirtyKinds = 0;                   // derived data to rebuild from this list
    TKindSet LateKinds = 0;                    // kinds that occur after the first note
    TKindSet ChangedKinds = 0;                 // kinds changed since the last refresh
    TKindSet EarlyKinds = 0;                   // kinds that occur no later than the first note
    std::array<int32_t, KindCount> FirstTime;  // of each early kind; EndOfTime when none
    std::array<int32_t, KindCount> LastTime;   // of each kind; -1 when none
    int32_t Port = 0;                          // -1 for a track that changes port

    bool HasKind(int kind) const { return (EarlyKinds | LateKinds) & KindBit(kind); }
    bool HasNotes() const { return HasKind(catNotes); }
    int32_t FirstNoteTime() const { return FirstTime[catNotes]; }
    int32_t LastNoteTime() const { return LastTime[catNotes]; }
};

}  // namespace cadenzo
