#pragma once
// Undo and redo: every change to the sequence belongs to a command that the user can take back,
// newest first, and do again until a new edit is made. A command is one user action ("Delete
// Note"); it keeps the song as it was before the action, as far as the action touched it (see
// TSongSnapshot). The history keeps the last ten commands.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "seq/SongSnapshot.h"

namespace cadenzo {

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

// Which text of a track: the meta types of the texts.
enum TTrackString : uint8_t { tsCopyright = 2, tsTrackName = 3, tsInstrument = 4 };

class TUndoCommand {
public:
    TUndoCommand(uint8_t kind, uint8_t viewMode) : Kind(kind), ViewMode(viewMode) {}

    uint8_t Kind;
    uint8_t ViewMode;
    bool Plural = false;
    // The song as it was before the command (after an undo: as it was after it), with what
    // waited to be laid out on each port.
    TSongSnapshot Before;
    std::vector<uint16_t> PortMarks;
    bool Rearranged = false;
    // What a later edit may continue instead of beginning a command of its own: a setup slot
    // of a track (a slider dragged in several steps).
    int ContinuedSlot = -1;
    const TTrack* ContinuedTrack = nullptr;

    // The kind's name, with "s" when plural (a name that ends in "s" is plural already).
    std::string Name() const;
    // The menu caption: "&Undo " and the name.
    std::string Caption() const;
    // The same for the redo menu: "&Redo " and the name.
    std::string RedoCaption() const;
};

// The history: the last commands, oldest first, the newest of which may still be open (pending)
// for more changes; and the commands undone since the last edit, the last undone on top, for
// redoing. While recording is suspended commands keep nothing of what changes.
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
    // Starts a new command and leaves it open; the oldest goes beyond the limit, and nothing
    // undone can be redone any more.
    TUndoCommand& Begin(uint8_t kind, uint8_t viewMode);
    // Opens the last command again, to add to it (false when there is none).
    bool Reopen();
    // Closes the open command.
    void End() { pending_ = false; }

    bool Suspended() const { return suspended_; }
    void Suspend(bool suspended) { suspended_ = suspended; }
    // The command the song's changes are kept in now: the open one, unless recording is
    // suspended.
    TUndoCommand* Recording() { return pending_ && !suspended_ ? Last() : nullptr; }

    // Takes the newest command out of the history (and closes it).
    std::unique_ptr<TUndoCommand> TakeLast();
    // Puts an undone command on the redo list, and a redone one back into the history.
    void PushUndone(std::unique_ptr<TUndoCommand> command);
    void PushRedone(std::unique_ptr<TUndoCommand> command);
    int RedoCount() const { return static_cast<int>(undone_.size()); }
    const TUndoCommand* NextRedo() const {
        return undone_.empty() ? nullptr : undone_.back().get();
    }
    std::unique_ptr<TUndoCommand> TakeRedo();
    // Frees every command, newest first, and the redo list.
    void Clear();

private:
    std::vector<std::unique_ptr<TUndoCommand>> commands_;  // oldest first
    std::vector<std::unique_ptr<TUndoCommand>> undone_;    // the last undone last
    bool pending_ = false;
    bool suspended_ = false;
};

}  // namespace cadenzo
