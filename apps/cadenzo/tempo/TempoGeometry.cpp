/*
 * Pure arithmetic for the tempo editor. It maps tempos in BPM to heights between top and bottom
 * over a displayed range, converts BPM to microseconds per quarter and back, and finds which
 * segment a point hits. The widget builds its segments and its hit tests from these functions.
 */
#include "apps/cadenzo/tempo/TempoGeometry.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "seq/TempoTrack.h"

namespace cadenzo {

TTempoRange DisplayedTempoRange(const TTempoTrack& tempos) {
    TTempoRange range;
    for (int i = 0; i < tempos.Count(); ++i) {
        const uint32_t us = static_cast<const TTempoEvent&>(*tempos[i]).MicrosecondsPerQuarter();
        // A zero tempo is skipped, since it has no finite BPM.
        if (us == 0) continue;
        // The range begins at 32 to 240 and is only ever widened: a tempo of 200000 microseconds
        // per quarter (300 BPM) raises Highest to 300.
        const double bpm = 6e7 / us;
        range.Highest = std::max(range.Highest, bpm);
        range.Lowest = std::min(range.Lowest, bpm);
    }
    return range;
}

int YOfTempo(double bpm, int top, int bottom, const TTempoRange& range) {
    // The tiny floor on the span avoids a division by zero.
    const double span = std::max(1e-9, range.Highest - range.Lowest);
    // Example: range 32 to 240, top 16, bottom 116, tempo 120. That gives 116 − 100·88/208 ≈ 73.7,
    // which rounds to 74.
    return static_cast<int>(std::lround(bottom - (bottom - top) * (bpm - range.Lowest) / span));
}

double TempoOfY(int y, int top, int bottom, const TTempoRange& range) {
    if (bottom <= top) return range.Lowest;
    const double bpm =
        range.Lowest + (range.Highest - range.Lowest) * double(bottom - y) / double(bottom - top);
    return std::clamp(bpm, range.Lowest, range.Highest);
}

uint32_t MicrosecondsOfBpm(double bpm) {
    // A tempo of zero or below maps to the largest value the clamp allows.
    if (bpm <= 0) return 0xFFFFFF;
    // Example: 120 BPM gives 500000.
    return static_cast<uint32_t>(std::clamp(std::lround(6e7 / bpm), 1L, 0xFFFFFFL));
}

double SteppedTempo(double bpm, bool fine) {
    const double step = fine ? 0.01 : 1.0;
    // The result is never below one step, so 0.3 BPM, not fine, becomes 1.
    return std::max(step, std::round(bpm / step) * step);
}

TTempoHit HitTestTempo(const std::vector<TTempoSegment>& segments, int x, int y) {
    // Value hits are checked first, and the earliest segment wins. Time hits start at index 1, so
    // the first tempo's start cannot be dragged.
    for (size_t i = 0; i < segments.size(); ++i) {
        const TTempoSegment& s = segments[i];
        if (std::abs(y - s.Y) <= 2 && x >= s.Left && x <= s.Right)
            return {thValue, static_cast<int>(i)};
    }
    for (size_t i = 1; i < segments.size(); ++i)
        if (std::abs(x - segments[i].Left) <= 2) return {thTime, static_cast<int>(i)};
    return {};
}

}  // namespace cadenzo
