#pragma once
// "Confirm": asked before a command that cannot be undone (converting the file format,
// breaking a track up). A check box lets the user skip the question from then on; the caller
// keeps that choice in a flag, one for the conversions and one for breaking up.

#include <QDialog>

class QCheckBox;
class QLabel;

namespace cadenzo {

class TCantUndoForm : public QDialog {
    Q_OBJECT
public:
    enum TQuestion { cqFormat0, cqFormat1, cqBreakUp };
    static QString Text(TQuestion question);

    explicit TCantUndoForm(TQuestion question, QWidget* parent = nullptr);
    QCheckBox* DontShowBox() const { return dontShow_; }
    QLabel* Message() const { return message_; }

    // True without asking when skip is set; else asks, and "Yes" stores the check box in skip.
    static bool Confirm(TQuestion question, bool& skip, QWidget* parent);

private:
    QLabel* message_;
    QCheckBox* dontShow_;
};

}  // namespace cadenzo
