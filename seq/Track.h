#pragma once
// The tracks of a sequence. A track is an event list that owns its events (through their
// reference counts) and keeps a summary of what kinds of events it holds and when: the first
// and last time of each kind, which kinds come before the first note, its port and channel.
// The sequence classifies tracks from these summaries and rebuilds its reference tracks.

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "core/ControlLists.h"
#include "core/EventList.h"
#include "core/MidiParams.h"
#include "core/Snap.h"
#include "seq/PlayList.h"

namespace cadenzo {

class TByteReader;
class TByteWriter;
class TChunkReader;
class TPassMarks;
class TTrack;

// What a track tells the sequence that holds it. Events that leave a track go to the host,
// which keeps them until the tracks are linked anew, so that no link can reach a freed event.
class TTrackHost {
public:
    // While summarising: a tempo or time signature of the conductor track.
    virtual void TakeMapEvent(TTrackEvent* event) = 0;
    // While summarising: a system-exclusive message, for the track of its port.
    virtual void TakeSysEx(TTrackEvent* event) = 0;
    // The event left the track; the host takes over the track's hold on it.
    virtual void EventLeft(TTrackEvent* event) = 0;

protected:
    ~TTrackHost() = default;
};

// Track types, in their fixed order.
enum TTrackType : uint8_t {
    ttNone = 0,
    ttPrimary = 1,
    ttReflected = 2,
    ttDelayed = 3,
    ttConflicting = 4,
    ttMultichannel = 5,
    ttSysEx = 6,
    ttKeyboard = 7,
    ttTempo = 8,
    ttControl = 9,
};
// "None", "Primary", ...
const char* TrackTypeName(int type);

// Bits of TTrack::States.
enum : uint16_t {
    tsMultiPort = 1 << 0,
    tsMultiChannel = 1 << 1,
    tsTwoEnds = 1 << 2,
    tsMuted = 1 << 3,
    tsKeyMap = 1 << 4,
    tsHasSettings = 1 << 5,
    tsConductor = 1 << 6,
    tsNoteOnSeen = 1 << 7,
    tsChannelBeforePort = 1 << 8,
    tsPortChangedAfterChannel = 1 << 9,
};

constexpr uint8_t NoChannel = 255;

// The real-time settings of a track (the record of its settings event of kind 2).
struct TRealTimeSettings {
    static constexpr size_t Size = 40;
    uint8_t TranspositionType = 0;  // 0 none, 1 chromatic, 2 scale based
    uint16_t IntervalSet = 0;       // bit i: i semitones above the base note are in the scale
    uint8_t Hold = 0;
    uint8_t LoopingEnabled = 0;
    int32_t BaseNote = 0;
    int32_t LoopStart = 0;  // ticks of the loop grid (GridDivision a quarter)
    int32_t LoopEnd = 0;
    int32_t LowestNote = 0;
    int32_t HighestNote = 0;  // 0: no limit

    // The note a clip note n sounds as when the key a is pressed; -1 when it is not played.
    int TransposeClipNote(int n, int a) const;
    // Loops when looping is on and the loop has a length.
    bool Loops() const { return LoopingEnabled && LoopStart < LoopEnd; }
    // A clip position (song ticks) folded into the loop; the loop times are stored in ticks of
    // a 768-per-quarter grid and converted with the song's division.
    int32_t FoldLoopPosition(int32_t position, int division) const;

    // Ticks a quarter of the grid the loop times are kept in, whatever the song's division.
    static constexpr int GridDivision = 768;
    // A loop time of the grid in song ticks (division a quarter), as the loop plays it: rounded
    // down.
    static int32_t SongTicks(int32_t gridTicks, int division);
    // The loop time of the grid that plays nearest a song tick (0 or more): exactly at it
    // whenever the song's division is at most GridDivision.
    static int32_t GridTicks(int32_t songTicks, int division);

    std::array<uint8_t, Size> Bytes() const;
    // False (nothing changed) when fewer than Size bytes are given.
    bool Read(std::span<const uint8_t> bytes);
    bool operator==(const TRealTimeSettings&) const = default;
};

// What a track keeps of its own beside its events and setup: its real-time settings and its
// snap setting (none when it has no snap of its own).
struct TTrackOwnSettings {
    TRealTimeSettings RealTime;
    std::unique_ptr<TSnap> Snap;
};

// A track with a controller setup, a port and a channel; owns its events.
class TControlTrack : public TPlayList {
public:
    explicit TControlTrack(const TMidiEnvironment& env)
        : TPlayList(env), Reference(this), Params(env) {}
    ~TControlTrack() override { Clear(); }

    bool PatchPending = false;
    TControlTrack* Reference;  // the Primary whose setup a Reflected track shares; else itself
    std::string Name, Instrument, Copyright;
    uint8_t TrackType = ttNone;
    uint8_t Channel = NoChannel;
    // The registered and non-registered parameters set before the first note, with the
    // controller events that set them.
    TMidiParams Params;

protected:
    void EventAdded(TTrackEvent* event) override { event->IncRef(); }
    void EventRemoved(TTrackEvent* event) override {
        if (event->DecRef() == 0) delete event;
    }
};

// An ordinary track of the file. Its note links (Partner, RingNext) only ever join events of
// this track: an event that leaves it is handed to the host, which keeps it alive until the
// links are made anew (the sequence settles a Touched track), so that no link leads to an event
// that is gone.
class TTrack : public TControlTrack {
public:
    explicit TTrack(const TMidiEnvironment& env, TTrackHost* host = nullptr);
    ~TTrack() override { Clear(); }

    TTrackHost* const Host;
    // Events entered, left or changed since the sequence last settled the track (linked its
    // notes and placed its end of track).
    bool Touched = false;

    uint16_t States = 0;
    TControlList Setup;  // the first control of each kind before the first note
    // The last control of each kind before the first note: the value the first note hears.
    TControlList LoadingSetup;
    int LastChannel = -1;
    int ChannelPrefix = -1;
    int CurrentPort = -1;
    int Index = 0;
    TMetaEvent* EndEvent = nullptr;
    uint16_t Resolution = 768;
    std::unique_ptr<TSnap> Snap;
    TRealTimeSettings RealTime;

    bool IsConductor() const { return States & tsConductor; }
    bool IsMultiPort() const { return States & tsMultiPort; }
    bool IsMultiChannel() const { return States & tsMultiChannel; }
    bool HasChannel() const { return Channel != NoChannel; }
    bool CanHoldSetup() const {
        return !IsMultiPort() && !IsMultiChannel() && TrackType != ttConflicting && HasChannel();
    }

    // Forgets the summaries of the kinds (the first step of summarising them again).
    void ClearSummaries(TKindSet kinds);
    // Takes one event into the summaries of the kinds being refreshed. The host receives what
    // it keeps in its reference tracks.
    void Summarise(TTrackEvent* event, TKindSet kinds);
    // The same for each event in turn.
    void SummariseAll(std::span<TTrackEvent* const> events, TKindSet kinds);
    // Reads one "MTrk" chunk into the empty track as loading a file does (the program's own
    // settings events into the track's settings), then FinishLoading. Read errors go on to the
    // caller; the track then holds none of the chunk's events.
    void ReadChunk(TChunkReader& reader, TByteReader& in);
    // The same for a chunk on its own.
    void ReadChunk(TByteReader& in, const TMidiEnvironment& env);
    // The events of a chunk being loaded, in file order: each in one pass into the list, its
    // summaries and its note links, but for the program's own settings events, which go into
    // the track's settings and stay in their slots (TEventSink).
    void TakeLoadedEvents(std::span<TTrackEvent*> events);
    // Writes the track as one "MTrk" chunk, led by the program's own settings events.
    void WriteChunk(TByteWriter& out) const;
    // What loading does after the last event of the chunk.
    void FinishLoading();
    // Sets the end-of-track event's time: the last other event's time when deferred (event
    // list view, saving), else the end of time. Gives a track without one its end event.
    void PlaceEndEvent(bool deferred);

    // The program's own settings events to write at the head of the track (real-time
    // settings, resolution, snap), when the track carries them.
    std::vector<std::unique_ptr<TStringEvent>> SettingsEvents() const;
    // Takes a settings event of the program's own into the track; false for other events.
    bool TakeSettingsEvent(const TTrackEvent& event);

    // Drops every pointer the summaries keep to an event. Taking an event out of the list does
    // this by itself; only moves that hand the whole item array over call it.
    void Forget(const TTrackEvent* event);
    // Takes every event that carries the flag out of the track in one pass, each as Delete
    // would, and clears the flag on it; the others keep their order. Returns the events taken,
    // in their old order.
    std::vector<TTrackEvent*> RemoveFlagged(TEventFlag flag);
    // Takes the marked events out of the track in one pass, each as Delete would; the others
    // keep their order. Returns how many went.
    int RemoveEvents(const TPassMarks& doomed);

protected:
    void EventAdded(TTrackEvent* event) final;
    void EventRemoved(TTrackEvent* event) final;

private:
    // Summarises runs of channel messages once the setup is complete, for SummariseAll and
    // loading.
    class TChannelRun;
    // Summarise's two halves: channel messages, the bulk of a song, and the rest.
    void summariseChannelMessage(TTrackEvent* event, TKindSet kinds);
    void summariseOther(TTrackEvent* event, TKindSet kinds);
    // Records an event of the kind at the time among the early or the late kinds.
    void noteKindAt(TEventCategory kind, int32_t time, bool notesCameFirst);
};

// The live-input track: what the computer keyboard plays. It keeps its own controller values
// (14 bits for the two-byte kinds), bank and program, and overrides the channel of what it
// plays while its channel override is on.
class TKeyboardTrack : public TControlTrack {
public:
    explicit TKeyboardTrack(const TMidiEnvironment& env);

    std::array<uint16_t, ControlKindCount> Values;  // from the defaults at creation
    int BankMsb = 0;
    int BankLsb = 0;
    int Program = 0;
    bool ChannelOverride = true;
};

// The conductor track, track 0: tempo, time signatures and the song's header texts.
class TTempoMap : public TTrack {
public:
    explicit TTempoMap(const TMidiEnvironment& env, TTrackHost* host = nullptr)
        : TTrack(env, host) {
        States |= tsConductor;
        TrackType = ttTempo;
    }
};

// Tracks in the order of their first notes (tracks without notes last); tracks whose first
// notes start together keep their order. Classification and setup placement walk tracks so.
void SortByFirstNote(std::vector<TTrack*>& tracks);

}  // namespace cadenzo
