/*
 * Builds the table that TMeasureCounts serves: event counts per track and measure, the
 * time-signature labels, and the cut-short flags. Also holds two free helpers for the grid: one
 * turns a cell rectangle into a measure range, the other parses a typed time signature. Recount is
 * the only writer. Count, SignatureText and Mismatch only read the stored vectors, and they return
 * 0, an empty string or false for indexes outside the table.
 */
#include "apps/cadenzo/measures/MeasureCounts.h"

#include <algorithm>

#include "seq/MidiSeq.h"

namespace cadenzo {

void TMeasureCounts::Recount(const TMidiSeq& seq) {
    ++recounts_;
    const TMetroTrack& metro = seq.MetroTrack();
    // The table runs through the measure that holds the song's end; an end before tick 0 is
    // treated as 0, which still gives one measure.
    measureCount_ = metro.MeasureOf(std::max<int32_t>(0, seq.EndOfSong())) + 1;
    const auto measures = static_cast<size_t>(measureCount_);

    // The measure lines once, so that each track is one pass over its events.
    std::vector<int32_t> starts(measures + 1);
    signatures_.assign(measures, {});
    mismatch_.assign(measures, false);
    // Each measure's start tick and its cut-short flag come from the metronome track's bounds for
    // that measure.
    for (size_t m = 0; m < measures; ++m) {
        const TMeasureBounds bounds = metro.Bounds(static_cast<int32_t>(m));
        starts[m] = bounds.Start;
        mismatch_[m] = bounds.CutShort;
    }
    starts[measures] = metro.Bounds(static_cast<int32_t>(measures)).Start;
    // Each time-signature event labels the measure it starts in, such as "3/4". A later event
    // starting in the same measure overwrites the earlier label, and events past the table are
    // skipped.
    for (int i = 0; i < metro.Count(); ++i) {
        const auto& signature = static_cast<const TMetroEvent&>(*metro[i]);
        const auto m = static_cast<size_t>(signature.StartMeasure);
        if (m < measures)
            signatures_[m] =
                std::to_string(signature.Numerator()) + "/" + std::to_string(signature.NoteValue());
    }

    counts_.assign(static_cast<size_t>(seq.TrackCount()), std::vector<int>(measures, 0));
    for (int t = 0; t < seq.TrackCount(); ++t) {
        std::vector<int>& row = counts_[static_cast<size_t>(t)];
        size_t m = 0;
        for (const TTrackEvent* event : seq.Track(t)) {
            if (event->IsEndOfTrack()) continue;
            // m only ever moves forward, so one walk counts a whole track only if its events come
            // in time order. With measure lines at ticks 0, 1920 and 3840, an event at 2000 moves
            // m to 1, and the next event starts its search from there. Events beyond the last line
            // fall into the last measure.
            while (m + 1 < measures && event->Time >= starts[m + 1])
                ++m;
            if (m < measures) ++row[m];
        }
    }
}

int TMeasureCounts::Count(int track, int measure) const {
    if (track < 0 || track >= TrackCount() || measure < 0 || measure >= measureCount_) return 0;
    return counts_[static_cast<size_t>(track)][static_cast<size_t>(measure)];
}

std::string TMeasureCounts::SignatureText(int measure) const {
    if (measure < 0 || measure >= measureCount_) return {};
    return signatures_[static_cast<size_t>(measure)];
}

bool TMeasureCounts::Mismatch(int measure) const {
    return measure >= 0 && measure < measureCount_ && mismatch_[static_cast<size_t>(measure)];
}

// Example with 3 tracks: columns 5 to 3 and rows 2 to 4 give measures 2 to 4 and tracks 1 to 2,
// because the last track is clamped to 2. Column 0 and row 0 clamp to measure 0 and track 0.
std::optional<TMeasureRange> RangeOfCells(const TCellRect& cells, int trackCount) {
    if (trackCount <= 0) return std::nullopt;
    const int firstColumn = std::min(cells.FirstColumn, cells.LastColumn);
    const int lastColumn = std::max(cells.FirstColumn, cells.LastColumn);
    const int firstRow = std::min(cells.FirstRow, cells.LastRow);
    const int lastRow = std::max(cells.FirstRow, cells.LastRow);
    TMeasureRange range;
    range.FirstMeasure = std::max(0, firstColumn - 1);
    range.LastMeasure = std::max(range.FirstMeasure, lastColumn - 1);
    range.FirstTrack = std::clamp(firstRow - 1, 0, trackCount - 1);
    range.LastTrack = std::clamp(lastRow - 1, range.FirstTrack, trackCount - 1);
    return range;
}

std::optional<TTypedSignature> ParseTypedSignature(const std::string& text) {
    const size_t slash = text.find('/');
    // The first slash splits the text, so "3/4/2" reads its denominator from "4/2", which is 42
    // and is refused.
    if (slash == std::string::npos || slash == 0) return std::nullopt;
    // Keeps only the digits of a part, so "x3 /4" reads as 3 over 4. A part with no digit at all
    // is refused.
    auto number = [](const std::string& part) -> std::optional<long> {
        long value = 0;
        bool any = false;
        for (const char c : part) {
            if (c < '0' || c > '9') continue;
            any = true;
            value = std::min(value * 10 + (c - '0'), 100000L);  // long digit runs stay refused
        }
        if (!any) return std::nullopt;
        return value;
    };
    const auto numerator = number(text.substr(0, slash));
    const auto denominator = number(text.substr(slash + 1));
    if (!numerator || !denominator) return std::nullopt;
    if (*numerator < 1 || *numerator > 255) return std::nullopt;
    const long d = *denominator;
    // 8 passes the power-of-two test, while 12 gives 12 & 11 = 8 and is refused.
    if (d < 1 || d > 128 || (d & (d - 1)) != 0) return std::nullopt;
    return TTypedSignature{static_cast<int>(*numerator), static_cast<int>(d)};
}

}  // namespace cadenzo
