#pragma once
// The sequence: the tracks of one Standard MIDI File (the conductor track first), the
// reference tracks derived from them (tempo, time signatures, each port's system exclusive)
// and the operations every view edits through. One sequence exists per program; it owns its
// tracks and reference tracks.

#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "seq/MetroTrack.h"
#include "seq/RefTrack.h"
#include "seq/TempoTrack.h"
#include "seq/Track.h"
#include "seq/Undo.h"

namespace cadenzo {

class TMidiSeq {
public:
    explicit TMidiSeq(const TMidiEnvironment& env = TMidiEnvironment::Default());
    TMidiSeq(const TMidiSeq&) = delete;
    TMidiSeq& operator=(const TMidiSeq&) = delete;
    ~TMidiSeq();

    const TMidiEnvironment& Environment() const { return *env_; }

    // --- published notifications ------------------------------------------------------------
    std::function<void()> OnSequenceChanged;
    std::function<void()> OnTracksChanged;
    std::function<void()> OnUndoChange;
    std::function<void(const TUndoCommand&)> OnUndo;
    std::function<void(uint32_t tempo)> OnTempoChanged;  // microseconds per quarter

    // --- tracks ---------------------------------------------------------------------------
    int TrackCount() const { return static_cast<int>(tracks_.size()); }
    // Throws ECadenzoError "Track List Error" outside 0..TrackCount()-1.
    TTrack& Track(int index) const;
    TTempoMap& Conductor() const { return *conductor_; }
    TTempoTrack& TempoTrack() { return tempo_; }
    const TTempoTrack& TempoTrack() const { return tempo_; }
    TMetroTrack& MetroTrack() { return metro_; }
    const TMetroTrack& MetroTrack() const { return metro_; }
    // The system-exclusive track of a port; a port beyond the last one means port 0.
    TSysExTrack& SysExTrackOfPort(int port);
    // At least one: with no output device, everything plays on port 0.
    int PortCount() const { return static_cast<int>(sysExTracks_.size()); }

    // "3 - Bass"; the conductor without a name: "0 - "Tempo Map"".
    std::string TrackDisplayName(int index) const;
    // The lowest channel 0-15 that no other track on the port uses; 0 when all are taken.
    int FreeChannel(int port, const TTrack* asking = nullptr) const;

    // --- the file -------------------------------------------------------------------------
    uint16_t Format = 1;
    uint16_t Division = 768;
    bool Pure = false;
    bool Modified = false;
    std::string FileName;

    // A new song: format 1, division 768, an empty conductor track and one empty track.
    void ResetToNew();
    // Loads a Standard MIDI File. A file that cannot be read leaves a new song and false;
    // the reason stays in LastLoadError (the sequence itself shows nothing).
    bool LoadFile(const std::string& path, bool pure = false);
    bool LoadBytes(std::span<const uint8_t> bytes, bool pure = false);
    std::string LastLoadError;
    // The song as a Standard MIDI File of its format.
    std::vector<uint8_t> SaveBytes();
    // Throws ECadenzoError when the file cannot be written (the old file is then untouched).
    void SaveFile(const std::string& path);

    // Sorts the tracks into Primary, Reflected, Delayed, ... by port, channel and timing.
    void ClassifyTracks();

    // Used by the tracks while they summarise: a tempo or time signature of the conductor.
    void TakeMapEvent(TTrackEvent* event);

    // --- undo ---------------------------------------------------------------------------
    // How a record joins the history: amNew starts a new command; amPending adds to the
    // pending command or starts one; amLast adds to the last command, which must be pending;
    // amLastAny adds to the last command whether pending or not.
    enum TAddMode : int { amNew = 0, amPending = 1, amLast = 2, amLastAny = 3 };
    static constexpr int UndoLimit = 10;

    TUndoCommand& BeginCommand(uint8_t kind);
    TUndo& AddRecord(uint8_t kind, int mode);
    // Keeps what undoing needs by the record's type: a copy (replace), a reference (deleted
    // from a track), the old time (extracted, time change).
    TUndo& AddEventRecord(uint8_t kind, int mode, int index, TEventList* container,
                          TTrackEvent* event);
    TUndo& AddTrackRecord(uint8_t kind, int mode, int index, TTrack* track);
    TUndo& AddSetupRecord(uint8_t kind, int mode, int slot, int oldValue, TTrack* track);
    TUndo& AddStringRecord(uint8_t kind, int mode, int which, const std::string& oldText,
                           TTrack* track);
    // Takes the event out of its list, recorded as "Delete Event".
    void DeleteEventWithUndo(TTrackEvent* event, TEventList& container, int mode);
    // Moves the event to a new time, recorded as "Time Change", and re-sorts it.
    void ChangeEventTimeWithUndo(TTrackEvent* event, TEventList& list, int32_t newTime, int mode);
    void EndCommand();
    void SetPlural(bool plural);
    bool CommandPending() const { return commandPending_; }
    // While suspended nothing is recorded (conversions, breaking up a track).
    void SuspendUndo(bool suspended) { undoSuspended_ = suspended; }
    int UndoCount() const { return static_cast<int>(history_.size()); }
    // Throws ECadenzoError "Undo Command List Index out of bounds N".
    const TUndoCommand& UndoCommand(int index) const;
    const TUndoCommand* LastCommand() const { return history_.empty() ? nullptr : history_.back().get(); }
    // "&Undo" when there is nothing to undo, else "&Undo " and the command's name.
    std::string UndoCaption() const;
    void Undo();
    void ClearUndo();

    // --- deferred refresh -----------------------------------------------------------------
    // View modes: 0 none, 1 track list, 2 event list (also saving and playing), 3 measures,
    // 4 tempo, 5 note editor, 6 controller editor, 7 system exclusive, 8 undoing.
    static TKindSet DeferredKindsOf(uint8_t viewMode);
    uint8_t ViewMode() const { return viewMode_; }
    TKindSet DeferredKinds() const { return deferredKinds_; }
    void SetViewMode(uint8_t mode);
    uint8_t UserViewMode = 1;
    // Rebuilds what is derived from the kinds that tracks marked dirty.
    void Refresh(TKindSet kinds);
    // The track that holds a list, or nullptr for a reference track.
    TTrack* TrackOfList(const TEventList* list) const;
    int IndexOfTrack(const TTrack* track) const;

    // --- track operations -----------------------------------------------------------------
    // Each records undo and announces OnTracksChanged.
    TTrack& NewTrack(int index);
    // Only for 0 < index < TrackCount().
    void DeleteTrack(int index);
    void MoveTrack(int from, int to);
    // Moves every event of track from (but texts and ends of track) into track into, then
    // deletes track from; one command "Merge Track".
    void MergeTrack(int from, int into);
    // which: tsCopyright, tsTrackName or tsInstrument; recorded as "String Change".
    void SetTrackString(TTrack& track, int which, const std::string& text);
    void SetMuted(TTrack& track, bool muted);

    // --- tempo ----------------------------------------------------------------------------
    // The tempo event at the tick: the existing one there (its value unchanged, for the caller
    // to edit), or a new one recorded as "New Tempo".
    TTempoEvent* SetTempo(int32_t tick, uint32_t microsecondsPerQuarter);
    // Recorded as "Delete Tempo"; the default tempo and events not in the tempo track are
    // refused silently.
    void DeleteTempo(TTempoEvent* event);

    // Seconds from the start of the song to the tick, through the tempo map.
    double SecondsAt(int32_t tick) const { return tempo_.ElapsedSeconds(tick); }
    std::string PositionText(int32_t tick) const;

private:
    friend class TUndoPlayer;
    TUndoCommand& lastCommandFor(int mode, uint8_t kind);
    void undoRecord(TUndo& record);
    void markChanged(const TTrackEvent* event, TEventList* container);
    void tempoChanged();
    void resummarise(TTrack& track, TKindSet refKinds);
    void announceTracksChanged();
    void clearAll();
    void loadTrack(TTrack& track, TByteReader& in);
    void rebuildMaps();
    void announceSequenceChanged();

    const TMidiEnvironment* env_;
    std::vector<std::unique_ptr<TTrack>> tracks_;  // index 0 is the conductor
    TTempoMap* conductor_ = nullptr;
    TTempoTrack tempo_;
    TMetroTrack metro_;
    std::vector<std::unique_ptr<TSysExTrack>> sysExTracks_;

    std::vector<std::unique_ptr<TUndoCommand>> history_;  // oldest first
    bool commandPending_ = false;
    bool undoSuspended_ = false;
    bool undoing_ = false;
    TUndo scratchRecord_{0};
    uint8_t viewMode_ = 1;
    TKindSet deferredKinds_ = 0;
};

}  // namespace cadenzo
