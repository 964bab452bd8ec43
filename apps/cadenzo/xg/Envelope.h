#pragma once
// The envelope a TADSRControl draws and edits, apart from the widget: a chain of points from
// the left, each a time (the distance from the point before it) and a level, either of which
// may be a parameter (0-127, or up to its own largest value) or fixed; a time may be a rate,
// which shortens its segment as it rises. Dragging a point changes its parameters in the model
// only; they are stored when the mouse is released, the parameters that changed, each once.
// The amplitude and pitch envelopes of a part and a drum note's envelope are built here; the
// QS300 window builds its own from element bytes. Geometry is in units: x from 0 (start) to 1
// (every time at its maximum), y from 0 (bottom) to 1 (top). Qt-free.

#include <string>
#include <vector>

#include "apps/cadenzo/xg/ValueSource.h"

namespace cadenzo {

struct TEnvelopePoint {
    int TimeParam = -1;  // index into the parameters, -1: a fixed hold (or the start)
    int LevelParam = -1;
    double FixedLevel = 0;  // when LevelParam is -1
};

struct TEnvelopeShape {
    std::vector<TParamAddress> Params;
    std::vector<std::string> Names;  // one per parameter, shown with its value
    int Rule = 0;                    // the parameters' value-text rule
    std::vector<TEnvelopePoint> Points;
    // Per parameter, when given: its largest value (else 127), and whether it is a rate (the
    // higher the rate, the shorter the segment it times) rather than a time.
    std::vector<int> Max = {};
    std::vector<bool> Rates = {};
};

// A part's EG attack, decay and release times (multi part 1A-1C).
TEnvelopeShape PartAmplitudeEnvelope();
// A part's pitch EG: initial level, attack time, release level, release time (69-6C).
TEnvelopeShape PartPitchEnvelope();
// A drum note's EG attack, decay and release (drum setup 0D-0F).
TEnvelopeShape DrumEnvelope();

struct TUnitPoint {
    double X, Y;
};

class TEnvelope {
public:
    explicit TEnvelope(TEnvelopeShape shape);

    const TEnvelopeShape& Shape() const { return shape_; }
    int PointCount() const { return static_cast<int>(shape_.Points.size()); }
    // The parameters' values as shown (dragged values until they are stored).
    const std::vector<int>& Values() const { return values_; }
    // Takes the stored values; a drag in progress is dropped.
    void Load(std::vector<int> values);
    TUnitPoint PointAt(int point) const;
    // The point nearest to a unit position that can be moved, within the distance; -1 none.
    int HitTest(TUnitPoint at, double distance) const;
    // Whether a point has a parameter to change.
    bool Movable(int point) const;
    // Moves a point towards a unit position: its time parameter follows x, its level y.
    void Drag(int point, TUnitPoint to);
    // Steps a point's parameters by keys: its time (dx) and level (dy), in parameter steps.
    void Nudge(int point, int dx, int dy);
    // The parameters that differ from the loaded values, by index; they count as loaded now.
    std::vector<int> TakeChanges();

private:
    double totalWidth() const;
    int maxOf(int param) const;
    bool isRate(int param) const;
    // A time parameter's share of its segment's room, 0 (shortest) to 1 (longest), and back.
    double timeFraction(int param) const;
    int timeValue(int param, double fraction) const;
    double segmentWidth(int point) const;
    int level(int point) const;

    TEnvelopeShape shape_;
    std::vector<int> values_, loaded_;
};

}  // namespace cadenzo
