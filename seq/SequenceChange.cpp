/*
 * Merges two change notices field by field, so a notice gathered over several steps names
 * everything any of them changed.
 */
#include "seq/SequenceChange.h"

namespace cadenzo {

TSequenceChange& TSequenceChange::operator|=(const TSequenceChange& other) {
    Song |= other.Song;
    Tracks |= other.Tracks;
    TrackTypes |= other.TrackTypes;
    Kinds |= other.Kinds;
    UndoHistory |= other.UndoHistory;
    PKPNote |= other.PKPNote;
    Selection |= other.Selection;
    return *this;
}

}  // namespace cadenzo
