/*
 * Edits one key-signature meta event held by the dialog: MetaData[0] is the mode (1 for minor) and
 * MetaData[1] the signed count. Each control writes the event through setKey and then refreshes
 * the others from it. showGroup sets the count, the sharp and flat buttons and the Minor box;
 * showKeyName selects the matching name. The name list holds the 15 major keys at indexes 0 to 14,
 * then the 15 minor keys at 15 to 29, each ordered from seven flats to seven sharps, so index and
 * count convert by a fixed offset.
 */
#include "apps/cadenzo/dialogs/KeyEventDlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>
#include <cstdlib>

#include "core/TrackEvent.h"
#include "core/ValueDisplay.h"

namespace cadenzo {

namespace {

// Key names from 7 flats to 7 sharps.
const char* const majorKeys[15] = {"Cb", "Gb", "Db", "Ab", "Eb", "Bb", "F", "C",
                                   "G",  "D",  "A",  "E",  "B",  "F#", "C#"};
// Each minor key sits in the same slot as its relative major with the same count; slot 7 holds C
// and A.
const char* const minorKeys[15] = {"Ab", "Eb", "Bb", "F",  "C",  "G",  "D", "A",
                                   "E",  "B",  "F#", "C#", "G#", "D#", "A#"};
// A typed count runs from 0 to 127, and the Flats button makes it -127 to -1.
constexpr int LargestCount = 127;  // the count is a signed byte

}  // namespace

TKeyEventDlg::TKeyEventDlg(const TMidiSeq& seq, QWidget* parent)
    : TEventDlgBase(seq, parent), event_(std::make_unique<TMetaEvent>(mtKeySignature)) {
    setWindowTitle(QStringLiteral("Key Signature"));
    // Two data bytes: the mode and the count.
    event_->MetaLength = 2;
    setEditedEvent(event_.get());

    keyName_ = new QComboBox(this);
    for (const char* key : majorKeys)
        keyName_->addItem(QString::fromLatin1(key) + QStringLiteral(" Major"));
    for (const char* key : minorKeys)
        keyName_->addItem(QString::fromLatin1(key) + QStringLiteral(" Minor"));
    // All 15 keys of one mode fit without scrolling.
    keyName_->setMaxVisibleItems(15);
    auto* keyForm = new QFormLayout;
    keyForm->addRow(QStringLiteral("Key Name"), keyName_);

    auto* group = new QGroupBox(QStringLiteral("Number of Sharps/Flats"), this);
    count_ = new QLineEdit(group);
    count_->setMaximumWidth(count_->fontMetrics().horizontalAdvance(QStringLiteral("00000")) + 12);
    sharpsButton_ = new QRadioButton(QStringLiteral("Sharps"), group);
    flatsButton_ = new QRadioButton(QStringLiteral("Flats"), group);
    // Neither is checked for a key without sharps or flats.
    sharpsButton_->setAutoExclusive(false);
    // signChosen sets both buttons itself, so they still act as a pair when clicked.
    flatsButton_->setAutoExclusive(false);
    minor_ = new QCheckBox(QStringLiteral("Minor"), group);
    auto* groupLayout = new QHBoxLayout(group);
    groupLayout->addWidget(count_);
    groupLayout->addWidget(sharpsButton_);
    groupLayout->addWidget(flatsButton_);
    groupLayout->addSpacing(12);
    groupLayout->addWidget(minor_);
    groupLayout->addStretch(1);

    body()->addLayout(keyForm);
    body()->addWidget(group);

    connect(keyName_, &QComboBox::activated, this, &TKeyEventDlg::keyChosen);
    connect(count_, &QLineEdit::textEdited, this, &TKeyEventDlg::countTyped);
    connect(sharpsButton_, &QRadioButton::clicked, this, [this] { signChosen(false); });
    connect(flatsButton_, &QRadioButton::clicked, this, [this] { signChosen(true); });
    // Minor keeps the count and changes only the mode, so the name moves to the relative key; 3
    // sharps goes from A Major to F# Minor.
    connect(minor_, &QCheckBox::clicked, this, [this](bool on) {
        setKey(Sharps(), on);
        showKeyName();
    });
    showFields();
}

TKeyEventDlg::~TKeyEventDlg() = default;

int TKeyEventDlg::Sharps() const {
    // The count byte is read as signed, so 0xFD gives -3, three flats.
    return static_cast<int8_t>(event_->MetaData[1]);
}

bool TKeyEventDlg::IsMinor() const {
    return event_->MetaData[0] == 1;
}

void TKeyEventDlg::setKey(int sharps, bool minor) {
    // The count is stored as its two's-complement byte, and the mode as 1 or 0.
    event_->MetaData[1] = static_cast<uint8_t>(static_cast<int8_t>(sharps));
    event_->MetaData[0] = minor ? 1 : 0;
}

void TKeyEventDlg::showFields() {
    showGroup(false);
    showKeyName();
}

void TKeyEventDlg::showGroup(bool keepSignAtZero) {
    const int sharps = Sharps();
    // While a count is being typed the field is left alone, so the user's text is not rewritten
    // under the cursor.
    if (!typingCount_) count_->setText(QString::number(std::abs(sharps)));
    // keepSignAtZero is true only from signChosen; at count 0 the buttons then keep the choice
    // just made instead of both being cleared.
    if (sharps != 0 || !keepSignAtZero) {
        sharpsButton_->setChecked(sharps > 0);
        flatsButton_->setChecked(sharps < 0);
    }
    minor_->setChecked(IsMinor());
}

void TKeyEventDlg::showKeyName() {
    const int sharps = Sharps();
    const bool named = sharps >= -7 && sharps <= 7;
    // The index is the count plus 7 for major, or plus 22 for minor. -2 major gives 5, Bb; -2
    // minor gives 20, minorKeys[5], G. Counts beyond seven give -1, no selection.
    keyName_->setCurrentIndex(named ? sharps + (IsMinor() ? 22 : 7) : -1);
}

void TKeyEventDlg::keyChosen(int index) {
    if (index < 0) return;
    // Indexes 0 to 14 are major with count index-7; 15 to 29 are minor with count index-22, so 26
    // gives 4 sharps, C# Minor.
    if (index < 15)
        setKey(index - 7, false);
    else
        setKey(index - 22, true);
    showGroup(false);
    showKeyName();
}

void TKeyEventDlg::countTyped(const QString& text) {
    int count = 0;
    // Text that does not parse, or lies outside 0 to 127, leaves the event and the other controls
    // unchanged.
    if (!ParseTrimmed(text.toStdString(), count) || count < 0 || count > LargestCount) return;
    // The sign comes from the Flats button: with Flats checked, typing 4 stores -4.
    setKey(flatsButton_->isChecked() ? -count : count, IsMinor());
    typingCount_ = true;  // the count stays as typed
    showGroup(false);
    typingCount_ = false;
    showKeyName();
}

void TKeyEventDlg::signChosen(bool flats) {
    int sharps = Sharps();
    // The sign flips only when it points the other way; 3 sharps followed by Flats gives -3, while
    // a count of 0 stays 0.
    if ((flats && sharps > 0) || (!flats && sharps < 0)) sharps = -sharps;
    setKey(sharps, IsMinor());
    // With no sharps or flats yet the choice stays, for the count typed next.
    sharpsButton_->setChecked(!flats);
    flatsButton_->setChecked(flats);
    showGroup(true);
    showKeyName();
}

}  // namespace cadenzo
