/*
 * Carries out the document life cycle shared by the suite's main windows: it keeps the file name
 * and modified flag in the caption, asks before changes are lost, and routes Save, Save As and
 * Open through the program's WriteDocument and ReadDocument overrides. Each path that makes the
 * document belong to a file ends in SetFileName then SetModified, which also enters the file into
 * the recent list and rebuilds the Reopen menu. A read that throws EDamagedDocument leads to the
 * recovery offer instead of a plain error.
 */
#include "apps/widgets/DocumentWindow.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFileInfo>
#include <QMenu>
#include <cassert>

namespace cadenzo {

// recent_ gets a test of whether a path names an existing file.
TDocumentWindow::TDocumentWindow(TDocumentType type, QWidget* parent)
    : QMainWindow(parent),
      type_(std::move(type)),
      prompts_(std::make_unique<TQtPrompts>(this)),
      recent_(
          [](const std::string& path) { return QFileInfo(QString::fromStdString(path)).isFile(); }),
      reopenMenu_(new QMenu("&Reopen", this)) {
    reopenMenu_->setObjectName("reopenMenu");
    // Stays hidden until rebuildReopenMenu finds at least one recent file.
    reopenMenu_->menuAction()->setVisible(false);
    // With no file yet the caption uses type_.Untitled.
    RefreshCaption();
}

TDocumentWindow::~TDocumentWindow() = default;

void TDocumentWindow::SetPrompts(std::unique_ptr<TPrompts> prompts) {
    prompts_ = std::move(prompts);
}

QString TDocumentWindow::Caption() const {
    const QString detail = CaptionDetail();
    // Example: Caption "Editor", file "/songs/a.pmp" and an empty detail give "Editor - a.pmp".
    return type_.Caption + " - " +
           (fileName_.isEmpty() ? type_.Untitled : QFileInfo(fileName_).fileName()) +
           (detail.isEmpty() ? QString() : " - " + detail);
}

QString TDocumentWindow::SaveQuestion() const {
    return fileName_.isEmpty() ? type_.UntitledSaveQuestion : type_.SaveQuestion.arg(fileName_);
}

void TDocumentWindow::RefreshCaption() {
    // Qt shows the placeholder as an asterisk while the window is modified.
    setWindowTitle(Caption() + "[*]");
    setWindowModified(modified_);
}

void TDocumentWindow::SetModified(bool modified) {
    // ModifiedChanged is emitted only when the flag actually changes, so repeated calls with the
    // same value stay quiet.
    const bool changed = modified != modified_;
    modified_ = modified;
    setWindowModified(modified_);
    if (changed) emit ModifiedChanged(modified_);
}

void TDocumentWindow::SetFileName(const QString& path) {
    // An absolute path keeps the recent list and the save question free of relative names; an
    // empty path leaves the document without a file.
    fileName_ = path.isEmpty() ? QString() : QFileInfo(path).absoluteFilePath();
    if (!fileName_.isEmpty()) recent_.Enter(fileName_.toStdString());
    RefreshCaption();
    rebuildReopenMenu();
}

bool TDocumentWindow::AskToSave() {
    if (!modified_) return true;
    // Yes gives the save's own result, so a failed or cancelled save stops the command; Cancel and
    // any other answer stop it too.
    switch (prompts_->AskYesNoCancel(type_.Caption, SaveQuestion())) {
        case TPrompts::Yes:
            return Save();
        case TPrompts::No:
            return true;
        default:
            return false;
    }
}

bool TDocumentWindow::Save() {
    return fileName_.isEmpty() ? SaveAs() : SaveToFile(fileName_);
}

bool TDocumentWindow::SaveAs() {
    const QString suggested = fileName_.isEmpty() ? SuggestedFileName() : fileName_;
    const QString path =
        prompts_->AskSaveFileName("Save As", SaveTypeName(), SaveExtensions(), suggested);
    // An empty path means the dialog was cancelled.
    return !path.isEmpty() && SaveToFile(path);
}

bool TDocumentWindow::SaveToFile(const QString& path) {
    try {
        // The file name and modified flag change only after the write succeeds, so a failed save
        // leaves the document tied to its old file and still modified.
        WriteDocument(path);
    } catch (const std::exception& e) {
        prompts_->ShowError(
            "Save", QString("%1 could not be saved: %2").arg(path, QString::fromUtf8(e.what())));
        return false;
    }
    SetFileName(path);
    SetModified(false);
    return true;
}

bool TDocumentWindow::OpenFile(const QString& path) {
    // The wait cursor is restored on every path before any prompt appears, so no dialog shows it.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        ReadDocument(path);
    } catch (const EDamagedDocument& e) {
        QApplication::restoreOverrideCursor();
        return openWhatCanBeRead(path, QString::fromUtf8(e.what()));
    } catch (const std::exception& e) {
        QApplication::restoreOverrideCursor();
        prompts_->ShowError("Open", QString::fromUtf8(e.what()));
        return false;
    }
    QApplication::restoreOverrideCursor();
    SetFileName(path);
    SetModified(false);
    return true;
}

QString TDocumentWindow::RecoverDocument(const QString&) {
    // Reached only when a program throws EDamagedDocument without overriding this; debug builds
    // stop here.
    assert(!"ReadDocument threw EDamagedDocument without a way to recover");
    return {};
}

bool TDocumentWindow::openWhatCanBeRead(const QString& path, const QString& error) {
    if (!prompts_->ShowErrorOffering("Open", error, "Open what can be read")) return false;
    QString leftOut;
    try {
        leftOut = RecoverDocument(path);
    } catch (const std::exception& e) {
        prompts_->ShowError("Open", QString::fromUtf8(e.what()));
        return false;
    }
    // The recovered document gets no file and is marked modified, so Save goes through Save As and
    // never overwrites the damaged file.
    SetFileName({});
    SetModified(true);
    if (!leftOut.isEmpty()) prompts_->ShowError("Open", leftOut);
    return true;
}

void TDocumentWindow::OpenCommand() {
    if (!AskToSave()) return;
    const QString path = prompts_->AskOpenFileName("Open", type_.OpenFilter);
    if (!path.isEmpty()) OpenFile(path);
}

void TDocumentWindow::ReadRecentFiles(QSettings& settings) {
    recent_.Read(settings);
    rebuildReopenMenu();
}

void TDocumentWindow::WriteRecentFiles(QSettings& settings) const {
    recent_.Write(settings);
}

void TDocumentWindow::rebuildReopenMenu() {
    reopenMenu_->clear();
    for (const std::string& item : recent_.MenuItems(fileName_.toStdString())) {
        const QString path = QString::fromStdString(item);
        QAction* action = reopenMenu_->addAction(path);
        // path is captured by value because the loop variable dies; the document is opened only if
        // the user does not cancel the save question.
        connect(action, &QAction::triggered, this, [this, path] {
            if (AskToSave()) OpenFile(path);
        });
    }
    reopenMenu_->menuAction()->setVisible(!reopenMenu_->isEmpty());
}

void TDocumentWindow::closeEvent(QCloseEvent* event) {
    if (!AskToSave()) {
        event->ignore();
        return;
    }
    // Closing runs only after the user has agreed to close.
    Closing();
    event->accept();
}

}  // namespace cadenzo
