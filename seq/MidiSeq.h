#pragma once
// The sequence: the tracks of one Standard MIDI File (the conductor track first), the
// reference tracks derived from them (tempo, time signatures, each port's system exclusive)
// and the operations every view edits through. One sequence exists per program; it owns its
// tracks and reference tracks.

#include <algorithm>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "seq/ControlRecorder.h"
#include "seq/MetroTrack.h"
#include "seq/Recording.h"
#include "seq/RefTrack.h"
#include "seq/SequenceChange.h"
#include "seq/SongEdit.h"
#include "seq/TempoTrack.h"
#include "seq/Track.h"
#include "seq/Undo.h"
#include "seq/ViewMode.h"

namespace cadenzo {

class TClipboard;
struct TDroppedPart;
struct TMeasureRange;

class TMidiSeq : private TTrackHost {
public:
    explicit TMidiSeq(const TMidiEnvironment& env = TMidiEnvironment::Default());
    TMidiSeq(const TMidiSeq&) = delete;
    TMidiSeq& operator=(const TMidiSeq&) = delete;
    ~TMidiSeq();

    const TMidiEnvironment& Environment() const { return *env_; }

    // --- what changed ---------------------------------------------------------------------
    // The listener hears of every change of the song once the operation that made it is
    // complete (a command: once it ends) and the derived data are current again.
    [[nodiscard]] TSubscription Subscribe(TSequenceListeners::TListener listener) {
        return listeners_.Subscribe(std::move(listener));
    }

    // --- tracks ---------------------------------------------------------------------------
    int TrackCount() const { return static_cast<int>(tracks_.size()); }
    // Throws ECadenzoError "Track List Error" outside 0..TrackCount()-1.
    TTrack& Track(int index) const;
    TTempoMap& Conductor() const { return *conductor_; }
    TKeyboardTrack& KeyboardTrack() { return keyboard_; }
    // The track an editor works on: index 0 is the keyboard track here, else Track(index).
    TControlTrack& EditTrack(int index);
    TTempoTrack& TempoTrack() { return tempo_; }
    const TTempoTrack& TempoTrack() const { return tempo_; }
    TMetroTrack& MetroTrack() { return metro_; }
    const TMetroTrack& MetroTrack() const { return metro_; }
    // The system-exclusive track of a port; a port beyond the last one means port 0.
    TSysExTrack& SysExTrackOfPort(int port);
    // At least one: with no output device, everything plays on port 0.
    int PortCount() const { return static_cast<int>(sysExTracks_.size()); }

    // "3 - Bass", one line of UTF-8 (the name decoded to be shown, see FileText.h); the
    // conductor without a name: "0 - "Tempo Map"".
    std::string TrackDisplayName(int index) const;
    // The texts of a track chooser: the conductor's display name first, then each track's
    // display name with " (port-channel)".
    std::vector<std::string> TrackChooserTexts() const;
    // The last event of the song (ends of track at the end of time not counted).
    int32_t EndOfSong() const;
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
    // After a load that failed in the track chunks (the header was read): RecoverFile can
    // keep what the chunks hold.
    bool LastLoadRecoverable = false;
    // Loads what can be read of a damaged file (TChunkReader), listing what was left out. The
    // song is untitled and modified, so that saving it never writes over the damaged file
    // unasked. False as LoadFile when not even the header can be read.
    bool RecoverFile(const std::string& path, std::vector<TDroppedPart>& dropped);
    // The song as a Standard MIDI File of its format.
    std::vector<uint8_t> SaveBytes();
    // Throws ECadenzoError when the file cannot be written (the old file is then untouched).
    void SaveFile(const std::string& path);

    // Sorts the tracks into Primary, Reflected, Delayed, ... by port, channel and timing.
    void ClassifyTracks();

    // --- editing, undo and redo ---------------------------------------------------------------
    static constexpr int UndoLimit = TUndoCommandList::Limit;

    // The edit transaction every change of the song goes through (see SongEdit.h): it begins a
    // command of the kind, or joins the open one.
    [[nodiscard]] TSongEdit Edit(TUndoKind kind);
    // Begins a command of the kind and keeps it open until the hold is let go: the steps of a
    // drag, or the auditions of a chooser, each an operation of its own, are then one command.
    // An empty hold (nothing begun) while another command is open.
    [[nodiscard]] TCommandHold HoldCommand(TUndoKind kind);
    bool CommandPending() const { return history_.Pending(); }
    // While suspended nothing is kept for undo (conversions, breaking up a track).
    void SuspendUndo(bool suspended) { history_.Suspend(suspended); }
    int UndoCount() const { return history_.Count(); }
    // Throws ECadenzoError "Undo Command List Index out of bounds N".
    const TUndoCommand& UndoCommand(int index) const { return history_.Command(index); }
    const TUndoCommand* LastCommand() const { return history_.Last(); }
    // "&Undo" when there is nothing to undo, else "&Undo " and the command's name.
    std::string UndoCaption() const;
    // Puts the song back as it was before the last command, exactly.
    void Undo();
    int RedoCount() const { return history_.RedoCount(); }
    // "&Redo" when there is nothing to redo, else "&Redo " and the command's name.
    std::string RedoCaption() const;
    // Does the last undone command again, exactly; a new edit ends what can be redone.
    void Redo();
    void ClearUndo();

    // --- deferred refresh -----------------------------------------------------------------
    // The kinds whose refresh the view mode leaves for later.
    static TKindSet DeferredKindsOf(TViewMode viewMode);
    TViewMode ViewMode() const { return viewMode_; }
    TKindSet DeferredKinds() const { return deferredKinds_; }
    void SetViewMode(TViewMode mode);
    TViewMode UserViewMode = vmTrackList;
    // Rebuilds what is derived from the kinds that tracks marked dirty; they are no longer
    // deferred.
    void Refresh(TKindSet kinds);
    // The track that holds a list, or nullptr for a reference track.
    TTrack* TrackOfList(const TEventList* list) const;
    // The track that holds the event, or nullptr; found by the event's time in each track.
    TTrack* TrackHolding(const TTrackEvent* event) const;
    int IndexOfTrack(const TTrack* track) const;

    // --- recording ----------------------------------------------------------------------------
    // Merges a take into new tracks at the end of the song, one for each port and channel the
    // take's channel messages use (other messages are left out), named after the keyboard
    // track ("<name> Record <n>", n counting every recorded track of the song); one undoable
    // command "Record". Returns the number of new tracks.
    int MergeRecording(const std::vector<TRecordedMessage>& take);
    int TakeCounter = 0;
    // Where controller changes go instead of the song while it records them ("Record Controls
    // Enabled"); the transport that plays the sequence sets itself here. Not owned.
    TControlRecorder* ControlRecorder = nullptr;
    // Controller changes are being recorded: setup values and the controller editor's values
    // go into the take, not into the song.
    bool RecordsControls() const { return ControlRecorder && ControlRecorder->TakesControls(); }
    // While RecordsControls(): the value of a control row (see DrawControl; key pressure on
    // pkpNote) on the track's port and channel goes into the take at the live position and
    // sounds at once; false (nothing done) when not recording controls or for a bad row.
    bool RecordRowValue(const TTrack& track, int index, int value, int pkpNote);

    // --- track operations -----------------------------------------------------------------
    // Each records undo and announces OnTracksChanged. An operation that would add tracks to a
    // song holding as many as a file can (MaxFileTracks) throws ECadenzoError, changing
    // nothing; so do appending, pasting measures onto new tracks and breaking a track up.
    TTrack& NewTrack(int index);
    // Only for 0 < index < TrackCount().
    void DeleteTrack(int index);
    void MoveTrack(int from, int to);
    // Moves every event of track from (but texts and ends of track) into track into, then
    // deletes track from; one command "Merge Track".
    void MergeTrack(int from, int into);
    // which: tsCopyright, tsTrackName or tsInstrument; recorded as "String Change", or in the
    // pending command when there is one (the file and track properties).
    void SetTrackString(TTrack& track, TTrackString which, const std::string& text);
    void SetMuted(TTrack& track, bool muted);

    // --- controller setups, patches, ports and channels ------------------------------------
    // The value of a setup slot (control kind 0..133) of the track's Primary; -1 when empty.
    int GetSetupValue(const TTrack& track, int slot) const;
    // Sets a setup slot, recorded as "Control Change"; -1 removes the slot's event. Refused
    // for the port's parameter slots and for tracks that cannot hold a setup. While
    // RecordsControls() a value (not a removal) goes into the take instead and the song is
    // left as it is.
    void SetSetupValue(TTrack& track, int slot, int value);
    // Program in bits 8-15, bank MSB in 16-23, bank LSB in 24-31; 255 in a byte: not set.
    uint32_t GetPatch(const TTrack& track) const;
    // Recorded as "Voice/Patch/Preset Change" when no command is pending; while
    // RecordsControls() the bytes that are set go into the take (banks, then program).
    void SetPatch(TTrack& track, uint32_t patch);
    // Moves the whole track and its events to a port or channel ("Port Change",
    // "Channel Change").
    void SetTrackPort(TTrack& track, int port);
    void SetTrackChannel(TTrack& track, int channel);
    // Lays every changed setup out one transmission delay apart before the first note (all
    // setups when all is set).
    void ReplaceSetups(bool all);
    // Gives a track the port events its events need: one at tick 0 when the track has a port
    // and none there, and one before each event that goes to another port than the one in
    // force. Each is recorded as "Insert Event".
    void RegeneratePortEvents(TTrack& track);

    // The key whose polyphonic pressure the controller editor shows and edits.
    int PKPNote() const { return pkpNote_; }
    void SetPKPNote(int note);
    // Replaces the track's RPN and NRPN lists, recorded as "RPN Change" on its Primary; only
    // for a track that can hold a setup.
    void SetParameterLists(TTrack& track, const TPNList& rpn, const TPNList& nrpn);
    // A track's real-time settings and snap setting (clips and tracks that carry the program's
    // settings); part of a pending command, else one "Set Track Properties" of its own. Nothing
    // changes when both are as they were; for a track without a snap of its own, the default
    // snap is the one it has.
    void SetTrackSettings(TTrack& track, const TRealTimeSettings& realTime, const TSnap& snap);
    // Whether a control kind is a parameter slot of the port (never part of a setup).
    bool IsParameterSlot(int port, int slot) const;

    // --- tempo ----------------------------------------------------------------------------
    // The tempo event at the tick: the existing one there (its value unchanged, for the caller
    // to edit), or a new one recorded as "New Tempo".
    TTempoEvent* SetTempo(int32_t tick, uint32_t microsecondsPerQuarter);
    // Recorded as "Delete Tempo"; the default tempo and events not in the tempo track are
    // refused silently.
    void DeleteTempo(TTempoEvent* event);
    // The tempo properties of a tempo as one command: a new value at its own tick ("Tempo
    // Change"); a move to another tick ("Tempo Time"), where a tempo already standing there is
    // deleted first ("Delete Tempo"); on the built-in initial tempo a new tempo at the tick
    // ("New Tempo"). Returns the tempo that now stands at the tick, or nullptr when the event
    // is not in the tempo track.
    TTempoEvent* EditTempo(TTempoEvent* event, int32_t tick, uint32_t microsecondsPerQuarter);
    // The steps of a drag on the tempo page, all undone at once: the first step that changes
    // something begins the command, EndTempoDrag() ends it. A value drag on the built-in
    // initial tempo creates a tempo at tick 0 ("New Tempo") and returns it; on another tempo it
    // records "Tempo Change". A time drag ("Tempo Time") keeps the tempo after the one before
    // it and before the one after it; the first tempo does not move. Both return the event the
    // drag goes on with (nullptr when the event is not in the tempo track).
    TTempoEvent* DragTempoValue(TTempoEvent* event, uint32_t microsecondsPerQuarter);
    TTempoEvent* DragTempoTime(TTempoEvent* event, int32_t tick);
    void EndTempoDrag();

    // --- time signatures and division -----------------------------------------------------
    // Gives each measure cut short by the next time signature a signature of its own length:
    // the short measure itself when it is the only one, else a new signature where the short
    // part begins. One command "Repair Time Signatures", opened on the first change; false when
    // nothing changed (no short measure, or none whose length has a note value below the
    // division).
    bool RepairTimeSignatures();
    // Makes measures first to last (counted from 0) numerator/denominator, recorded as
    // "Time Signature". The meter after a range of several measures stays as it was; later
    // signatures keep their measure numbers. Refused silently unless numerator is 1-255,
    // denominator a power of two from 1 to 128 and 0 <= first <= last, or when a signature
    // would move beyond the last tick a song can hold.
    void SetTimeSignature(int firstMeasure, int lastMeasure, int numerator, int denominator);
    // Takes the ticks [start, end) out of the conductor track: its events there are deleted,
    // later ones move back, and the meter and tempo in effect at end continue from start.
    // Records into the pending command (started when none is); the caller ends it.
    void RemoveConductorTime(int32_t start, int32_t end);
    // Rescales every event of every track to the new ticks per quarter (1-32767) and clears the
    // undo history; nothing happens for the current division or one out of range. Throws
    // ECadenzoError BeyondLastTickText, changing nothing, when the song would end after
    // LastEditTick.
    void SetDivision(int division);
    // Whether the song fits the division: its last event, rescaled, at most at LastEditTick.
    bool FitsDivision(int division) const;

    // Seconds from the start of the song to the tick, through the tempo map.
    double SecondsAt(int32_t tick) const { return tempo_.ElapsedSeconds(tick); }

    // "Use Tolerance": range operations take notes and controls that start up to a
    // sixteenth of a quarter before the range.
    bool FineGridEnabled = false;
    // The tolerance in ticks: the division / 16 (at least 1) when enabled, else 0.
    int32_t ActiveFineGrid() const { return FineGridEnabled ? std::max(1, Division / 16) : 0; }
    std::string PositionText(int32_t tick) const;

    // --- measure operations (one undoable command each) --------------------------------------
    // Moves the track's events at or after the tick later by length ticks; the track's fixed
    // events (its setup, its parameter list, its own texts, the end of track) stay.
    void InsertTime(TTrack& track, int32_t tick, int32_t length);
    // Moves every event but the end of track at or after the tick (a note by its start)
    // earlier by length ticks, clamped at 0. Throws ECadenzoError "Remove Measure Screw Up"
    // when the track is then out of time order.
    void ShiftTimeBack(TTrack& track, int32_t tick, int32_t length);
    // Deletes the events of [start, end) that inserting time would move.
    void DeleteRange(TTrack& track, int32_t start, int32_t end);
    // count measures of numerator/2^denominatorPower at the start measure, in every track.
    // Throws ECadenzoError BeyondLastTickText, changing nothing, when an event would move
    // past LastEditTick (as do pasting and appending).
    void InsertMeasures(int startMeasure, int count, int numerator, int denominatorPower);
    void RemoveMeasures(int startMeasure, int count);
    // Deletes the events of measures first..last on tracks firstTrack..lastTrack.
    void ClearMeasures(int firstMeasure, int lastMeasure, int firstTrack, int lastTrack);

    // Appends a format-1 file's tracks after the end of the song, from the next measure line:
    // its first track's events go into the conductor, every further one becomes a new track;
    // one command "Append File". False (nothing changed) when the file cannot be read.
    bool AppendFile(std::span<const uint8_t> fileBytes);
    // Pastes the measures on the clipboard at a measure, from a track row on (0: the
    // conductor): mode 0 replaces the measures there, 1 inserts them, 2 merges them in. False
    // when the clipboard holds nothing that fits there. pasted, when given, receives the
    // measures and tracks the paste covers (new tracks included).
    enum TPasteMode : uint8_t { pmReplace = 0, pmInsert = 1, pmMerge = 2 };
    bool PasteMeasures(const TClipboard& clipboard, TPasteMode mode, int measure, int row,
                       TMeasureRange* pasted = nullptr);

    // Spaces the port's system exclusive before its first note: each message waits for the one
    // before it to be sent (its pacing delay, and at least its time on the wire at 31250 baud).
    // Moves are recorded as "Time Change" unless direct; returns whether the first one moved.
    bool ArrangeSysEx(int port, bool direct = false);
    // The same for every port whose system exclusive changed, as one command "Arrange SysEx".
    void ArrangeChangedSysEx();
    bool SysExRearranged = false;

    // The system exclusive of a port that stands at or before the port's first note.
    std::vector<TTrackEvent*> InitialSysEx(int port);
    // Moves system-exclusive events to another port and/or track (-1: no change); one command
    // "Move SysEx".
    void MoveSysEx(const std::vector<TTrackEvent*>& events, int toPort, int toTrack);

    // Deletes the controller events the controller editor's thinning chose, as one command
    // "Thin Controls".
    void ThinControls(TTrack& track, const std::vector<TTrackEvent*>& doomed);

    // --- selection (the selection bit of each event; the track's SelectedCount kept right) ----
    // Selection is not recorded for undo; a change of it is announced as Selection.
    void ClearSelection(TTrack& track);
    // Exactly these events of the track selected (events not in the track are ignored).
    void SelectOnly(TTrack& track, const std::vector<TTrackEvent*>& events);
    void SetSelected(TTrack& track, TTrackEvent* event, bool selected);
    // The selected events of the track, in time order.
    std::vector<TTrackEvent*> SelectedEvents(const TTrack& track) const;
    // Selects every note-on of a note (0..127) or, with controls set, every event of a control
    // row (ControlIndexOf; key pressure only of PKPNote()). Without add the selection is cleared
    // first.
    enum TRowKind : uint8_t { rkNotes, rkControls };
    void SelectRow(TTrack& track, int index, bool add, TRowKind kind = rkNotes);

    // --- the note editor's edits ---------------------------------------------------------------
    // A note is its note-on with its ring: its note-off, its key pressure and the controller
    // events tied to it whose value is a note number (portamento control, when associated).
    // Every edit refuses bad arguments without changing anything, and records undo.

    // How new notes end: with a note-off of OffVelocity ("Use Note Off"), else with a note-on
    // of velocity 0.
    struct TNoteOffStyle {
        bool UseNoteOff = false;
        int OffVelocity = 64;
    };
    // A note from start to end (ticks, end at least start; at least one tick long) on a note
    // number with a velocity
    // (1..127), on the track's port and channel; one command "Create Note". The note becomes the
    // only selection. Returns its note-on, or nullptr (nothing changed) for a bad argument.
    TTrackEvent* CreateNote(TTrack& track, int32_t start, int32_t end, int note, int velocity,
                            const TNoteOffStyle& style);
    // Begins the command of a drag (ukDurationChange, ukNoteMove, ukOnVelocityChange,
    // ukControlTime, ukSetControlValue, ukMoveControl) of the events (with withRings the notes'
    // whole rings, as they are now, move together whatever links change meanwhile): one Undo
    // puts the track back exactly, however many steps the drag took. The drag ends when the
    // hold is let go. An empty hold (nothing begun) for another kind, no event of the track or
    // while another command is open.
    [[nodiscard]] TCommandHold BeginEventChange(TTrack& track, TUndoKind kind,
                                                const std::vector<TTrackEvent*>& events,
                                                bool withRings);
    // Moves whole notes by semitones and ticks from where they are now (a drag passes the
    // change since its last step): every event of each ring moves in time; the
    // note-on, note-off and key pressure take the new note number; ring controllers add the
    // offset to their value (a value leaving 0..127 becomes 0). False (nothing changed) when a
    // note would leave 0..127 or an event would go before tick 0. Inside a drag it adds to the
    // drag's command; alone it is a command "Note Move" of its own.
    bool MoveNotes(TTrack& track, const std::vector<TTrackEvent*>& noteOns, int noteOffset,
                   int32_t tickOffset);
    // Each note-off at its note's start + max(1, length) ticks ("Duration Change" when alone):
    // a note-off sorts before a note-on of its tick, so a note keeps at least one tick.
    void SetNoteLengths(TTrack& track, const std::vector<TTrackEvent*>& noteOns, int32_t length);
    // Each note-on's velocity, clamped to 1..127 ("On Velocity Change" when alone).
    void SetNoteVelocities(TTrack& track, const std::vector<TTrackEvent*>& noteOns, int velocity);
    // Every selected note-on with a velocity takes the velocity (clamped to 1..127), as one
    // command "On Velocity Change"; returns how many changed.
    int SetSelectedVelocity(TTrack& track, int velocity);
    // Removes the notes with their rings: "Delete Note", or with a clipboard "Cut" after the
    // selection was copied there (CopyNotes). Returns the number of notes removed.
    int DeleteNotes(TTrack& track, const std::vector<TTrackEvent*>& noteOns, TClipboard* cutTo);
    // Where and how a note paste lands.
    struct TNotePastePlace {
        int32_t CaretTick = 0;
        const TSnap* Snap = nullptr;  // nullptr or not enabled: the block starts at the caret
        int PasteType = 1;            // 1: transposed by the caret row's note
        int CaretNote = 60;           // the note of the caret row
    };
    // Pastes the clipboard's notes ("Cadenzo Note Format") as one command "Paste": rescaled to
    // the song's division; at the caret, or with snapping moved so that each note keeps its
    // place within the grid; with paste type 1 transposed so that the clipboard's highest note
    // lands on the caret row's note (not pitch bend; wrapped into 0..127); on the track's port
    // and channel. The pasted note-ons become the selection and are returned. Nothing pasted
    // (and nothing changed) when the clipboard holds no notes; a payload that cannot be read
    // throws EMidiReadError before anything changes.
    std::vector<TTrackEvent*> PasteNotes(TTrack& track, const TClipboard& clipboard,
                                         const TNotePastePlace& place);
    // Moves the start of every selected note (every note with nothing selected) towards the
    // nearest point of the snap grid by strengthPercent (0..100) of the distance, its ring
    // moving with it; with ends the note-offs are moved towards the grid as well (never before
    // their start). One command "Note Move" (quantizing has no undo kind of its own). Returns
    // how many notes moved.
    int QuantizeNotes(TTrack& track, const TSnap& snap, int strengthPercent, bool ends);
    // Moves the selected notes by semitones, one command "Note Move"; false (nothing changed)
    // when nothing is selected or a note would leave 0..127.
    bool TransposeNotes(TTrack& track, int semitones);
    // Links the track's notes anew after note edits made while notes are deferred (a drawn
    // note, a move to other rows). The song itself is not changed.
    void RelinkNotes(TTrack& track) { track.LinkNotes(); }
    // The ring of a note-on as the note editor sees it (see above), the note-on first.
    std::vector<TTrackEvent*> NoteRing(TTrack& track, TTrackEvent* noteOn);

    // --- the controller editor's edits ---------------------------------------------------------
    // The events of a control row (ControlIndexOf; key pressure only of pressureNote), in time
    // order.
    std::vector<TTrackEvent*> RowEvents(const TTrack& track, int index, int pressureNote) const;
    // The value of the row's last event at or before the tick, or -1 when there is none.
    int RowValueAt(const TTrack& track, int index, int32_t tick, int pressureNote) const;
    // Thins a row (control index 0-127, 128, 130, 131, 132) of the track with the threshold in
    // milliseconds, with the change type, centre and default of the track's port's control kit
    // (the built-in control definitions where the kit has no row); recorded as "Thin Controls".
    // Returns how many events went (0 for a bad index).
    int ThinRow(TTrack& track, int index, int thresholdMs = 20);
    // The port's thinning spacing at the tick, in ticks (milliseconds converted through the
    // tempo map): the nearest two drawn events may be.
    int32_t ThinSpacing(int port, int32_t tick) const;
    // One step of drawing a row: deletes the row's events from clearFrom to tick (both
    // included) and creates an event at tick with the value (clamped to the row's range) from
    // the row's template, on the track's channel and port (key pressure on pkpNote), selected.
    // The first call begins the pending command "Draw Control"; the caller ends it. Returns the
    // new event, or nullptr (nothing changed) for a bad index or tick.
    TTrackEvent* DrawControl(TTrack& track, int index, int32_t tick, int value, int pkpNote,
                             int32_t clearFrom);
    // Moves control events by a value offset and a tick offset from where they are now, both
    // first clamped so that no
    // event leaves its row's range or goes before tick 0. Inside a drag it adds to the drag's
    // command; alone it is a command "Move Control". False when nothing moved.
    bool MoveControls(TTrack& track, const std::vector<TTrackEvent*>& events, int valueOffset,
                      int32_t tickOffset);
    // Walking the row from its last event backwards: of two neighbours with the same value the
    // later goes; of two at the same tick or closer than the port's thinning spacing, the
    // earlier. Adds to the pending command (or makes one "Move Control"). Returns how many went.
    int AutoCorrectRow(TTrack& track, int index);
    // Pastes the controller events of the clipboard's event payload (control changes, key and
    // channel pressure, program changes, pitch bend; the rest is left out) as one command
    // "Paste": moved together so that the first lands at tick at, on the track's channel and
    // port. The pasted events become the selection and are returned; none (nothing changed)
    // when the clipboard holds no controller events. A payload that cannot be read throws
    // EMidiReadError before anything changes.
    std::vector<TTrackEvent*> PasteControls(TTrack& track, const TClipboard& clipboard, int32_t at);
    // A straight ramp from (fromTick, fromValue) to (toTick, toValue), one event per thinning
    // spacing of the port and the last at toTick, replacing the row's events between; one
    // command "Draw Control". Returns how many events were drawn.
    int DrawControlLine(TTrack& track, int index, int32_t fromTick, int fromValue, int32_t toTick,
                        int toValue, int pkpNote);

    // --- event edits (the event list's; one undoable command each) ---------------------------
    // Where pasted events go: each at its own time, or at the time of the row's event, ahead
    // of it or right after it.
    enum TEventPasteMode : uint8_t { epNormal, epBefore, epAfter };

    // Removes the events from the track, each recorded as "Delete Event". With cutTo they are
    // first copied there and the command is "Cut"; else a single event makes a command of its
    // own and several one "Delete Event" command covering them all. Returns how many went.
    int DeleteEvents(TTrack& track, const std::vector<TTrackEvent*>& events, TClipboard* cutTo);
    // Pastes the clipboard's events into the track as one command "Paste", each insertion
    // recorded as "Create Event": rescaled to the song's division, ends of track left out, each
    // taking the track's port when the track has one. at is the row's event for epBefore and
    // epAfter (without it they paste as epNormal). Returns the pasted events in clipboard order,
    // none when the clipboard holds nothing to paste. A payload that cannot be read throws
    // EMidiReadError before anything has changed.
    std::vector<TTrackEvent*> PasteEvents(TTrack& track, const TClipboard& clipboard,
                                          TEventPasteMode mode, TTrackEvent* at);
    // Adds a new event to the track at its time, recorded as "Create Event"; it takes the
    // track's port when the track has one. Returns the event, now held by the track.
    TTrackEvent* InsertEvent(TTrack& track, std::unique_ptr<TTrackEvent> event);
    // Gives the track's event current the content of edited, recorded as "Set Event
    // Properties", and moves it to its place. The event keeps its identity when edited is of
    // the same class; otherwise it is swapped for edited within the same command. Returns the
    // event that now stands in the track.
    TTrackEvent* ReplaceEvent(TTrack& track, TTrackEvent* current,
                              std::unique_ptr<TTrackEvent> edited);

    // --- track edits (one undoable command each, but breaking up) -----------------------------
    // A copy of the source track right after it, on another channel, later by a delay (ticks,
    // or milliseconds at the tempo in force), with a volume, a pan and a patch when they are
    // not -1 (the patch: when its program byte is not 255). Returns the new track, or nullptr
    // for an invalid source.
    TTrack* CopyTrack(int source, int channel, int delay, bool delayInMilliseconds, uint32_t patch,
                      int pan, int volume);
    // Splits the conductor or a multi-channel or multi-port track into one track per port and
    // channel. Cannot be undone: the history is cleared.
    void BreakUpTrack(int index);
    // Takes the control events before the first note out of the track.
    void StripControls(TTrack& track);
    // Of notes of one pitch starting together keeps one; shortens a note that overlaps the
    // next of its pitch to end one tick before it (only pairs with a selected note when asked).
    void FlattenNotes(TTrack& track, bool selectedOnly);

    // --- file formats ---------------------------------------------------------------------
    // A format-1 song as the bytes of a format-0 file: every track merged into one, the song
    // itself left as it is. Throws ECadenzoError "The song is already format 0" for a format-0
    // song (there is nothing to export, and nothing may be written) and "Bad Iterator" when a
    // track is out of time order.
    std::vector<uint8_t> ExportFormat0();
    // Every track merged into a new conductor track, which becomes the only track; format 0,
    // pure mode on. Cannot be undone: the undo history is cleared.
    void ConvertToFormat0();
    // Only for a format-0 song: the conductor's channel messages and channel texts go to one
    // new track per port and channel, tempo, meter, system exclusive and the rest stay;
    // format 1, pure mode off. Cannot be undone: the undo history is cleared.
    void ConvertToFormat1();

private:
    friend class TSongEdit;
    friend class TCommandHold;
    // The command the song's changes join from now on, and its end (with the refresh of what
    // derives from the changed kinds).
    void beginCommand(TUndoKind kind);
    void endCommand();
    // What the open command keeps before a change: the track (events and fields), an event's
    // content, the order of the tracks. Nothing while undo is suspended or no command is open.
    void keepTrack(TTrack& track);
    void keepContent(TTrackEvent& event);
    void keepTrackOrder();
    // Begins the command of the open transaction at its first change (see SongEdit.h).
    void ensureCommand();
    // The transaction open now: how many are nested, the outermost's kind, whether it began a
    // command.
    struct TTransaction {
        int Depth = 0;
        TUndoKind Kind = ukNone;
        bool Began = false;
    } transaction_;
    // Opens the last command again for an edit that continues it; the hold closes it.
    TCommandHold reopenLast();
    // Undo (back) or redo: the command's snapshot exchanged with the song.
    void stepHistory(bool back);
    // Throws ECadenzoError BeyondLastTickText when an edit would put an event at the tick, that
    // is after LastEditTick; edits ask before they change anything.
    static void requireEditTick(int64_t tick);
    // Throws ECadenzoError, naming the limit, when so many more tracks would take the song past
    // what a file can hold; edits ask before they change anything.
    void requireRoomForTracks(size_t added) const;
    // A controller value played into the take on the track's port and channel, not stored:
    // controlTemplate is the control's message (status and number) as ControlTemplate gives it.
    void playIntoTake(const TTrack& track, uint32_t controlTemplate, int value);
    // Opened by every operation that changes the song. When the outermost one closes, the
    // tracks are settled and what changed is announced (also between the steps of a drag).
    class TChangeScope {
    public:
        explicit TChangeScope(TMidiSeq& seq) : seq_(seq) { seq_.openScope(); }
        TChangeScope(const TChangeScope&) = delete;
        TChangeScope& operator=(const TChangeScope&) = delete;
        ~TChangeScope() { seq_.closeScope(); }

    private:
        TMidiSeq& seq_;
    };
    void openScope() { ++openScopes_; }
    void closeScope();
    void noteChange(const TSequenceChange& change) { pendingChange_ |= change; }
    // What the tracks tell the sequence.
    TTrackHost* host() { return this; }
    void TakeMapEvent(TTrackEvent* event) override;
    void TakeSysEx(TTrackEvent* event) override;
    void EventLeft(TTrackEvent* event) override { departed_.push_back(event); }
    // After an operation: the notes of every track it touched are linked anew, the reference
    // tracks no longer list events that left their tracks, the tempo and metronome tracks
    // follow the conductor, and the events that left are let go.
    void settle();
    // Moves the events of the track by the ticks (clamped to the song); events of one tick keep
    // their order.
    void shiftBy(TTrack& track, const std::vector<TTrackEvent*>& moving, int32_t by);
    // Takes [start, end) out of the conductor track: its events there go as a range deletion
    // takes them (its own texts stay), later ones move back.
    void removeConductorRange(int32_t start, int32_t end);
    // Rebuilds what is derived from the dirty kinds among kinds, deferred or not.
    void refreshKinds(TKindSet kinds);
    // Marks kinds of the list to be refreshed, and as changed for the views.
    void markDirty(TTrack& track, TKindSet kinds);
    // Tells the listeners what changed since the last time, unless an operation is still open.
    void announceChanges();

    // Undo recording suspended and the view mode put back however an operation that cannot be
    // undone ends.
    class TUnrecordedScope {
    public:
        TUnrecordedScope(TMidiSeq& seq, TViewMode during);
        TUnrecordedScope(const TUnrecordedScope&) = delete;
        TUnrecordedScope& operator=(const TUnrecordedScope&) = delete;
        ~TUnrecordedScope();

    private:
        TMidiSeq& seq_;
        bool wasSuspended_;
        TViewMode viewMode_;
    };

    // --- the editors' changes of events (NoteEdits.cpp, ControlEdits.cpp) ---------------------
    // Whether the open command is a drag of events of this track (see BeginEventChange).
    bool inChange(const TTrack& track) const;
    void forgetChange();
    // The event's index in the track, or -1 when the track does not hold it (found by its
    // time: a binary search and the events of its tick).
    static int indexIn(const TTrack& track, const TTrackEvent* event);
    // Whether the event is in the track (found by its time).
    static bool holds(const TTrack& track, const TTrackEvent* event);
    // The selection changed (announced when the operation ends).
    void selectionChanged() { noteChange({.Selection = true}); }

    void markChanged(const TTrackEvent* event, TEventList* container);
    void tempoChanged();
    void resummarise(TTrack& track, TKindSet refKinds);
    // Lays the track's setup out from the start tick, within lower..upper (ticks); returns
    // the tick the placement reached.
    // A take played on the keyboard's channel sounds as the keyboard did.
    void takeKeyboardSound(TTrack& track);
    int32_t placeSetup(TSongEdit& edit, TTrack& track, int32_t start, int32_t lower, int32_t upper);
    void dropLaterValues(TSongEdit& edit, TTrack& primary, int slot);
    // After a paste made new tracks: each takes the copied setup of its place, unless its
    // type says it plays with another's.
    void giveNewTracksTheirSetups(const TClipboard& clipboard, int firstNewTrack, int row);
    int32_t spacing(int port, TDelayType type, int32_t tick) const;
    void clearAll();
    void loadTrack(TTrack& track, TChunkReader& reader, TByteReader& in);
    // Recovering when dropped is given.
    bool loadFile(const std::string& path, bool pure, std::vector<TDroppedPart>* dropped);
    bool loadBytes(std::span<const uint8_t> bytes, bool pure, std::vector<TDroppedPart>* dropped);
    void settleLoadedTracks();
    void rebuildMaps();
    // Every track's events in one new track (held by host, none for a track that is only
    // written), in time order and within a tick in track order, shared with the tracks (not
    // copied); port, channel-prefix and end-of-track events and each track's own header texts
    // left out (see FormatConversion.cpp). Changes nothing.
    std::unique_ptr<TTempoMap> mergeTracks(TTrackHost* host) const;
    // Moves every channel message, and every text that carries a channel, out of the track into
    // one new track per port and channel (appended in the order the pairs first occur); returns
    // the new tracks. Records nothing; the caller summarises and places what it needs.
    std::vector<TTrack*> splitByPortAndChannel(TTrack& source);
    // The number of tracks the split would make of the track as it is summarised now.
    static size_t splitTrackCount(const TTrack& source);
    // Lists the conductor track's events of a map kind in the tempo or metronome track anew and
    // rebuilds it; returns the events the rebuild dropped.
    std::vector<TTrackEvent*> rebuildMapFromConductor(int kind);
    // Deletes from the conductor track the events a map rebuild dropped.
    void deleteDroppedMapEvents(TSongEdit& edit, const std::vector<TTrackEvent*>& dropped);

    const TMidiEnvironment* env_;
    std::vector<std::unique_ptr<TTrack>> tracks_;  // index 0 is the conductor
    TTempoMap* conductor_ = nullptr;
    TKeyboardTrack keyboard_;
    TTempoTrack tempo_;
    TMetroTrack metro_;
    std::vector<std::unique_ptr<TSysExTrack>> sysExTracks_;

    // Events that left their tracks during the operation, each with the hold its track had.
    // Before the history: the tracks the history keeps leave their events here when they go.
    std::vector<TTrackEvent*> departed_;
    TUndoCommandList history_;
    bool undoing_ = false;
    TViewMode viewMode_ = vmTrackList;
    TSequenceListeners listeners_;
    TSequenceChange pendingChange_;
    int openScopes_ = 0;
    int pkpNote_ = 60;
    TKindSet deferredKinds_ = 0;
    // The drag of events in progress (see BeginEventChange), and the rings of the notes it began
    // with: a drag moves what it began with, however the notes are linked meanwhile.
    const TUndoCommand* changeCommand_ = nullptr;
    TTrack* changeTrack_ = nullptr;
    std::unordered_map<const TTrackEvent*, std::vector<TTrackEvent*>> changeRings_;
    // The tempo page's drag in progress.
    TCommandHold tempoDrag_;
    bool inTempoDrag() const;
};

}  // namespace cadenzo
