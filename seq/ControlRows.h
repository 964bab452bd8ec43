#pragma once
// The rules of a controller row, shared by the controller editors and the command line: which
// row an event belongs to and what its value is, how a value maps to a row band's pixels and
// back, value snapping, and the choice of events that thinning removes. Free functions with no
// state; the sequence applies them (TMidiSeq::ThinRow, DrawControl, MoveControls).

#include <cstdint>
#include <functional>
#include <vector>

namespace cadenzo {

class TTrackEvent;

// The row of an event: 0-127 a control change (its controller number), 128 polyphonic key
// pressure, 130 program change, 131 channel pressure, 132 pitch bend; -1 for anything else.
int ControlIndexOf(const TTrackEvent& event);
// Whether an index names one of those rows.
bool IsControlRow(int index);
// Data 2, but pitch bend's 14 bits (data 2 * 128 + data 1, 0..16383) and the one data byte of
// program change and channel pressure.
int ControlValueOf(const TTrackEvent& event);
// Writes a value in the event's own bytes, clamped to its row's range.
void SetControlValueOf(TTrackEvent& event, int value);
// Values a row holds: 16384 for pitch bend (132), 128 for every other row.
int ControlRange(int index);
// The value a row is drawn and snapped around: for a centred row 8192 for pitch bend, 8 for
// control change 126, 64 otherwise; for any other row its default value.
int ControlCentre(int index, bool centred, int defaultValue);

// The pixel line of a value in a row band from top to bottom (pixels, bottom below top).
int ValueLineY(int top, int bottom, int value, int range);
// The value at a pixel line of a row band: an On/Off row gives range - 1 at or above the band's
// middle and 0 below it, a One Shot row always 0, any other row a value in 0..range - 1.
int ValueFromY(int y, int top, int bottom, int changeType, int range);
// A value on the grid of interval steps around centre, clamped to 0..range - 1. An interval
// below 2 leaves the value as it is (clamped).
int SnapValue(int value, int interval, int centre, int range);

// What thinning needs to know of a row.
struct TThinRules {
    int Index = 0;       // the row's control index (see ControlIndexOf)
    int ChangeType = 0;  // TChangeType of the row: only Continuous and On/Off rows thin
    bool Centred = false;
    int DefaultValue = 0;
    int ThresholdMs = 20;  // events closer than this to both neighbours may go
};

// The events of one row (in time order) that thinning removes, in time order:
// - Continuous and On/Off rows: every event that repeats the value of the event before it;
// - then, for Continuous rows that keep at least two events, every event that lies closer than
//   the threshold to both its neighbours, except the row's centre and default values (pitch
//   bend's are never protected), local peaks and valleys, the last event, and an event whose
//   neighbour before it already goes (so no two neighbours go). This second pass removes
//   nothing unless it picked at least one event itself.
// Only events from the second on may go; when some events of the row are selected, only those
// from the first to the last selected one. msAt gives the milliseconds from the start of the
// song to a tick (the tempo map); times between events are rounded to whole milliseconds.
std::vector<TTrackEvent*> ChooseThinning(const std::vector<TTrackEvent*>& row,
                                         const TThinRules& rules,
                                         const std::function<double(int32_t)>& msAt);

}  // namespace cadenzo
