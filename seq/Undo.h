#pragma once
// Undo: every change to the sequence is recorded in a command that the user can take back,
// newest first. A command is one user action ("Delete Note"); it holds the records of the
// single changes that made it up. The history keeps the last ten commands; there is no redo.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace cadenzo {

struct TTrackOwnSettings;
class TEventList;
class TTrack;
class TTrackEvent;

// Undo kinds name both commands and records.
enum TUndoKind : uint8_t {
    ukNone = 0,
    ukCut = 1,
    ukPaste = 2,
    ukSetControlValue = 3,
    ukDrawControl = 4,
    ukControlTime = 5,
    ukMoveControl = 6,
    ukDeleteControl = 7,
    ukThinControls = 8,
    ukDeleteEvent9 = 9,
    ukDeleteEvent = 10,
    ukCreateEvent = 11,
    ukSetEventProperties = 12,
    ukSetTempoProperties = 13,
    ukTempoTime = 14,
    ukTempoChange = 15,
    ukNewTempo = 16,
    ukDeleteTempo = 17,
    ukCreateNote = 18,
    ukNoteProperties = 19,
    ukDurationChange = 20,
    ukOnVelocityChange = 21,
    ukNoteMove = 22,
    ukDeleteNote = 23,
    ukNewTrack = 24,
    ukDeleteTrack = 25,
    ukSetTrackProperties = 26,
    ukSetFileProperties = 27,
    ukStringChange = 28,
    ukRepairTrack = 29,
    ukRecord = 30,
    ukPasteInsertMeasures = 31,
    ukPasteReplaceMeasures = 32,
    ukPasteMergeMeasures = 33,
    ukDeleteMeasures = 34,
    ukInsertMeasures = 35,
    ukRemoveMeasures = 36,
    ukControlChange = 37,
    ukVoicePatchPresetChange = 38,
    ukQS300Changes = 39,
    ukXGChanges = 40,
    ukResetOn = 41,
    ukResetOff = 42,
    ukResetChange = 43,
    ukPortChange = 44,
    ukChannelChange = 45,
    ukMoveTrack = 46,
    ukMergeTrack = 47,
    ukDrumChanges = 48,
    ukExtractEvent = 49,
    ukInsertEvent = 50,
    ukTimeChange = 51,
    ukRPNChange = 52,
    ukStripControls = 53,
    ukTimeSignature = 54,
    ukRepairTimeSignatures = 55,
    ukConvert = 56,
    ukFlattenNotes = 57,
    ukAppendFile = 58,
    ukArrangeSysEx = 59,
    ukInsertSysEx = 60,
    ukAppendSysEx = 61,
    ukMoveSysEx = 62,
    ukCopyTrack = 63,
};

// How a record is undone.
enum TUndoType : uint8_t {
    utReplace = 0,     // restore a saved copy of the object
    utCreated = 1,     // take the object out
    utDeleted = 2,     // put the object back at its index
    utExtracted = 3,   // restore the old time and put the object back
    utInserted = 4,    // take the object out and clear the setup slot it filled
    utTimeChange = 5,  // move the object back to its old time
};

enum TUndoClass : uint8_t {
    ucEvent = 0,
    ucTrack = 1,
    ucMeasures = 2,
    ucSetup = 3,
    ucParameters = 4,
    ucString = 6,
    ucRecording = 7,
};

struct TUndoKindInfo {
    const char* Name;
    uint8_t Type;
    uint8_t Class;
};
const TUndoKindInfo& UndoKindInfo(int kind);

// Which text of a track a string record saved: the meta types of the texts.
enum TTrackString : uint8_t { tsCopyright = 2, tsTrackName = 3, tsInstrument = 4 };

// One record. What it holds depends on its class: an event with its container, index and saved
// copy or old time; a track with its index (and the track itself while it is out of the song);
// a setup slot with its old value; a text with its old content.
class TUndo {
public:
    explicit TUndo(uint8_t kind) : Kind(kind) {}
    TUndo(const TUndo&) = delete;
    TUndo& operator=(const TUndo&) = delete;
    ~TUndo();

    uint8_t Kind;
    TTrackEvent* Event = nullptr;
    TEventList* Container = nullptr;
    int Index = -1;
    int SecondIndex = -1;
    std::unique_ptr<TTrackEvent> SavedCopy;  // replace records
    int32_t OldTime = 0;                     // extracted and time-change records
    TTrack* Track = nullptr;
    std::unique_ptr<TTrack> OwnedTrack;  // a track taken out of the song, kept for undo
    uint8_t Slot = 0;                    // setup records
    int32_t OldValue = -1;               // setup records; -1: the slot was empty
    uint8_t Which = 0;                   // string records
    std::string SavedString;
    bool HoldsEvent = false;  // this record holds a reference to Event (deleted events)
    // Merge records: the source track's events in their old order, and the moved ones, each
    // holding a reference.
    std::vector<TTrackEvent*> SavedEvents;
    // A time change of many events at once: the list from Index on, and their old times.
    std::vector<int32_t> SavedTimes;
    std::vector<TTrackEvent*> HeldEvents;
    // Parameter-list records: the RPN and NRPN entries before the change.
    std::vector<uint32_t> SavedRPN, SavedNRPN;
    // A track's own settings before a change (real-time settings and snap).
    std::unique_ptr<TTrackOwnSettings> SavedSettings;

    // Back to a blank record of the kind (the scratch record while undo is suspended).
    void Reset(uint8_t kind);
    // Gives up the reference this record holds to Event, if any.
    void ReleaseEvent();
};

class TUndoCommand {
public:
    TUndoCommand(uint8_t kind, uint8_t viewMode) : Kind(kind), ViewMode(viewMode) {}

    uint8_t Kind;
    uint8_t ViewMode;
    bool Plural = false;
    std::vector<std::unique_ptr<TUndo>> Records;

    // Throws ECadenzoError "Undo List Index out of bounds N".
    TUndo& Record(int index) const;
    // Throws ECadenzoError "First Undo with no undos" for an empty command.
    TUndo& First() const;
    // The menu caption: "&Undo " and the name, with "s" when plural.
    std::string Caption() const;
};

// How a record joins the history: amNew starts a new command; amPending adds to the pending
// command or starts one; amLast adds to the last command, which must be pending; amLastAny adds
// to the last command whether pending or not.
enum TAddMode : uint8_t { amNew = 0, amPending = 1, amLast = 2, amLastAny = 3 };

// The history: the last commands, oldest first, the newest of which may still be open (pending)
// for more records. While recording is suspended every record goes to one scratch record that
// is never kept.
class TUndoCommandList {
public:
    static constexpr int Limit = 10;

    int Count() const { return static_cast<int>(commands_.size()); }
    bool Empty() const { return commands_.empty(); }
    // Throws ECadenzoError "Undo Command List Index out of bounds N".
    const TUndoCommand& Command(int index) const;
    const TUndoCommand* Last() const {
        return commands_.empty() ? nullptr : commands_.back().get();
    }
    TUndoCommand* Last() { return commands_.empty() ? nullptr : commands_.back().get(); }

    bool Pending() const { return pending_; }
    // Starts a new command and leaves it open.
    TUndoCommand& Begin(uint8_t kind, uint8_t viewMode);
    // A new record of the kind in the command the mode names (started when the mode asks for a
    // new one; the oldest command goes beyond the limit). started tells whether a command was
    // begun. Throws ECadenzoError "Add to empty undo" or "Adding with no pending command".
    TUndo& Add(uint8_t kind, TAddMode mode, uint8_t viewMode, bool& started);
    // Closes the open command.
    void End() { pending_ = false; }

    bool Suspended() const { return suspended_; }
    void Suspend(bool suspended) { suspended_ = suspended; }
    // Whether the record is the scratch record, which nothing keeps.
    bool IsScratch(const TUndo& record) const { return &record == &scratch_; }

    // Takes the newest command out of the history (and closes it).
    std::unique_ptr<TUndoCommand> TakeLast();
    // Frees every command, newest first.
    void Clear();

private:
    TUndoCommand& commandFor(uint8_t kind, TAddMode mode, uint8_t viewMode, bool& started);

    std::vector<std::unique_ptr<TUndoCommand>> commands_;  // oldest first
    bool pending_ = false;
    bool suspended_ = false;
    TUndo scratch_{0};
};

}  // namespace cadenzo
