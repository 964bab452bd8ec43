#include "seq/SongSnapshot.h"

#include <algorithm>

#include "core/PassMarks.h"
#include "core/Snap.h"
#include "seq/Track.h"

namespace cadenzo {
namespace {

// The state bits that are the track's own, not derived from its events.
constexpr uint16_t kOwnStates = tsHasSettings | tsKeyMap;

void release(TTrackEvent* event) {
    if (event->DecRef() == 0) delete event;
}

// The kinds of the events that differ between two lists of a track: those in one list only,
// those that changed place, and those whose content changed (marked in contentMarks, their
// kinds beside those of their own category in contentKinds).
TKindSet changedKinds(const std::vector<TTrackEvent*>& now, const std::vector<TTrackEvent*>& then,
                      const TPassMarks& contentMarks, TKindSet contentKinds) {
    TKindSet kinds = 0;
    const auto contentOf = [&](const TTrackEvent* e) {
        if (contentMarks.Has(e)) kinds |= KindBit(e->Category()) | contentKinds;
    };
    // The lists' common start and end need no marks: an edit rarely reaches the whole track.
    size_t same = 0;
    while (same < now.size() && same < then.size() && now[same] == then[same])
        contentOf(now[same++]);
    size_t sameEnd = 0;
    while (sameEnd < now.size() - same && sameEnd < then.size() - same &&
           now[now.size() - 1 - sameEnd] == then[then.size() - 1 - sameEnd])
        contentOf(now[now.size() - 1 - sameEnd++]);
    // Between them: the events of then are marked, those of now take the mark off theirs, so
    // that what keeps it is what now lacks. The events in both lists must then come in the
    // same order.
    TPassMarks inThen;
    inThen.Reserve(then.size() - same - sameEnd);
    for (size_t i = same; i < then.size() - sameEnd; ++i)
        inThen.Add(then[i]);
    std::vector<const TTrackEvent*> bothNow;
    for (size_t i = same; i < now.size() - sameEnd; ++i) {
        TTrackEvent* e = now[i];
        if (!inThen.Take(e)) {
            kinds |= KindBit(e->Category());
            continue;
        }
        bothNow.push_back(e);
        contentOf(e);
    }
    size_t kept = 0;
    for (size_t i = same; i < then.size() - sameEnd; ++i) {
        const TTrackEvent* e = then[i];
        if (inThen.Has(e)) {
            kinds |= KindBit(e->Category());
        } else {
            const TTrackEvent* placeNow = bothNow[kept++];
            if (placeNow != e) kinds |= KindBit(e->Category()) | KindBit(placeNow->Category());
        }
    }
    return kinds;
}

}  // namespace

TSongSnapshot::TSongSnapshot() = default;

TSongSnapshot::~TSongSnapshot() {
    for (TTrackState& state : tracks_)
        for (TTrackEvent* e : state.Events)
            release(e);
    for (TContent& content : contents_)
        release(content.Event);
}

void TSongSnapshot::saveFields(const TTrack& track, TFields& fields) {
    fields.Name = track.Name;
    fields.Instrument = track.Instrument;
    fields.Copyright = track.Copyright;
    fields.Port = track.Port;
    fields.Channel = track.Channel;
    fields.Resolution = track.Resolution;
    fields.OwnStates = track.States & kOwnStates;
    fields.ChangedKinds = track.ChangedKinds;
    const auto record = track.RealTime.Bytes();
    fields.RealTime.assign(record.begin(), record.end());
    fields.Snap = track.Snap ? std::make_unique<TSnap>(*track.Snap) : nullptr;
    fields.RPN = track.Params.RPN.Entries;
    fields.NRPN = track.Params.NRPN.Entries;
}

void TSongSnapshot::putFields(TTrack& track, TFields& fields) {
    track.Name = std::move(fields.Name);
    track.Instrument = std::move(fields.Instrument);
    track.Copyright = std::move(fields.Copyright);
    track.Port = fields.Port;
    track.Channel = fields.Channel;
    track.Resolution = fields.Resolution;
    track.States = static_cast<uint16_t>((track.States & ~kOwnStates) | fields.OwnStates);
    track.ChangedKinds = fields.ChangedKinds;
    track.RealTime.Read(fields.RealTime);
    track.Snap = std::move(fields.Snap);
    track.Params.RPN.Entries = std::move(fields.RPN);
    track.Params.NRPN.Entries = std::move(fields.NRPN);
}

void TSongSnapshot::SaveTrack(TTrack& track) {
    if (HasTrack(track)) return;
    TTrackState state{&track, {track.begin(), track.end()}, {}, {}};
    for (TTrackEvent* e : state.Events)
        e->IncRef();
    saveFields(track, state.Fields);
    trackIndex_.emplace(&track, tracks_.size());
    tracks_.push_back(std::move(state));
}

void TSongSnapshot::SaveContent(TTrackEvent& event) {
    if (!contentSaved_.Insert(&event)) return;
    event.IncRef();
    contents_.push_back({&event, TTrackEvent::Clone(event)});
}

void TSongSnapshot::SaveTrackOrder(const std::vector<std::unique_ptr<TTrack>>& tracks) {
    if (orderSaved_) return;
    orderSaved_ = true;
    order_.reserve(tracks.size());
    for (const auto& track : tracks)
        order_.push_back(track.get());
}

void TSongSnapshot::KeepRemovedTrack(std::unique_ptr<TTrack> track) {
    removed_.push_back(std::move(track));
}

std::vector<std::pair<TTrack*, uint16_t>> TSongSnapshot::RestoreEvents(
    std::vector<std::unique_ptr<TTrack>>& songTracks) {
    if (orderSaved_) {
        // The song's tracks in the kept order; those the kept order does not name are kept here.
        std::vector<std::unique_ptr<TTrack>> pool;
        std::vector<TTrack*> nowOrder;
        for (auto& track : songTracks) {
            nowOrder.push_back(track.get());
            pool.push_back(std::move(track));
        }
        for (auto& track : removed_)
            pool.push_back(std::move(track));
        removed_.clear();
        std::unordered_map<const TTrack*, size_t> inPool;
        inPool.reserve(pool.size());
        for (size_t i = 0; i < pool.size(); ++i)
            inPool.emplace(pool[i].get(), i);
        std::vector<std::unique_ptr<TTrack>> restored;
        restored.reserve(order_.size());
        for (TTrack* wanted : order_) {
            const auto found = inPool.find(wanted);
            if (found == inPool.end()) continue;  // cannot happen while commands are undone in turn
            restored.push_back(std::move(pool[found->second]));
        }
        for (auto& left : pool)
            if (left) removed_.push_back(std::move(left));
        songTracks = std::move(restored);
        order_ = std::move(nowOrder);
    }
    // The content of changed events, each keeping its identity, flags and holders; the links
    // are made anew by the track. An event whose content changed category counts for both.
    TPassMarks contentMarks(efOuterPassMark);
    TKindSet contentKinds = 0;
    for (TContent& content : contents_) {
        contentMarks.Add(content.Event);
        if (content.Event->Category() != content.Copy->Category())
            contentKinds |= static_cast<TKindSet>(KindBit(content.Event->Category()) |
                                                  KindBit(content.Copy->Category()));
        std::unique_ptr<TTrackEvent> now = TTrackEvent::Clone(*content.Event);
        const uint8_t flags = content.Event->Flags;
        content.Event->Assign(*content.Copy);
        content.Event->Flags = flags;
        content.Event->ClearLinks();
        content.Copy = std::move(now);
    }
    // The tracks this snapshot may look into: those in the song and those it keeps.
    live_.clear();
    for (const auto& track : songTracks)
        live_.insert(track.get());
    for (const auto& track : removed_)
        live_.insert(track.get());
    // The events of each track: the track's list and this snapshot each hold a reference to
    // every event in their own list, so exchanging the lists keeps every count right.
    std::vector<std::pair<TTrack*, uint16_t>> restored;
    for (TTrackState& state : tracks_) {
        if (!live_.count(state.Track)) continue;
        TTrack& track = *state.Track;
        saveFields(track, state.Replaced);
        std::vector<TTrackEvent*> now(track.begin(), track.end());
        const TKindSet kinds = changedKinds(now, state.Events, contentMarks, contentKinds);
        track.TakeItems(std::move(state.Events));
        state.Events = std::move(now);
        for (TTrackEvent* e : track)
            e->ClearLinks();
        track.Touched = true;
        track.RecountSelection();
        restored.emplace_back(&track, kinds);
    }
    return restored;
}

void TSongSnapshot::RestoreFields() {
    for (TTrackState& state : tracks_)
        if (live_.count(state.Track)) {
            putFields(*state.Track, state.Fields);
            state.Fields = std::move(state.Replaced);
        }
}

}  // namespace cadenzo
