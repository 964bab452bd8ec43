#pragma once
// Reference tracks: lists of events that belong to other tracks (the conductor track's tempos
// and time signatures, a port's system exclusive), kept in order so that the players and the
// time arithmetic can search them. A reference track never owns the events it lists; a map
// track (tempo, time signatures) owns one private default event that stands at tick 0 when the
// song has none there.

#include <algorithm>
#include <memory>
#include <vector>

#include "seq/PlayList.h"

namespace cadenzo {

enum TRefKind : uint8_t { rkNone = 0, rkMetro = 1, rkTempo = 2, rkSysEx = 3 };

class TRefTrack : public TPlayList {
public:
    TRefTrack(TRefKind kind, const TMidiEnvironment& env) : TPlayList(env), RefKind(kind) {}
    const TRefKind RefKind;
};

// The system exclusive of one output port, from every track, in the order it is sent.
class TSysExTrack : public TRefTrack {
public:
    TSysExTrack(int port, const TMidiEnvironment& env)
        : TRefTrack(rkSysEx, env), PortNumber(port) {}

    const int PortNumber;
    int32_t EarliestNoteTime = INT32_MAX;  // the earliest first note of the port's tracks
    int32_t PreviousEarliestNoteTime = INT32_MAX;
    const TSysExEvent* ResetMark = nullptr;  // the last GM Level 1 reset
    const TSysExEvent* ModeMark = nullptr;   // the first GS reset, XG System On or port reset

    // Puts the messages in the order a module receives them and finds the two marks: by tick;
    // within a tick the resets first (GM Level 1, GS, XG System On, the port's own), then the
    // others as the tracks hold them, track by track (the order they were gathered in).
    void SortForSysEx() {
        std::vector<TTrackEvent*> sorted(begin(), end());
        std::stable_sort(sorted.begin(), sorted.end(),
                         [this](const TTrackEvent* a, const TTrackEvent* b) {
                             if (a->Time != b->Time) return a->Time < b->Time;
                             return rankOf(*a) < rankOf(*b);
                         });
        TakeItems(std::move(sorted));
        ResetMark = ModeMark = nullptr;
        for (TTrackEvent* e : *this) {
            const auto* sysex = static_cast<const TSysExEvent*>(e);
            const int rank = SysExRank(*sysex, Environment());
            if (rank == 0) ResetMark = sysex;
            if (rank >= 1 && rank <= 3 && !ModeMark) ModeMark = sysex;
        }
    }

private:
    int rankOf(const TTrackEvent& e) const {
        return SysExRank(static_cast<const TSysExEvent&>(e), Environment());
    }
};

class TMapRefTrack : public TRefTrack {
public:
    TMapRefTrack(TRefKind kind, std::unique_ptr<TMetaEvent> defaultEvent,
                 const TMidiEnvironment& env)
        : TRefTrack(kind, env), default_(std::move(defaultEvent)) {}

    TMetaEvent& DefaultEvent() const { return *default_; }
    bool IsDefault(const TTrackEvent* e) const { return e == default_.get(); }
    int Division() const { return division_; }

protected:
    // Puts the default event in front when no event of the song stands at tick 0, and only
    // then.
    void ensureDefaultAtZero() {
        Remove(default_.get());
        if (Empty() || (*this)[0]->Time != 0) {
            default_->Time = 0;
            InsertAt(0, default_.get());
        }
    }
    // Takes the items marked in drop out of the list, keeping the order of the rest.
    std::vector<TTrackEvent*> pack(const std::vector<bool>& drop) {
        std::vector<TTrackEvent*> kept, dropped;
        for (int i = 0; i < Count(); ++i)
            ((drop[static_cast<size_t>(i)]) ? dropped : kept).push_back((*this)[i]);
        TakeItems(std::move(kept));
        return dropped;
    }
    int division_ = 768;

private:
    std::unique_ptr<TMetaEvent> default_;
};

}  // namespace cadenzo
