/*
 * Edits one time-signature event through four fields. showFields loads the numerator, the
 * denominator power, the clocks per click and the 32nd notes from the event. The denominator is
 * kept as a power in power_ and changed only by the spin's arrows. updateOk runs on each edit of
 * the three typed fields; storeFields writes all four back and then calls Recompute with the
 * song's division.
 */
#include "apps/cadenzo/dialogs/MetroEventDlg.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QVBoxLayout>
#include <algorithm>

#include "apps/widgets/NumberSpin.h"
#include "core/TrackEvent.h"
#include "core/ValueDisplay.h"
#include "seq/MidiSeq.h"

namespace cadenzo {

namespace {

// The highest power the denominator arrows reach.
constexpr int LargestPower = 14;

// A field's number; 0 when the text is not one.
int fieldNumber(const QString& text) {
    int value = 0;
    // Text that fails to parse gives 0, which updateOk then treats as not valid.
    return ParseTrimmed(text.toStdString(), value) ? value : 0;
}

bool isByteAboveZero(int value) {
    // A byte's range without 0: 1 to 255.
    return value > 0 && value <= 255;
}

// An editable box whose typed text is never added to the list; editTextChanged fires both for
// typing and for picking a listed item.
QComboBox* typedChoices(QWidget* parent, std::initializer_list<const char*> choices) {
    auto* box = new QComboBox(parent);
    box->setEditable(true);
    box->setInsertPolicy(QComboBox::NoInsert);
    for (const char* choice : choices)
        box->addItem(QString::fromLatin1(choice));
    return box;
}

}  // namespace

TMetroEventDlg::TMetroEventDlg(const TMidiSeq& seq, QWidget* parent)
    : TEventDlgBase(seq, parent), event_(std::make_unique<TMetroEvent>()) {
    setWindowTitle(QStringLiteral("Time Signature"));
    setEditedEvent(event_.get());

    auto* notated = new QGroupBox(QStringLiteral("Time Signature (as it would be notated)"), this);
    numerator_ = new QLineEdit(notated);
    denominator_ = new TNumberSpin(notated);
    // The denominator is only stepped, never typed, so power_ stays within 0 to 14.
    denominator_->SetTypingAllowed(false);
    auto* notatedForm = new QFormLayout(notated);
    notatedForm->addRow(QStringLiteral("Numerator"), numerator_);
    notatedForm->addRow(QStringLiteral("Denominator"), denominator_);

    clocks_ = typedChoices(this, {"36", "24", "12"});
    thirtySeconds_ = typedChoices(this, {"8"});
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Midi Clocks in a Metronome Click"), clocks_);
    form->addRow(QStringLiteral("Notated 32nd notes in a Midi quarter note "), thirtySeconds_);
    body()->addWidget(notated);
    body()->addLayout(form);

    connect(numerator_, &QLineEdit::textEdited, this, &TMetroEventDlg::updateOk);
    connect(clocks_, &QComboBox::editTextChanged, this, &TMetroEventDlg::updateOk);
    connect(thirtySeconds_, &QComboBox::editTextChanged, this, &TMetroEventDlg::updateOk);
    connect(denominator_, &TNumberSpin::stepped, this, [this](int steps) {
        // A step of several is clamped; power 13 stepped by +3 stops at 14.
        power_ = std::clamp(power_ + steps, 0, LargestPower);
        showDenominator();
    });
    showFields();
}

TMetroEventDlg::~TMetroEventDlg() = default;

void TMetroEventDlg::showFields() {
    numerator_->setText(QString::number(event_->Numerator()));
    // An event whose power is above 14 is shown at 14, and storeFields would store 14.
    power_ = std::min<int>(event_->DenominatorPower(), LargestPower);
    showDenominator();
    clocks_->setEditText(QString::number(event_->ClocksPerClick()));
    thirtySeconds_->setEditText(QString::number(event_->ThirtySecondsPerQuarter()));
    updateOk();
}

void TMetroEventDlg::showDenominator() {
    denominator_->ShowText(QString::number(NoteValueOfPower(power_)));
    // Each arrow is turned off at its end of the range, at 14 and at 0.
    denominator_->SetStepLimits(power_<LargestPower, power_> 0);
}

void TMetroEventDlg::updateOk() {
    setOkEnabled(isByteAboveZero(fieldNumber(numerator_->text())) &&
                 isByteAboveZero(fieldNumber(clocks_->currentText())) &&
                 isByteAboveZero(fieldNumber(thirtySeconds_->currentText())));
}

void TMetroEventDlg::storeFields() {
    // Four data bytes. The numerator and clocks go through setters; the power and the 32nd notes
    // are written straight into MetaData[2] and MetaData[0].
    event_->MetaLength = 4;
    event_->SetNumerator(fieldNumber(numerator_->text()));
    event_->MetaData[2] = static_cast<uint8_t>(power_);
    event_->SetClocksPerClick(fieldNumber(clocks_->currentText()));
    event_->MetaData[0] = static_cast<uint8_t>(fieldNumber(thirtySeconds_->currentText()));
    // Runs after every field is written, with the song's division.
    event_->Recompute(Seq().Division);
}

}  // namespace cadenzo
