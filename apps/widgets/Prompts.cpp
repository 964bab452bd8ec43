/*
 * Implements the prompt interface with Qt's message boxes and file dialogs, each parented to the
 * owner window that is held in a QPointer. Each Ask method runs its dialog modally and turns the
 * outcome into the interface's answer, an empty string or a bool. ShowWarningBeside is separate:
 * it opens a warning that does not block the caller.
 */
#include "apps/widgets/Prompts.h"

#include <QCheckBox>
#include <QDir>
#include <QFileDialog>
#include <QLayout>
#include <QMessageBox>
#include <QPushButton>

#include "apps/widgets/SaveFileDialog.h"

namespace cadenzo {

// Any result other than Yes or No counts as Cancel.
TPrompts::TAnswer TQtPrompts::AskYesNoCancel(const QString& title, const QString& question) {
    switch (QMessageBox::question(owner_, title, question,
                                  QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel)) {
        case QMessageBox::Yes:
            return Yes;
        case QMessageBox::No:
            return No;
        default:
            return Cancel;
    }
}

bool TQtPrompts::AskYesNo(const QString& title, const QString& question) {
    // Only Yes gives true; any other result gives false.
    return QMessageBox::question(owner_, title, question, QMessageBox::Yes | QMessageBox::No) ==
           QMessageBox::Yes;
}

QString TQtPrompts::AskOpenFileName(const QString& title, const QString& filter) {
    return QFileDialog::getOpenFileName(owner_, title, QDir::currentPath(), filter);
}

QString TQtPrompts::AskOpenFileName(const QString& title, const QString& filter,
                                    const QString& checkBox, bool& checked) {
    // The desktop's own dialog takes no widgets of ours: Qt's dialog, with the box below.
    QFileDialog dialog(owner_, title, QDir::currentPath(), filter);
    // ExistingFile lets only a file that already exists be chosen.
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    // The box is a child of the dialog on the stack, so it is destroyed when the function returns;
    // its state is read before that.
    auto* box = new QCheckBox(checkBox, &dialog);
    box->setChecked(checked);
    if (auto* layout = dialog.layout()) layout->addWidget(box);
    // On cancel, checked keeps the value the caller passed in.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    checked = box->isChecked();
    return dialog.selectedFiles().front();
}

QString TQtPrompts::AskSaveFileName(const QString& title, const QString& typeName,
                                    const QStringList& extensions, const QString& suggested) {
    TSaveFileDialog dialog(owner_, title, typeName, extensions);
    if (!suggested.isEmpty()) dialog.selectFile(suggested);
    // value(0) gives an empty string when nothing is selected.
    return dialog.exec() == QDialog::Accepted ? dialog.selectedFiles().value(0) : QString();
}

void TQtPrompts::ShowError(const QString& title, const QString& text) {
    QMessageBox::warning(owner_, title, text);
}

bool TQtPrompts::ShowErrorOffering(const QString& title, const QString& text,
                                   const QString& offer) {
    QMessageBox box(QMessageBox::Warning, title, text, QMessageBox::Close, owner_);
    QPushButton* offered = box.addButton(offer, QMessageBox::AcceptRole);
    // Close is the default button, so Enter closes the box instead of taking the offer.
    box.setDefaultButton(QMessageBox::Close);
    box.exec();
    // True only when the offer button itself was clicked; Close or Escape give false.
    return box.clickedButton() == offered;
}

void ShowWarningBeside(QWidget* page, const QString& name, const QString& title,
                       const QString& text) {
    // Parented to the page and shown with open(), the box is window-modal and returns at once;
    // WA_DeleteOnClose frees it when it is closed.
    auto* box = new QMessageBox(QMessageBox::Warning, title, text, QMessageBox::Ok, page);
    box->setObjectName(name);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
}

}  // namespace cadenzo
