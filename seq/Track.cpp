/*
 * Holds one MIDI track's events together with summaries read from them: first and last time per
 * kind, port, channel, setup controls, parameter numbers, header texts and the end-of-track event.
 * Loading runs ReadChunk, TTrackLoader and TakeLoadedEvents, which pulls out the program's own
 * settings events, summarises the rest through TChannelRun and appends them; FinishLoading then
 * settles channel and port. Every removal goes through EventRemoved, which first clears summary
 * pointers with Forget and then hands the event to the host or drops the track's reference. The
 * real-time settings are a fixed little-endian byte record, plus clip-note transposition, loop
 * folding and grid/song tick conversion.
 */
#include "seq/Track.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

#include "core/ByteStream.h"
#include "core/MidiFile.h"
#include "core/PassMarks.h"

namespace cadenzo {
namespace {

// Passes each batch from the chunk reader straight to TakeLoadedEvents; events the track keeps are
// nulled in the span, the rest stay with the reader.
class TTrackLoader final : public TEventSink {
public:
    explicit TTrackLoader(TTrack& track) : track_(track) {}
    void Take(std::span<TTrackEvent*> events) override { track_.TakeLoadedEvents(events); }

private:
    TTrack& track_;
};

}  // namespace

// The table is indexed by track type, so its order must follow the type numbers up to ttControl;
// any other value gives an empty string.
const char* TrackTypeName(int type) {
    static const char* const names[] = {"None",        "Primary",      "Reflected", "Delayed",
                                        "Conflicting", "Multichannel", "SysEx",     "Keyboard",
                                        "Tempo",       "Control"};
    return type >= 0 && type <= ttControl ? names[type] : "";
}

void SortByFirstNote(std::vector<TTrack*>& tracks) {
    // Stable sort: tracks with the same first-note time keep their order.
    std::stable_sort(tracks.begin(), tracks.end(), [](const TTrack* a, const TTrack* b) {
        return a->FirstNoteTime() < b->FirstNoteTime();
    });
}

TPlayList::TPlayList(const TMidiEnvironment& env) : TEventList(env) {
    // The same empty marks that ClearSummaries restores: no kind has a first or last time yet.
    FirstTime.fill(EndOfTime);
    LastTime.fill(-1);
}

// --- real-time settings -------------------------------------------------------------------

std::array<uint8_t, TRealTimeSettings::Size> TRealTimeSettings::Bytes() const {
    // Bytes no field writes, such as 3, 5 and 6, stay zero.
    std::array<uint8_t, Size> b{};
    // Stores the value lowest byte first.
    auto put32 = [&](size_t at, int32_t v) {
        for (int i = 0; i < 4; ++i)
            b[at + i] = static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i));
    };
    b[0] = TranspositionType;
    b[1] = static_cast<uint8_t>(IntervalSet);
    b[2] = static_cast<uint8_t>(IntervalSet >> 8);
    b[4] = Hold;
    b[7] = LoopingEnabled;
    put32(8, BaseNote);
    put32(12, LoopStart);
    put32(16, LoopEnd);
    put32(20, LowestNote);
    put32(24, HighestNote);
    return b;
}

bool TRealTimeSettings::Read(std::span<const uint8_t> b) {
    // A record shorter than Size is refused and leaves every field as it was.
    if (b.size() < Size) return false;
    auto get32 = [&](size_t at) {
        return static_cast<int32_t>(b[at] | (uint32_t{b[at + 1]} << 8) |
                                    (uint32_t{b[at + 2]} << 16) | (uint32_t{b[at + 3]} << 24));
    };
    TranspositionType = b[0];
    // Only the low 12 bits are kept, one per pitch class tested by TransposeClipNote.
    IntervalSet = static_cast<uint16_t>((b[1] | (b[2] << 8)) & 0x0FFF);
    Hold = b[4];
    LoopingEnabled = b[7];
    BaseNote = get32(8);
    LoopStart = get32(12);
    LoopEnd = get32(16);
    LowestNote = get32(20);
    HighestNote = get32(24);
    return true;
}

namespace {

// Rounds toward minus infinity: floorDiv(-1, 12) is -1 where -1 / 12 is 0, so floorMod(-1, 12) is
// 11 rather than -1.
int floorDiv(int a, int b) {
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)));
}
int floorMod(int a, int b) {
    return a - floorDiv(a, b) * b;
}

}  // namespace

// Type 0 keeps n, type 1 gives n + a - BaseNote (BaseNote 60, n 64, a 62 give 66), type 2 maps
// along IntervalSet; unknown types give -1.
int TRealTimeSettings::TransposeClipNote(int n, int a) const {
    int note;
    switch (TranspositionType) {
        case 0:
            note = n;
            break;
        case 1:
            note = n + a - BaseNote;
            break;
        // Example with bits 0, 2, 4, 5, 7, 9, 11 set, BaseNote 60, n 64, a 62: d is 4, two set
        // classes lie below 4, two steps up from class 2 reach 5, and the result is 5 + 12 * 5 =
        // 65.
        case 2: {
            auto inScale = [this](int pitchClass) { return (IntervalSet >> pitchClass) & 1; };
            const int k = floorMod(a, 12);
            const int d = n - BaseNote;
            // Both the pressed key's pitch class and the note's distance above BaseNote must be in
            // the set; notes below BaseNote are never mapped.
            if (IntervalSet == 0 || !inScale(k) || d < 0 || !inScale(d % 12)) return -1;
            // The clip note's scale step, counted from the pressed key along the scale.
            int steps = 0;
            for (int i = 0; i < d % 12; ++i)
                steps += inScale(i);
            // Walks up the set from k, wrapping past 11 into the next octave, until steps set
            // classes have been passed.
            int p = k, octaves = 0;
            while (steps > 0) {
                if (++p > 11) {
                    p = 0;
                    ++octaves;
                }
                if (inScale(p)) --steps;
            }
            note = p + 12 * (floorDiv(a, 12) + d / 12 + octaves);
            break;
        }
        default:
            return -1;
    }
    // A note below LowestNote rises by whole octaves to the first at or above it: LowestNote 36
    // and note 20 give floorDiv(27, 12) = 2, so 44.
    if (note < LowestNote) note += 12 * floorDiv(LowestNote - note + 11, 12);
    // A HighestNote of zero or less sets no upper limit; otherwise whole octaves come off, after
    // the lower fold.
    if (HighestNote > 0 && note > HighestNote) note -= 12 * floorDiv(note - HighestNote + 11, 12);
    return note;
}

int32_t TRealTimeSettings::FoldLoopPosition(int32_t position, int division) const {
    // Positions before the loop, or any when the loop is empty or reversed, pass through; later
    // ones wrap, so with a loop of 0 to 1920 song ticks, 2000 becomes 80.
    if (!Loops()) return position;
    const int64_t start = SongTicks(LoopStart, division);
    const int64_t end = SongTicks(LoopEnd, division);
    if (position < start || end <= start) return position;
    return static_cast<int32_t>(start + (position - start) % (end - start));
}

int32_t TRealTimeSettings::SongTicks(int32_t gridTicks, int division) {
    // Truncates toward zero; 64 bits keep the product from overflowing.
    return static_cast<int32_t>(int64_t{gridTicks} * division / GridDivision);
}

int32_t TRealTimeSettings::GridTicks(int32_t songTicks, int division) {
    // Negative song ticks count as 0 and a division below 1 as 1.
    division = std::max(1, division);
    const int64_t scaled = int64_t{std::max(0, songTicks)} * GridDivision;
    // The grid time just below the tick plays at or before it, the one above at or after it.
    const auto below = static_cast<int32_t>(scaled / division);
    const int32_t above = below + (scaled % division != 0 ? 1 : 0);
    const auto distance = [&](int32_t grid) {
        return std::abs(int64_t{SongTicks(grid, division)} - songTicks);
    };
    // The nearer grid time wins; a tie goes to the one above.
    return distance(above) <= distance(below) ? above : below;
}

// Every control kind starts at its default value.
TKeyboardTrack::TKeyboardTrack(const TMidiEnvironment& env) : TControlTrack(env) {
    TrackType = ttKeyboard;
    for (int kind = 0; kind < ControlKindCount; ++kind)
        Values[static_cast<size_t>(kind)] = ControlKindInfo(kind).Default;
}

// --- TTrack -------------------------------------------------------------------------------

TTrack::TTrack(const TMidiEnvironment& env, TTrackHost* host) : TControlTrack(env), Host(host) {}

void TTrack::EventAdded(TTrackEvent* event) {
    // The track takes a reference on each event it holds; EventRemoved gives it back.
    event->IncRef();
    Touched = true;
}

// Splits the list in one pass, keeping order; the taken events lose the flag and the selection
// count, then go through EventRemoved, so with a host the host decides what becomes of them.
std::vector<TTrackEvent*> TTrack::RemoveFlagged(TEventFlag flag) {
    std::vector<TTrackEvent*> taken, kept;
    kept.reserve(static_cast<size_t>(Count()));
    for (TTrackEvent* e : items())
        (e->Flags & flag ? taken : kept).push_back(e);
    // Nothing flagged leaves the list untouched.
    if (taken.empty()) return taken;
    items() = std::move(kept);
    for (TTrackEvent* e : taken) {
        e->Flags &= static_cast<uint8_t>(~flag);
        if (e->IsSelected()) --SelectedCount;
        EventRemoved(e);
    }
    return taken;
}

// As RemoveFlagged, but picks by pass marks, leaves flags alone and returns only the count.
int TTrack::RemoveEvents(const TPassMarks& doomed) {
    std::vector<TTrackEvent*> taken, kept;
    kept.reserve(static_cast<size_t>(Count()));
    for (TTrackEvent* e : items())
        (doomed.Has(e) ? taken : kept).push_back(e);
    if (taken.empty()) return 0;
    items() = std::move(kept);
    for (TTrackEvent* e : taken) {
        if (e->IsSelected()) --SelectedCount;
        EventRemoved(e);
    }
    return static_cast<int>(taken.size());
}

// Summary pointers go first so none outlives the event; a host takes it, otherwise the track drops
// its reference and deletes the event at zero.
void TTrack::EventRemoved(TTrackEvent* event) {
    Forget(event);
    Touched = true;
    if (Host)
        Host->EventLeft(event);
    else if (event->DecRef() == 0)
        delete event;
}

// Resets the summaries of the given kinds only, so Summarise can fill them again.
void TTrack::ClearSummaries(TKindSet kinds) {
    // Identity bits (key map, own settings, conductor) and the port picture stay.
    States &= tsMultiPort | tsMultiChannel | tsKeyMap | tsHasSettings | tsConductor;
    for (int k = 0; k < KindCount; ++k) {
        if (!(kinds & KindBit(k))) continue;
        EarlyKinds &= static_cast<TKindSet>(~KindBit(k));
        LateKinds &= static_cast<TKindSet>(~KindBit(k));
        FirstTime[static_cast<size_t>(k)] = EndOfTime;
        LastTime[static_cast<size_t>(k)] = -1;
    }
    if (kinds & KindBit(catHeaderText)) {
        Name.clear();
        Instrument.clear();
        Copyright.clear();
    }
    if (kinds & KindBit(catControls)) {
        Reference = this;
        Setup.Clear();
    }
    if (kinds & KindBit(catNotes)) LoadingSetup.Clear();
    if (kinds & KindBit(catParameterNumbers)) Params.ClearParams();
    if (kinds & KindBit(catPortBinding)) {
        CurrentPort = -1;
        Port = 0;
        States &= static_cast<uint16_t>(~(tsMultiPort | tsMultiChannel | tsChannelBeforePort));
    }
    // The single channel is forgotten only when notes and controls are both cleared.
    if ((kinds & KindBit(catNotes)) && (kinds & KindBit(catControls))) {
        Channel = NoChannel;
        States &= static_cast<uint16_t>(~tsMultiChannel);
    }
    // LastChannel always resets, so the multichannel check starts afresh on the next pass.
    LastChannel = -1;
    if (kinds & KindBit(catChannelPrefix)) ChannelPrefix = -1;
    // Clearing port binding or channel prefix also forgets the end event and, for tracks other
    // than the conductor, the track type.
    if (kinds & (KindBit(catPortBinding) | KindBit(catChannelPrefix))) {
        if (!IsConductor()) TrackType = ttNone;
        EndEvent = nullptr;
    }
}

void TTrack::Summarise(TTrackEvent* e, TKindSet kinds) {
    if (e->IsChannelMessage())
        summariseChannelMessage(e, kinds);
    else
        summariseOther(e, kinds);
}

// What a channel message changes in the summaries once the setup is complete (a note-on has
// come and notes came first), held in locals over a run of such messages: stores into the
// events could otherwise alias the track's fields and make the compiler reload them after each.
class TTrack::TChannelRun {
public:
    // Copies load at construction and are written back at destruction; anything reading or
    // changing the summaries in between must go through Outside.
    explicit TChannelRun(TTrack& track) : track_(track) { load(); }
    ~TChannelRun() { store(); }

    // Takes the event if it belongs to a run; false leaves it to Summarise.
    bool Take(TTrackEvent& e) {
        // Until the setup is complete, every event goes through Summarise, which is what makes it
        // complete.
        if (!complete_ || !e.IsChannelMessage()) return false;
        if (port_ >= 0)
            e.Port = static_cast<uint8_t>(port_);
        else
            states_ |= tsChannelBeforePort;
        const int channel = e.Status & 0x0F;
        // Multiplying by the boolean sets tsMultiChannel without a branch, as
        // summariseChannelMessage does with a test.
        states_ |=
            static_cast<uint16_t>(lastChannel_ >= 0 && channel != lastChannel_) * tsMultiChannel;
        lastChannel_ = channel;
        const TEventCategory kind = TTrackEvent::ChannelCategory(e.Status, e.Data1);
        lastTime_[kind] = e.Time;
        late_ |= KindBit(kind);
        taken_ = true;
        return true;
    }
    // Around anything else that reads or changes the summaries.
    template <class TAction>
    void Outside(TAction action) {
        store();
        action();
        load();
    }

private:
    void load() {
        taken_ = false;
        complete_ = (track_.EarlyKinds & KindBit(catNotes)) && (track_.States & tsNoteOnSeen);
        if (!complete_) return;  // nothing to take yet: the copies can wait
        port_ = track_.CurrentPort;
        lastChannel_ = track_.LastChannel;
        states_ = track_.States;
        late_ = track_.LateKinds;
        lastTime_ = track_.LastTime;
    }
    void store() {
        // Nothing taken means the track's own fields are still current.
        if (!taken_) return;
        track_.LastChannel = lastChannel_;
        // As in summariseChannelMessage: the last channel becomes the track's channel and any
        // channel prefix ends.
        track_.Channel = static_cast<uint8_t>(lastChannel_);
        track_.ChannelPrefix = -1;
        track_.States = states_;
        track_.LateKinds = late_;
        track_.LastTime = lastTime_;
    }

    TTrack& track_;
    bool complete_, taken_;
    int port_, lastChannel_;
    uint16_t states_;
    TKindSet late_;
    std::array<int32_t, KindCount> lastTime_;
};

void TTrack::SummariseAll(std::span<TTrackEvent* const> events, TKindSet kinds) {
    // Channel messages after a complete setup go through the run's copies; everything else goes
    // through Summarise between a store and a load.
    TChannelRun run(*this);
    for (TTrackEvent* e : events)
        if (!run.Take(*e)) run.Outside([&] { Summarise(e, kinds); });
}

// The last time always moves. Once notes have been seen, a kind is marked late; before that, a
// kind's first time is recorded only the first time it appears.
void TTrack::noteKindAt(TEventCategory kind, int32_t time, bool notesCameFirst) {
    LastTime[kind] = time;
    if (notesCameFirst) {
        LateKinds |= KindBit(kind);
    } else if (!(EarlyKinds & KindBit(kind))) {
        EarlyKinds |= KindBit(kind);
        FirstTime[kind] = time;
    }
}

void TTrack::summariseChannelMessage(TTrackEvent* e, TKindSet kinds) {
    // Channel messages go to the port in force where they stand.
    if (CurrentPort >= 0)
        e->Port = static_cast<uint8_t>(CurrentPort);
    else
        States |= tsChannelBeforePort;
    const int channel = e->Status & 0x0F;
    // Only a change from an earlier channel marks the track multichannel; the first channel
    // message just records.
    if (channel != LastChannel && LastChannel >= 0) States |= tsMultiChannel;
    Channel = static_cast<uint8_t>(channel);
    LastChannel = channel;
    // A channel prefix binds the meta events that follow it up to the next channel message.
    ChannelPrefix = -1;
    // Without a branch: notes and controls alternate in no order a predictor could learn.
    States |= static_cast<uint16_t>(e->IsNoteOn()) * tsNoteOnSeen;
    const TEventCategory kind = e->Category();
    // Read before this event is noted, so a track's first note still counts as early.
    const bool notesCameFirst = EarlyKinds & KindBit(catNotes);
    noteKindAt(kind, e->Time, notesCameFirst);
    // Once a note-on has been seen, neither the setup nor the parameters take anything more.
    if (notesCameFirst && (States & tsNoteOnSeen)) return;
    if (kind == catControls) {
        // Only controls before any note-on enter the setups: LoadingSetup keeps the latest per
        // slot, Setup the first.
        if ((kinds & KindBit(catControls)) && !(States & tsNoteOnSeen)) {
            int slot;
            if (e->ControlIndex(slot)) {
                LoadingSetup.Set(slot, e);
                if (!Setup.Get(slot)) Setup.Set(slot, e);
            }
        }
    } else if (kind == catParameterNumbers && !notesCameFirst) {
        Params.Feed(e);
    }
}

void TTrack::summariseOther(TTrackEvent* e, TKindSet kinds) {
    // System exclusive goes to the port in force where it stands.
    if (e->IsSysEx() && CurrentPort >= 0) e->Port = static_cast<uint8_t>(CurrentPort);
    const TEventCategory kind = e->Category();
    noteKindAt(kind, e->Time, EarlyKinds & KindBit(catNotes));
    switch (kind) {
        case catTimeSignature:
        case catTempo:
            // Tempo and meter events reach the host only from the conductor track and only for
            // kinds being summarised.
            if (IsConductor() && (kinds & KindBit(kind)) && Host) Host->TakeMapEvent(e);
            break;
        case catSysEx:
            if ((kinds & KindBit(catSysEx)) && Host) Host->TakeSysEx(e);
            break;
        case catPortBinding: {
            const int port = static_cast<int>(static_cast<TMetaEvent*>(e)->MetaValue() & 0xFF);
            // The first binding sets the track's port; a later different one marks it multiport
            // and multichannel, and also tsPortChangedAfterChannel once a channel message has
            // come.
            if (CurrentPort < 0) {
                Port = port;
            } else if (port != CurrentPort) {
                States |= tsMultiPort | tsMultiChannel;
            }
            if (CurrentPort >= 0 && port != CurrentPort && LastChannel >= 0)
                States |= tsPortChangedAfterChannel;
            CurrentPort = port;
            break;
        }
        case catChannelPrefix:
            ChannelPrefix = static_cast<TMetaEvent*>(e)->MetaData[0];
            break;
        case catEndOfTrack:
            // A second end-of-track event sets tsTwoEnds while the first stays EndEvent;
            // PlaceEndEvent then sorts them out.
            if (EndEvent && EndEvent != e) States |= tsTwoEnds;
            if (!EndEvent) EndEvent = static_cast<TMetaEvent*>(e);
            break;
        default:
            break;
    }
    // Only meta events are tried as texts.
    if (auto* text = e->IsMeta() ? dynamic_cast<TStringEvent*>(e) : nullptr) {
        // Texts are shown on the channel in force where they stand.
        text->SetChannel(ChannelPrefix >= 0 ? ChannelPrefix : LastChannel);
        if (kind == catHeaderText) {
            std::string* target = text->MetaType == mtTrackName    ? &Name
                                  : text->MetaType == mtInstrument ? &Instrument
                                  : text->MetaType == mtCopyright  ? &Copyright
                                                                   : nullptr;
            // The first text of each kind wins; later ones leave the field alone.
            if (target && target->empty()) *target = text->Text;
        }
    }
}

// FinishLoading runs once, after the whole chunk has been read.
void TTrack::ReadChunk(TChunkReader& reader, TByteReader& in) {
    TTrackLoader loader(*this);
    reader.Read(in, loader);
    FinishLoading();
}

void TTrack::ReadChunk(TByteReader& in, const TMidiEnvironment& env) {
    TChunkReader reader(env);
    ReadChunk(reader, in);
}

// Events are appended in read order and summarised as they come; a slot is nulled once the track
// keeps its event, so whatever remains in the span is the reader's.
void TTrack::TakeLoadedEvents(std::span<TTrackEvent*> events) {
    std::vector<TTrackEvent*>& held = items();
    held.reserve(held.size() + events.size());
    TNoteLinking links;
    TChannelRun run(*this);
    for (TTrackEvent*& slot : events) {
        TTrackEvent* event = slot;
        if (!run.Take(*event)) {
            bool setting = false;
            run.Outside([&] {
                // The program's own settings events go into the settings; the reader frees them.
                setting = event->IsMeta() && TakeSettingsEvent(*event);
                if (!setting) Summarise(event, AllKinds);
            });
            if (setting) continue;
        }
        slot = nullptr;
        held.push_back(event);  // Append without its virtual calls: the room is reserved
        EventAdded(event);
        links.Add(event);  // after summarising, which gives the event its port
    }
}

void TTrack::WriteChunk(TByteWriter& out) const {
    // The program's own settings lead the chunk at tick 0.
    const auto settings = SettingsEvents();
    TEventList chunk(Environment());
    chunk.Reserve(Count() + static_cast<int>(settings.size()));
    for (const auto& e : settings)
        chunk.Append(e.get());
    for (TTrackEvent* e : *this)
        chunk.Append(e);
    // The settings go out through a temporary list and never join the track itself.
    WriteTrackChunk(chunk, out, 0);
}

void TTrack::FinishLoading() {
    // A multichannel track has no single channel, a track with none takes a channel prefix in 0 to
    // 15, a multiport track gets port -1, and without a note-on the loading setup is dropped.
    if (IsMultiChannel()) Channel = NoChannel;
    if (!HasChannel() && ChannelPrefix >= 0 && ChannelPrefix < 16)
        Channel = static_cast<uint8_t>(ChannelPrefix);
    if (IsMultiPort()) Port = -1;
    if (!(States & tsNoteOnSeen)) LoadingSetup.Clear();
}

void TTrack::PlaceEndEvent(bool deferred) {
    // The usual case: one end event, last in the list. Only its time moves, to EndOfTime or, when
    // deferred, to the previous event's time (0 if it stands alone).
    if (EndEvent && !Empty() && (*this)[Count() - 1] == EndEvent && !(States & tsTwoEnds)) {
        EndEvent->Time = !deferred ? EndOfTime : Count() > 1 ? (*this)[Count() - 2]->Time : 0;
        return;
    }
    // Every end of track comes out; the first is kept (it stays counted as held here) and goes
    // back at the end, the others are let go.
    std::vector<TTrackEvent*> rest;
    rest.reserve(static_cast<size_t>(Count()) + 1);
    TMetaEvent* end = nullptr;
    for (TTrackEvent* e : *this) {
        if (!e->IsEndOfTrack())
            rest.push_back(e);
        else if (!end)
            end = static_cast<TMetaEvent*>(e);
        else
            EventRemoved(e);
    }
    // A track without one gets a new end event, referenced like any other.
    if (!end) {
        end = new TMetaEvent(mtEndOfTrack);
        EventAdded(end);
    }
    // Deferred puts it at the last event's time, never below 0; otherwise at EndOfTime.
    const int32_t last = rest.empty() ? 0 : std::max<int32_t>(0, rest.back()->Time);
    end->Time = deferred ? last : EndOfTime;
    // A multiport track, with port -1, writes its end on port 0.
    end->Port = static_cast<uint8_t>(Port < 0 ? 0 : Port);
    rest.push_back(end);
    TakeItems(std::move(rest));
    EndEvent = end;
    States &= static_cast<uint16_t>(~tsTwoEnds);
}

// Clears every summary pointer to the event: its slot in both setups, the end event and the
// parameter numbers.
void TTrack::Forget(const TTrackEvent* event) {
    int slot;
    if (event->ControlIndex(slot)) {
        if (Setup.Get(slot) == event) Setup.Set(slot, nullptr);
        if (LoadingSetup.Get(slot) == event) LoadingSetup.Set(slot, nullptr);
    }
    if (EndEvent == event) EndEvent = nullptr;
    Params.Remove(const_cast<TTrackEvent*>(event));
}

std::vector<std::unique_ptr<TStringEvent>> TTrack::SettingsEvents() const {
    std::vector<std::unique_ptr<TStringEvent>> events;
    // Tracks with neither settings nor a key map write none, so their chunk holds only their
    // events.
    if (!(States & (tsHasSettings | tsKeyMap))) return events;
    const auto record = RealTime.Bytes();
    events.push_back(MakeTrackSetting(tsRealTime, record));
    events.push_back(MakeTrackValue(Resolution));
    // With no snap of its own, a default TSnap is written.
    events.push_back(MakeSnapSettings(Snap ? *Snap : TSnap()));
    return events;
}

bool TTrack::TakeSettingsEvent(const TTrackEvent& event) {
    // Any track setting, even one read below by none of the three tests, returns true so the
    // caller drops it, and marks the track so its settings are written back.
    if (!IsTrackSetting(event)) return false;
    std::string_view payload;
    uint16_t resolution;
    if (ReadTrackValue(event, resolution)) {
        Resolution = resolution;
    } else if (ReadTrackSetting(event, tsSnap, payload)) {
        if (!Snap) Snap = std::make_unique<TSnap>();
        ReadSnapSettings(event, *Snap);
    } else if (ReadTrackSetting(event, tsRealTime, payload)) {
        // A record shorter than Size is refused by Read and the previous values stay.
        RealTime.Read({reinterpret_cast<const uint8_t*>(payload.data()), payload.size()});
    }
    States |= tsHasSettings;
    return true;
}

}  // namespace cadenzo
