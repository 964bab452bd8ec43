/*
 * Keeps the time signatures in time order and uses them to convert between ticks and measure, beat
 * and tick positions. Rebuild must run after the signatures change: it drops duplicates and
 * redundant signatures, marks cut-short measures, and gives each kept signature its start
 * position. The later queries read those start positions, and Bounds clips a measure at the next
 * signature. On an empty track, TickOf, MeasureOf and Bounds fall back to measures of four beats
 * of the division.
 */
#include "seq/MetroTrack.h"

#include <algorithm>

#include "core/Errors.h"

namespace cadenzo {
namespace {

bool onMeasureLineOf(const TMetroEvent& signature, int32_t tick) {
    // The difference is widened to 64 bits before the remainder is taken, so any tick pair works.
    // A remainder of zero also counts ticks before the signature as on its lines.
    return (int64_t{tick} - signature.Time) % signature.MeasureTicks == 0;
}

int32_t clampToTick(int64_t value) {
    return static_cast<int32_t>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

// Integer division rounding towards minus infinity.
int64_t floorDiv(int64_t a, int64_t b) {
    // Subtracts one only when the division left a remainder and the signs differ: -7 / 2 truncates
    // to -3, and this gives -4.
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)));
}

}  // namespace

TMetroTrack::TMetroTrack(const TMidiEnvironment& env)
    : TMapRefTrack(rkMetro, std::make_unique<TMetroEvent>(), env) {
    Rebuild(division_);
}

std::vector<TTrackEvent*> TMetroTrack::Rebuild(int division) {
    // A division of zero or less becomes 1, so the later measure arithmetic never divides by zero.
    division_ = division > 0 ? division : 1;
    ensureDefaultAtZero();
    const int n = Count();
    std::vector<bool> drop(static_cast<size_t>(n), false);
    auto signature = [&](int i) -> TMetroEvent& { return static_cast<TMetroEvent&>(*(*this)[i]); };
    auto previousPresent = [&](int i) {
        while (--i >= 0 && drop[static_cast<size_t>(i)]) {
        }
        return i;
    };
    // r is the index of the last kept signature; previousPresent steps back over dropped ones.
    int r = -1;
    for (int i = 0; i < n; ++i) {
        TMetroEvent& p = signature(i);
        p.Recompute(division_);
        p.Incomplete = false;
        if (r >= 0 && signature(r).Time == p.Time) {
            // Two signatures at one tick: keep the one the following signature fits.
            const bool fitsNextOnlyOnR = i + 1 < n && !onMeasureLineOf(p, signature(i + 1).Time) &&
                                         onMeasureLineOf(signature(r), signature(i + 1).Time);
            // The later signature at this tick is dropped only when the next signature lies on a
            // measure line of the earlier one and not its own; otherwise the earlier one goes.
            if (fitsNextOnlyOnR) {
                drop[static_cast<size_t>(i)] = true;
                continue;
            }
            drop[static_cast<size_t>(r)] = true;
            r = previousPresent(r);
        }
        if (r >= 0) {
            TMetroEvent& before = signature(r);
            // When this signature falls inside a measure of the one before, that signature's last
            // measure is cut short. A signature identical to the one before and on its measure
            // line changes nothing, so it is dropped.
            if (!onMeasureLineOf(before, p.Time)) {
                before.Incomplete = true;
            } else if (before.SignatureBytes() == p.SignatureBytes()) {
                drop[static_cast<size_t>(i)] = true;
                continue;
            }
        }
        if (p.Time > 0 && r >= 0) {
            const TMetroEvent& before = signature(r);
            TMusicalPosition position = before.StartPosition();
            before.AddToPosition(position, p.Time - before.Time);
            // A signature that lands inside a measure starts the next measure number.
            if (position.Beat != 0 || position.Tick != 0) position = {position.Measure + 1, 0, 0};
            p.SetStartPosition(position);
        } else {
            p.SetStartPosition({0, 0, 0});
        }
        r = i;
    }
    return pack(drop);
}

int TMetroTrack::indexAt(int32_t tick) const {
    return FindLast(tick);
}

int TMetroTrack::indexAtPosition(const TMusicalPosition& position) const {
    int i = Count() - 1;
    // Stops at index 0, so a position before every start still gets the first signature.
    while (i > 0 && at(i).ComparePosition(position) < 0)
        --i;
    return i;
}

TMusicalPosition TMetroTrack::PositionOf(int32_t tick) const {
    if (Empty()) {
        // Rebuilds first, so the track holds its default signature afterwards, then still throws.
        const_cast<TMetroTrack*>(this)->Rebuild(division_);
        throw ECadenzoError("Delta To Position Bug");
    }
    const TMetroEvent& p = at(indexAt(tick));
    TMusicalPosition position = p.StartPosition();
    p.AddToPosition(position, tick - p.Time);
    return position;
}

int32_t TMetroTrack::TickOf(const TMusicalPosition& position) const {
    // Example: at division 768, measure 2 of the fallback starts at tick 2 * 4 * 768 = 6144.
    if (Empty()) return clampToTick(int64_t{position.Measure} * 4 * division_);
    const TMetroEvent& p = at(indexAtPosition(position));
    const int64_t tick = (int64_t{position.Measure} - p.StartMeasure) * p.MeasureTicks + p.Time +
                         (int64_t{position.Beat} - p.StartBeat) * p.BeatTicks + position.Tick -
                         p.StartTick;
    return clampToTick(tick);
}

int32_t TMetroTrack::MeasureOf(int32_t tick) const {
    if (Empty()) return tick / (4 * division_);
    const TMetroEvent& p = at(indexAt(tick));
    return clampToTick((int64_t{tick} - p.Time) / p.MeasureTicks + p.StartMeasure);
}

TMeasureBounds TMetroTrack::Bounds(int32_t measure) const {
    TMeasureBounds bounds;
    if (Empty()) {
        bounds.Start = clampToTick(int64_t{measure} * 4 * division_);
        bounds.End = clampToTick(int64_t{bounds.Start} + 4 * division_);
        return bounds;
    }
    const int i = indexAtPosition({measure, 0, 0});
    const TMetroEvent& p = at(i);
    bounds.Start = clampToTick((int64_t{measure} - p.StartMeasure) * p.MeasureTicks + p.Time);
    bounds.End = clampToTick(int64_t{bounds.Start} + p.MeasureTicks);
    // A next signature that starts before the full length ends the measure early and sets
    // CutShort.
    if (i + 1 < Count() && at(i + 1).Time < bounds.End) {
        bounds.End = at(i + 1).Time;
        bounds.CutShort = true;
    }
    return bounds;
}

int32_t TMetroTrack::NearestMeasureLine(int32_t tick) const {
    const TMeasureBounds b = Bounds(MeasureOf(tick));
    // The midpoint rounds down: for Start 0 and End 3072 the midpoint is 1536, so tick 1536 gives
    // 0 and tick 1537 gives 3072.
    return floorDiv(int64_t{b.Start} + b.End, 2) < tick ? b.End : b.Start;
}

int32_t TMetroTrack::NextMeasureLine(int32_t tick) const {
    const TMeasureBounds b = Bounds(MeasureOf(tick));
    // A tick exactly on Start returns Start.
    return b.Start < tick ? b.End : b.Start;
}

const TMetroEvent& TMetroTrack::SignatureAt(int32_t tick) const {
    if (Empty()) return static_cast<const TMetroEvent&>(DefaultEvent());
    int linear = 0;
    for (int i = 0; i < Count() && (*this)[i]->Time <= tick; ++i)
        linear = i;
    const int searched = indexAt(tick);
    // Checks the search against a linear scan of the signatures and throws when the two indices
    // differ.
    if (linear != searched) throw ECadenzoError("Metro not last index");
    return at(searched);
}

bool TMetroTrack::HasIncompleteMeasures() const {
    for (int i = 0; i < Count(); ++i)
        if (at(i).Incomplete) return true;
    return false;
}

}  // namespace cadenzo
