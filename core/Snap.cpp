/*
 * Implements the snap grid: the interval names, a sorted list of custom positions, a fixed 24-byte
 * binary form followed by those positions, and the arithmetic that moves a time onto the grid of
 * its measure. SaveTo and LoadFrom read and write the same byte order, and MakeSnapSettings and
 * ReadSnapSettings wrap that form in a track-setting event. Both SnapTime overloads share one
 * computation; the measure-map one only looks up the measure's start and length and the
 * resolution.
 */
#include "core/Snap.h"

#include <algorithm>

#include "core/ByteStream.h"
#include "core/Errors.h"
#include "core/MeasureMap.h"
#include "core/TrackEvent.h"

namespace cadenzo {

const char* SnapIntervalName(int interval) {
    static const char* const names[8] = {"Sixty Fourth Note", "Thirty Second Note",
                                         "Sixteenth Note",    "Eighth Note",
                                         "Quarter Note",      "Clock",
                                         "Measure",           "Custom"};
    // An interval outside 0..7 yields an empty name instead of reading past the table.
    return interval >= 0 && interval < 8 ? names[interval] : "";
}

void TSnap::Assign(const TSnap& other) {
    // The positions are taken before the whole-object copy overwrites them. This keeps its own
    // list unless the source has CustomListFlag set, in which case the source's list is kept.
    std::vector<int32_t> positions = other.CustomListFlag ? other.positions_ : positions_;
    *this = other;
    positions_ = std::move(positions);
}

bool TSnap::Contains(int32_t position) const {
    // The binary search relies on positions_ being sorted, which AddPosition and LoadFrom both
    // maintain.
    return std::binary_search(positions_.begin(), positions_.end(), position);
}

void TSnap::AddPosition(int32_t position) {
    // Inserting at the lower bound keeps the order. A position already present is added again
    // beside its twin.
    positions_.insert(std::lower_bound(positions_.begin(), positions_.end(), position), position);
}

void TSnap::RemovePosition(int32_t position) {
    const auto it = std::lower_bound(positions_.begin(), positions_.end(), position);
    if (it != positions_.end() && *it == position) positions_.erase(it);
}

void TSnap::SaveTo(TByteWriter& out) const {
    // Layout, FixedSize bytes in all: four single bytes, offset and shuffle as little-endian
    // 32-bit values, the shuffle interval, two zero bytes, enabled, four zero bytes, then the
    // count and each position.
    out.WriteByte(Interval);
    out.WriteByte(Triplets);
    out.WriteByte(CustomListFlag);
    out.WriteByte(SnapToNext);
    out.WriteLittleEndian32(static_cast<uint32_t>(Offset));
    out.WriteLittleEndian32(static_cast<uint32_t>(Shuffle));
    out.WriteByte(ShuffleInterval);
    out.WriteByte(0);
    out.WriteByte(0);
    out.WriteByte(Enabled);
    out.WriteLittleEndian32(0);
    out.WriteLittleEndian32(static_cast<uint32_t>(positions_.size()));
    for (int32_t p : positions_)
        out.WriteLittleEndian32(static_cast<uint32_t>(p));
}

void TSnap::LoadFrom(TByteReader& in) {
    if (in.Remaining() < FixedSize) throw EMidiReadError("Read Error");
    // Everything is read into a temporary and moved in only at the end, so a throw leaves this
    // setting as it was.
    TSnap read;
    read.Interval = in.ReadByte();
    read.Triplets = in.ReadByte() != 0;
    read.CustomListFlag = in.ReadByte() != 0;
    read.SnapToNext = in.ReadByte() != 0;
    read.Offset = static_cast<int32_t>(in.ReadLittleEndian32());
    read.Shuffle = static_cast<int32_t>(in.ReadLittleEndian32());
    read.ShuffleInterval = in.ReadByte();
    in.Skip(2);
    read.Enabled = in.ReadByte() != 0;
    in.Skip(4);
    const auto count = static_cast<int32_t>(in.ReadLittleEndian32());
    // Each position takes four bytes, so a count larger than the remaining bytes allow is rejected
    // before anything is allocated; a negative count is rejected as well.
    if (count < 0 || static_cast<size_t>(count) > in.Remaining() / 4)
        throw EMidiReadError("Read Error");
    read.positions_.resize(static_cast<size_t>(count));
    for (int32_t& p : read.positions_)
        p = static_cast<int32_t>(in.ReadLittleEndian32());
    // The stored list may come in any order, and Contains needs it sorted.
    std::sort(read.positions_.begin(), read.positions_.end());
    *this = std::move(read);
}

int32_t TSnap::SnapTime(int32_t time, int32_t base, int32_t& step, int ticksPerQuarter,
                        int32_t measureLength) const {
    // Computed in 64 bits: a far time with a large offset must not overflow.
    const int64_t r = int64_t{time} - base - Offset;
    int64_t s = 1;
    switch (Interval) {
        case siThirtySecond:
        case siSixteenth:
        case siEighth:
        case siQuarter:
        case siClock: {
            static const int divisors[6] = {0, 8, 4, 2, 1, 24};
            // Example: 480 ticks per quarter with siSixteenth gives 480 / 4 = 120, and with
            // Triplets 120 * 2 / 3 = 80. Clock gives 480 / 24 = 20 and is never made triplet.
            s = ticksPerQuarter / divisors[Interval];
            if (Triplets && Interval != siClock) s = s * 2 / 3;
            break;
        }
        case siMeasure:
            s = measureLength;
            break;
        case siCustom:
            // Custom grids return the time unchanged and leave step untouched.
            return time;
        default:
            // siTick, and any interval byte outside the enum read from a file, fall back to a
            // one-tick grid.
            s = 1;
            break;
    }
    // A grid step of 0 (a tiny resolution) would divide by zero: the finest grid is one tick.
    if (s < 1) s = 1;
    const int64_t half = SnapToNext ? s : s / 2;
    // Nearest adds half a step before dividing; Next adds a whole step. Example: r = 170, s = 120:
    // nearest gives (170 + 60) / 120 = 1, so 120; next gives (170 + 120) / 120 = 2, so 240.
    const int64_t k = (r + half) / s;
    int64_t snapped = k * s;
    int64_t nextStep = s;
    if (Shuffle != 0 && Interval >= siThirtySecond && Interval <= siQuarter) {
        // Shuffle moves each odd grid point later by Shuffle thirtieths of a step and shortens the
        // step after it. Example: s = 120, Shuffle = 10 gives a shift of 40; k = 1 snaps to 160
        // with step 80, while k = 2 stays at 240 with step 160.
        const int64_t shift = s * Shuffle / 30;
        if (k % 2 != 0) {
            snapped += shift;
            nextStep = s - shift;
        } else {
            nextStep = s + shift;
        }
    }
    step = static_cast<int32_t>(nextStep);
    // step is filled even when snapping is off, so callers still get a default length.
    if (!Enabled) return time;
    const int64_t result = snapped + base + Offset;
    // Base plus offset can leave the 32-bit range, so the result is clamped to it.
    return static_cast<int32_t>(std::clamp<int64_t>(result, INT32_MIN, INT32_MAX));
}

int32_t TSnap::SnapTime(const TMeasureMap& map, int32_t time, int32_t& step) const {
    // The grid restarts at the start of the measure holding the time, and siMeasure uses that
    // measure's length.
    const int32_t measure = map.PositionOf(time).Measure;
    return SnapTime(time, map.MeasureStart(measure), step, map.Resolution(),
                    map.MeasureLength(measure));
}

std::unique_ptr<TStringEvent> MakeSnapSettings(const TSnap& snap) {
    TByteWriter out;
    snap.SaveTo(out);
    return MakeTrackSetting(tsSnap, out.Bytes());
}

bool ReadSnapSettings(const TTrackEvent& event, TSnap& snap) {
    std::string_view payload;
    if (!ReadTrackSetting(event, tsSnap, payload)) return false;
    TByteReader in({reinterpret_cast<const uint8_t*>(payload.data()), payload.size()});
    try {
        snap.LoadFrom(in);
    } catch (const EMidiReadError&) {
        return false;
    }
    return true;
}

std::string PositionText(const TMeasureMap& map, int32_t time, const TDisplaySettings& display) {
    // The tick format shows the raw count; any other format shows measure, beat and tick.
    if (display.PositionFormat == pfTicks) return display.CountText(time);
    return display.FormatPosition(map.PositionOf(time), true, true, true);
}

}  // namespace cadenzo
