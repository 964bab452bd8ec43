/*
 * A form for one snap setting, mirrored into snap_: interval, nearest or next type, triplets,
 * offset, and shuffle interval and amount. Load fills the controls with filling_ set, so their
 * change signals do not write back. After that, each control change calls store(), which rewrites
 * every field of snap_ from the controls and emits changed(). The Hide setters only change
 * visibility; hidden controls still feed store().
 */
#include "apps/widgets/SnapSyncPage.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace cadenzo {

TSnapSyncPage::TSnapSyncPage(bool notesOnly, bool allowCustom, QWidget* parent)
    : QWidget(parent), notesOnly_(notesOnly), allowCustom_(allowCustom) {
    setObjectName("snapSyncPage");
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    interval_ = new QComboBox;
    interval_->setObjectName("snapInterval");
    // The list ends at custom when that is allowed, else at quarter for notesOnly, else at
    // measure. With both flags set, the skip below drops everything between quarter and custom.
    // Each item carries its interval value as data, so positions need not match values.
    const int last = allowCustom ? siCustom : notesOnly ? siQuarter : siMeasure;
    for (int i = siThirtySecond; i <= last; ++i) {
        if (notesOnly && i > siQuarter && i != siCustom) continue;
        interval_->addItem(SnapIntervalName(i), i);
    }
    form->addRow("Interval", interval_);
    layout->addLayout(form);

    typeGroup_ = new QGroupBox("Type");
    auto* typeLayout = new QHBoxLayout(typeGroup_);
    type_ = new QButtonGroup(this);
    auto* nearest = new QRadioButton("Nearest");
    auto* next = new QRadioButton("Next");
    type_->addButton(nearest, 0);
    type_->addButton(next, 1);
    typeLayout->addWidget(nearest);
    typeLayout->addWidget(next);
    layout->addWidget(typeGroup_);

    triplets_ = new QCheckBox("Triplets");
    triplets_->setObjectName("snapTriplets");
    layout->addWidget(triplets_);

    auto* offsetRow = new QHBoxLayout;
    offsetLabel_ = new QLabel("Offset");
    offset_ = new QLineEdit("0");
    offset_->setObjectName("snapOffset");
    // Offset accepts integers from -1000000 to 1000000.
    offset_->setValidator(new QIntValidator(-1000000, 1000000, offset_));
    offsetRow->addWidget(offsetLabel_);
    offsetRow->addWidget(offset_);
    layout->addLayout(offsetRow);

    auto* shuffleGroup = new QGroupBox("Shuffle");
    auto* shuffleLayout = new QHBoxLayout(shuffleGroup);
    shuffleInterval_ = new QComboBox;
    // These items carry no data; store reads the index plus one as the interval, and Load sets the
    // interval minus one.
    for (int i = siThirtySecond; i <= siQuarter; ++i)
        shuffleInterval_->addItem(SnapIntervalName(i));
    shuffle_ = new QSpinBox;
    shuffle_->setObjectName("snapShuffle");
    // Shuffle amount ranges from -29 to 29.
    shuffle_->setRange(-29, 29);
    shuffle_->setValue(0);
    shuffleLayout->addWidget(shuffleInterval_);
    shuffleLayout->addWidget(shuffle_);
    layout->addWidget(shuffleGroup);
    layout->addStretch();

    // Runs before the connections are made, so filling the controls with the default snap_ emits
    // nothing.
    Load(snap_);
    connect(interval_, &QComboBox::currentIndexChanged, this, [this] {
        showTriplets();
        store();
    });
    connect(type_, &QButtonGroup::idClicked, this, [this] { store(); });
    connect(triplets_, &QCheckBox::toggled, this, [this] { store(); });
    connect(offset_, &QLineEdit::textEdited, this, [this] { store(); });
    connect(shuffleInterval_, &QComboBox::currentIndexChanged, this, [this] { store(); });
    connect(shuffle_, &QSpinBox::valueChanged, this, [this] { store(); });
}

void TSnapSyncPage::SetHideType(bool hide) {
    typeGroup_->setVisible(!hide);
}

void TSnapSyncPage::SetHideOffset(bool hide) {
    offsetLabel_->setVisible(!hide);
    offset_->setVisible(!hide);
}

void TSnapSyncPage::Load(const TSnap& snap) {
    filling_ = true;
    snap_.Assign(snap);
    // An interval missing from the list, e.g. custom when it is not offered, falls back to
    // quarter.
    int at = interval_->findData(int(snap.Interval));
    interval_->setCurrentIndex(at < 0 ? interval_->findData(int(siQuarter)) : at);
    type_->button(snap.SnapToNext ? 1 : 0)->setChecked(true);
    triplets_->setChecked(snap.Triplets);
    offset_->setText(QString::number(snap.Offset));
    // A shuffle interval outside thirty-second to quarter falls back to eighth.
    const int shuffleInterval =
        snap.ShuffleInterval >= siThirtySecond && snap.ShuffleInterval <= siQuarter
            ? int(snap.ShuffleInterval)
            : int(siEighth);
    shuffleInterval_->setCurrentIndex(shuffleInterval - 1);
    shuffle_->setValue(snap.Shuffle);
    // Called directly because currentIndexChanged, and the showTriplets call it triggers, does not
    // fire when the index stays the same.
    showTriplets();
    filling_ = false;
}

// Triplets only mean something for the note intervals.
void TSnapSyncPage::showTriplets() {
    const int interval = interval_->currentData().toInt();
    // A hidden triplets box still keeps its checked state, and store() still reads it.
    triplets_->setVisible(interval >= siThirtySecond && interval <= siQuarter);
}

void TSnapSyncPage::store() {
    // Skips the writes caused by Load's own control updates.
    if (filling_) return;
    snap_.Interval = static_cast<uint8_t>(interval_->currentData().toInt());
    snap_.SnapToNext = type_->checkedId() == 1;
    snap_.Triplets = triplets_->isChecked();
    // An empty or partial entry such as "-" reads as 0.
    snap_.Offset = offset_->text().toInt();
    snap_.ShuffleInterval = static_cast<uint8_t>(shuffleInterval_->currentIndex() + 1);
    snap_.Shuffle = shuffle_->value();
    emit changed();
}

}  // namespace cadenzo
