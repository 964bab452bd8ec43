/*
 * Edits one system-exclusive event through a hexadecimal memo field that owns the message being
 * edited, and shows a description of the message plus buttons to load and save ".syx" files. The
 * constructor hands the base dialog the memo's own event, so the base class copies the edited
 * event in and out of that field. showFields redraws the memo, the caption and the description.
 * The memo's messageRead signal and loading a file both end in messageRead, which keeps the
 * description and OK in step with the bytes. TProprietaryForm is a separate read-only hexadecimal
 * viewer of a meta event's text bytes.
 */
#include "apps/cadenzo/dialogs/SysExEventDlg.h"

#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <exception>

#include "apps/widgets/SaveFileDialog.h"
#include "apps/widgets/SysExMemoEdit.h"
#include "core/TrackEvent.h"
#include "seq/MidiSeq.h"

namespace cadenzo {

TSysExEventDlg::TSysExEventDlg(const TMidiSeq& seq, QWidget* parent) : TEventDlgBase(seq, parent) {
    setWindowTitle(QStringLiteral("System Exclusive"));
    // The default Inform shows a warning box captioned with the dialog's title. A test can replace
    // it after construction, since only LoadFile and SaveFile call it, and only when a file fails.
    Inform = [this](const QString& message) { QMessageBox::warning(this, windowTitle(), message); };
    data_ = new TSysExMemoEdit(this);
    // The edited event is the memo's own message, so what the base class loads and stores is
    // exactly what the memo shows and parses.
    setEditedEvent(&data_->Event());
    auto* dataLabel = new QLabel(QStringLiteral("Data"), this);
    dataLabel->setBuddy(data_);

    description_ = new QLabel(this);
    description_->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    description_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    description_->setMinimumHeight(description_->fontMetrics().height() + 8);
    auto* descriptionRow = new QHBoxLayout;
    descriptionRow->addWidget(new QLabel(QStringLiteral("Description"), this));
    descriptionRow->addWidget(description_, 1);

    auto* loadButton = new QPushButton(QStringLiteral("&Load"), this);
    auto* saveButton = new QPushButton(QStringLiteral("&Save"), this);
    // Not auto-default, so giving Load or Save the focus does not make Return press them instead
    // of the dialog's default button.
    loadButton->setAutoDefault(false);
    saveButton->setAutoDefault(false);
    auto* fileRow = new QHBoxLayout;
    fileRow->addWidget(loadButton);
    fileRow->addWidget(saveButton);
    fileRow->addStretch(1);

    body()->addWidget(dataLabel);
    body()->addWidget(data_, 1);
    body()->addLayout(descriptionRow);
    body()->addLayout(fileRow);
    resize(460, 300);

    connect(data_, &TSysExMemoEdit::messageRead, this, &TSysExEventDlg::messageRead);
    connect(loadButton, &QPushButton::clicked, this, &TSysExEventDlg::load);
    connect(saveButton, &QPushButton::clicked, this, &TSysExEventDlg::save);
    // Run once here so the caption, description and OK state already match the memo's message when
    // the dialog first appears.
    showFields();
}

TSysExEventDlg::~TSysExEventDlg() = default;

void TSysExEventDlg::showFields() {
    const TSysExEvent& message = data_->Event();
    // A message with no bytes is taken as a new event, hence the "New" caption.
    setWindowTitle(message.SysExLength > 0 ? QStringLiteral("System Exclusive")
                                           : QStringLiteral("New System Exclusive"));
    // The base class copied the event into the field's own message: show it.
    data_->ShowMessage();
    messageRead();
}

void TSysExEventDlg::messageRead() {
    const TSysExEvent& message = data_->Event();
    // Text without a leading F0 gets a fixed explanation instead of the event's description, and
    // OK stays off whatever the other bytes are.
    if (data_->LastReading() == TSysExMemoEdit::rdNoStartF0) {
        description_->setText(QStringLiteral("A system-exclusive message begins with F0"));
        setOkEnabled(false);
        return;
    }
    description_->setText(QString::fromStdString(message.Description(Env())));
    // OK follows completeness only: a message that starts with F0 but has no closing F7 yet is
    // described but cannot be accepted.
    setOkEnabled(message.IsComplete());
}

bool TSysExEventDlg::LoadFile(const QString& path) {
    // The file is read into a separate event first, so a file that throws leaves the edited
    // message untouched.
    TSysExEvent loaded;
    try {
        loaded.LoadFromFile(path.toStdString());
    } catch (const std::exception& error) {
        Inform(QString::fromStdString(error.what()));
        return false;
    }
    // Time, port and flags stay those of the event being edited.
    data_->Event().SetData(loaded.Bytes());
    data_->ShowMessage();
    messageRead();
    return true;
}

bool TSysExEventDlg::SaveFile(const QString& path) {
    try {
        data_->Event().SaveToFile(path.toStdString());
    } catch (const std::exception& error) {
        Inform(QString::fromStdString(error.what()));
        return false;
    }
    return true;
}

void TSysExEventDlg::load() {
    const QString path = QFileDialog::getOpenFileName(
        this, QStringLiteral("Load"), QString(), QStringLiteral("System Exclusive Files (*.syx)"));
    // An empty path means the user cancelled the file dialog, so nothing is loaded.
    if (!path.isEmpty()) LoadFile(path);
}

void TSysExEventDlg::save() {
    const QString path = TSaveFileDialog::Ask(this, QStringLiteral("Save"),
                                              QStringLiteral("System Exclusive"), {"syx"});
    // An empty path is skipped, so nothing is written.
    if (!path.isEmpty()) SaveFile(path);
}

// --- TProprietaryForm ---------------------------------------------------------------------

TProprietaryForm::TProprietaryForm(const TTrackEvent& event, QWidget* parent)
    : QWidget(parent, Qt::Tool) {
    setWindowTitle(QStringLiteral("Proprietary Event Properties"));
    // Deleted on close, so whoever opens the viewer need not keep or free it.
    setAttribute(Qt::WA_DeleteOnClose);
    view_ = new QPlainTextEdit(this);
    view_->setReadOnly(true);
    view_->setWordWrapMode(QTextOption::WordWrap);
    QFont fixed = view_->font();
    fixed.setFamily(QStringLiteral("monospace"));
    fixed.setStyleHint(QFont::TypeWriter);
    view_->setFont(fixed);
    // Only a string event's bytes are shown; any other event leaves the view empty. The text is
    // read as raw bytes rather than as characters.
    if (const auto* text = dynamic_cast<const TStringEvent*>(&event)) {
        const auto* bytes = reinterpret_cast<const uint8_t*>(text->Text.data());
        view_->setPlainText(HexBytesText({bytes, text->Text.size()}));
    }
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view_);
    resize(360, 160);
}

QString TProprietaryForm::Text() const {
    return view_->toPlainText();
}

void TProprietaryForm::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // Losing activation closes the window, and with WA_DeleteOnClose that also deletes it. The
    // base handler runs first so Qt's own handling of the event is kept.
    if (event->type() == QEvent::ActivationChange && !isActiveWindow()) close();
}

}  // namespace cadenzo
