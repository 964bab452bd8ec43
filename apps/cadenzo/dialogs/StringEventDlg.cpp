/*
 * Edits the text of one string meta event. showFields sets the caption and the label from the meta
 * type and loads the text through ShownFileText. storeFields stores the text back through
 * StoredFileText, which is also given the previous text.
 */
#include "apps/cadenzo/dialogs/StringEventDlg.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QVBoxLayout>

#include "core/TrackEvent.h"

namespace cadenzo {

TStringEventDlg::TStringEventDlg(const TMidiSeq& seq, QWidget* parent)
    : TEventDlgBase(seq, parent), event_(std::make_unique<TStringEvent>(mtText, std::string())) {
    setEditedEvent(event_.get());
    typeLabel_ = new QLabel(this);
    memo_ = new QPlainTextEdit(this);
    // Tab moves focus to the next control instead of typing a tab character.
    memo_->setTabChangesFocus(true);
    typeLabel_->setBuddy(memo_);
    body()->addWidget(typeLabel_);
    // Stretch 1 gives the text box all the spare height.
    body()->addWidget(memo_, 1);
    resize(420, 260);
    showFields();
}

TStringEventDlg::~TStringEventDlg() = default;

void TStringEventDlg::SetInserting(bool inserting) {
    inserting_ = inserting;
    setWindowTitle(MetaCaption(event_->MetaType, inserting_));
}

void TStringEventDlg::showFields() {
    setWindowTitle(MetaCaption(event_->MetaType, inserting_));
    typeLabel_->setText(QString::fromStdString(MetaTypeName(event_->MetaType)));
    memo_->setPlainText(ShownFileText(event_->Text));
}

void TStringEventDlg::storeFields() {
    event_->Text = StoredFileText(memo_->toPlainText(), event_->Text);
}

}  // namespace cadenzo
