#pragma once
// The arithmetic of the tempo editor, kept apart from the widget: the tempo range it shows,
// the mapping between tempo and height, where each tempo's segment lies and what a pointer
// position hits. Plain C++, no Qt. Tempos here are in beats per minute (a quarter a beat).

#include <cstdint>
#include <vector>

namespace cadenzo {

class TTempoTrack;

struct TTempoRange {
    double Lowest = 32;
    double Highest = 240;
};

// At least 32 to 240, widened to the lowest and highest tempo of the track.
TTempoRange DisplayedTempoRange(const TTempoTrack& tempos);

// bottom - (bottom - top) * (bpm - lowest) / (highest - lowest), rounded.
int YOfTempo(double bpm, int top, int bottom, const TTempoRange& range);
// The inverse, clamped to the range.
double TempoOfY(int y, int top, int bottom, const TTempoRange& range);
// Microseconds per quarter of a tempo in beats per minute (at least 1).
uint32_t MicrosecondsOfBpm(double bpm);
// A tempo as the editor sets it: whole beats per minute, or hundredths when fine.
double SteppedTempo(double bpm, bool fine);

// A tempo's segment: from the x of its tick to the x of the next tempo's tick (the last to the
// right edge), at the height of its tempo.
struct TTempoSegment {
    int Left = 0;
    int Right = 0;
    int Y = 0;
};

enum TTempoHitKind { thNone, thValue, thTime };
struct TTempoHit {
    TTempoHitKind Kind = thNone;
    int Index = -1;  // the segment hit
};

// Within 2 pixels of a segment's height and inside its x range: a value drag of that segment;
// otherwise within 2 pixels of the start of any segment but the first: a time drag of it.
TTempoHit HitTestTempo(const std::vector<TTempoSegment>& segments, int x, int y);

}  // namespace cadenzo
