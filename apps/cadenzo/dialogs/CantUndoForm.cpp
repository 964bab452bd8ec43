/*
 * Asks the "Confirm" question before a command that cannot be undone. Text picks the message, and
 * the constructor lays out the message, the check box and Yes/No. Confirm skips the dialog when
 * the caller's flag is set; otherwise it shows the dialog modally and, on Yes, stores the check
 * box into that flag.
 */
#include "apps/cadenzo/dialogs/CantUndoForm.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace cadenzo {

QString TCantUndoForm::Text(TQuestion question) {
    switch (question) {
        case cqFormat0:
            return "Changing to file format 0 cannot be undone may result in the unrecoverable "
                   "loss of some nonessential track information and unrecoverable correction of "
                   "errors, Do you want to change to format 0 anyway?";
        case cqFormat1:
            return "Changing to file format 1 cannot be undone may result in the unrecoverable "
                   "correction of errors, Do you want to change to format 1 anyway?";
        case cqBreakUp:
            return "Breaking up a track can not be undone, procede anyway?";
    }
    // A value outside the three questions gives an empty message.
    return {};
}

TCantUndoForm::TCantUndoForm(TQuestion question, QWidget* parent) : QDialog(parent) {
    setWindowTitle("Confirm");
    auto* layout = new QVBoxLayout(this);
    message_ = new QLabel(Text(question));
    message_->setWordWrap(true);
    message_->setMinimumWidth(360);
    layout->addWidget(message_);
    dontShow_ = new QCheckBox("Don't show this warning again");
    layout->addWidget(dontShow_);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    auto* yes = new QPushButton("&Yes");
    auto* no = new QPushButton("&No");
    // No is the default button, so Enter declines.
    no->setDefault(true);
    buttons->addWidget(yes);
    buttons->addWidget(no);
    layout->addLayout(buttons);
    connect(yes, &QPushButton::clicked, this, &QDialog::accept);
    connect(no, &QPushButton::clicked, this, &QDialog::reject);
    // The height fitted to the wrapped message.
    adjustSize();
}

bool TCantUndoForm::Confirm(TQuestion question, bool& skip, QWidget* parent) {
    if (skip) return true;
    TCantUndoForm form(question, parent);
    // No, Escape or closing the window all refuse and leave skip untouched.
    if (form.exec() != QDialog::Accepted) return false;
    // skip is false here, so it turns true only when the box is checked.
    skip = form.dontShow_->isChecked();
    return true;
}

}  // namespace cadenzo
