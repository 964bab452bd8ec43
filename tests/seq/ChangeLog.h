#pragma once
// Records every change a sequence announces, for tests of what the views hear.

#include <algorithm>
#include <vector>

#include "seq/MidiSeq.h"

namespace cadenzo {

class TChangeLog {
public:
    explicit TChangeLog(TMidiSeq& seq)
        : subscription_(seq.Subscribe([this](const TSequenceChange& c) { Changes.push_back(c); })) {
    }

    // How many announcements had the flag set (&TSequenceChange::Song, ...).
    int Count(bool TSequenceChange::*flag) const {
        return static_cast<int>(std::count_if(
            Changes.begin(), Changes.end(), [flag](const TSequenceChange& c) { return c.*flag; }));
    }
    // How many announcements named the kind of event.
    int CountKind(int kind) const {
        return static_cast<int>(
            std::count_if(Changes.begin(), Changes.end(),
                          [kind](const TSequenceChange& c) { return c.Kinds & KindBit(kind); }));
    }

    std::vector<TSequenceChange> Changes;

private:
    TSubscription subscription_;
};

}  // namespace cadenzo
