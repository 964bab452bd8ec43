#pragma once
// "Insert Measures": how many measures, from which measure, and their time signature (the
// denominator chosen by its power of two with an up-down control). The same dialog asks for
// "Remove Measures" without the time signature.

#include <QDialog>

class QGroupBox;
class QLabel;
class QSpinBox;

namespace cadenzo {

class TInsertMeasuresDlg : public QDialog {
    Q_OBJECT
public:
    enum TPurpose { Insert, Remove };
    // startMeasure counts from 0; the dialog shows measures as the grid's header does, from 0
    // or (fromZero false) from 1.
    TInsertMeasuresDlg(TPurpose purpose, int startMeasure, bool fromZero,
                       QWidget* parent = nullptr);

    int Count() const;
    // Counted from 0, whatever the dialog shows.
    int StartMeasure() const;
    int Numerator() const;
    // The denominator as a power of two (2 is a quarter note).
    int DenominatorPower() const;
    void SetSignature(int numerator, int denominatorPower);
    void SetCount(int count);

    QSpinBox* CountBox() const { return count_; }
    QSpinBox* StartBox() const { return start_; }
    QSpinBox* NumeratorBox() const { return numerator_; }
    QSpinBox* DenominatorBox() const { return denominator_; }

private:
    QSpinBox* count_;
    QSpinBox* start_;
    QSpinBox* numerator_;
    QSpinBox* denominator_;
    QGroupBox* signature_;
    int shownFrom_;  // the number shown for measure 0
};

}  // namespace cadenzo
