#pragma once
// The questions a program's window asks its user: yes, no or cancel; yes or no; which file to
// open; where to save; and the message of an error. A window asks through this one interface,
// so that tests answer in place of the user (a fake that records the questions) while the
// program shows the desktop's dialogs (TQtPrompts).

#include <QPointer>
#include <QString>
#include <QStringList>

class QWidget;

namespace cadenzo {

class TPrompts {
public:
    enum TAnswer { Yes, No, Cancel };

    virtual ~TPrompts() = default;
    virtual TAnswer AskYesNoCancel(const QString& title, const QString& question) = 0;
    virtual bool AskYesNo(const QString& title, const QString& question) = 0;
    // filter as a file dialog takes it: "Sound Font Files (*.sf2);;All Files (*)". Empty when
    // cancelled.
    virtual QString AskOpenFileName(const QString& title, const QString& filter) = 0;
    // The same with one check box under the files (the sequencer's "Pure"): checked is its
    // state when the dialog opens and when a file was chosen.
    virtual QString AskOpenFileName(const QString& title, const QString& filter,
                                    const QString& checkBox, bool& checked) = 0;
    // typeName and extensions (without dots) name the one type saved; a name typed without an
    // extension gets the first. suggested: the name offered. Empty when cancelled.
    virtual QString AskSaveFileName(const QString& title, const QString& typeName,
                                    const QStringList& extensions, const QString& suggested) = 0;
    virtual void ShowError(const QString& title, const QString& text) = 0;
    // The message of an error with a button that offers a way on besides closing it ("Open
    // what can be read"): true when that button is chosen.
    virtual bool ShowErrorOffering(const QString& title, const QString& text,
                                   const QString& offer) = 0;
};

// A warning that waits beside the page's window, not modal to the application (a page's edit
// that could not be made); name is the box's object name.
void ShowWarningBeside(QWidget* page, const QString& name, const QString& title,
                       const QString& text);

// The desktop's message boxes and file dialogs, in front of the owner window.
class TQtPrompts final : public TPrompts {
public:
    explicit TQtPrompts(QWidget* owner) : owner_(owner) {}
    TAnswer AskYesNoCancel(const QString& title, const QString& question) override;
    bool AskYesNo(const QString& title, const QString& question) override;
    QString AskOpenFileName(const QString& title, const QString& filter) override;
    QString AskOpenFileName(const QString& title, const QString& filter, const QString& checkBox,
                            bool& checked) override;
    QString AskSaveFileName(const QString& title, const QString& typeName,
                            const QStringList& extensions, const QString& suggested) override;
    void ShowError(const QString& title, const QString& text) override;
    bool ShowErrorOffering(const QString& title, const QString& text,
                           const QString& offer) override;

private:
    QPointer<QWidget> owner_;
};

}  // namespace cadenzo
