#pragma once
// What the Measures page shows, kept apart from the widget: the number of events each track
// holds in each measure, where time signatures start and which measures are cut short. The
// page recounts once per change of the song; painting and scrolling only read the table. Also
// the mapping from a rectangle of grid cells to the measure range the measure operations take,
// and the reading of a time signature typed into the conductor row. Plain C++, no Qt.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "seq/ClipboardFormats.h"

namespace cadenzo {

class TMidiSeq;

class TMeasureCounts {
public:
    // Counts every track of the song anew: one pass over each track's events and one over the
    // measure lines. The end-of-track events are not counted (they are not the song's content).
    void Recount(const TMidiSeq& seq);

    int TrackCount() const { return static_cast<int>(counts_.size()); }
    // Measures from 0 to the one that holds the song's last event.
    int MeasureCount() const { return measureCount_; }
    // Events of the track (0: the conductor) in the measure (from 0); 0 outside the table.
    int Count(int track, int measure) const;
    // "3/4" when a time signature starts in the measure, else empty.
    std::string SignatureText(int measure) const;
    // The measure is cut short by the next time signature.
    bool Mismatch(int measure) const;
    // How many times Recount ran (the page's benchmark checks that scrolling does not recount).
    int Recounts() const { return recounts_; }

private:
    std::vector<std::vector<int>> counts_;  // [track][measure]
    std::vector<std::string> signatures_;   // [measure]
    std::vector<bool> mismatch_;            // [measure]
    int measureCount_ = 0;
    int recounts_ = 0;
};

// A rectangle of the grid's cells: columns are measure + 1 (column 0 names the tracks), rows
// are track + 1 (row 0 is the header).
struct TCellRect {
    int FirstColumn = 1;
    int LastColumn = 1;
    int FirstRow = 1;
    int LastRow = 1;
};

// The measures and tracks of a cell rectangle, in any corner order; the name column counts as
// measure 0 and the header row as the conductor; tracks beyond the last are dropped. Nullopt
// when the song has no tracks.
std::optional<TMeasureRange> RangeOfCells(const TCellRect& cells, int trackCount);

struct TTypedSignature {
    int Numerator = 0;
    int Denominator = 0;
};

// A time signature typed as digits, "/" and digits: the digits before the first "/" give the
// numerator (1-255), those after it the denominator (1, 2, 4, ... 128); other characters are
// dropped. Nullopt for anything else ("/4", "3/", "0/4", "3/5", "3").
std::optional<TTypedSignature> ParseTypedSignature(const std::string& text);

}  // namespace cadenzo
