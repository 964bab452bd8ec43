#pragma once
// A snap setting: the grid that the note, controller and drum editors place events on. Each
// editor keeps one; a track may carry its own, saved in the song as one of the program's
// sequencer-specific events.

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace cadenzo {

class TByteReader;
class TByteWriter;
class TMeasureMap;
class TStringEvent;
class TTrackEvent;

enum TSnapInterval : uint8_t {
    siTick = 0,
    siThirtySecond = 1,
    siSixteenth = 2,
    siEighth = 3,
    siQuarter = 4,
    siClock = 5,  // a 24th of a quarter
    siMeasure = 6,
    siCustom = 7,
};

// "Sixty Fourth Note", "Thirty Second Note", ... "Custom"; interval 0..7.
const char* SnapIntervalName(int interval);

class TSnap {
public:
    bool Enabled = false;
    bool CustomListFlag = false;  // Assign copies the custom positions too
    bool SnapToNext = false;      // "Next" rather than "Nearest"
    bool Triplets = false;
    uint8_t Interval = siQuarter;
    uint8_t ShuffleInterval = siEighth;
    int32_t Offset = 0;   // ticks the grid is shifted against the measure start
    int32_t Shuffle = 0;  // thirtieths of a grid step

    static constexpr size_t FixedSize = 24;  // serialised bytes before the custom positions

    void Assign(const TSnap& other);
    bool Contains(int32_t position) const;
    // Keeps the positions in ascending order.
    void AddPosition(int32_t position);
    void RemovePosition(int32_t position);
    int32_t Position(int index) const { return positions_.at(static_cast<size_t>(index)); }
    int PositionCount() const { return static_cast<int>(positions_.size()); }

    void SaveTo(TByteWriter& out) const;
    // Throws EMidiReadError when the bytes end early or announce more positions than they
    // hold; the setting is then unchanged.
    void LoadFrom(TByteReader& in);

    // Snaps a time against the grid of the measure starting at base. step receives the
    // distance to the next grid position (the default length of new notes).
    int32_t SnapTime(int32_t time, int32_t base, int32_t& step, int ticksPerQuarter,
                     int32_t measureLength) const;
    // The same with the measure that contains the time.
    int32_t SnapTime(const TMeasureMap& map, int32_t time, int32_t& step) const;

    bool operator==(const TSnap& other) const = default;

private:
    std::vector<int32_t> positions_;
};

// The program's sequencer-specific event of kind 1 carrying a track's snap setting.
std::unique_ptr<TStringEvent> MakeSnapSettings(const TSnap& snap);
// False when the event is not such an event or its data is broken.
bool ReadSnapSettings(const TTrackEvent& event, TSnap& snap);

}  // namespace cadenzo
