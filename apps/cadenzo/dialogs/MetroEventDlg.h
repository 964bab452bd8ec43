#pragma once
// The dialog of one time signature: numerator and denominator as notated, MIDI clocks per
// metronome click and notated 32nd notes per quarter. A field that is not a number counts as
// 0; OK is enabled only while numerator, clocks and 32nd notes are all 1 to 255.

#include "apps/cadenzo/dialogs/EventDlgBase.h"

class QComboBox;
class QLineEdit;

namespace cadenzo {

class TMetroEvent;
class TNumberSpin;

class TMetroEventDlg : public TEventDlgBase {
    Q_OBJECT
public:
    explicit TMetroEventDlg(const TMidiSeq& seq, QWidget* parent = nullptr);
    ~TMetroEventDlg() override;

    QLineEdit* NumeratorEdit() const { return numerator_; }
    // Shows 2 to the power set by its arrows (0 to 14).
    TNumberSpin* DenominatorSpin() const { return denominator_; }
    QComboBox* ClocksBox() const { return clocks_; }
    QComboBox* ThirtySecondsBox() const { return thirtySeconds_; }
    int DenominatorPower() const { return power_; }

protected:
    void showFields() override;
    void storeFields() override;

private:
    void showDenominator();
    void updateOk();

    std::unique_ptr<TMetroEvent> event_;
    QLineEdit* numerator_;
    TNumberSpin* denominator_;
    QComboBox* clocks_;
    QComboBox* thirtySeconds_;
    int power_ = 2;
};

}  // namespace cadenzo
