#pragma once
// What one command needs to take itself back: the song as it was before the command, as far as
// the command touched it. The first time a command touches a track, the track's events (in
// their order) and its own fields are kept; the first time it changes an event, a copy of the
// event is kept; the first time it adds, deletes or moves a track, the order of the tracks is
// kept, and a track that leaves the song stays here. Restoring exchanges what is kept with what
// the song holds now, so that restoring again goes forward once more: undo and redo are the
// same step.
//
// The snapshot holds a reference to every event it keeps, so that an event taken out of the
// song lives as long as a command may bring it back. It never looks into the tracks it names
// but while restoring: a track it names may already be gone with another command.

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "core/PointerSet.h"

namespace cadenzo {

class TTrack;
class TTrackEvent;
class TSnap;

class TSongSnapshot {
public:
    TSongSnapshot();
    ~TSongSnapshot();
    TSongSnapshot(const TSongSnapshot&) = delete;
    TSongSnapshot& operator=(const TSongSnapshot&) = delete;

    bool Empty() const { return tracks_.empty() && contents_.empty() && !orderSaved_; }

    // Keeps the track's events in their order and its own fields, unless already kept.
    void SaveTrack(TTrack& track);
    bool HasTrack(const TTrack& track) const { return trackIndex_.count(&track) > 0; }
    // Keeps a copy of the event's content, unless already kept.
    void SaveContent(TTrackEvent& event);
    // Keeps the order of the song's tracks, unless already kept.
    void SaveTrackOrder(const std::vector<std::unique_ptr<TTrack>>& tracks);
    // A track the command took out of the song, kept for bringing back.
    void KeepRemovedTrack(std::unique_ptr<TTrack> track);

    // Puts back the track order, the events of every kept track and the content of every kept
    // event, and keeps what they replace. Returns the kept tracks whose events were put back
    // (also those now out of the song), each with the kinds of events that changed (bit k for
    // event category k): their summaries must be made anew before RestoreFields.
    std::vector<std::pair<TTrack*, uint16_t>> RestoreEvents(
        std::vector<std::unique_ptr<TTrack>>& songTracks);
    // Then the tracks' own fields (names, port, channel, settings, parameter lists, the marks of
    // what waits to be laid out), which summarising may have derived otherwise.
    void RestoreFields();
    bool TrackOrderChanged() const { return orderSaved_; }

private:
    // A track's own fields, beside its events.
    struct TFields {
        std::string Name, Instrument, Copyright;
        int32_t Port = 0;
        uint8_t Channel = 0;
        uint16_t Resolution = 0;
        uint16_t OwnStates = 0;
        uint16_t ChangedKinds = 0;
        std::vector<uint8_t> RealTime;  // the settings record
        std::unique_ptr<TSnap> Snap;
        std::vector<uint32_t> RPN, NRPN;
    };
    struct TTrackState {
        TTrack* Track;
        std::vector<TTrackEvent*> Events;  // each held
        TFields Fields;
        // The track's fields as they stood when restoring began, before summarising the
        // restored events derived any of them anew: what restoring again must give back.
        TFields Replaced;
    };
    struct TContent {
        TTrackEvent* Event;  // held
        std::unique_ptr<TTrackEvent> Copy;
    };
    static void saveFields(const TTrack& track, TFields& fields);
    static void putFields(TTrack& track, TFields& fields);

    std::vector<TTrackState> tracks_;
    std::unordered_map<const TTrack*, size_t> trackIndex_;
    std::vector<TContent> contents_;
    TPointerSet contentSaved_;
    bool orderSaved_ = false;
    std::vector<TTrack*> order_;
    std::vector<std::unique_ptr<TTrack>> removed_;
    std::unordered_set<const TTrack*> live_;  // while restoring
};

}  // namespace cadenzo
