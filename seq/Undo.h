#pragma once
// Undo: every change to the sequence is recorded in a command that the user can take back,
// newest first. A command is one user action ("Delete Note"); it holds the records of the
// single changes that made it up. The history keeps the last ten commands; there is no redo.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace cadenzo {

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
    std::vector<TTrackEvent*> HeldEvents;
    // Parameter-list records: the RPN and NRPN entries before the change.
    std::vector<uint32_t> SavedRPN, SavedNRPN;

    // Back to a blank record of the kind (the scratch record while undo is suspended).
    void Reset(uint8_t kind);
    // Gives up the reference this record holds to Event, if any.
    void ReleaseEvent();
};

class TUndoCommand {
public:
    explicit TUndoCommand(uint8_t kind, uint8_t viewMode) : Kind(kind), ViewMode(viewMode) {}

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

}  // namespace cadenzo
