/*
 * Builds a one-measure count-in from the signature in force at a start tick and plays it as a
 * player source. CountInBefore yields ascending click ticks, which the cursor holds with an index
 * of the next unplayed click. Reposition publishes that click as DueTick, or Finished when none is
 * left, and PlayDue streams every click up to DueTick before repositioning.
 */
#include "seq/CountIn.h"

#include <algorithm>

#include "core/TrackEvent.h"
#include "play/OutputStreams.h"
#include "seq/MetroTrack.h"

namespace cadenzo {

namespace {

// Integer division rounding towards plus infinity.
int64_t ceilDiv(int64_t a, int64_t b) {
    // Example: -7/4 truncates to -1 and the signs differ, so nothing is added (ceil -1.75 = -1);
    // 7/4 gives 1 + 1 = 2.
    return a / b + ((a % b != 0) && ((a < 0) == (b < 0)));
}

}  // namespace

TCountIn CountInBefore(const TMetroTrack& metro, int32_t start) {
    const TMetroEvent& signature = metro.SignatureAt(start);
    TCountIn countIn;
    countIn.Length = std::max<int32_t>(signature.MeasureTicks, 1);
    // A click setting that would make a buzz of the measure counts the beats instead.
    int64_t step = signature.ClickTicks;
    // Example: a 1920-tick measure with a 30-tick click would give 64 clicks, so the beat is used.
    if (step <= 0 || countIn.Length / step > 32) step = std::max<int32_t>(signature.BeatTicks, 1);
    const int64_t from = int64_t{start} - countIn.Length;
    // Example: signature at 0, step 480, Length 1920, start 1000 gives from -920 and ceilDiv -1,
    // so the clicks are -480, 0, 480 and 960.
    for (int64_t click = signature.Time + ceilDiv(from - signature.Time, step) * step;
         click < start; click += step)
        countIn.Clicks.push_back(static_cast<int32_t>(click));
    return countIn;
}

void StreamClick(TOutputStreams& streams, const TMetroTrack& metro, int32_t tick) {
    const uint32_t m = metro.ClickMessage;
    // The message packs status in its low byte, then note and velocity, each masked to seven bits.
    TTrackEvent silent(tick, m & 0xFF, (m >> 8) & 0x7F, 0);
    TTrackEvent sound(tick, m & 0xFF, (m >> 8) & 0x7F, (m >> 16) & 0x7F);
    silent.Port = sound.Port = static_cast<uint8_t>(metro.ClickPort);
    streams.StreamEvent(silent);
    streams.StreamEvent(sound);
}

TCountInCursor::TCountInCursor(const TMetroTrack& metro, TOutputStreams& streams,
                               std::vector<int32_t> clicks)
    : metro_(metro), streams_(streams), clicks_(std::move(clicks)) {}

void TCountInCursor::Reposition() {
    Finished = next_ >= clicks_.size();
    if (!Finished) DueTick = clicks_[next_];
}

void TCountInCursor::PlayDue() {
    // The stop at the first later click relies on the clicks being ascending.
    while (next_ < clicks_.size() && clicks_[next_] <= DueTick)
        StreamClick(streams_, metro_, clicks_[next_++]);
    Reposition();
}

}  // namespace cadenzo
