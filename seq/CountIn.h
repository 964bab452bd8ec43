#pragma once
// The metronome's introduction before a recording: one measure of clicks at the time signature
// and tempo in force where the recording starts, so that the musician comes in on time. The
// count-in is a source of the stream player that plays before the song's start tick; the
// player times its clicks like any other event, and stopping the player silences them.

#include <cstdint>
#include <vector>

#include "play/Player.h"

namespace cadenzo {

class TMetroTrack;
class TOutputStreams;

// The clicks of one measure before start: on the click points of the signature in force at
// start (its ticks per click, counted from the signature's tick, so that a start between beats
// keeps the song's beat), from start minus one measure up to, not including, start.
struct TCountIn {
    int32_t Length = 0;  // ticks: one measure of the signature at start
    std::vector<int32_t> Clicks;
};
TCountIn CountInBefore(const TMetroTrack& metro, int32_t start);

// Writes one click of the metronome at the tick into the stream: its click message on its
// click port, silenced first and then sounded.
void StreamClick(TOutputStreams& streams, const TMetroTrack& metro, int32_t tick);

// Plays the clicks of a count-in as the metronome plays its own (StreamClick). They have no
// accent: the metronome has one click message for every beat.
class TCountInCursor final : public TPlayControl {
public:
    TCountInCursor(const TMetroTrack& metro, TOutputStreams& streams, std::vector<int32_t> clicks);
    // The clicks lie before the tick the song starts at: wherever the player starts, the
    // count-in goes on from its next click.
    void Reposition() override;
    void PlayDue() override;

private:
    const TMetroTrack& metro_;
    TOutputStreams& streams_;
    std::vector<int32_t> clicks_;
    size_t next_ = 0;
};

}  // namespace cadenzo
