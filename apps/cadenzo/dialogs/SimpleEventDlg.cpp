/*
 * Edits the small fixed-size meta events on one of three stacked pages chosen by meta type. The
 * pages are a number spin for sequence number, channel prefix and port; an empty page for any
 * other type; and five SMPTE spins. showFields picks the page and loads it. storeFields writes
 * back according to the page on show, setting MetaLength to match, and leaves the event's data
 * alone on the empty page.
 */
#include "apps/cadenzo/dialogs/SimpleEventDlg.h"

#include <QFormLayout>
#include <QLabel>
#include <QSpinBox>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "core/TrackEvent.h"

namespace cadenzo {

namespace {

// These values match the order in which the constructor adds the pages.
enum { pageNumber = 0, pageTimeOnly = 1, pageSmpte = 2 };

// The largest number of each numbered type.
int largestNumber(int metaType) {
    // Sets the upper limit of the number spin; any type not named here gets 127.
    switch (metaType) {
        case mtSequenceNumber:
            return 16383;
        case mtChannelPrefix:
            return 15;
        default:
            return 127;
    }
}

}  // namespace

TSimpleEventDlg::TSimpleEventDlg(const TMidiSeq& seq, QWidget* parent)
    : TEventDlgBase(seq, parent), event_(std::make_unique<TMetaEvent>(mtSequenceNumber)) {
    setWindowTitle(QStringLiteral("Simple Event"));
    setEditedEvent(event_.get());
    pages_ = new QStackedWidget(this);

    auto* numberPage = new QWidget(pages_);
    numberLabel_ = new QLabel(numberPage);
    number_ = new QSpinBox(numberPage);
    // The buddy lets the label's mnemonic move focus to the spin.
    numberLabel_->setBuddy(number_);
    auto* numberForm = new QFormLayout(numberPage);
    numberForm->setContentsMargins(0, 0, 0, 0);
    numberForm->addRow(numberLabel_, number_);
    pages_->addWidget(numberPage);

    // The empty page, where only the base dialog's fields are edited.
    pages_->addWidget(new QWidget(pages_));

    auto* smptePage = new QWidget(pages_);
    auto* smpteForm = new QFormLayout(smptePage);
    smpteForm->setContentsMargins(0, 0, 0, 0);
    const char* const parts[5] = {"Hour", "Minute", "Second", "Frame", "Subframe"};
    for (size_t i = 0; i < smpte_.size(); ++i) {
        smpte_[i] = new QSpinBox(smptePage);
        // Each SMPTE part accepts any byte value.
        smpte_[i]->setRange(0, 255);
        smpteForm->addRow(QString::fromLatin1(parts[i]), smpte_[i]);
    }
    pages_->addWidget(smptePage);

    body()->addWidget(pages_);
    body()->addStretch(1);
    showFields();
}

TSimpleEventDlg::~TSimpleEventDlg() = default;

void TSimpleEventDlg::SetInserting(bool inserting) {
    inserting_ = inserting;
    // showFields reads inserting_ again each time it sets the caption.
    setWindowTitle(MetaCaption(event_->MetaType, inserting_));
}

int TSimpleEventDlg::Page() const {
    return pages_->currentIndex();
}

void TSimpleEventDlg::showFields() {
    const int type = event_->MetaType;
    setWindowTitle(MetaCaption(type, inserting_));
    if (type == mtSequenceNumber || type == mtChannelPrefix || type == mtPort) {
        QString label = QString::fromStdString(MetaTypeName(static_cast<uint8_t>(type)));
        // Channel prefix and port get " Number" appended to their type name; sequence number keeps
        // its name alone.
        if (type != mtSequenceNumber) label += QStringLiteral(" Number");
        numberLabel_->setText(label);
        number_->setRange(0, largestNumber(type));
        // A sequence number uses two bytes and the other types one, so the mask keeps just those
        // bits of MetaValue.
        const uint32_t mask = type == mtSequenceNumber ? 0xFFFF : 0xFF;
        number_->setValue(static_cast<int>(event_->MetaValue() & mask));
        pages_->setCurrentIndex(pageNumber);
    } else if (type == mtSmpteOffset) {
        // The bytes are held last first: MetaData[4] is the hour.
        for (size_t i = 0; i < smpte_.size(); ++i)
            smpte_[i]->setValue(event_->MetaData[4 - i]);
        pages_->setCurrentIndex(pageSmpte);
    } else {
        pages_->setCurrentIndex(pageTimeOnly);
    }
}

void TSimpleEventDlg::storeFields() {
    const int type = event_->MetaType;
    if (Page() == pageNumber) {
        // The length matches the mask in showFields: 2 bytes for a sequence number, 1 otherwise.
        event_->MetaLength = type == mtSequenceNumber ? 2 : 1;
        event_->SetMetaValue(static_cast<uint32_t>(number_->value()));
    } else if (Page() == pageSmpte) {
        event_->MetaLength = 5;
        for (size_t i = 0; i < smpte_.size(); ++i)
            event_->MetaData[4 - i] = static_cast<uint8_t>(smpte_[i]->value());
    }
}

}  // namespace cadenzo
