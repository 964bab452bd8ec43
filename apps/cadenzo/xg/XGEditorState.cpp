/*
 * Keeps what the XG editor windows share on top of the XG memory. ActivateForm moves between the
 * main window and an editor: it reads the port's set-up from the song on the way in (loadFromSong)
 * and writes it back on the way out (flush). Each change of port, selection or form is announced
 * to subscribers as a TXGStateChange. Selections are stored per TXGSelection and are clamped to
 * the port's counts after every port or capabilities change. The kind table gives each editor kind
 * its caption, button text and command-line name.
 */
#include "apps/cadenzo/xg/XGEditorState.h"

#include <algorithm>

#include "seq/MidiSeq.h"
#include "seq/XGSong.h"
#include "xg/XGMemory.h"

namespace cadenzo {
namespace {

// The three texts of one editor kind: window caption, bar button text and command-line name.
struct TKindNames {
    const char* Caption;
    const char* Button;
    const char* Name;
};

// Indexed by TXGEditorKind, so the rows must stay in the enum's order; row 0 is the main window,
// with empty texts.
constexpr TKindNames kindNames[XGEditorKindCount + 1] = {
    {"", "", ""},
    {"XG System", "System", "system"},
    {"XG Multi Eq", "Multi Eq", "multi-eq"},
    {"XG Effect 1", "Effect 1", "effect1"},
    {"XG Effect 2", "Effect 2", "effect2"},
    {"XG Multipart", "MultiPart", "multipart"},
    {"XG A/D Part", "A/D Part", "ad-part"},
    {"XG Drum Setup", "Drum Setup", "drum-setup"},
    {"QS300 Normal Voice", "QS300", "qs300"},
    {"XG Mixer", "Mixer", "mixer"},
};

const TKindNames& namesOf(TXGEditorKind kind) {
    // A kind outside 0..XGEditorKindCount falls back to row 0, so a kind of 12 gives "" instead of
    // reading past the table.
    return kindNames[kind >= 0 && kind <= XGEditorKindCount ? kind : 0];
}

}  // namespace

std::string XGEditorCaption(TXGEditorKind kind) {
    return namesOf(kind).Caption;
}

std::string XGEditorButtonText(TXGEditorKind kind) {
    return namesOf(kind).Button;
}

std::string XGEditorName(TXGEditorKind kind) {
    return namesOf(kind).Name;
}

TXGEditorKind XGEditorKindOfName(const std::string& name) {
    // Starts at 1 so the empty name of row 0 never matches; an empty or unknown name ends as
    // xeMain.
    for (int kind = 1; kind <= XGEditorKindCount; ++kind)
        if (name == kindNames[kind].Name) return static_cast<TXGEditorKind>(kind);
    return xeMain;
}

TXGEditorState::TXGEditorState(TMidiSeq& seq, TXGMemory& memory, TCapabilitiesOf capabilitiesOf,
                               TQS300Edit* voices)
    : seq_(seq), memory_(memory), capabilitiesOf_(std::move(capabilitiesOf)), voices_(voices) {
    // Sets the port to itself only to install its capabilities: the capabilitiesOf_ result when
    // given, else the memory's current ones.
    memory_.SetPort(memory_.Port(),
                    capabilitiesOf_ ? capabilitiesOf_(memory_.Port()) : memory_.Capabilities());
    // The selections start at 0, but a port may have a count of 0; clamping establishes the
    // invariant from the start.
    clampSelections();
}

// --- the forms ----------------------------------------------------------------------------------

bool TXGEditorState::ActivateForm(TXGEditorKind form) {
    // A kind out of range, or the form already in front, changes nothing and reports no song
    // change, so repeated activation events are harmless.
    if (form < xeMain || form > XGEditorKindCount || form == active_) return false;
    const TXGEditorKind before = active_;
    active_ = form;
    bool songChanged = false;
    // Only leaving the main window loads and only returning to it flushes; going from one editor
    // to another does neither, so edits stay in the memory until the main window is in front.
    if (before == xeMain) {
        if (OnEditing) OnEditing();
        // The port's settings may have changed since the last time.
        if (capabilitiesOf_) memory_.ReadPortCapabilities(capabilitiesOf_(memory_.Port()));
        // New capabilities may lower the counts, so the selections are clamped before the editors
        // read the song.
        clampSelections();
        loadFromSong();
    } else if (form == xeMain) {
        songChanged = flush();
    }
    announce({false, false, true});
    return songChanged;
}

bool TXGEditorState::EditorClosed(TXGEditorKind form) {
    // Short-circuits: closing an editor that is not in front, or the main window, leaves the state
    // alone and reports no song change.
    return form == active_ && form != xeMain && ActivateForm(xeMain);
}

void TXGEditorState::loadFromSong() {
    LoadXGFromSong(seq_, memory_);
    if (voices_) LoadQS300FromSong(seq_, memory_.Port(), *voices_);
}

bool TXGEditorState::flush() {
    // The two flushes are kept in separate statements so that both always run; writing xg ||
    // FlushQS300(...) would skip the voices whenever the XG set-up changed.
    const bool xg = FlushXG(seq_, memory_);
    const bool voices = voices_ && FlushQS300(seq_, memory_.Port(), *voices_);
    return xg || voices;
}

// --- names ---------------------------------------------------------------------------------------

bool XGPartVoiceChanged(const TXGChange& change) {
    // These are the positions PartName reads: 0x01 bank MSB, 0x02 bank LSB, 0x03 program and 0x07
    // the part's mode.
    for (int position : {0x01, 0x02, 0x03, 0x07})
        if (change.Touches(xtmultipart, change.Instance < 0 ? 0 : change.Instance, 0, position))
            return true;
    return false;
}

std::string TXGEditorState::PartName(int part) const {
    std::string name;
    // A non-negative kit means a drum part, which is named after its kit.
    const int kit = memory_.KitOfPart(part);
    if (kit >= 0) {
        name = XGDrumKit(kit).Name;
    } else if (memory_.GetValue(xtmultipart, 0x07, 0, part) == 0 && VoiceNameOf) {
        // A program change of a track that plays the part comes after the set-up and selects
        // the voice heard; a bank byte the track leaves unset stays as the memory has it.
        int program = memory_.GetValue(xtmultipart, 0x03, 0, part);
        int msb = memory_.GetValue(xtmultipart, 0x01, 0, part);
        int lsb = memory_.GetValue(xtmultipart, 0x02, 0, part);
        for (const int index : tracksOfPart(part)) {
            // The patch packs program in bits 8-15, MSB in 16-23 and LSB in 24-31, with 255
            // meaning unset. For example, 0xFF005A00 gives program 90 and MSB 0 and keeps the
            // memory's LSB.
            const uint32_t patch = seq_.GetPatch(seq_.Track(index));
            // A track with no program change is skipped; the first track that has one decides, and
            // the loop breaks.
            if (((patch >> 8) & 0xFF) == 255) continue;
            program = static_cast<int>((patch >> 8) & 0xFF);
            if (((patch >> 16) & 0xFF) != 255) msb = static_cast<int>((patch >> 16) & 0xFF);
            if ((patch >> 24) != 255) lsb = static_cast<int>(patch >> 24);
            break;
        }
        name = VoiceNameOf(memory_.Port(), program, msb, lsb);
    }
    const std::string number = "Part " + std::to_string(part + 1);
    // Part index 0 with "Grand Piano" becomes "Part 1 - Grand Piano"; an empty name or "?" leaves
    // "Part 1".
    return name.empty() || name == "?" ? number : number + " - " + name;
}

std::vector<int> TXGEditorState::tracksOfPart(int part) const {
    // The part's receive channel is at position 0x04.
    const int channel = memory_.GetValue(xtmultipart, 0x04, 0, part);
    std::vector<int> tracks;
    for (int i = 0; i < seq_.TrackCount(); ++i) {
        const TTrack& track = seq_.Track(i);
        // A track without a channel, or on another port, never counts.
        if (track.Port == memory_.Port() && track.HasChannel() && track.Channel == channel)
            tracks.push_back(i);
    }
    return tracks;
}

std::vector<std::string> TXGEditorState::TracksOfPart(int part) const {
    std::vector<std::string> names;
    for (const int index : tracksOfPart(part)) {
        const std::string& name = seq_.Track(index).Name;
        // A nameless track is named by its 0-based index in the song, so the first one reads
        // "Track 0".
        names.push_back(name.empty() ? "Track " + std::to_string(index) : name);
    }
    return names;
}

// --- the whole set-up ----------------------------------------------------------------------------

std::vector<std::vector<uint8_t>> TXGEditorState::SetupToSend() {
    // From the main window the song is the master copy, so the memory is refreshed from it first;
    // while editing, the memory's unwritten edits are sent as they are.
    if (!Editing()) LoadXGFromSong(seq_, memory_);
    return XGSetupMessages(memory_);
}

TXGReadReport TXGEditorState::ReadSetup(const std::vector<const TSysExEvent*>& messages) {
    if (!Editing()) LoadXGFromSong(seq_, memory_);
    TXGReadReport report = memory_.Receive(messages);
    // From the main window the received messages go into the song at once; while editing, they
    // wait in the memory for the flush on return.
    if (!Editing()) FlushXG(seq_, memory_);
    return report;
}

// --- the port -----------------------------------------------------------------------------------

void TXGEditorState::SetPort(int port) {
    // With 4 ports, port 7 becomes 3; with no ports, max(0, -1) gives port 0.
    port = std::clamp(port, 0, std::max(0, seq_.PortCount() - 1));
    if (port == memory_.Port()) return;
    // Flushes before SetPort because flush writes under memory_.Port(); afterwards the old port's
    // edits would land on the new port.
    if (Editing()) flush();
    memory_.SetPort(port, capabilitiesOf_ ? capabilitiesOf_(port) : memory_.Capabilities());
    clampSelections();
    if (Editing()) loadFromSong();
    // Selection is announced too, since clampSelections may have moved the selections.
    announce({true, true, false});
}

int TXGEditorState::Port() const {
    return memory_.Port();
}

void TXGEditorState::ReadPortCapabilities() {
    // Announces even when the counts turn out unchanged.
    if (capabilitiesOf_) memory_.ReadPortCapabilities(capabilitiesOf_(memory_.Port()));
    clampSelections();
    announce({true, true, false});
}

const TXGCapabilities& TXGEditorState::Capabilities() const {
    return memory_.Capabilities();
}

// --- the selections -----------------------------------------------------------------------------

TXGSelection TXGEditorState::SelectionOf(TXGEditorKind form) {
    // Only these four forms work on one of several instances; System, Multi Eq, Effect 1, QS300
    // and Mixer get xsNone.
    switch (form) {
        case xeEffect2:
            return xsInsertion;
        case xeMultipart:
            return xsPart;
        case xeADPart:
            return xsADPart;
        case xeDrumSetup:
            return xsDrumSetup;
        default:
            return xsNone;
    }
}

TXGSelection TXGEditorState::SelectionOf(TXGParamTables block) {
    switch (block) {
        case xteffect2:
            return xsInsertion;
        case xtmultipart:
        case xtmultipartvl:
        case xtmultipartadd:
            return xsPart;
        case xtadpart:
            return xsADPart;
        case xtdrumsetup:
            return xsDrumSetup;
        default:
            return xsNone;
    }
}

// xsNone counts as 1, so a block with one instance always has that instance.
int TXGEditorState::Count(TXGSelection selection) const {
    const TXGCapabilities& caps = memory_.Capabilities();
    switch (selection) {
        case xsPart:
            return caps.Parts;
        case xsDrumSetup:
            return caps.DrumSetups;
        case xsInsertion:
            return caps.Effects;
        case xsADPart:
            return caps.ADParts;
        default:
            return 1;
    }
}

int TXGEditorState::Selection(TXGSelection selection) const {
    // xsNone always means instance 0; the other selections index selections_ by their enum value
    // 0-3.
    return selection == xsNone ? 0 : selections_[static_cast<size_t>(selection)];
}

bool TXGEditorState::SetSelection(TXGSelection selection, int index) {
    // With a count of 0 every index is rejected.
    if (selection == xsNone || index < 0 || index >= Count(selection)) return false;
    int& current = selections_[static_cast<size_t>(selection)];
    // Listeners hear only of a real change, not of choosing the current index again.
    if (current != index) {
        current = index;
        announce({false, true, false});
    }
    return true;
}

int TXGEditorState::InstanceOf(TXGParamTables block) const {
    return Selection(SelectionOf(block));
}

bool TXGEditorState::SetDrumNote(int note) {
    if (note < XGFirstDrumNote || note > XGLastDrumNote) return false;
    if (note != drumNote_) {
        drumNote_ = note;
        announce({false, true, false});
    }
    return true;
}

void TXGEditorState::clampSelections() {
    // Covers all four selections; a count of 0 gives max(0, -1) = 0. For example, 20 with 16 parts
    // becomes 15.
    for (int s = xsPart; s <= xsADPart; ++s) {
        int& current = selections_[static_cast<size_t>(s)];
        current = std::clamp(current, 0, std::max(0, Count(static_cast<TXGSelection>(s)) - 1));
    }
}

}  // namespace cadenzo
