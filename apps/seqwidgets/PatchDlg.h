#pragma once
// The voice chooser bound to a port: the port's patch list as a tree; a click on a voice (or
// letting go of Up or Down on one) plays it at once on the port and channel, and, when the
// chooser was opened for a track, the track takes it, so that the song plays with it while the
// chooser is open. OK keeps the last choice as one undo step; Cancel takes every audition back
// and sends the track's own patch again.

#include "apps/widgets/PatchChooser.h"
#include "seq/SongEdit.h"

namespace cadenzo {

class TMidiOutputs;
class TMidiSeq;
class TTrack;
class TKeyboardTrack;

class TPatchDlg : public TPatchChooser {
    Q_OBJECT
public:
    explicit TPatchDlg(TMidiOutputs& outputs, QWidget* parent = nullptr);

    // What to choose for: a track of the sequence (its patch, port and channel), the keyboard
    // track, or a bare port and channel (0..15) with a current patch.
    void ForTrack(TMidiSeq& seq, TTrack& track);
    void ForKeyboardTrack(TKeyboardTrack& keyboard);
    void ForPort(int port, int channel, TPatch current);

    // Fills the tree from the port's patch list and selects the current patch's entry. exec()
    // does this first; tests that show the dialog without a modal loop call it themselves.
    void Prepare();
    int exec() override;

    // Plays the entry on the port and channel and, for a track, gives the track that patch.
    void Audition(int entry) override;

    // Plays a voice on the port and channel (0..15), when the ports are open: bank select MSB
    // and LSB (0 for a bank the patch does not set), then the program change; a patch without
    // a program sends nothing. How an audition sounds, and a voice chosen elsewhere.
    static void SendPatch(TMidiOutputs& outputs, int port, int channel, const TPatch& patch);
    // Sends the bank select MSB, LSB and program of a patch that are set (not 255) on the port
    // and channel (0..15), when the ports are open: how a track gives back its own voice.
    static void SendSetParts(TMidiOutputs& outputs, int port, int channel, const TPatch& patch);

protected:
    void Finished(bool chosen) override;

private:
    TMidiOutputs& outputs_;
    TMidiSeq* seq_ = nullptr;
    TTrack* track_ = nullptr;
    TKeyboardTrack* keyboard_ = nullptr;
    int port_ = 0;
    int channel_ = 0;
    TPatch current_;
    // The auditions of one showing, as one command.
    TCommandHold audition_;
};

}  // namespace cadenzo
