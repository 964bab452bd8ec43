/*
 * Edits one channel-message track event through the message-data control. statusChanged runs after
 * loading and on each status change; for any status outside 0x80 to 0xEF it shows the notice and
 * disables OK. storeFields copies the status and data bytes back to the event.
 */
#include "apps/cadenzo/dialogs/MidiEventDlg.h"

#include <QLabel>
#include <QVBoxLayout>

#include "apps/widgets/MidiDataEdit.h"
#include "seq/MidiSeq.h"

namespace cadenzo {

TMidiEventDlg::TMidiEventDlg(const TMidiSeq& seq, QWidget* parent)
    : TEventDlgBase(seq, parent), event_(std::make_unique<TTrackEvent>(0, 0x90, 0, 0)) {
    setWindowTitle(QStringLiteral("Midi Event"));
    setEditedEvent(event_.get());
    data_ = new TMidiDataEdit(Env().Display, this);
    // A track holds channel messages only; the other statuses can be looked at, not kept.
    notice_ = new QLabel(
        QStringLiteral("Only channel messages (Note Off to Pitch Wheel Change) can be stored "
                       "in a track."),
        this);
    notice_->setWordWrap(true);
    QSizePolicy kept = notice_->sizePolicy();
    // Keeping the notice's space while it is hidden stops the dialog from resizing as it comes and
    // goes.
    kept.setRetainSizeWhenHidden(true);
    notice_->setSizePolicy(kept);
    body()->addWidget(data_);
    body()->addWidget(notice_);
    connect(data_, &TMidiDataEdit::statusChanged, this, &TMidiEventDlg::statusChanged);
    showFields();
}

TMidiEventDlg::~TMidiEventDlg() = default;

void TMidiEventDlg::SetLocked(bool locked) {
    data_->SetLocked(locked);
}

void TMidiEventDlg::showFields() {
    data_->SetPacked(event_->Packed());
    statusChanged();
}

void TMidiEventDlg::statusChanged() {
    const int status = data_->Status();
    // 0x80 to 0xEF are the channel-message statuses; 0xF0 and above are system messages.
    const bool channelMessage = status >= 0x80 && status <= 0xEF;
    notice_->setVisible(!channelMessage);
    setOkEnabled(channelMessage);
}

void TMidiEventDlg::storeFields() {
    event_->Status = data_->Status();
    event_->Data1 = data_->Data1();
    // Program change and channel pressure carry one data byte.
    const int type = event_->Status >> 4;
    // Status 0xC5 gives type 0xC, so Data2 is stored as 0.
    event_->Data2 = type == 0xC || type == 0xD ? 0 : data_->Data2();
    event_->Spare = 0;
}

}  // namespace cadenzo
