/*
 * Opens the patch chooser for one target, a sequence track, the keyboard track or a bare port and
 * channel, chosen by one of the For calls before showing. Prepare loads the port's patch list.
 * Each audition sends the voice to the port and writes it into the target; for a track, the
 * auditions of one showing are gathered under one held undo command. Finished keeps that command
 * on OK, or releases and undoes it on Cancel and sends the track's own voice again.
 */
#include "apps/seqwidgets/PatchDlg.h"

#include "apps/widgets/PatchView.h"
#include "core/FileText.h"
#include "play/MidiOutputs.h"
#include "seq/MidiSeq.h"

namespace cadenzo {
TPatchDlg::TPatchDlg(TMidiOutputs& outputs, QWidget* parent)
    : TPatchChooser(parent), outputs_(outputs) {
    setWindowTitle("Set Voice/Patch/Preset...");
}

void TPatchDlg::ForTrack(TMidiSeq& seq, TTrack& track) {
    seq_ = &seq;
    track_ = &track;
    keyboard_ = nullptr;
    // A negative track port is used as port 0; a track without a channel uses channel 0, shown as
    // 1 in the title.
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
    // A hold left from an earlier showing is let go, so this showing's auditions start a new
    // command.
    audition_.Release();
    TPatchList list;
    bool drum = false;
    // A port out of range gives an empty list and no drum channel.
    if (port_ >= 0 && port_ < outputs_.PortCount()) {
        TMidiOut& port = outputs_.Port(port_);
        list = port.PatchList();
        port.ClearPatchListChanged();
        drum = port.IsDrumChannel(channel_);
    }
    Show(list, current_, drum);
}

int TPatchDlg::exec() {
    Prepare();
    return QDialog::exec();
}

void TPatchDlg::Audition(int entry) {
    if (!IsVoice(entry)) return;
    const TPatch patch = PatchOfEntry(entry);
    SendPatch(outputs_, port_, channel_, patch);
    if (seq_ && track_) {
        // The auditions of one showing are one command, kept on OK and taken back otherwise.
        if (!audition_) audition_ = seq_->HoldCommand(ukVoicePatchPresetChange);
        seq_->SetPatch(*track_, patch.Packed());
    } else if (keyboard_) {
        keyboard_->Program = patch.Program;
        // An unset bank (255) is stored as 0 on the keyboard track.
        keyboard_->BankMsb = patch.BankMsb == 255 ? 0 : patch.BankMsb;
        keyboard_->BankLsb = patch.BankLsb == 255 ? 0 : patch.BankLsb;
    }
    TPatchChooser::Audition(entry);
}

void TPatchDlg::Finished(bool chosen) {
    if (seq_ && track_) {
        if (chosen) {
            // A voice chosen without an audition (from the keyboard) joins the same command.
            seq_->SetPatch(*track_, Result()->Packed());
            // Letting go of the hold keeps the command as one undo step.
            audition_.Release();
        } else if (audition_) {
            // Released first, so that Undo takes back the whole audition command.
            audition_.Release();
            seq_->Undo();
        }
    } else if (keyboard_ && !chosen) {
        keyboard_->Program = current_.Program;
        keyboard_->BankMsb = current_.BankMsb;
        keyboard_->BankLsb = current_.BankLsb;
    }
    if (!chosen) {
        // The instrument goes back to the track's own sound.
        TPatch own = current_;
        // After the undo, the track's patch is its own again.
        if (seq_ && track_) own = TPatch::FromPacked(seq_->GetPatch(*track_));
        // SendSetParts skips the parts left unset (over 127).
        SendSetParts(outputs_, port_, channel_, own);
    }
    audition_.Release();
}

void TPatchDlg::SendPatch(TMidiOutputs& outputs, int port, int channel, const TPatch& patch) {
    // A patch with no program (over 127, as 255) sends nothing; an unset bank is sent as 0.
    if (patch.Program > 127) return;
    const auto orZero = [](int bank) { return bank > 127 ? 0 : bank; };
    SendSetParts(outputs, port, channel,
                 {patch.Program, orZero(patch.BankMsb), orZero(patch.BankLsb)});
}

void TPatchDlg::SendSetParts(TMidiOutputs& outputs, int port, int channel, const TPatch& patch) {
    if (outputs.PortCount() == 0 || !outputs.IsOpen()) return;
    // Messages are packed with the status in the low byte, then the first and second data bytes.
    // On channel 2, bank MSB 1 gives 0x0100B2, bank LSB 3 gives 0x0320B2 (controller 32), and
    // program 5 gives 0x05C2.
    const auto status = static_cast<uint32_t>(channel & 0x0F);
    if (patch.BankMsb <= 127)
        outputs.SendShort(port, 0xB0u | status | (static_cast<uint32_t>(patch.BankMsb) << 16));
    if (patch.BankLsb <= 127)
        outputs.SendShort(
            port, 0xB0u | status | (32u << 8) | (static_cast<uint32_t>(patch.BankLsb) << 16));
    if (patch.Program <= 127)
        outputs.SendShort(port, 0xC0u | status | (static_cast<uint32_t>(patch.Program) << 8));
}

}  // namespace cadenzo
