#include "apps/cadenzo/dialogs/FileProperties.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

#include "apps/cadenzo/dialogs/EventDlgBase.h"
#include "core/ValueDisplay.h"
#include "seq/MidiSeq.h"

namespace cadenzo {

namespace {

// chosenDivision refuses any division below this and names the whole range in its message.
constexpr int SmallestDivision = 24;
constexpr int LargestDivision = 0x7FFF;  // the file header's 15 bits of ticks per quarter

// A sunken label whose text can be selected with the mouse but not edited, for the values the
// dialog only shows.
QLabel* readOnlyPanel(QWidget* parent) {
    auto* panel = new QLabel(parent);
    panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    panel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    panel->setMargin(2);
    return panel;
}

}  // namespace

// Any format number outside 0 to 2 gets the invalid text rather than failing.
QString MidiFormatText(int format) {
    switch (format) {
        case 0:
            return QStringLiteral("0 - single multi-channel track");
        case 1:
            return QStringLiteral("1- multiple \"simultaneous\" tracks");
        case 2:
            return QStringLiteral("2 - multiple multi-channel tracks (not supported)");
        default:
            return QStringLiteral("Invalid Midi Format");
    }
}

TFilePropertiesForm::TFilePropertiesForm(TMidiSeq& seq, QWidget* parent)
    : QDialog(parent), seq_(seq) {
    setWindowTitle(QStringLiteral("File Properties"));
    // True only for a Yes answer; every other way of closing the box counts as No.
    Confirm = [this](const QString& question) {
        return QMessageBox::question(this, windowTitle(), question,
                                     QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
    };
    Inform = [this](const QString& message) {
        QMessageBox::information(this, windowTitle(), message);
    };

    format_ = readOnlyPanel(this);
    format_->setText(MidiFormatText(seq.Format));
    trackCount_ = readOnlyPanel(this);
    trackCount_->setText(QString::number(seq.TrackCount()));
    division_ = new QComboBox(this);
    division_->setEditable(true);
    // NoInsert keeps typed values out of the list, so the five offered divisions stay the only
    // items; the typed text is read back through currentText.
    division_->setInsertPolicy(QComboBox::NoInsert);
    for (int choice : {96, 192, 240, 480, 768})
        division_->addItem(QString::number(choice));
    // The song's own division shows even when it is not one of the offered choices, such as 120.
    division_->setEditText(QString::number(seq.Division));
    copyright_ = new QLineEdit(this);
    copyright_->setText(ShownFileText(seq.Conductor().Copyright));
    // Room for about 36 average characters.
    copyright_->setMinimumWidth(copyright_->fontMetrics().averageCharWidth() * 36);
    copyrightSign_ = new QPushButton(QString(QChar(0xA9)), this);
    // Without auto-default, the sign button does not become the default button when it has focus,
    // so Enter keeps going to OK.
    copyrightSign_->setAutoDefault(false);
    // The width is the button's height plus 6, keeping it nearly square.
    copyrightSign_->setFixedWidth(copyrightSign_->sizeHint().height() + 6);
    auto* copyrightRow = new QHBoxLayout;
    copyrightRow->addWidget(copyright_, 1);
    copyrightRow->addWidget(copyrightSign_);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Format"), format_);
    form->addRow(QStringLiteral("Number of Tracks"), trackCount_);
    form->addRow(QStringLiteral("Division"), division_);
    form->addRow(QStringLiteral("Copyright"), copyrightRow);

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok = buttons->addButton(QStringLiteral("&OK"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("&Cancel"), QDialogButtonBox::RejectRole);
    ok->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &TFilePropertiesForm::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &TFilePropertiesForm::reject);
    connect(copyrightSign_, &QPushButton::clicked, this, &TFilePropertiesForm::putCopyrightSign);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addSpacing(6);
    layout->addWidget(buttons);
}

// Puts "© " before the existing text (a second sign if one is already there). Setting the cursor
// to 2 places it just after the sign and space, so typing continues there.
void TFilePropertiesForm::putCopyrightSign() {
    copyright_->setText(QChar(0xA9) + QStringLiteral(" ") + copyright_->text());
    copyright_->setFocus(Qt::OtherFocusReason);
    copyright_->setCursorPosition(2);
}

// Returns the typed division only when it is a whole number from 24 to 32767, differs from the
// song's, passes FitsDivision, and, when smaller or not a whole multiple, the user agrees.
// Otherwise it returns 0, and every refusal except "same as now" is told through Inform. Traces
// with current 480: 960 is a multiple and is returned without a question; 720 leaves 240, so the
// user is asked; 240 is smaller, so the user is asked.
int TFilePropertiesForm::chosenDivision() {
    const int current = seq_.Division;
    int wanted = 0;
    if (!ParseInteger(division_->currentText().trimmed().toStdString(), wanted) ||
        wanted < SmallestDivision || wanted > LargestDivision) {
        Inform(QStringLiteral("The division must be a whole number from %1 to %2; it stays %3.")
                   .arg(SmallestDivision)
                   .arg(LargestDivision)
                   .arg(current));
        return 0;
    }
    // An unchanged division returns 0 silently, which accept reads as no division change.
    if (wanted == current) return 0;
    if (!seq_.FitsDivision(wanted)) {
        Inform(QStringLiteral("%1; the division stays %2.").arg(BeyondLastTickText).arg(current));
        return 0;
    }
    if (wanted < current) {
        const QString question =
            QStringLiteral(
                "Reducing the divison from %1 to %2 may result in a loss of timing, do you want "
                "to change division anyway")
                .arg(current)
                .arg(wanted);
        return Confirm(question) ? wanted : 0;
    }
    // Only an increase reaches here; a whole multiple keeps every tick time exact, anything else
    // is asked about.
    if (wanted % current != 0) {
        const QString question =
            QStringLiteral(
                "Changing the divison from %1 to %2 may result in the unrecoverable loss of "
                "timing information, do you want to change division anyway")
                .arg(current)
                .arg(wanted);
        return Confirm(question) ? wanted : 0;
    }
    return wanted;
}

void TFilePropertiesForm::accept() {
    const int division = chosenDivision();
    TTrack& conductor = seq_.Conductor();
    const std::string copyright = StoredFileText(copyright_->text(), conductor.Copyright);
    // Changed() and ShowFileProperties read this after the dialog closes.
    changed_ = division != 0 || copyright != conductor.Copyright;
    // With nothing different the song is not touched, so no edit is opened.
    if (!changed_) {
        QDialog::accept();
        return;
    }
    {
        // The edit handle lives until the closing brace, so both changes are made inside it and it
        // ends before the dialog closes.
        auto edit = seq_.Edit(ukSetFileProperties);
        seq_.SetTrackString(conductor, tsCopyright, copyright);
        if (division) {
            // Rescaling, the new division and the rebuilt reference tracks, as the event list
            // would do them; the history of the old timing is cleared.
            seq_.SetViewMode(vmEventList);
            seq_.SetDivision(division);
            // After the division is set, the view goes back to the mode the user had chosen.
            seq_.SetViewMode(seq_.UserViewMode);
        }
    }
    QDialog::accept();
}

// Runs modally on the stack; Cancel, or OK with nothing changed, gives false.
bool ShowFileProperties(QWidget* parent, TMidiSeq& seq) {
    TFilePropertiesForm form(seq, parent);
    return form.exec() == QDialog::Accepted && form.Changed();
}

}  // namespace cadenzo
