#pragma once
// The voice chooser ("Select Voice/Patch/Preset..."): the patch list of a port as a tree; a
// click on a voice (or letting go of Up or Down on one) plays it at once on the port and
// channel, and, when the chooser was opened for a track, the track takes it, so that the song
// plays with it while the chooser is open. OK keeps the last choice as one undo step; Cancel
// takes every audition back and sends the track's own patch again.

#include <QDialog>
#include <optional>

namespace cadenzo {

class TMidiOutputs;
class TMidiSeq;
class TTrack;
class TKeyboardTrack;
class TPatchView;

class TPatchDlg : public QDialog {
    Q_OBJECT
public:
    // The patch as the sequence packs it: program in bits 8-15, bank MSB 16-23, bank LSB 24-31,
    // 255 in a byte: not set.
    struct TPatch {
        int Program = 255, BankMsb = 255, BankLsb = 255;
        uint32_t Packed() const {
            return (static_cast<uint32_t>(Program & 0xFF) << 8) |
                   (static_cast<uint32_t>(BankMsb & 0xFF) << 16) |
                   (static_cast<uint32_t>(BankLsb & 0xFF) << 24);
        }
        static TPatch FromPacked(uint32_t packed) {
            return {static_cast<int>((packed >> 8) & 0xFF), static_cast<int>((packed >> 16) & 0xFF),
                    static_cast<int>((packed >> 24) & 0xFF)};
        }
        bool operator==(const TPatch&) const = default;
    };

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

    // After OK with a voice (not a folder heading) chosen: the new patch.
    std::optional<TPatch> Result() const { return result_; }
    TPatchView& View() const { return *view_; }

    // Plays the entry on the port and channel and, for a track, gives the track that patch.
    // Folder headings do nothing.
    void Audition(int entry);

    void done(int result) override;

    // Sends the bank select MSB, LSB and program of a patch that are set (not 255) on the port
    // and channel (0..15), when the ports are open: how a track gives back its own voice.
    static void SendSetParts(TMidiOutputs& outputs, int port, int channel, const TPatch& patch);

signals:
    // An audition chose a voice: its patch key.
    void patchChosen(uint32_t key);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void sendPatch(const TPatch& patch);
    TPatch patchOfEntry(int entry) const;

    TMidiOutputs& outputs_;
    TPatchView* view_;
    TMidiSeq* seq_ = nullptr;
    TTrack* track_ = nullptr;
    TKeyboardTrack* keyboard_ = nullptr;
    int port_ = 0;
    int channel_ = 0;
    TPatch current_;
    bool auditionOpenedCommand_ = false;
    std::optional<TPatch> result_;
};

}  // namespace cadenzo
