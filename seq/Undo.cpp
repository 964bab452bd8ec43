/*
 * Keeps the undo history as two stacks of owned commands: the done ones, oldest first and at most
 * Limit long, and the undone ones, last undone at the back. Begin empties the redo stack, pushes a
 * new open command and trims the oldest. TakeLast and TakeRedo pop a command, close any open one
 * and hand ownership to the caller. After applying it, the caller returns the command to the other
 * stack with PushUndone or PushRedone.
 */
#include "seq/Undo.h"

#include "core/Errors.h"
#include "core/TrackEvent.h"

namespace cadenzo {

const TUndoKindInfo& UndoKindInfo(int kind) {
    // Indexed by TUndoKind: the name, the TUndoType its records are undone by, and the TUndoClass;
    // e.g. "Draw Control" is 1, utCreated.
    static const TUndoKindInfo table[64] = {
        {"", 0, 0},
        {"Cut", 0, 0},
        {"Paste", 0, 0},
        {"Set Control Value", 0, 0},
        {"Draw Control", 1, 0},
        {"Control Time", 0, 0},
        {"Move Control", 0, 0},
        {"Delete Control", 2, 0},
        {"Thin Controls", 2, 0},
        {"Delete Event", 2, 0},
        {"Delete Event", 2, 0},
        {"Create Event", 1, 0},
        {"Set Event Properties", 0, 0},
        {"Set Tempo Properties", 0, 0},
        {"Tempo Time", 0, 0},
        {"Tempo Change", 0, 0},
        {"New Tempo", 1, 0},
        {"Delete Tempo", 2, 0},
        {"Create Note", 1, 0},
        {"Note Properties", 0, 0},
        {"Duration Change", 0, 0},
        {"On Velocity Change", 0, 0},
        {"Note Move", 0, 0},
        {"Delete Note", 2, 0},
        {"New Track", 1, 1},
        {"Delete Track", 2, 1},
        {"Set Track Properties", 0, 0},
        {"Set File Properties", 0, 0},
        {"String Change", 0, 6},
        {"Repair Track", 0, 0},
        {"Record", 1, 7},
        {"Paste Insert Measures", 0, 2},
        {"Paste Replace Measures", 2, 2},
        {"Paste Merge Measures", 1, 2},
        {"Delete Measures", 2, 2},
        {"Insert Measures", 0, 2},
        {"Remove Measures", 2, 2},
        {"Control Change", 0, 3},
        {"Voice/Patch/Preset Change", 0, 3},
        {"QS300 Changes", 0, 0},
        {"XG Changes", 0, 0},
        {"Reset On", 1, 0},
        {"Reset Off", 2, 0},
        {"Reset Change", 0, 0},
        {"Port Change", 0, 1},
        {"Channel Change", 0, 1},
        {"Move Track", 0, 1},
        {"Merge Track", 0, 1},
        {"Drum Changes", 0, 0},
        {"Extract Event", 3, 0},
        {"Insert Event", 4, 0},
        {"Time Change", 5, 0},
        {"RPN Change", 0, 4},
        {"Strip Controls", 0, 0},
        {"Time Signature", 0, 0},
        {"Repair Time Signatures", 0, 0},
        {"Convert", 0, 0},
        {"Flatten Notes", 0, 0},
        {"Append File", 0, 0},
        {"Arrange SysEx", 0, 0},
        {"Insert SysEx", 0, 0},
        {"Append SysEx", 0, 0},
        {"Move SysEx", 0, 0},
        {"Copy Track", 1, 1},
    };
    // The mask keeps every int inside the 64 entries: 65 reads entry 1 ("Cut") and -1 reads entry
    // 63.
    return table[kind & 63];
}

std::string TUndoCommand::Name() const {
    // E.g. a plural "Delete Note" becomes "Delete Notes"; kind 0 gives an empty name, which stays
    // empty.
    std::string name = UndoKindInfo(Kind).Name;
    // A name that is plural already ("Thin Controls", "XG Changes") stays as it is.
    if (Plural && !name.empty() && name.back() != 's') name += 's';
    return name;
}

std::string TUndoCommand::Caption() const {
    return "&Undo " + Name();
}

std::string TUndoCommand::RedoCaption() const {
    return "&Redo " + Name();
}

// --- the history ---------------------------------------------------------------------------

const TUndoCommand& TUndoCommandList::Command(int index) const {
    if (index < 0 || index >= Count())
        throw ECadenzoError("Undo Command List Index out of bounds " + std::to_string(index));
    return *commands_[static_cast<size_t>(index)];
}

TUndoCommand& TUndoCommandList::Begin(uint8_t kind, uint8_t viewMode) {
    // Newest first: a later command may hold what an earlier one refers to.
    while (!undone_.empty())
        undone_.pop_back();
    // Each Begin adds exactly one command, so the count can pass Limit by at most one.
    commands_.push_back(std::make_unique<TUndoCommand>(kind, viewMode));
    // Erasing the front keeps Count at Limit and frees the oldest command, which can then no
    // longer be undone.
    if (Count() > Limit) commands_.erase(commands_.begin());
    // Stays open until End or TakeLast, and Recording() returns it meanwhile unless undo is
    // suspended.
    pending_ = true;
    return *commands_.back();
}

bool TUndoCommandList::Reopen() {
    // Only marks the last command open again; unlike Begin, it leaves the redo stack as it is.
    if (commands_.empty()) return false;
    pending_ = true;
    return true;
}

std::unique_ptr<TUndoCommand> TUndoCommandList::TakeLast() {
    // Closes any open command even when the history is empty and nullptr is returned.
    pending_ = false;
    if (commands_.empty()) return nullptr;
    std::unique_ptr<TUndoCommand> last = std::move(commands_.back());
    commands_.pop_back();
    return last;
}

void TUndoCommandList::PushUndone(std::unique_ptr<TUndoCommand> command) {
    undone_.push_back(std::move(command));
}

void TUndoCommandList::PushRedone(std::unique_ptr<TUndoCommand> command) {
    commands_.push_back(std::move(command));
}

std::unique_ptr<TUndoCommand> TUndoCommandList::TakeRedo() {
    pending_ = false;
    if (undone_.empty()) return nullptr;
    std::unique_ptr<TUndoCommand> next = std::move(undone_.back());
    undone_.pop_back();
    return next;
}

void TUndoCommandList::Clear() {
    // Frees newest first, for the same reason as Begin.
    while (!undone_.empty())
        undone_.pop_back();
    while (!commands_.empty())
        commands_.pop_back();
    pending_ = false;
}

}  // namespace cadenzo
