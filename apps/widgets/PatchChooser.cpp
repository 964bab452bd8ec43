/*
 * A dialog for picking a voice from a patch list, with a search box above a TPatchView tree.
 * Show() loads the list and selects the current patch. A click or an up/down key release auditions
 * the current entry by emitting patchChosen with its key. Searching filters the tree and selects
 * the first match without auditioning it. done() stores the chosen patch in result_ only when the
 * dialog is accepted on a voice entry, and it calls Finished in every case.
 */
#include "apps/widgets/PatchChooser.h"

#include <QDialogButtonBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QVBoxLayout>

#include "apps/widgets/PatchView.h"
#include "patches/PatchList.h"

namespace cadenzo {
namespace {

int byteOrNone(int bankByte) {
    // A negative bank byte, meaning no bank, becomes 255 in the result.
    return bankByte < 0 ? 255 : bankByte;
}

}  // namespace

TPatchChooser::TPatchChooser(QWidget* parent)
    : QDialog(parent), search_(new QLineEdit(this)), view_(new TPatchView(this)) {
    setWindowTitle("Select Voice/Patch/Preset...");
    search_->setObjectName("voiceSearch");
    search_->setPlaceholderText("Search voices");
    search_->setClearButtonEnabled(true);
    connect(search_, &QLineEdit::textChanged, this, &TPatchChooser::search);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(search_);
    layout->addWidget(view_);
    layout->addWidget(buttons);
    resize(360, 480);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(view_, &QTreeWidget::itemClicked, this,
            [this](QTreeWidgetItem* item) { Audition(TPatchView::EntryOf(item)); });
    connect(view_, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item) {
        // Items with children are not voices, so a double-click on them does not close the dialog.
        if (item->childCount() == 0) accept();
    });
    view_->installEventFilter(this);
}

void TPatchChooser::Show(const TPatchList& list, const TPatch& current, bool drum) {
    // Clears any choice left from an earlier showing.
    result_.reset();
    search_->clear();
    view_->Load(list);
    view_->SelectEntry(list.PatchIndex(current.Program, current.BankMsb, current.BankLsb, drum));
    view_->setFocus();
}

// The first voice found becomes current without being played: Enter takes it, a click or
// the arrow keys in the tree play as usual.
void TPatchChooser::search(const QString& text) {
    const int first = view_->Filter(text);
    // Blank text filters without moving the selection.
    if (first >= 0 && !text.trimmed().isEmpty()) view_->SelectEntry(first);
}

bool TPatchChooser::IsVoice(int entry) const {
    // The entry must exist in the list and its key must be a patch key; -1 and other entries are
    // refused.
    return entry >= 0 && entry < view_->List().Count() &&
           patchkey::IsPatch(view_->List().Entry(entry).Key);
}

TPatchChooser::TPatch TPatchChooser::PatchOfEntry(int entry) const {
    const uint32_t key = view_->List().Entry(entry).Key;
    return {patchkey::Program(key), byteOrNone(patchkey::BankMsb(key)),
            byteOrNone(patchkey::BankLsb(key))};
}

void TPatchChooser::Audition(int entry) {
    if (IsVoice(entry)) emit patchChosen(view_->List().Entry(entry).Key);
}

void TPatchChooser::done(int r) {
    const int entry = view_->CurrentEntry();
    // OK on an entry that is not a voice still closes the dialog, but with no result. Finished
    // runs before QDialog::done.
    const bool valid = r == QDialog::Accepted && IsVoice(entry);
    if (valid)
        result_ = PatchOfEntry(entry);
    else
        result_.reset();
    Finished(valid);
    QDialog::done(r);
}

bool TPatchChooser::eventFilter(QObject* watched, QEvent* event) {
    if (watched == view_) {
        if (event->type() == QEvent::KeyRelease) {
            const auto* key = static_cast<QKeyEvent*>(event);
            // Auto-repeat releases are skipped, so holding an arrow plays only the entry where the
            // key is released.
            if ((key->key() == Qt::Key_Up || key->key() == Qt::Key_Down) && !key->isAutoRepeat())
                Audition(view_->CurrentEntry());
        } else if (event->type() == QEvent::KeyPress &&
                   static_cast<QKeyEvent*>(event)->key() == Qt::Key_Space) {
            if (QTreeWidgetItem* item = view_->currentItem()) item->setExpanded(true);
            // Space expands the current item and is consumed, so the tree does not act on it.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

}  // namespace cadenzo
