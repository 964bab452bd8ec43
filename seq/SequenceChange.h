#pragma once
// How the sequence tells the views what changed. Every change of the song (an edit, an undo, a
// load, laying the song out to play it) ends in one notice that names what changed, sent when
// the operation is complete and the derived data (tempo map, summaries, classification) are
// current again. Views subscribe, and redraw what the notice names; none rebuilds itself after
// an operation of its own.

#include <functional>

#include "core/Listeners.h"
#include "seq/PlayList.h"

namespace cadenzo {

struct TSequenceChange {
    // A new song: loaded, new, appended, converted, broken up or given another division.
    // Everything is to be drawn anew.
    bool Song = false;
    // Tracks were created, deleted, moved or copied.
    bool Tracks = false;
    // The type of some track changed (Primary, Reflected, ...).
    bool TrackTypes = false;
    // The kinds of events that changed in any track (bit k for event category k). A change of
    // tempo or meter moves the seconds and measures of everything after it.
    TKindSet Kinds = 0;
    // The undo history changed: a command was begun, undone or dropped, or named anew.
    bool UndoHistory = false;
    // The key whose pressure the controller editor shows.
    bool PKPNote = false;
    // The selection of some track changed (selection is not recorded for undo).
    bool Selection = false;

    bool Any() const {
        return Song || Tracks || TrackTypes || Kinds || UndoHistory || PKPNote || Selection;
    }
    bool Has(int kind) const { return Song || (Kinds & KindBit(kind)); }
    TSequenceChange& operator|=(const TSequenceChange& other);
};

// A listener's registration; the listener hears no more once this is destroyed or reset.
using TSubscription = TListenerSubscription;

// The listeners of one sequence, called in the order they subscribed. A listener may subscribe
// or unsubscribe others (or itself) while it is being called.
class TSequenceListeners {
public:
    using TListener = std::function<void(const TSequenceChange&)>;

    [[nodiscard]] TSubscription Subscribe(TListener listener) {
        return listeners_.Subscribe(std::move(listener));
    }
    void Announce(const TSequenceChange& change) const { listeners_.Announce(change); }

private:
    TListeners<const TSequenceChange&> listeners_;
};

}  // namespace cadenzo
