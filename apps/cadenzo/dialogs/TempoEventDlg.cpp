/*
 * Edits one tempo event as two linked fields: beats per minute and microseconds per quarter note.
 * Each edit in one field is parsed. When it gives a tempo that fits the event, the tempo is stored
 * in the owned event and the other field is rewritten from it; the field being typed in is never
 * rewritten. read_ records whether the last text could be read, and updateOk combines it with the
 * event's whole-number BPM to enable OK.
 */
#include "apps/cadenzo/dialogs/TempoEventDlg.h"

#include <QFormLayout>
#include <QLineEdit>
#include <QVBoxLayout>
#include <cmath>

#include "core/TrackEvent.h"
#include "core/ValueDisplay.h"

namespace cadenzo {

namespace {

constexpr double MicrosecondsPerMinute = 60000000.0;
constexpr int64_t LargestTempo = 0xFFFFFF;  // three bytes of microseconds

}  // namespace

TTempoEventDlg::TTempoEventDlg(const TMidiSeq& seq, QWidget* parent)
    : TEventDlgBase(seq, parent), event_(std::make_unique<TTempoEvent>()) {
    setWindowTitle(QStringLiteral("Tempo Properties"));
    setEditedEvent(event_.get());
    bpm_ = new QLineEdit(this);
    microseconds_ = new QLineEdit(this);
    auto* form = new QFormLayout;
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    form->addRow(QStringLiteral("Tempo (in Beats per Minute)"), bpm_);
    form->addRow(QStringLiteral("Tempo (in Microseconds per Midi quarter-note)"), microseconds_);
    body()->addLayout(form);
    connect(bpm_, &QLineEdit::textEdited, this, &TTempoEventDlg::bpmTyped);
    connect(microseconds_, &QLineEdit::textEdited, this, &TTempoEventDlg::microsecondsTyped);
    showFields();
}

TTempoEventDlg::~TTempoEventDlg() = default;

void TTempoEventDlg::showFields() {
    read_ = event_->MicrosecondsPerQuarter() > 0;
    showBpm();
    showMicroseconds();
    updateOk();
}

void TTempoEventDlg::showBpm() {
    const uint32_t us = event_->MicrosecondsPerQuarter();
    // A zero tempo leaves the field blank instead of dividing by zero; 500000 microseconds shows
    // as 120.
    bpm_->setText(us ? QString::asprintf("%.4g", MicrosecondsPerMinute / us) : QString());
}

void TTempoEventDlg::showMicroseconds() {
    // Written with "$" and hexadecimal digits, so 500000 appears as $7a120.
    microseconds_->setText(QString::asprintf("$%x", event_->MicrosecondsPerQuarter()));
}

void TTempoEventDlg::bpmTyped(const QString& text) {
    const QString trimmed = text.trimmed();
    double bpm = 0;
    bool integer = false;
    // A dot selects decimal parsing; without one the text must be a whole number. Anything
    // unreadable becomes 0, which the range check below rejects.
    if (trimmed.contains(QLatin1Char('.'))) {
        bool ok = false;
        bpm = trimmed.toDouble(&ok);
        if (!ok) bpm = 0;
    } else {
        int whole = 0;
        integer = ParseInteger(trimmed.toStdString(), whole);
        bpm = integer ? whole : 0;
    }
    // A tempo slower than about 3.6 beats a minute does not fit in the event's three bytes.
    const int64_t us = bpm > 0 ? std::llround(MicrosecondsPerMinute / bpm) : 0;
    read_ = us >= 1 && us <= LargestTempo;
    if (read_) {
        // A whole number goes through SetBPM. A fraction is stored as rounded microseconds: 120.5
        // gives llround(497925.3) = 497925.
        if (integer)
            event_->SetBPM(bpm);
        else
            event_->SetMicrosecondsPerQuarter(static_cast<uint32_t>(us));
        showMicroseconds();
    }
    updateOk();
}

void TTempoEventDlg::microsecondsTyped(const QString& text) {
    int us = 0;
    // Unreadable or out-of-range text leaves the event and the BPM field as they were; only OK is
    // switched off.
    read_ = ParseInteger(text.trimmed().toStdString(), us) && us >= 1 && us <= LargestTempo;
    if (read_) {
        event_->SetMicrosecondsPerQuarter(static_cast<uint32_t>(us));
        showBpm();
    }
    updateOk();
}

void TTempoEventDlg::updateOk() {
    const int bpm = event_->GetBPM();
    // read_ is needed as well because after bad text the event still holds the last good tempo,
    // which would otherwise pass the BPM test.
    setOkEnabled(read_ && bpm >= 4 && bpm < 10000);
}

}  // namespace cadenzo
