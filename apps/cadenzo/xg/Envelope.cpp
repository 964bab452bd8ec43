/*
 * Defines three envelope shapes over XG parameters, and the TEnvelope that turns a shape's values
 * into points in a unit square and back. Horizontally, each point after the first adds a segment.
 * A timed segment is minimumSegment plus its time fraction, a fixed hold is holdSegment, and each
 * is divided by the width with every time at its maximum, so x stays within 1. Vertically, a level
 * is its value over its maximum. Drag and Nudge change only values_; TakeChanges compares values_
 * with loaded_ to report what needs storing.
 */
#include "apps/cadenzo/xg/Envelope.h"

#include <algorithm>
#include <cmath>

#include "xg/XGTables.h"

namespace cadenzo {
namespace {

// Each timed segment takes a little room even at time 0, so that its point can be caught;
// a fixed hold takes a fixed room.
// The shortest segment keeps neighbouring points far enough apart to be grabbed.
constexpr double minimumSegment = 0.4, timeSpan = 1.0, holdSegment = 0.5;
// Passed as each shape's Rule, which TADSRControl hands to the value source when formatting
// values.
constexpr int pxpm40 = 28;

TParamAddress at(TXGParamTables block, int position) {
    return {static_cast<int>(block), position, 1};
}

}  // namespace

TEnvelopeShape PartAmplitudeEnvelope() {
    return {{at(xtmultipart, 0x1A), at(xtmultipart, 0x1B), at(xtmultipart, 0x1C)},
            {"Attack", "Decay", "Release"},
            pxpm40,
            {{-1, -1, 0}, {0, -1, 1}, {1, -1, 0.6}, {-1, -1, 0.6}, {2, -1, 0}}};
}

TEnvelopeShape PartPitchEnvelope() {
    return {{at(xtmultipart, 0x69), at(xtmultipart, 0x6A), at(xtmultipart, 0x6B),
             at(xtmultipart, 0x6C)},
            {"Initial Level", "Attack", "Release Level", "Release"},
            pxpm40,
            {{-1, 0, 0}, {1, -1, 0.5}, {-1, -1, 0.5}, {3, 2, 0}}};
}

TEnvelopeShape DrumEnvelope() {
    return {{at(xtdrumsetup, 0x0D), at(xtdrumsetup, 0x0E), at(xtdrumsetup, 0x0F)},
            {"Attack", "Decay", "Release"},
            pxpm40,
            {{-1, -1, 0}, {0, -1, 1}, {1, -1, 0.5}, {2, -1, 0}}};
}

TEnvelope::TEnvelope(TEnvelopeShape shape)
    : shape_(std::move(shape)), values_(shape_.Params.size(), 64), loaded_(values_) {}

void TEnvelope::Load(std::vector<int> values) {
    // Missing values are padded with 64 and extra ones dropped, so values_ always has one entry
    // per parameter.
    values.resize(shape_.Params.size(), 64);
    values_ = values;
    loaded_ = std::move(values);
}

// The whole width with every time at its maximum, so that the envelope always fits in 0..1.
double TEnvelope::totalWidth() const {
    double total = 0;
    // Example: the amplitude shape's four segments are timed, timed, hold, timed, giving 1.4 + 1.4
    // + 0.5 + 1.4 = 4.7.
    for (size_t i = 1; i < shape_.Points.size(); ++i)
        total += shape_.Points[i].TimeParam >= 0 ? minimumSegment + timeSpan : holdSegment;
    // A shape with a single point would give 0; using 1 keeps the divisions below defined.
    return total > 0 ? total : 1;
}

double TEnvelope::segmentWidth(int point) const {
    if (point <= 0) return 0;
    const TEnvelopePoint& p = shape_.Points[static_cast<size_t>(point)];
    if (p.TimeParam < 0) return holdSegment / totalWidth();
    // Example: an amplitude Attack of 64 out of 127 gives (0.4 + 0.504) / 4.7 ≈ 0.192 of the
    // width.
    return (minimumSegment + timeSpan * timeFraction(p.TimeParam)) / totalWidth();
}

int TEnvelope::maxOf(int param) const {
    const auto index = static_cast<size_t>(param);
    // A missing or non-positive maximum means 127.
    return index < shape_.Max.size() && shape_.Max[index] > 0 ? shape_.Max[index] : 127;
}

bool TEnvelope::isRate(int param) const {
    const auto index = static_cast<size_t>(param);
    return index < shape_.Rates.size() && shape_.Rates[index];
}

double TEnvelope::timeFraction(int param) const {
    const double fraction = static_cast<double>(values_[static_cast<size_t>(param)]) / maxOf(param);
    // A rate runs the other way from a time: a higher rate makes a shorter segment.
    return isRate(param) ? 1.0 - fraction : fraction;
}

int TEnvelope::timeValue(int param, double fraction) const {
    fraction = std::clamp(fraction, 0.0, 1.0);
    if (isRate(param)) fraction = 1.0 - fraction;
    // The result is rounded and clamped to 0..max. For example, 0.5 of a non-rate with maximum 127
    // gives 64.
    return std::clamp(static_cast<int>(std::lround(fraction * maxOf(param))), 0, maxOf(param));
}

TUnitPoint TEnvelope::PointAt(int point) const {
    double x = 0;
    for (int i = 1; i <= point; ++i)
        x += segmentWidth(i);
    const TEnvelopePoint& p = shape_.Points[static_cast<size_t>(point)];
    const double y =
        p.LevelParam >= 0
            ? static_cast<double>(values_[static_cast<size_t>(p.LevelParam)]) / maxOf(p.LevelParam)
            : p.FixedLevel;
    return {x, y};
}

bool TEnvelope::Movable(int point) const {
    if (point < 0 || point >= PointCount()) return false;
    const TEnvelopePoint& p = shape_.Points[static_cast<size_t>(point)];
    return p.TimeParam >= 0 || p.LevelParam >= 0;
}

int TEnvelope::HitTest(TUnitPoint at, double distance) const {
    int best = -1;
    // Starting from the given radius, a later point at the same distance wins because the test
    // uses <=.
    double bestDistance = distance;
    for (int i = 0; i < PointCount(); ++i) {
        if (!Movable(i)) continue;
        const TUnitPoint p = PointAt(i);
        const double d = std::hypot(p.X - at.X, p.Y - at.Y);
        if (d <= bestDistance) {
            best = i;
            bestDistance = d;
        }
    }
    return best;
}

void TEnvelope::Drag(int point, TUnitPoint to) {
    if (!Movable(point)) return;
    const TEnvelopePoint& p = shape_.Points[static_cast<size_t>(point)];
    if (p.TimeParam >= 0) {
        // The width this segment would need, back into a time value.
        const double start = point > 0 ? PointAt(point - 1).X : 0;
        // This is segmentWidth solved for the time. Dropping the amplitude Attack point at x 0.2
        // gives (0.2 × 4.7 − 0.4) / 1 = 0.54, stored as 69; timeValue clamps times that fall
        // outside the range.
        const double time = ((to.X - start) * totalWidth() - minimumSegment) / timeSpan;
        values_[static_cast<size_t>(p.TimeParam)] = timeValue(p.TimeParam, time);
    }
    // A level is the unit height scaled by the parameter's maximum, rounded and clamped.
    if (p.LevelParam >= 0)
        values_[static_cast<size_t>(p.LevelParam)] = std::clamp(
            static_cast<int>(std::lround(to.Y * maxOf(p.LevelParam))), 0, maxOf(p.LevelParam));
}

void TEnvelope::Nudge(int point, int dx, int dy) {
    if (!Movable(point)) return;
    const TEnvelopePoint& p = shape_.Points[static_cast<size_t>(point)];
    // Right makes a segment longer: a lower rate.
    if (p.TimeParam >= 0 && dx) {
        int& v = values_[static_cast<size_t>(p.TimeParam)];
        // The result is clamped to 0..max, so holding a key at either end changes nothing.
        v = std::clamp(v + (isRate(p.TimeParam) ? -dx : dx), 0, maxOf(p.TimeParam));
    }
    if (p.LevelParam >= 0 && dy) {
        int& v = values_[static_cast<size_t>(p.LevelParam)];
        v = std::clamp(v + dy, 0, maxOf(p.LevelParam));
    }
}

std::vector<int> TEnvelope::TakeChanges() {
    std::vector<int> changed;
    for (size_t i = 0; i < values_.size(); ++i)
        if (values_[i] != loaded_[i]) changed.push_back(static_cast<int>(i));
    // Resets the baseline, so a second call with no edits in between returns an empty list.
    loaded_ = values_;
    return changed;
}

}  // namespace cadenzo
