#pragma once
// The track properties dialog: everything of one track at once (names, port and channel,
// channel mode, voice, RPN and NRPN lists, the real-time settings of key-map clips and tracks
// that carry the program's settings, the event counts), and for the keyboard track its
// switches. OK writes every change through the sequence as one command "Set Track Properties"
// and plays a voice that was changed; any other way out sends the track's own voice again,
// taking back what "&Change" auditioned. What the user left alone stays exactly as it was.

#include <QDialog>
#include <QStringList>
#include <array>
#include <optional>

#include "apps/seqwidgets/PatchDlg.h"
#include "apps/widgets/KeyboardSwitches.h"
#include "core/MidiParams.h"
#include "seq/Track.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QSpinBox;
class QTabWidget;

namespace cadenzo {

class TMidiOutputs;
class TMidiSeq;
class TMidiTimeEdit;
class TRPNGrid;
class TSnapSyncPage;
class TTransport;

// The channel mode switches of a track, by their controllers: Omni Off 124, Omni On 125, Mono
// On 126 (its value the number of mono channels), Poly On 127.
struct TChannelModes {
    bool OmniOff = false, OmniOn = false, MonoOn = false, PolyOn = false;
    int MonoChannels = 0;
    // The "Mode Name" entry the switches make: 0 "Default" (none), 1 to 4 the modes, -1 for
    // any other combination.
    int ModeIndex() const;
    // Only the two switches of a mode (none for "Default").
    static TChannelModes OfMode(int index);
};
// "Default", "Mode 1 - Omni On / Poly", ...
QStringList ChannelModeNames();

// The event counts: "N Total Events", then an indented line for each kind that occurs.
QStringList EventSummary(const TTrack& track);
// The 128 notes of the "Base Note" list: those the track plays (note-ons) first, ascending,
// then the rest, ascending.
std::vector<int> BaseNoteOrder(const TTrack& track);

class TTrackPropertyDlg : public QDialog {
    Q_OBJECT
public:
    // Page names, as the tabs show them.
    static constexpr const char* KeyboardPage = "Keyboard";
    static constexpr const char* DescriptionPage = "Description";
    static constexpr const char* PortChannelPage = "Port/Channel";
    static constexpr const char* ChannelModePage = "Channel Mode";
    static constexpr const char* VoicePage = "Voice/Patch/Preset...";
    static constexpr const char* RPNPage = "RPN";
    static constexpr const char* NRPNPage = "NRPN";
    static constexpr const char* RealTimePage = "Real Time";
    static constexpr const char* EventSummaryPage = "Event Summary";

    // track 0 is the keyboard track, else the sequence's track. firstPage: a page name, empty
    // for "Description" (the keyboard track opens on "Keyboard").
    TTrackPropertyDlg(TMidiSeq& seq, TMidiOutputs& outputs, TTransport* transport, int track,
                      const QString& firstPage = {}, QWidget* parent = nullptr);
    ~TTrackPropertyDlg() override;

    // The keyboard page's switches edit these (until then they are disabled).
    void SetKeyboardSwitches(const TKeyboardSwitches& switches);

    // The tabs shown, in order.
    QStringList Pages() const;
    QTabWidget& PageControl() const { return *pages_; }

    // The controls, for the tests.
    QLineEdit& NameEdit() const { return *name_; }
    QComboBox& ModeBox() const { return *mode_; }
    QCheckBox& ModeBox(int controller) const;
    QSpinBox& MonoChannelsBox() const { return *monoChannels_; }
    QComboBox& PortBox() const { return *port_; }
    QSpinBox& ChannelBox() const { return *channel_; }
    QSpinBox& ProgramBox() const { return *program_; }
    QComboBox& BaseNoteBox() const { return *baseNote_; }
    TMidiTimeEdit& LoopStartEdit() const { return *loopStart_; }
    TMidiTimeEdit& LoopEndEdit() const { return *loopEnd_; }
    QListWidget& SummaryList() const { return *summary_; }
    TRPNGrid& RPNGrid() const { return *rpn_; }

    void done(int result) override;

private:
    QWidget* buildKeyboardPage();
    TKeyboardSwitches switches_;
    QWidget* buildDescriptionPage();
    QWidget* buildPortChannelPage();
    QWidget* buildChannelModePage();
    QWidget* buildVoicePage();
    QWidget* buildRPNPage(bool nrpn);
    QWidget* buildRealTimePage();
    QWidget* buildSummaryPage();
    void showModeOfBoxes();
    void showPatchName();
    void changePatch();
    // The voice the fields show (255 for a part they leave unset), and the one the track has.
    TPatchDlg::TPatch chosenPatch() const;
    TPatchDlg::TPatch ownPatch() const;
    // The port and the channel (0..15) the user chose; none while the fields were left alone.
    std::optional<int> chosenPort() const;
    std::optional<int> chosenChannel() const;
    // A loop time (grid ticks) from its control: own while the control shows it unchanged,
    // else the grid time that plays nearest the song tick typed.
    int32_t loopTime(const TMidiTimeEdit& edit, int32_t own) const;
    void apply();
    void applyToKeyboardTrack();
    void resendOwnPatch();
    // Plays a voice on the track's port and channel (a track without a channel has none).
    void sendVoice(const TPatchDlg::TPatch& patch) const;

    TMidiSeq& seq_;
    TMidiOutputs& outputs_;
    TTransport* transport_;
    TControlTrack& track_;
    TTrack* ordinary_;  // null for the keyboard track
    bool patchChanged_ = false;
    bool portChanged_ = false;
    bool channelChanged_ = false;
    bool fillingModes_ = false;

    QTabWidget* pages_;
    QCheckBox *keyboardEnabled_ = nullptr, *transposeEnabled_ = nullptr,
              *channelOverride_ = nullptr, *transposeSync_ = nullptr;
    QLineEdit *name_ = nullptr, *instrument_ = nullptr, *programName_ = nullptr;
    QComboBox* port_ = nullptr;
    QSpinBox* channel_ = nullptr;
    QComboBox* mode_ = nullptr;
    std::array<QCheckBox*, 4> modeBoxes_{};  // controllers 124..127
    QSpinBox* monoChannels_ = nullptr;
    QLabel* patchName_ = nullptr;
    QSpinBox *bankMsb_ = nullptr, *bankLsb_ = nullptr, *program_ = nullptr;
    TRPNGrid *rpn_ = nullptr, *nrpn_ = nullptr;
    QButtonGroup* transposeType_ = nullptr;
    QComboBox* baseNote_ = nullptr;
    QCheckBox* hold_ = nullptr;
    QListWidget* intervals_ = nullptr;
    TSnapSyncPage* snapPage_ = nullptr;
    QCheckBox* syncEnabled_ = nullptr;
    QCheckBox* loopEnabled_ = nullptr;
    TMidiTimeEdit *loopStart_ = nullptr, *loopEnd_ = nullptr;
    QListWidget* summary_ = nullptr;
};

}  // namespace cadenzo
