// The file formats of the sequence: exporting a format-1 song as a format-0 file, and turning
// the song itself into format 0 (all tracks merged into one) or format 1 (the single track
// split by port and channel). The conversions cannot be undone; they clear the undo history.

#include <algorithm>
#include <map>
#include <set>

#include "core/ByteStream.h"
#include "core/Errors.h"
#include "core/MidiFile.h"
#include "seq/MidiSeq.h"

namespace cadenzo {
namespace {

// The texts a track holds as its own header, one of each meta type (the first one of the type
// in the track): sequence number, copyright, track name, instrument, program name. These are
// exactly the meta types of the header-text category.
int headerSlot(uint8_t metaType) {
    switch (metaType) {
        case mtSequenceNumber:
            return 0;
        case mtCopyright:
            return 1;
        case mtTrackName:
            return 2;
        case mtInstrument:
            return 3;
        case mtProgramName:
            return 4;
        default:
            return -1;
    }
}

std::vector<const TTrackEvent*> ownHeaderTexts(const TTrack& track) {
    std::vector<const TTrackEvent*> header;
    bool seen[5] = {};
    for (const TTrackEvent* e : track) {
        if (e->Category() != catHeaderText) continue;
        const int slot = headerSlot(static_cast<const TMetaEvent*>(e)->MetaType);
        if (slot < 0 || seen[slot]) continue;
        seen[slot] = true;
        header.push_back(e);
    }
    return header;
}

// One track as the merge walks it.
struct TMergeCursor {
    const TTrack* Track;
    int Next = 0;
    std::vector<const TTrackEvent*> Header;
    // A track that plays nothing keeps its header texts where they stand (the conductor's name
    // and copyright would otherwise vanish from the merged track); a playing track's header
    // goes with its first channel message.
    bool HeaderMovesToFirstMessage = false;
    bool HeaderPlaced = false;

    bool AtEnd() const { return Next >= Track->Count(); }
    TTrackEvent* Current() const { return (*Track)[Next]; }
    bool IsHeader(const TTrackEvent* e) const {
        return std::find(Header.begin(), Header.end(), e) != Header.end();
    }
};

// Texts that belong to a channel when they carry one: they follow their channel's messages
// when a single track is split.
bool isChannelText(const TTrackEvent& e) {
    if (!e.IsMeta()) return false;
    const auto* text = dynamic_cast<const TStringEvent*>(&e);
    if (!text) return false;
    switch (text->MetaType) {
        case mtText:
        case mtTrackName:
        case mtInstrument:
        case mtProgramName:
        case mtSequencerSpecific:
            return text->MetaChannel >= 0 && text->MetaChannel <= 15;
        default:
            return false;
    }
}

TMetaEvent* newPortEvent(int port, int32_t time) {
    auto* e = new TMetaEvent(mtPort, time);
    e->MetaLength = 1;
    e->SetPort(port);
    return e;
}

// Gives a track that has no port events its own: one at tick 0 for the port it starts on (none
// when port is negative), and one right before every channel message whose port differs from
// the port in force.
void insertPortEvents(TTrack& track, int port) {
    std::vector<TTrackEvent*> items;
    items.reserve(static_cast<size_t>(track.Count()) + 1);
    auto add = [&](TTrackEvent* created) {
        created->IncRef();  // the track holds it from now on
        items.push_back(created);
    };
    if (port >= 0) add(newPortEvent(port, 0));
    for (TTrackEvent* e : track) {
        if (e->IsChannelMessage() && e->Port != port) {
            port = e->Port;
            add(newPortEvent(port, e->Time));
        }
        items.push_back(e);
    }
    track.TakeItems(std::move(items));
}

// The port the first channel message of a list plays on; -1 when it holds none.
int firstMessagePort(const TEventList& list) {
    for (const TTrackEvent* e : list)
        if (e->IsChannelMessage()) return e->Port;
    return -1;
}

}  // namespace

// The tracks are walked side by side: at each step the smallest next time over all tracks is
// taken, and every track standing at that time gives all its events of that time, tracks in
// track order. A time earlier than the one just taken means a track out of time order.
std::unique_ptr<TTempoMap> TMidiSeq::mergeTracks(TTrackHost* host) const {
    std::vector<TMergeCursor> cursors;
    cursors.reserve(tracks_.size());
    int total = 0;
    for (const auto& track : tracks_) {
        TMergeCursor& c = cursors.emplace_back();
        c.Track = track.get();
        c.Header = ownHeaderTexts(*track);
        c.HeaderMovesToFirstMessage =
            std::any_of(track->begin(), track->end(),
                        [](const TTrackEvent* e) { return e->IsChannelMessage(); });
        total += track->Count();
    }

    auto merged = std::make_unique<TTempoMap>(*env_, host);
    merged->Resolution = Division;
    merged->Reserve(total);
    auto take = [&](TMergeCursor& c, TTrackEvent* e) {
        switch (e->Category()) {
            case catPortBinding:
            case catChannelPrefix:
            case catEndOfTrack:
                return;
            case catHeaderText:
                if (c.HeaderMovesToFirstMessage && c.IsHeader(e)) return;
                break;
            default:
                break;
        }
        if (e->IsChannelMessage() && !c.HeaderPlaced) {
            c.HeaderPlaced = true;
            // A channel prefix binds the texts to the channel they belong to, so that a split
            // gives each track its own name back.
            if (!c.Header.empty()) {
                auto prefix = std::make_unique<TMetaEvent>(mtChannelPrefix, e->Time);
                prefix->SetFileData(std::vector<uint8_t>{static_cast<uint8_t>(e->GetChannel())});
                merged->Append(prefix.release());
            }
            for (const TTrackEvent* text : c.Header) {
                std::unique_ptr<TTrackEvent> copy = TTrackEvent::Clone(*text);
                copy->Time = e->Time;
                merged->Append(copy.release());
            }
        }
        merged->Append(e);  // shared: the merged track holds one more reference
    };

    bool started = false;
    int32_t last = 0;
    for (;;) {
        bool any = false;
        int32_t now = 0;
        for (const TMergeCursor& c : cursors) {
            if (c.AtEnd()) continue;
            const int32_t t = c.Current()->Time;
            if (!any || t < now) now = t;
            any = true;
        }
        if (!any) break;
        if (started && now < last) throw ECadenzoError("Bad Iterator");
        for (TMergeCursor& c : cursors)
            while (!c.AtEnd() && c.Current()->Time == now)
                take(c, (*c.Track)[c.Next++]);
        last = now;
        started = true;
    }
    return merged;
}

std::vector<uint8_t> TMidiSeq::ExportFormat0() {
    if (Format != 1) throw ECadenzoError("The song is already format 0");
    TChangeScope scope(*this);
    const std::unique_ptr<TTempoMap> merged = mergeTracks(nullptr);
    // Only the merged track's own end of track is placed: the events it shares stay untouched.
    merged->PlaceEndEvent(true);
    TByteWriter out;
    WriteHeader(out, {0, 1, Division});
    WriteTrackChunk(*merged, out, 0);
    return out.TakeBytes();
}

void TMidiSeq::ConvertToFormat0() {
    TChangeScope scope(*this);
    TUnrecordedScope unrecorded(*this, vmEventList);
    if (TrackCount() > 1) {
        std::unique_ptr<TTempoMap> merged = mergeTracks(host());
        insertPortEvents(*merged, firstMessagePort(*merged));
        // The conductor's own settings go on with the track that replaces it.
        merged->States |= conductor_->States & (tsHasSettings | tsKeyMap);
        merged->Resolution = conductor_->Resolution;
        merged->RealTime = conductor_->RealTime;
        if (conductor_->Snap) {
            merged->Snap = std::make_unique<TSnap>();
            merged->Snap->Assign(*conductor_->Snap);
        }
        // The reference tracks point into the old tracks; the merged track keeps every
        // event it shares alive when they go.
        tempo_.Clear();
        metro_.Clear();
        for (auto& sysex : sysExTracks_)
            sysex->Clear();
        conductor_ = merged.get();
        tracks_.clear();
        tracks_.push_back(std::move(merged));
        conductor_->RecountSelection();
        conductor_->PlaceEndEvent(deferredKinds_ & KindBit(catEndOfTrack));
    }
    // Tempo, meter and the ports' system exclusive are listed anew from the one track.
    markDirty(*conductor_, AllKinds);
    Refresh(AllKinds);
    ClassifyTracks();
    Format = 0;
    Pure = true;
    Modified = true;
    // The full refresh took every kind out of the deferred set; the view mode is left the
    // usual way, which places the end events for it.
    deferredKinds_ = DeferredKindsOf(viewMode_);
    noteChange({.Song = true});
}

namespace {

// Where the split puts an event: port * 16 + channel, or -1 for an event that stays. The port
// in force follows the track's port events.
class TSplitPlaces {
public:
    explicit TSplitPlaces(const TTrack& source) : portInForce_(source.Port) {}

    int PlaceOf(const TTrackEvent& e) {
        if (e.Category() == catPortBinding)
            portInForce_ = static_cast<int>(static_cast<const TMetaEvent&>(e).MetaValue() & 0xFF);
        int port = -1, channel = -1;
        if (e.IsChannelMessage()) {
            port = e.Port;
            channel = e.GetChannel();
        } else if (isChannelText(e)) {
            port = portInForce_;
            channel = static_cast<const TMetaEvent&>(e).MetaChannel;
        } else if (e.Category() == catChannelPrefix) {
            port = portInForce_;
            channel = static_cast<const TMetaEvent&>(e).MetaData[0];
        }
        return port < 0 || channel < 0 || channel > 15 ? -1 : port * 16 + channel;
    }

private:
    int portInForce_;
};

}  // namespace

size_t TMidiSeq::splitTrackCount(const TTrack& source) {
    TSplitPlaces places(source);
    std::set<int> seen;
    for (const TTrackEvent* e : source)
        if (const int place = places.PlaceOf(*e); place >= 0) seen.insert(place);
    return seen.size();
}

// The split: every channel message, and every text that carries a channel, goes to the track
// of its port and channel, created when first needed and appended in the order the pairs first
// occur. A text has the port in force where it stands; before the first port event, the port
// the track starts on (unknown in a track that changes ports, and then the text stays). The
// caller has summarised the track, so that messages know their ports and texts their channels.
std::vector<TTrack*> TMidiSeq::splitByPortAndChannel(TTrack& source) {
    std::vector<TTrack*> created;
    if (source.Empty()) return created;
    std::map<int, TTrack*> targets;  // port * 16 + channel
    std::vector<TTrackEvent*> kept, moved;
    kept.reserve(static_cast<size_t>(source.Count()));
    TSplitPlaces places(source);
    for (TTrackEvent* e : source) {
        const int place = places.PlaceOf(*e);
        if (place < 0) {
            kept.push_back(e);
            continue;
        }
        const int port = place / 16, channel = place % 16;
        TTrack*& target = targets[place];
        if (!target) {
            auto track = std::make_unique<TTrack>(*env_, host());
            track->Port = port;
            track->Channel = static_cast<uint8_t>(channel);
            track->Resolution = Division;
            track->Index = TrackCount();
            target = track.get();
            created.push_back(target);
            tracks_.push_back(std::move(track));
        }
        target->Append(e);
        moved.push_back(e);
    }
    source.TakeItems(std::move(kept));
    for (TTrackEvent* e : moved) {
        source.Forget(e);
        e->DecRef();  // the source no longer holds it
    }
    source.RecountSelection();
    return created;
}

void TMidiSeq::ConvertToFormat1() {
    TChangeScope scope(*this);
    if (Format != 0) return;
    TUnrecordedScope unrecorded(*this, vmEventList);
    // Channels of texts and ports of messages as the track's summary has them now.
    Refresh(AllKinds);
    TTempoMap& source = *conductor_;
    const std::vector<TTrack*> created = splitByPortAndChannel(source);
    for (TTrack* track : created) {
        insertPortEvents(*track, track->Port);
        track->RecountSelection();
        markDirty(*track, AllKinds);
    }
    // Summarised anew, each track (the new ones included) ends with its end of track.
    markDirty(source, AllKinds);
    Refresh(AllKinds);
    ClassifyTracks();
    Format = 1;
    Pure = false;
    Modified = true;
    deferredKinds_ = DeferredKindsOf(viewMode_);
    noteChange({.Song = true});
}

}  // namespace cadenzo
