#pragma once
// What the XG editor windows share beside the XG memory: which window is in front (the main
// window or one editor), the port edited, the current part, drum setup and note, insertion
// effect and A/D part. Entering an editor from the main window reads the port's XG set-up from
// the song into the memory; returning to the main window writes the memory back as one undo
// step. While an editor is in front the memory is the master copy, and the computer keyboard
// keeps playing (the keyboard-play flag). Owned by the editor windows' manager; Qt-free.
//
// Invariant: every selection lies within the port's count (0 when the count is 0), and the
// drum note within 13-91.

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/Listeners.h"
#include "xg/XGCapabilities.h"
#include "xg/XGTables.h"

namespace cadenzo {

class TMidiSeq;
class TTrack;
class TQS300Edit;
class TSysExEvent;
class TXGMemory;
struct TXGChange;
struct TXGReadReport;

// The forms, numbered as the XG pop-up's items and the editors' bar buttons are tagged.
enum TXGEditorKind : int {
    xeMain = 0,
    xeSystem = 1,
    xeMultiEq = 2,
    xeEffect1 = 3,
    xeEffect2 = 4,
    xeMultipart = 5,
    xeADPart = 6,
    xeDrumSetup = 7,
    xeQS300 = 8,
    xeMixer = 9,
};
constexpr int XGEditorKindCount = 9;

// "XG Multipart" and the other window captions; "" for the main window.
std::string XGEditorCaption(TXGEditorKind kind);
// The pop-up and bar button texts: "System", "Multi Eq", ... "QS300".
std::string XGEditorButtonText(TXGEditorKind kind);
// The command line's names: system, multi-eq, effect1, effect2, multipart, ad-part,
// drum-setup, qs300, mixer; xeMain for any other name.
TXGEditorKind XGEditorKindOfName(const std::string& name);
std::string XGEditorName(TXGEditorKind kind);

// The four selections an editor may work on.
enum TXGSelection : int {
    xsNone = -1,
    xsPart = 0,
    xsDrumSetup = 1,
    xsInsertion = 2,
    xsADPart = 3,
};

// What changed in the state, as it announces it.
struct TXGStateChange {
    bool Port = false;       // another port (or its counts): everything is to be shown anew
    bool Selection = false;  // another part, drum setup, note, insertion effect or A/D part
    bool Form = false;       // another form is in front
};

// Whether a change of the memory may have changed what a part plays (its bank, program or
// part mode), and so its name.
bool XGPartVoiceChanged(const TXGChange& change);

class TXGEditorState {
public:
    // What the module on a port has (the port's settings).
    using TCapabilitiesOf = std::function<TXGCapabilities(int port)>;
    using TListener = std::function<void(const TXGStateChange& change)>;

    // voices: the song's QS300 user voices, read and written back with the XG set-up (null:
    // the editors edit no voices).
    TXGEditorState(TMidiSeq& seq, TXGMemory& memory, TCapabilitiesOf capabilitiesOf,
                   TQS300Edit* voices = nullptr);
    TXGEditorState(const TXGEditorState&) = delete;
    TXGEditorState& operator=(const TXGEditorState&) = delete;

    [[nodiscard]] TListenerSubscription Subscribe(TListener listener) {
        return listeners_.Subscribe(std::move(listener));
    }

    TXGMemory& Memory() const { return memory_; }
    TMidiSeq& Seq() const { return seq_; }
    TQS300Edit* Voices() const { return voices_; }

    // --- the forms ------------------------------------------------------------------------------
    // The main window or an editor came to the front. From the main window to an editor the
    // memory and the QS300 voices are read from the song; from an editor to the main window
    // they are written back (one undo step "XG Changes" when the memory changed, one "QS300
    // Changes" when the voices did). Returns whether the song changed.
    bool ActivateForm(TXGEditorKind form);
    TXGEditorKind ActiveForm() const { return active_; }
    // Whether an editor is in front (the memory is the master copy).
    bool Editing() const { return active_ != xeMain; }
    // Whether edits made in the form go into the memory: it is the editor in front.
    bool Accepts(TXGEditorKind form) const { return form != xeMain && form == active_; }
    // An editor was closed: when it was in front, the main window is.
    bool EditorClosed(TXGEditorKind form);
    // The computer keyboard plays while an editor is in front.
    bool KeyboardPlay() const { return Editing(); }
    // Called as an editor comes to the front from the main window, before the song is read
    // (the program takes its output ports here, so that the edits are heard).
    std::function<void()> OnEditing;

    // --- names -----------------------------------------------------------------------------------
    // The voice a bank and program select on the port (its patch list), "" or "?" for none.
    std::function<std::string(int port, int program, int msb, int lsb)> VoiceNameOf;
    // "Part 1 - Grand Piano": the part's number and what it plays: on a drum part its kit, else
    // its voice by VoiceNameOf (the program change of a track that plays the part, if it has
    // one, else the part's bank and program); the number alone when neither is known.
    std::string PartName(int part) const;
    // The names of the song's tracks that play a part: those on the port whose channel is the
    // part's receive channel. A track without a name goes by its number.
    std::vector<std::string> TracksOfPart(int part) const;

    // --- the whole set-up --------------------------------------------------------------------
    // "Send XG Set-up": what a module switched on late needs to be in step (see
    // XGSetupMessages), from the memory as it is now: the song's set-up unless an editor is in
    // front.
    std::vector<std::vector<uint8_t>> SetupToSend();
    // "Load XG Set-up from .syx": the messages (parameter changes, bulk dumps) over the memory
    // as the module would take them; from the main window the song takes them at once (one
    // undo step "XG Changes"), else when the main window is in front again.
    TXGReadReport ReadSetup(const std::vector<const TSysExEvent*>& messages);

    // --- the port -------------------------------------------------------------------------------
    // Another port: while an editor is in front the old port's changes are written into the
    // song first and the new port's set-up is read. Ports outside the song's count are taken
    // as the nearest one.
    void SetPort(int port);
    int Port() const;
    // The port's counts anew (its settings changed); the selections are kept within them.
    void ReadPortCapabilities();
    const TXGCapabilities& Capabilities() const;

    // --- the selections -------------------------------------------------------------------------
    // The selection a form or a block works on (xsNone: the block has one instance).
    static TXGSelection SelectionOf(TXGEditorKind form);
    static TXGSelection SelectionOf(TXGParamTables block);
    // How many the port has of a selection (1 for xsNone).
    int Count(TXGSelection selection) const;
    int Selection(TXGSelection selection) const;
    // Chooses within the count; false (changing nothing) outside.
    bool SetSelection(TXGSelection selection, int index);
    // The instance of a block the editors work on.
    int InstanceOf(TXGParamTables block) const;
    int DrumNote() const { return drumNote_; }
    bool SetDrumNote(int note);

private:
    void clampSelections();
    void loadFromSong();
    bool flush();
    void announce(const TXGStateChange& change) const { listeners_.Announce(change); }
    std::vector<int> tracksOfPart(int part) const;  // indices in the song

    TMidiSeq& seq_;
    TXGMemory& memory_;
    TCapabilitiesOf capabilitiesOf_;
    TQS300Edit* voices_;
    TXGEditorKind active_ = xeMain;
    std::array<int, 4> selections_{};  // by TXGSelection
    int drumNote_ = XGFirstDrumNote;
    TListeners<const TXGStateChange&> listeners_;
};

}  // namespace cadenzo
