/*
 * Builds the shared frame of an event dialog: the time row on top, the subclass's body in the
 * middle and OK/Cancel below. An event moves through it in a fixed order. SetEvent copies into the
 * event the subclass registered and calls showFields. accept stores the fields and then the time,
 * but only while OK is enabled. TakeEvent hands out a clone without note links.
 */
#include "apps/cadenzo/dialogs/EventDlgBase.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "apps/seqwidgets/MidiTimeEdit.h"
#include "core/FileText.h"
#include "seq/MidiSeq.h"

namespace cadenzo {

TEventDlgBase::TEventDlgBase(const TMidiSeq& seq, QWidget* parent) : QDialog(parent), seq_(seq) {
    timeEdit_ = new TMidiTimeEdit(this);
    timeEdit_->SetSequence(&seq);
    auto* timeLabel = new QLabel(QStringLiteral("Time"), this);
    timeLabel->setBuddy(timeEdit_);
    auto* timeRow = new QHBoxLayout;
    timeRow->addWidget(timeLabel);
    timeRow->addWidget(timeEdit_);
    timeRow->addStretch(1);
    timeRow->setContentsMargins(0, 0, 0, 4);

    auto* buttons = new QDialogButtonBox(this);
    ok_ = buttons->addButton(QStringLiteral("&OK"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("&Cancel"), QDialogButtonBox::RejectRole);
    ok_->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &TEventDlgBase::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &TEventDlgBase::reject);

    body_ = new QVBoxLayout;
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(timeRow);
    // The body takes the stretch, so extra height goes to the dialog's own fields and not to the
    // time row or the buttons.
    layout->addLayout(body_, 1);
    layout->addSpacing(6);
    layout->addWidget(buttons);
}

TEventDlgBase::~TEventDlgBase() = default;

const TMidiEnvironment& TEventDlgBase::Env() const {
    return seq_.Environment();
}

void TEventDlgBase::SetEvent(const TTrackEvent& event) {
    // edited_ starts null, so the subclass must have named its event with setEditedEvent before
    // any SetEvent.
    edited_->Assign(event);
    timeEdit_->SetTime(edited_->Time);
    showFields();
}

std::unique_ptr<TTrackEvent> TEventDlgBase::TakeEvent() const {
    std::unique_ptr<TTrackEvent> copy = TTrackEvent::Clone(*edited_);
    // Links into the song's note chains belong to the event the copy was made from.
    copy->ClearLinks();
    return copy;
}

bool TEventDlgBase::OkEnabled() const {
    return ok_->isEnabled();
}

void TEventDlgBase::setOkEnabled(bool enabled) {
    ok_->setEnabled(enabled);
}

void TEventDlgBase::accept() {
    // Returns without storing or closing, so a caller driving the dialog directly finds the event
    // unchanged.
    if (!OkEnabled()) return;
    // Fields first, then the time, so the time field wins over any time storeFields might set.
    storeFields();
    edited_->Time = timeEdit_->Time();
    QDialog::accept();
}

QString MetaCaption(int metaType, bool inserting) {
    return QString::fromLatin1(inserting ? "New Meta " : "Meta ") +
           QString::fromStdString(MetaTypeName(static_cast<uint8_t>(metaType))) +
           QStringLiteral(" Properties");
}

QString ShownFileText(const std::string& bytes) {
    return QString::fromStdString(FileTextToUtf8(bytes));
}

std::string StoredFileText(const QString& text, const std::string& original) {
    return Utf8ToFileText(text.toStdString(), original);
}

}  // namespace cadenzo
