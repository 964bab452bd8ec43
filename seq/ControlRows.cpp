// The rules of a controller row: row and value of an event, pixel geometry, value snapping and
// the choice of events thinning removes.

#include "seq/ControlRows.h"

#include <algorithm>
#include <cmath>

#include "core/ControlKinds.h"
#include "core/TrackEvent.h"

namespace cadenzo {

// The index between key pressure and program change is not a row.
bool IsControlRow(int index) {
    return (index >= 0 && index <= ckKeyPressure) || index == ckProgramChange ||
           index == ckChannelPressure || index == ckPitchBend;
}

int ControlIndexOf(const TTrackEvent& event) {
    // Only the message type in the high nibble decides; the channel in the low nibble is ignored.
    switch (event.Status & 0xF0) {
        case 0xA0:
            return ckKeyPressure;
        case 0xB0:
            return event.Data1 & 0x7F;
        case 0xC0:
            return ckProgramChange;
        case 0xD0:
            return ckChannelPressure;
        case 0xE0:
            return ckPitchBend;
        default:
            // Notes and any other message types belong to no row.
            return -1;
    }
}

int ControlValueOf(const TTrackEvent& event) {
    // An event that is not a control falls back to its Data2.
    if (ControlIndexOf(event) < 0) return event.Data2;
    return event.GetControlValue();
}

void SetControlValueOf(TTrackEvent& event, int value) {
    const int index = ControlIndexOf(event);
    // An event that is not a control is clamped to 0..127.
    const int range = index < 0 ? 128 : ControlRange(index);
    event.SetControlValue(std::clamp(value, 0, range - 1));
}

int ControlRange(int index) {
    return index == ckPitchBend ? 16384 : 128;
}

int ControlCentre(int index, bool centred, int defaultValue) {
    if (!centred) return defaultValue;
    if (index == ckPitchBend) return 8192;
    if (index == 126) return 8;
    return 64;
}

int ValueLineY(int top, int bottom, int value, int range) {
    // A range of 0 or less puts every value on the band's bottom line.
    if (range <= 0) return bottom - 1;
    // Two pixels of the band are kept out of the scale. For example, top 0, bottom 102 and range
    // 128 put value 64 at 102 - 100*64/128 - 1 = 51. The 64-bit product keeps pitch bend's range
    // from overflowing.
    return bottom - static_cast<int>(int64_t{bottom - top - 2} * value / range) - 1;
}

int ValueFromY(int y, int top, int bottom, int changeType, int range) {
    // The band's exact middle line counts as the upper half.
    if (changeType == ctOnOff) return y <= (top + bottom) / 2 ? range - 1 : 0;
    if (changeType == ctOneShot) return 0;
    const int height = bottom - top - 2;
    if (height <= 0) return 0;
    // This is the inverse of ValueLineY: with top 0 and bottom 102, y 51 gives 128*50/100 = 64.
    // Values past either end are clamped.
    const int64_t value = int64_t{range} * (bottom - y - 1) / height;
    return static_cast<int>(std::clamp<int64_t>(value, 0, range - 1));
}

int SnapValue(int value, int interval, int centre, int range) {
    if (interval >= 2) {
        // Rounds to the nearest step around the centre, with halves rounded away from it. With
        // interval 16 and centre 64, value 70 gives 64 and value 73 gives 80.
        const double steps = std::round(double(value - centre) / interval);
        value = centre + interval * static_cast<int>(steps);
    }
    return std::clamp(value, 0, range - 1);
}

std::vector<TTrackEvent*> ChooseThinning(const std::vector<TTrackEvent*>& row,
                                         const TThinRules& rules,
                                         const std::function<double(int32_t)>& msAt) {
    std::vector<TTrackEvent*> doomed;
    if (row.size() < 2) return doomed;
    const bool continuous = rules.ChangeType == ctContinuous;
    // Rows of any other change type never thin.
    if (!continuous && rules.ChangeType != ctOnOff) return doomed;

    // What may go: from the second event on, or only between the first and the last selected.
    size_t lowest = 1, highest = row.size() - 1;
    const auto firstSelected =
        std::find_if(row.begin(), row.end(), [](const TTrackEvent* e) { return e->IsSelected(); });
    if (firstSelected != row.end()) {
        const auto lastSelected = std::find_if(
            row.rbegin(), row.rend(), [](const TTrackEvent* e) { return e->IsSelected(); });
        lowest = static_cast<size_t>(firstSelected - row.begin());
        // Turns the reverse iterator back into a forward index. For example, a row of five events
        // with events 1 and 3 selected permits indices 1..3.
        highest = row.size() - 1 - static_cast<size_t>(lastSelected - row.rbegin());
    }
    auto permitted = [&](size_t i) { return i >= lowest && i <= highest; };

    // Repeated values go first (the whole value: pitch bend's low byte counts too).
    std::vector<TTrackEvent*> kept;
    kept.reserve(row.size());
    // The first event is never removed; both passes start from index 1.
    kept.push_back(row[0]);
    std::vector<bool> removed(row.size(), false);
    for (size_t i = 1; i < row.size(); ++i) {
        // Each event is compared with its row neighbour, so in a run of equal values every
        // permitted event after the first goes. Repeats outside the permitted span stay in kept.
        if (permitted(i) && ControlValueOf(*row[i]) == ControlValueOf(*row[i - 1])) {
            removed[i] = true;
            continue;
        }
        kept.push_back(row[i]);
    }
    auto inRowOrder = [&] {
        for (size_t i = 0; i < row.size(); ++i)
            if (removed[i]) doomed.push_back(row[i]);
        return doomed;
    };
    // On/Off rows, and rows left with fewer than two events, lose only their repeats.
    if (!continuous || kept.size() < 2) return inRowOrder();

    // Then events that sit close to both neighbours, never two neighbours in a row.
    const int centre = ControlCentre(rules.Index, rules.Centred, rules.DefaultValue);
    auto isProtected = [&](int value) {
        // Values above 255, such as pitch bend's centre 8192, are never protected.
        return value <= 255 && (value == centre || value == rules.DefaultValue);
    };
    const size_t count = kept.size();
    std::vector<int> values(count);
    std::vector<double> ms(count);
    std::vector<size_t> rowIndex(count);
    // values, ms and rowIndex run in parallel over the kept events; rowIndex leads back to the
    // row.
    for (size_t i = 0, k = 0; i < row.size(); ++i) {
        if (removed[i]) continue;
        values[k] = ControlValueOf(*row[i]);
        ms[k] = msAt(row[i]->Time);
        rowIndex[k++] = i;
    }
    auto gap = [&](size_t a, size_t b) { return std::lround(ms[b] - ms[a]); };
    std::vector<bool> marked(count, false);
    bool thresholdMarked = false;
    for (size_t i = 1; i < count; ++i) {
        // An event right after a marked one is left alone, so no two adjacent events go.
        if (marked[i - 1]) continue;
        if (values[i] == values[i - 1]) {
            marked[i] = true;
            continue;
        }
        if (isProtected(values[i])) continue;
        // A peak or valley counts only with at least one event before its left neighbour and at
        // least two events after it.
        const bool extreme = i >= 2 && i + 3 <= count &&
                             ((values[i] > values[i - 1] && values[i] > values[i + 1]) ||
                              (values[i] < values[i - 1] && values[i] < values[i + 1]));
        if (extreme || i == count - 1) continue;
        // For example, with a 20 ms threshold, events at 0, 10 and 25 ms give gaps of 10 and 15,
        // so the middle event is marked.
        if (gap(i - 1, i) < rules.ThresholdMs && gap(i, i + 1) < rules.ThresholdMs) {
            marked[i] = true;
            thresholdMarked = true;
        }
    }
    // Marks from repeated values apply only when some threshold mark was made, and each mark still
    // has to fall within the permitted span.
    if (thresholdMarked)
        for (size_t k = 0; k < count; ++k)
            if (marked[k] && permitted(rowIndex[k])) removed[rowIndex[k]] = true;
    return inRowOrder();
}

}  // namespace cadenzo
