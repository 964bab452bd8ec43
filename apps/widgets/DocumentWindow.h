#pragma once
// The main window of a program that edits one document at a time (a patch list, a kit, a key
// map, a song): the document's file name and modified state shown in the caption, the question
// whether to save changes before they would be lost (New, Open, Import, closing the window),
// Save and Save As, the recent files, and every question to the user through one TPrompts. The
// program gives the texts of its document type and reads and writes its documents; the window
// does the rest the same way in every program of the suite.

#include <QMainWindow>
#include <QString>
#include <QStringList>
#include <memory>
#include <stdexcept>

#include "apps/widgets/Prompts.h"
#include "apps/widgets/RecentFiles.h"

class QMenu;
class QSettings;

namespace cadenzo {

class TDocumentWindow : public QMainWindow {
    Q_OBJECT
public:
    // What a program's documents are called.
    struct TDocumentType {
        QString Caption;         // the window's title before the file name
        QString TypeName;        // the save dialog's file type: "Voice/Patch/Preset... File"
        QStringList Extensions;  // without dots, the first added to names typed without one
        QString OpenFilter;      // the open dialog's filter
        // The question before changes are lost, in the program's own words: %1 is the file's
        // full name; the untitled one is for a document without a file.
        QString SaveQuestion;
        QString UntitledSaveQuestion;
        QString Untitled = "Untitled";  // the caption's name for a document without a file
    };

    explicit TDocumentWindow(TDocumentType type, QWidget* parent = nullptr);
    ~TDocumentWindow() override;

    const TDocumentType& DocumentType() const { return type_; }
    // The document's file, empty while it has none.
    const QString& FileName() const { return fileName_; }
    bool Modified() const { return modified_; }
    // The extension (without the dot) Save As gives a name typed without one.
    QString SaveExtension() const { return SaveExtensions().value(0); }
    // "<caption> - <file name without folder>", then " - <detail>" when the program gives one;
    // the window's title adds the desktop's mark (an asterisk) while the document is modified.
    QString Caption() const;
    QString SaveQuestion() const;

    TPrompts& Prompts() const { return *prompts_; }
    // Tests answer in place of the user through prompts of their own.
    void SetPrompts(std::unique_ptr<TPrompts> prompts);

    // --- commands -----------------------------------------------------------------------------
    // When the document is modified: asks whether to save it first. False when the user cancels
    // (or the save fails): the command that asked stops.
    bool AskToSave();
    // Save writes to the document's file, through Save As while it has none; false when
    // cancelled or failed (the error is shown).
    bool Save();
    bool SaveAs();
    bool SaveToFile(const QString& path);
    // Reads the file as the document; false, with the error shown, when it cannot be (the
    // document stays as it was). A damaged file's error offers "Open what can be read": the
    // document recovered from it is untitled and modified, so that it is never saved over the
    // damaged file unasked. Does not ask to save: the commands do.
    bool OpenFile(const QString& path);
    // Asks to save, asks for a file and opens it.
    void OpenCommand();

    // --- recent files -----------------------------------------------------------------------
    const TRecentFiles& RecentFiles() const { return recent_; }
    void ReadRecentFiles(QSettings& settings);
    void WriteRecentFiles(QSettings& settings) const;
    // The "&Reopen" menu of the recent files, kept up to date; hidden while empty.
    QMenu* ReopenMenu() const { return reopenMenu_; }

signals:
    void ModifiedChanged(bool modified);

protected:
    // What ReadDocument throws for a file that is damaged past a point, of which the program can
    // still read the rest (RecoverDocument).
    class EDamagedDocument : public std::runtime_error {
    public:
        using std::runtime_error::runtime_error;
    };

    // The program's side: write the document to a file, read a file as the document. Both throw
    // an exception whose text says what went wrong; a read that fails leaves the document as it
    // was.
    virtual void WriteDocument(const QString& path) = 0;
    virtual void ReadDocument(const QString& path) = 0;
    // Reads what can be read of a file ReadDocument found damaged; returns what was left out,
    // in words. Throws as ReadDocument does. Only a program that throws EDamagedDocument is
    // asked.
    virtual QString RecoverDocument(const QString& path);
    // The name Save As offers while the document has no file ("" for none).
    virtual QString SuggestedFileName() const { return {}; }
    // The file type Save As offers: the document type's, unless the document says otherwise
    // (a kit saves as its own kind of kit file).
    virtual QString SaveTypeName() const { return type_.TypeName; }
    virtual QStringList SaveExtensions() const { return type_.Extensions; }
    // What the caption says after the file name ("" for nothing); RefreshCaption when it
    // changes.
    virtual QString CaptionDetail() const { return {}; }
    void RefreshCaption();
    // The user agreed to close the window (the document saved or given up).
    virtual void Closing() {}

    // The document now belongs to the file (empty: to none).
    void SetFileName(const QString& path);
    void SetModified(bool modified);
    void closeEvent(QCloseEvent* event) override;

private:
    // After the damaged file's error: true when the user took the offer and the rest was read.
    bool openWhatCanBeRead(const QString& path, const QString& error);
    void rebuildReopenMenu();

    TDocumentType type_;
    std::unique_ptr<TPrompts> prompts_;
    QString fileName_;
    bool modified_ = false;
    TRecentFiles recent_;
    QMenu* reopenMenu_;
};

}  // namespace cadenzo
