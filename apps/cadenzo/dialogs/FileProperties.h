#pragma once
// The song's file-level facts: its format and number of tracks (shown), its division in ticks
// per quarter note and the conductor track's copyright text (both changeable). OK stores the
// copyright as one undoable command and rescales the whole song to a new division, asking
// first when timing could be lost; a division change clears the undo history.

#include <QDialog>
#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace cadenzo {

class TMidiSeq;

class TFilePropertiesForm : public QDialog {
    Q_OBJECT
public:
    explicit TFilePropertiesForm(TMidiSeq& seq, QWidget* parent = nullptr);

    QLabel* FormatPanel() const { return format_; }
    QLabel* TrackCountPanel() const { return trackCount_; }
    QComboBox* DivisionBox() const { return division_; }
    QLineEdit* CopyrightEdit() const { return copyright_; }
    QPushButton* CopyrightSignButton() const { return copyrightSign_; }
    // Whether OK changed the song.
    bool Changed() const { return changed_; }

    // Asks a yes/no question; the message box unless a test puts its own here.
    std::function<bool(const QString& question)> Confirm;
    // Tells the user something; the message box unless a test puts its own here.
    std::function<void(const QString& message)> Inform;

    // Stores the fields into the song, then closes.
    void accept() override;

private:
    void putCopyrightSign();
    // The division the user asked for and agreed to, or 0 when it stays.
    int chosenDivision();

    TMidiSeq& seq_;
    QLabel* format_;
    QLabel* trackCount_;
    QComboBox* division_;
    QLineEdit* copyright_;
    QPushButton* copyrightSign_;
    bool changed_ = false;
};

// The dialog on the song; true when OK changed it.
bool ShowFileProperties(QWidget* parent, TMidiSeq& seq);

// "0 - single multi-channel track", ..., "Invalid Midi Format".
QString MidiFormatText(int format);

}  // namespace cadenzo
