/*
 * A voice-choice dialog that is bound to a target before it is shown: a track of a sequence, the
 * keyboard track, or a bare port and channel. exec runs Prepare, which loads the port's patch list
 * into the view and selects the current patch. Clicks, double-clicks and released Up/Down keys all
 * lead to Audition, which sends bank select and program change and gives the patch to the bound
 * track or keyboard track. done then either keeps the choice or reverses it, using current_, the
 * bound pointers and auditionOpenedCommand_.
 */
#include "apps/widgets/PatchDlg.h"

#include <QDialogButtonBox>
#include <QKeyEvent>
#include <QVBoxLayout>

#include "apps/widgets/PatchView.h"
#include "core/FileText.h"
#include "play/MidiOutputs.h"
#include "seq/MidiSeq.h"

namespace cadenzo {
namespace {

// A negative bank byte from the key becomes 255, TPatch's "not set" mark: -1 gives 255, 5 stays 5.
int byteOrNone(int bankByte) {
    return bankByte < 0 ? 255 : bankByte;
}

}  // namespace

TPatchDlg::TPatchDlg(TMidiOutputs& outputs, QWidget* parent)
    : QDialog(parent), outputs_(outputs), view_(new TPatchView(this)) {
    setWindowTitle("Set Voice/Patch/Preset...");
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(view_);
    layout->addWidget(buttons);
    resize(360, 480);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(view_, &QTreeWidget::itemClicked, this,
            [this](QTreeWidgetItem* item) { Audition(TPatchView::EntryOf(item)); });
    connect(view_, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item) {
        // Only childless items accept; done still refuses an accepted entry whose key is not a
        // patch.
        if (item->childCount() == 0) accept();
    });
    // The view's key events pass through eventFilter first, which handles arrow releases and
    // Space.
    view_->installEventFilter(this);
}

void TPatchDlg::ForTrack(TMidiSeq& seq, TTrack& track) {
    seq_ = &seq;
    track_ = &track;
    keyboard_ = nullptr;
    // A negative port falls back to port 0, and a track without a channel uses channel 0.
    port_ = std::max(0, track.Port);
    channel_ = track.HasChannel() ? track.Channel : 0;
    current_ = TPatch::FromPacked(seq.GetPatch(track));
    setWindowTitle(QString("Set Voice/Patch/Preset... for Track %1 (%2-%3)")
                       .arg(QString::fromStdString(FileTextToUtf8(track.Name)))
                       .arg(port_)
                       .arg(channel_ + 1));
}

void TPatchDlg::ForKeyboardTrack(TKeyboardTrack& keyboard) {
    seq_ = nullptr;
    track_ = nullptr;
    keyboard_ = &keyboard;
    port_ = std::max(0, keyboard.Port);
    channel_ = keyboard.Channel != NoChannel ? keyboard.Channel : 0;
    current_ = {keyboard.Program, keyboard.BankMsb, keyboard.BankLsb};
    setWindowTitle("Set Voice/Patch/Preset... for Keyboard Track");
}

void TPatchDlg::ForPort(int port, int channel, TPatch current) {
    seq_ = nullptr;
    track_ = nullptr;
    keyboard_ = nullptr;
    port_ = port;
    channel_ = channel;
    current_ = current;
    setWindowTitle("Set Voice/Patch/Preset...");
}

void TPatchDlg::Prepare() {
    result_.reset();
    auditionOpenedCommand_ = false;
    TPatchList list;
    bool drum = false;
    // If the port is out of range, the list stays empty and drum stays false.
    if (port_ >= 0 && port_ < outputs_.PortCount()) {
        TMidiOut& port = outputs_.Port(port_);
        list = port.PatchList();
        port.ClearPatchListChanged();
        drum = port.IsDrumChannel(channel_);
    }
    view_->Load(list);
    // The drum flag makes the lookup pick the drum entry on a drum channel.
    view_->SelectEntry(list.PatchIndex(current_.Program, current_.BankMsb, current_.BankLsb, drum));
    view_->setFocus();
}

int TPatchDlg::exec() {
    Prepare();
    return QDialog::exec();
}

TPatchDlg::TPatch TPatchDlg::patchOfEntry(int entry) const {
    const uint32_t key = view_->List().Entry(entry).Key;
    return {patchkey::Program(key), byteOrNone(patchkey::BankMsb(key)),
            byteOrNone(patchkey::BankLsb(key))};
}

void TPatchDlg::sendPatch(const TPatch& patch) {
    if (outputs_.PortCount() == 0 || !outputs_.IsOpen()) return;
    // Only the low four bits of the channel are used, so channel 9 turns 0xB0 into 0xB9.
    const auto channel = static_cast<uint32_t>(channel_ & 0x0F);
    auto send = [&](uint32_t status, int data1, int data2) {
        outputs_.SendShort(port_, (status | channel) | (static_cast<uint32_t>(data1) << 8) |
                                      (static_cast<uint32_t>(data2) << 16));
    };
    // Unset banks are sent as 0 here, while SendSetParts skips them: {5, 255, 255} sends CC0=0,
    // CC32=0, then program 5.
    send(0xB0, 0, patch.BankMsb == 255 ? 0 : patch.BankMsb);
    send(0xB0, 32, patch.BankLsb == 255 ? 0 : patch.BankLsb);
    send(0xC0, patch.Program, 0);
}

void TPatchDlg::Audition(int entry) {
    // Out-of-range entries and folder keys do nothing, so no patch is sent and no signal is
    // emitted.
    if (entry < 0 || entry >= view_->List().Count()) return;
    const uint32_t key = view_->List().Entry(entry).Key;
    if (!patchkey::IsPatch(key)) return;
    const TPatch patch = patchOfEntry(entry);
    sendPatch(patch);
    if (seq_ && track_) {
        // The auditions of one showing are one command, kept on OK and taken back otherwise.
        if (!seq_->CommandPending()) {
            // The flag records that this dialog opened the command, so done only ends or undoes
            // its own.
            seq_->BeginCommand(ukVoicePatchPresetChange);
            auditionOpenedCommand_ = true;
        }
        seq_->SetPatch(*track_, patch.Packed());
    } else if (keyboard_) {
        keyboard_->Program = patch.Program;
        // The keyboard track stores an unset bank as 0 rather than 255.
        keyboard_->BankMsb = patch.BankMsb == 255 ? 0 : patch.BankMsb;
        keyboard_->BankLsb = patch.BankLsb == 255 ? 0 : patch.BankLsb;
    }
    emit patchChosen(key);
}

void TPatchDlg::done(int r) {
    const int entry = view_->CurrentEntry();
    // The choice counts only for OK with a current entry whose key is a patch.
    const bool valid =
        r == QDialog::Accepted && entry >= 0 && patchkey::IsPatch(view_->List().Entry(entry).Key);
    if (valid) result_ = patchOfEntry(entry);
    if (seq_ && track_) {
        if (valid) {
            // A voice chosen without an audition (from the keyboard) joins the same command.
            seq_->SetPatch(*track_, result_->Packed());
            if (auditionOpenedCommand_) seq_->EndCommand();
        } else if (auditionOpenedCommand_) {
            seq_->EndCommand();
            // Ending the command before undoing takes back every audition of this showing in one
            // step.
            seq_->Undo();
        }
    } else if (keyboard_ && !valid) {
        // The keyboard track gets back the patch it had when ForKeyboardTrack was called.
        keyboard_->Program = current_.Program;
        keyboard_->BankMsb = current_.BankMsb;
        keyboard_->BankLsb = current_.BankLsb;
    }
    if (!valid) {
        // The instrument goes back to the track's own sound.
        TPatch own = current_;
        // For a track, the patch is read again after the undo, so the sound matches the restored
        // track.
        if (seq_ && track_) own = TPatch::FromPacked(seq_->GetPatch(*track_));
        SendSetParts(outputs_, port_, channel_, own);
    }
    // The flag is reset so the next showing starts a new command.
    auditionOpenedCommand_ = false;
    QDialog::done(r);
}

void TPatchDlg::SendSetParts(TMidiOutputs& outputs, int port, int channel, const TPatch& patch) {
    if (outputs.PortCount() == 0 || !outputs.IsOpen()) return;
    const auto status = static_cast<uint32_t>(channel & 0x0F);
    // Bytes above 127, including 255, are not sent: {Program 10, BankMsb 255, BankLsb 3} sends
    // only CC32=3 and program 10.
    if (patch.BankMsb <= 127)
        outputs.SendShort(port, 0xB0u | status | (static_cast<uint32_t>(patch.BankMsb) << 16));
    if (patch.BankLsb <= 127)
        outputs.SendShort(
            port, 0xB0u | status | (32u << 8) | (static_cast<uint32_t>(patch.BankLsb) << 16));
    if (patch.Program <= 127)
        outputs.SendShort(port, 0xC0u | status | (static_cast<uint32_t>(patch.Program) << 8));
}

bool TPatchDlg::eventFilter(QObject* watched, QEvent* event) {
    if (watched == view_) {
        if (event->type() == QEvent::KeyRelease) {
            const auto* key = static_cast<QKeyEvent*>(event);
            // Auto-repeats are ignored, so holding an arrow auditions only once, on release.
            if ((key->key() == Qt::Key_Up || key->key() == Qt::Key_Down) && !key->isAutoRepeat())
                Audition(view_->CurrentEntry());
        } else if (event->type() == QEvent::KeyPress &&
                   static_cast<QKeyEvent*>(event)->key() == Qt::Key_Space) {
            if (QTreeWidgetItem* item = view_->currentItem()) item->setExpanded(true);
            // Space is consumed: it only opens the current folder and never reaches the tree.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

}  // namespace cadenzo
