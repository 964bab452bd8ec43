/*
 * Builds two dialogs over the QS300 voice edit. The select dialog shows a library's folders as a
 * tree and the chosen folder's voices as a list. Choosing a voice auditions it through the
 * selection object; OK keeps it and Cancel undoes it. The copy dialog copies the current voice
 * into a target slot. When asked, it then assigns the two voices to two parts on one channel by
 * writing multi part values into the editor's memory. Tree and list items carry their folder or
 * file path as a string under a custom data role.
 */
#include "apps/cadenzo/xg/QS300Dialogs.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QSpinBox>
#include <QSplitter>
#include <QTreeWidget>

#include "apps/cadenzo/xg/XGEditorState.h"
#include "core/Errors.h"
#include "xg/QS300Edit.h"
#include "xg/XGMemory.h"

namespace cadenzo {
namespace {

// The role under which tree and list items keep their folder or file path.
constexpr int PathRole = Qt::UserRole + 1;

QString pathText(const std::filesystem::path& path) {
    return QString::fromStdString(path.string());
}

}  // namespace

// --- "Select QS300 Voice" -----------------------------------------------------------------------

TQS300SelectDialog::TQS300SelectDialog(TQS300Edit& voices, const std::filesystem::path& library,
                                       QWidget* parent)
    : QDialog(parent),
      voices_(voices),
      selection_(voices, library),
      folders_(new QTreeWidget),
      list_(new QListWidget),
      message_(new QLabel) {
    setObjectName("selectQS300Voice");
    setWindowTitle("Select QS300 Voice");
    folders_->setObjectName("folderTree");
    folders_->setHeaderHidden(true);
    list_->setObjectName("voiceList");
    message_->setObjectName("message");
    message_->setWordWrap(true);
    auto* splitter = new QSplitter;
    splitter->addWidget(folders_);
    splitter->addWidget(list_);
    splitter->setStretchFactor(1, 1);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    auto* layout = new QVBoxLayout(this);
    // Slots are shown counted from 1, so slot index 0 is voice 1.
    auto* hint = new QLabel(QString("Voices in %1. Choosing one plays it in the place of voice %2 "
                                    "on the module; OK keeps it there.")
                                .arg(pathText(library))
                                .arg(voices.CurrentSlot() + 1));
    hint->setWordWrap(true);
    layout->addWidget(hint);
    layout->addWidget(splitter, 1);
    layout->addWidget(message_);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(folders_, &QTreeWidget::currentItemChanged, this, [this] { showVoices(); });
    connect(list_, &QListWidget::currentRowChanged, this, [this] { voiceChosen(); });
    connect(list_, &QListWidget::itemDoubleClicked, this, [this] { accept(); });
    resize(560, 380);
    // Fills the tree at once. Making its first item current raises currentItemChanged, which fills
    // the voice list.
    Reload();
}

void TQS300SelectDialog::Reload() {
    // If clearing changes the current item, showVoices runs without a folder: it only clears the
    // list and drops the audition.
    folders_->clear();
    const TQS300LibraryFolder root = selection_.Folders();
    addFolder(nullptr, root);
    folders_->expandAll();
    // Item 0 is the library root, the only top-level item addFolder creates here.
    folders_->setCurrentItem(folders_->topLevelItem(0));
}

// Depth-first, so each folder's subfolders sit under it in the order the library lists them.
void TQS300SelectDialog::addFolder(QTreeWidgetItem* parent, const TQS300LibraryFolder& folder) {
    auto* item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(folders_);
    item->setText(0, QString::fromStdString(folder.Name));
    item->setData(0, PathRole, pathText(folder.Path));
    item->setToolTip(0, pathText(folder.Path));
    for (const TQS300LibraryFolder& sub : folder.Folders)
        addFolder(item, sub);
}

void TQS300SelectDialog::showVoices() {
    // The blocker keeps clearing and filling from raising currentRowChanged, so no voice is
    // auditioned while the list is rebuilt; the audition is dropped explicitly instead.
    const QSignalBlocker quiet(list_);
    list_->clear();
    selection_.Deselect();
    const QTreeWidgetItem* folder = folders_->currentItem();
    if (!folder) return;
    const std::filesystem::path path = folder->data(0, PathRole).toString().toStdString();
    for (const TQS300LibraryVoice& voice : selection_.Voices(path)) {
        auto* item = new QListWidgetItem(QString::fromStdString(voice.Name), list_);
        item->setData(PathRole, pathText(voice.File));
    }
    // No row is current after a fill, so only the user's own choice auditions a voice.
    list_->setCurrentRow(-1);
    // The message is also cleared when the folder has voices, so an earlier error does not linger.
    message_->setText(list_->count() ? QString()
                                     : QString("This folder holds no voices (392-byte .syx "
                                               "files)."));
}

// Without a current item, the audition is dropped. Otherwise the voice file is selected, and an
// error in reading it is shown in the message rather than leaving the signal handler.
void TQS300SelectDialog::voiceChosen() {
    const QListWidgetItem* item = list_->currentItem();
    if (!item) {
        selection_.Deselect();
        return;
    }
    try {
        selection_.Select(item->data(PathRole).toString().toStdString());
        message_->clear();
    } catch (const ECadenzoError& error) {
        message_->setText(QString::fromStdString(error.what()));
    }
}

void TQS300SelectDialog::accept() {
    // Only an auditioned voice has to be accepted. If Accept fails, the dialog stays open with the
    // message; with no voice chosen it simply closes.
    if (selection_.Auditioned() && !selection_.Accept()) {
        message_->setText("The voices are read-only: the voice was not taken.");
        return;
    }
    QDialog::accept();
}

void TQS300SelectDialog::reject() {
    // Undoes any audition. QDialog also routes Escape and closing the window here.
    selection_.Cancel();
    QDialog::reject();
}

// --- "Copy Elements" ----------------------------------------------------------------------------

TCopyElementsDialog::TCopyElementsDialog(TQS300Edit& voices, TXGEditorState& state, QWidget* parent)
    : QDialog(parent),
      voices_(voices),
      state_(state),
      target_(new QComboBox),
      assign_(new QCheckBox("Assign Voices to Two Parts and Channel")),
      firstPart_(new QSpinBox),
      secondPart_(new QSpinBox),
      channel_(new QSpinBox) {
    setObjectName("copyElements");
    setWindowTitle("Copy Elements");
    target_->setObjectName("targetBox");
    assign_->setObjectName("assignBox");
    firstPart_->setObjectName("firstPart");
    secondPart_->setObjectName("secondPart");
    channel_->setObjectName("channel");
    for (const std::string& label : voices.SlotLabels())
        target_->addItem(QString::fromStdString(label));
    // The first empty slot, or else the slot after the current one, wrapping at the end: the last
    // slot's successor is 0.
    const int empty = voices.FirstEmptySlot();
    target_->setCurrentIndex(empty >= 0 ? empty : (voices.CurrentSlot() + 1) % QS300SlotCount);
    // At least one part, so the spin ranges stay valid when the state counts none. The second part
    // defaults to 2, or to 1 when there is only one part.
    const int parts = std::max(1, state.Count(xsPart));
    firstPart_->setRange(1, parts);
    secondPart_->setRange(1, parts);
    firstPart_->setValue(1);
    secondPart_->setValue(std::min(2, parts));
    channel_->setRange(1, 16);
    auto* title = new QLabel(QString::fromStdString("Copy Elements 3 and 4 from Voice " +
                                                    voices.SlotLabel(voices.CurrentSlot())));
    title->setObjectName("title");
    auto* explain = new QLabel(
        "The voice is copied into the target; there element 1 takes element 3 and element 2 "
        "takes element 4, and the target's name ends in \"B\".");
    explain->setWordWrap(true);
    auto* form = new QFormLayout;
    form->addRow("Target Voice:", target_);
    auto* assignForm = new QFormLayout;
    assignForm->addRow("First Part (this voice):", firstPart_);
    assignForm->addRow("Second Part (the copy):", secondPart_);
    assignForm->addRow("Channel:", channel_);
    auto* assignFields = new QWidget;
    assignFields->setLayout(assignForm);
    // The part and channel fields stay disabled until the assign box is ticked.
    assignFields->setEnabled(false);
    connect(assign_, &QCheckBox::toggled, assignFields, &QWidget::setEnabled);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(title);
    layout->addWidget(explain);
    layout->addLayout(form);
    layout->addWidget(assign_);
    layout->addWidget(assignFields);
    layout->addWidget(buttons);
}

void TCopyElementsDialog::accept() {
    // The spin boxes count from 1; the assignment takes part and channel indexes from 0.
    // Assignment needs a copy that succeeded, the box ticked and the state accepting QS300 edits.
    // Each value is written as one byte at its position in its part's multi part table. The dialog
    // closes in every case.
    const int source = voices_.CurrentSlot();
    const int target = target_->currentIndex();
    // The target being the current voice does nothing.
    if (target != source && voices_.CopyElements(target) && assign_->isChecked() &&
        state_.Accepts(xeQS300)) {
        for (const TQS300PartValue& value :
             QS300TwoPartAssignment(source, target, firstPart_->value() - 1,
                                    secondPart_->value() - 1, channel_->value() - 1))
            state_.Memory().SetValue(value.Value, xtmultipart, 0, value.Part, 1, value.Position);
    }
    QDialog::accept();
}

}  // namespace cadenzo
