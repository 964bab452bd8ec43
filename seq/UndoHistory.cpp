// The sequence's history: beginning and ending commands, keeping what the open command touches,
// and taking the newest command back (undo) or doing the last undone one again (redo).

#include <algorithm>
#include <cassert>
#include <unordered_set>

#include "core/Errors.h"
#include "seq/MidiSeq.h"

namespace cadenzo {

// --- commands -------------------------------------------------------------------------------

TSongEdit TMidiSeq::Edit(TUndoKind kind) {
    const bool outermost = transaction_.Depth++ == 0;
    if (outermost) {
        transaction_.Kind = kind;
        transaction_.Began = false;
    }
    return TSongEdit(*this, outermost);
}

void TMidiSeq::ensureCommand() {
    Modified = true;
    // The first change of an edit begins its command, unless one is held open or undo is
    // suspended (an operation that cannot be undone makes no command).
    if (transaction_.Depth == 0 || transaction_.Began || history_.Pending() || history_.Suspended())
        return;
    beginCommand(transaction_.Kind);
    transaction_.Began = true;
}

TCommandHold TMidiSeq::HoldCommand(TUndoKind kind) {
    if (history_.Pending() || history_.Suspended() || transaction_.Depth > 0) return {};
    beginCommand(kind);
    return TCommandHold(*this, history_.Last());
}

TCommandHold TMidiSeq::reopenLast() {
    if (history_.Pending() || !history_.Reopen()) return {};
    return TCommandHold(*this, history_.Last());
}

void TMidiSeq::beginCommand(TUndoKind kind) {
    forgetChange();
    TUndoCommand& command = history_.Begin(kind, viewMode_);
    // What waits to be laid out on each port is part of the song's state too.
    command.PortMarks.reserve(sysExTracks_.size());
    for (const auto& sysex : sysExTracks_)
        command.PortMarks.push_back(sysex->ChangedKinds);
    command.Rearranged = SysExRearranged;
    noteChange({.UndoHistory = true});
}

void TMidiSeq::endCommand() {
    TChangeScope scope(*this);
    // A command held open that nothing joined (a drag that changed nothing) leaves no step.
    const TUndoCommand* last = history_.Last();
    if (last && last->Before.Empty() && !history_.Suspended()) {
        history_.TakeLast();
        noteChange({.UndoHistory = true});
    }
    history_.End();
    forgetChange();
    Refresh(AllKinds & static_cast<TKindSet>(~deferredKinds_));
}

void TMidiSeq::keepTrack(TTrack& track) {
    ensureCommand();
    if (TUndoCommand* command = history_.Recording()) command->Before.SaveTrack(track);
}

void TMidiSeq::keepContent(TTrackEvent& event) {
    ensureCommand();
    if (TUndoCommand* command = history_.Recording()) command->Before.SaveContent(event);
}

void TMidiSeq::keepTrackOrder() {
    ensureCommand();
    if (TUndoCommand* command = history_.Recording()) command->Before.SaveTrackOrder(tracks_);
}

std::string TMidiSeq::UndoCaption() const {
    return history_.Empty() ? "&Undo" : history_.Last()->Caption();
}

std::string TMidiSeq::RedoCaption() const {
    const TUndoCommand* next = history_.NextRedo();
    return next ? next->RedoCaption() : "&Redo";
}

void TMidiSeq::ClearUndo() {
    TChangeScope scope(*this);
    forgetChange();
    tempoDrag_ = {};
    history_.Clear();
    transaction_.Began = false;
    noteChange({.UndoHistory = true});
}

// --- holding a command open -------------------------------------------------------------------

TCommandHold::TCommandHold(TCommandHold&& other) noexcept
    : seq_(other.seq_), command_(other.command_) {
    other.seq_ = nullptr;
}

TCommandHold& TCommandHold::operator=(TCommandHold&& other) noexcept {
    if (this != &other) {
        Release();
        seq_ = other.seq_;
        command_ = other.command_;
        other.seq_ = nullptr;
    }
    return *this;
}

void TCommandHold::Release() {
    TMidiSeq* seq = seq_;
    seq_ = nullptr;
    if (seq && seq->history_.Pending() && seq->history_.Last() == command_) seq->endCommand();
}

// --- undo and redo ------------------------------------------------------------------------------

void TMidiSeq::Undo() {
    stepHistory(true);
}

void TMidiSeq::Redo() {
    stepHistory(false);
}

void TMidiSeq::stepHistory(bool back) {
    TChangeScope scope(*this);
    forgetChange();
    tempoDrag_ = {};
    std::unique_ptr<TUndoCommand> command = back ? history_.TakeLast() : history_.TakeRedo();
    if (!command) return;
    undoing_ = true;
    const TViewMode previousMode = viewMode_;
    SetViewMode(vmUndoing);

    TSongSnapshot& snapshot = command->Before;
    const std::unordered_set<const TTrack*> before = [this] {
        std::unordered_set<const TTrack*> set;
        for (const auto& track : tracks_)
            set.insert(track.get());
        return set;
    }();
    // Tracks whose events were put back are summarised anew; what changed is announced.
    TKindSet changed = 0;
    for (const auto& [track, kinds] : snapshot.RestoreEvents(tracks_)) {
        track->DirtyKinds |= AllKinds;
        changed |= kinds;
    }
    if (snapshot.TrackOrderChanged()) {
        // A track back in the song is summarised anew; one that left leaves the reference
        // tracks.
        for (auto& track : tracks_)
            if (!before.count(track.get())) track->DirtyKinds |= AllKinds;
        changed |= KindBit(catSysEx) | MapKinds;
        noteChange({.Tracks = true});
    }
    // The reference tracks list only what the tracks hold now.
    conductor_->DirtyKinds |= changed & (MapKinds | KindBit(catSysEx));
    noteChange({.Kinds = changed});
    for (size_t port = 0; port < sysExTracks_.size() && port < command->PortMarks.size(); ++port)
        std::swap(sysExTracks_[port]->ChangedKinds, command->PortMarks[port]);
    std::swap(SysExRearranged, command->Rearranged);
    Refresh(AllKinds);
    snapshot.RestoreFields();
    ClassifyTracks();
    SetViewMode(previousMode);
    Modified = true;
    if (back)
        history_.PushUndone(std::move(command));
    else
        history_.PushRedone(std::move(command));
    noteChange({.UndoHistory = true});
    undoing_ = false;
}

}  // namespace cadenzo
