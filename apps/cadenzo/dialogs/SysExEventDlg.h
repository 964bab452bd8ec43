#pragma once
// The dialog of one system-exclusive message: its time, its bytes in hexadecimal, what the
// message is (its description), and loading and saving ".syx" files. OK is enabled only while
// the message is complete (F0 first, F7 last).

#include "apps/cadenzo/dialogs/EventDlgBase.h"

#include <functional>

class QLabel;
class QPlainTextEdit;

namespace cadenzo {

class TSysExMemoEdit;

class TSysExEventDlg : public TEventDlgBase {
    Q_OBJECT
public:
    explicit TSysExEventDlg(const TMidiSeq& seq, QWidget* parent = nullptr);
    ~TSysExEventDlg() override;

    TSysExMemoEdit* DataEdit() const { return data_; }
    QLabel* DescriptionPanel() const { return description_; }
    // The whole file becomes the message. False, with a message to the user, when it cannot
    // be read; the message then stays as it was.
    bool LoadFile(const QString& path);
    // Writes the message as a file; false, with a message to the user, when it cannot.
    bool SaveFile(const QString& path);

    // Tells the user why a file could not be read or written; a message box unless a test
    // puts its own here.
    std::function<void(const QString& message)> Inform;

protected:
    void showFields() override;

private:
    void messageRead();
    void load();
    void save();

    TSysExMemoEdit* data_;
    QLabel* description_;
};

// A viewer of a sequencer-specific meta event's bytes in hexadecimal. It is not modal, deletes
// itself when closed, and closes as soon as it is no longer the active window.
class TProprietaryForm : public QWidget {
    Q_OBJECT
public:
    TProprietaryForm(const TTrackEvent& event, QWidget* parent = nullptr);
    QString Text() const;

protected:
    void changeEvent(QEvent* event) override;

private:
    QPlainTextEdit* view_;
};

}  // namespace cadenzo
