/*
 * Builds the dialog that asks how many measures to insert or remove, from which measure and, when
 * inserting, with which time signature. The start box shows each measure plus shownFrom_, and
 * StartMeasure subtracts it again, so callers get a measure counted from 0 in either display. The
 * denominator box holds a power of two from 0 to 7, and a private spin box subclass shows and
 * reads that power as the note value. The time-signature group is built for both purposes and only
 * hidden for removal.
 */
#include "apps/cadenzo/measures/InsertMeasuresDlg.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QSpinBox>
#include <QVBoxLayout>

namespace cadenzo {
namespace {

// Shows the note value 2^power while stepping through the powers 0 (whole) to 7 (128th).
class TPowerOfTwoBox : public QSpinBox {
public:
    using QSpinBox::QSpinBox;

protected:
    // The spin box value is the power, so value 3 is shown as 8.
    QString textFromValue(int value) const override { return QString::number(1 << value); }
    // Tries each power from 0 to 7 against the typed number: "16" gives 4, while "12" keeps the
    // current value.
    int valueFromText(const QString& text) const override {
        const int n = text.toInt();
        for (int power = 0; power <= 7; ++power)
            if ((1 << power) == n) return power;
        return value();
    }
    QValidator::State validate(QString& text, int&) const override {
        if (text.isEmpty()) return QValidator::Intermediate;
        bool ok = false;
        const int n = text.toInt(&ok);
        if (!ok || n < 1) return QValidator::Invalid;
        // n & (n - 1) is 0 only for powers of two: 8 & 7 gives 0, but 6 & 5 gives 4. Non-powers
        // and numbers above 128 are Intermediate rather than Invalid, so they can still be typed.
        return (n & (n - 1)) == 0 && n <= 128 ? QValidator::Acceptable : QValidator::Intermediate;
    }
};

}  // namespace

TInsertMeasuresDlg::TInsertMeasuresDlg(TPurpose purpose, int startMeasure, bool fromZero,
                                       QWidget* parent)
    : QDialog(parent), shownFrom_(fromZero ? 0 : 1) {
    setWindowTitle(purpose == Insert ? "Insert Measures" : "Remove Measures");
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    count_ = new QSpinBox;
    count_->setRange(1, 1000);
    count_->setValue(1);
    start_ = new QSpinBox;
    // The range moves with the shown origin: measures 0 to 32767 appear as 1 to 32768 when
    // counting from 1.
    start_->setRange(shownFrom_, 32767 + shownFrom_);
    // The measure is clamped before the shift: measure 5 counted from 1 shows as 6.
    start_->setValue(std::clamp(startMeasure, 0, 32767) + shownFrom_);
    form->addRow("Number of Measures", count_);
    form->addRow("Starting Measure", start_);
    layout->addLayout(form);

    signature_ = new QGroupBox("Time Signature");
    auto* signatureForm = new QFormLayout(signature_);
    numerator_ = new QSpinBox;
    numerator_->setRange(1, 255);
    numerator_->setValue(4);
    denominator_ = new TPowerOfTwoBox;
    denominator_->setRange(0, 7);
    // Power 2 is shown as 4, so the dialog opens with 4/4.
    denominator_->setValue(2);
    signatureForm->addRow("Numerator", numerator_);
    signatureForm->addRow("Denominator", denominator_);
    layout->addWidget(signature_);
    signature_->setVisible(purpose == Insert);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

int TInsertMeasuresDlg::Count() const {
    return count_->value();
}
int TInsertMeasuresDlg::StartMeasure() const {
    return start_->value() - shownFrom_;
}
int TInsertMeasuresDlg::Numerator() const {
    return numerator_->value();
}
int TInsertMeasuresDlg::DenominatorPower() const {
    return denominator_->value();
}

void TInsertMeasuresDlg::SetSignature(int numerator, int denominatorPower) {
    numerator_->setValue(numerator);
    denominator_->setValue(denominatorPower);
}

void TInsertMeasuresDlg::SetCount(int count) {
    count_->setValue(count);
}

}  // namespace cadenzo
