#include "apps/widgets/PatchView.h"

#include <QApplication>
#include <QDrag>
#include <QDragMoveEvent>
#include <QHeaderView>
#include <QMimeData>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QTimer>

#include "core/FileText.h"

namespace cadenzo {

namespace {

// Shows a voice whose name holds the text, and a folder that holds such a voice; the first
// voice shown goes to firstVoice. Returns whether the item is shown.
bool filterItem(QTreeWidgetItem* item, const QString& text, int& firstVoice) {
    const bool matches =
        item->childCount() == 0 && item->text(0).contains(text, Qt::CaseInsensitive);
    if (matches && firstVoice < 0) firstVoice = TPatchView::EntryOf(item);
    bool below = false;
    for (int i = 0; i < item->childCount(); ++i)
        below = filterItem(item->child(i), text, firstVoice) || below;
    const bool shown = matches || below || text.isEmpty();
    item->setHidden(!shown);
    if (below && !text.isEmpty()) item->setExpanded(true);
    return shown;
}

constexpr int EntryRole = Qt::UserRole;
constexpr int ImageRole = Qt::UserRole + 1;
constexpr const char* DragFormat = "application/x-cadenzo-patch-entry";

// The images of a voice (a few keys of a keyboard) and of a drum kit (a drum with its sticks),
// drawn in the palette's text colour so that they suit light and dark themes.
QIcon voiceIcon(const QPalette& palette) {
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    const QColor ink = palette.color(QPalette::Text);
    p.setPen(ink);
    p.setBrush(palette.color(QPalette::Base));
    p.drawRect(1, 2, 13, 11);
    for (int x : {5, 9})
        p.drawLine(x, 2, x, 13);
    p.setBrush(ink);
    for (int x : {4, 8, 12})
        p.drawRect(x - 1, 2, 2, 6);
    return QIcon(pixmap);
}

QIcon drumIcon(const QPalette& palette) {
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor ink = palette.color(QPalette::Text);
    p.setPen(QPen(ink, 1));
    p.setBrush(palette.color(QPalette::Base));
    p.drawRect(QRectF(2.5, 7.5, 11, 5));
    p.drawEllipse(QRectF(2.5, 5.5, 11, 4));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QRectF(2.5, 10.5, 11, 4));
    p.setPen(QPen(ink, 1.5));
    p.drawLine(QPointF(4, 1.5), QPointF(8, 6.5));
    p.drawLine(QPointF(12, 1.5), QPointF(8.5, 6.5));
    return QIcon(pixmap);
}

}  // namespace

TPatchView::TPatchView(QWidget* parent)
    : QTreeWidget(parent),
      voiceIcon_(voiceIcon(palette())),
      drumIcon_(drumIcon(palette())),
      scrollTimer_(new QTimer(this)) {
    setHeaderHidden(true);
    setColumnCount(1);
    setUniformRowHeights(true);
    connect(this, &QTreeWidget::itemExpanded, this,
            [this](QTreeWidgetItem* item) { setImage(item); });
    connect(this, &QTreeWidget::itemCollapsed, this,
            [this](QTreeWidgetItem* item) { setImage(item); });
    connect(this, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item) {
        const int entry = EntryOf(item);
        if (loading_ || !OnRename || entry < 0 || entry >= list_.Count()) return;
        if (item->text(0) != shownName(entry)) OnRename(entry, item->text(0));
    });
    // The edge scrolling of a drag: one row each time, as long as the pointer stays there.
    scrollTimer_->setInterval(100);
    connect(scrollTimer_, &QTimer::timeout, this, [this] {
        QScrollBar* bar = verticalScrollBar();
        bar->setValue(bar->value() + scrollDirection_ * std::max(1, bar->singleStep()));
        viewport()->update();
    });
}

QString TPatchView::shownName(int entry) const {
    return QString::fromStdString(OneLineText(FileTextToUtf8(list_.Entry(entry).Name)));
}

void TPatchView::setFlags(QTreeWidgetItem* item) const {
    Qt::ItemFlags flags = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    if (editable_) flags |= Qt::ItemIsEditable | Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled;
    item->setFlags(flags);
}

void TPatchView::SetEditable(bool editable) {
    editable_ = editable;
    // F2 (or the owner's command) edits a name; a click on the selected item only selects it,
    // as it is the start of a drag as often as not.
    setEditTriggers(editable ? QAbstractItemView::EditKeyPressed
                             : QAbstractItemView::NoEditTriggers);
    setDragEnabled(editable);
    setAcceptDrops(editable);
    setDragDropMode(editable ? QAbstractItemView::InternalMove : QAbstractItemView::NoDragDrop);
    // The drop place and the edge scrolling are drawn and done here.
    setDropIndicatorShown(false);
    setAutoScroll(false);
    loading_ = true;
    for (QTreeWidgetItem* item : items_)
        setFlags(item);
    loading_ = false;
}

void TPatchView::Load(const TPatchList& list) {
    loading_ = true;
    list_ = list;
    clear();
    items_.assign(static_cast<size_t>(list_.Count()), nullptr);
    // The last item of each level so far: a deeper entry hangs under the last one above it.
    std::vector<QTreeWidgetItem*> parents;
    for (int i = 0; i < list_.Count(); ++i) {
        const TPatchEntry& entry = list_.Entry(i);
        const int level = std::max(1, patchkey::Level(entry.Key));
        if (parents.size() >= static_cast<size_t>(level))
            parents.resize(static_cast<size_t>(level - 1));
        QTreeWidgetItem* item =
            parents.empty() ? new QTreeWidgetItem(this) : new QTreeWidgetItem(parents.back());
        item->setText(0, shownName(i));
        item->setData(0, EntryRole, i);
        setFlags(item);
        items_[static_cast<size_t>(i)] = item;
        parents.push_back(item);
    }
    for (QTreeWidgetItem* item : items_)
        setImage(item);
    loading_ = false;
}

void TPatchView::UpdateEntry(int entry, const TPatchEntry& value) {
    QTreeWidgetItem* item = ItemOfEntry(entry);
    if (!item) return;
    std::vector<TPatchEntry> entries = list_.Entries();
    entries[static_cast<size_t>(entry)] = value;
    list_.Clear();
    for (TPatchEntry& e : entries)
        list_.Add(std::move(e.Name), e.Key);
    loading_ = true;
    item->setText(0, shownName(entry));
    setImage(item);
    loading_ = false;
}

std::vector<int> TPatchView::ExpandedEntries() const {
    std::vector<int> open;
    for (int i = 0; i < static_cast<int>(items_.size()); ++i)
        if (items_[static_cast<size_t>(i)]->isExpanded()) open.push_back(i);
    return open;
}

void TPatchView::ExpandEntries(const std::vector<int>& entries) {
    for (int entry : entries)
        if (QTreeWidgetItem* item = ItemOfEntry(entry)) item->setExpanded(true);
}

bool TPatchView::IsFolderItem(const QTreeWidgetItem* item) const {
    const int entry = EntryOf(item);
    return item->childCount() > 0 || entry < 0 || entry >= list_.Count() ||
           !patchkey::IsPatch(list_.Entry(entry).Key);
}

int TPatchView::Filter(const QString& text) {
    int firstVoice = -1;
    const QString trimmed = text.trimmed();
    for (int i = 0; i < topLevelItemCount(); ++i)
        filterItem(topLevelItem(i), trimmed, firstVoice);
    return firstVoice;
}

int TPatchView::EntryOf(const QTreeWidgetItem* item) {
    return item ? item->data(0, EntryRole).toInt() : -1;
}

QTreeWidgetItem* TPatchView::ItemOfEntry(int entry) const {
    return entry >= 0 && entry < static_cast<int>(items_.size())
               ? items_[static_cast<size_t>(entry)]
               : nullptr;
}

void TPatchView::SelectEntry(int entry) {
    QTreeWidgetItem* item = ItemOfEntry(entry);
    if (!item) {
        setCurrentItem(nullptr);
        clearSelection();
        return;
    }
    for (QTreeWidgetItem* p = item->parent(); p; p = p->parent())
        p->setExpanded(true);
    setCurrentItem(item);
    scrollToItem(item);
}

TPatchView::TImage TPatchView::ImageOf(const QTreeWidgetItem* item) {
    return static_cast<TImage>(item->data(0, ImageRole).toInt());
}

void TPatchView::setImage(QTreeWidgetItem* item) {
    const uint32_t key = list_.Entry(EntryOf(item)).Key;
    TImage image;
    if (IsFolderItem(item))
        image = item->isExpanded() ? imFolderOpen : imFolder;
    else
        image = patchkey::Drum(key) ? imDrumKit : imPatch;
    item->setData(0, ImageRole, static_cast<int>(image));
    switch (image) {
        case imFolder:
            item->setIcon(0, style()->standardIcon(QStyle::SP_DirClosedIcon));
            break;
        case imFolderOpen:
            item->setIcon(0, style()->standardIcon(QStyle::SP_DirOpenIcon));
            break;
        case imPatch:
            item->setIcon(0, voiceIcon_);
            break;
        case imDrumKit:
            item->setIcon(0, drumIcon_);
            break;
    }
}

// --- dragging -------------------------------------------------------------------------------

QRect TPatchView::labelRect(const QTreeWidgetItem* item) const {
    const QRect row = visualItemRect(item);
    const int icon =
        iconSize().isValid() ? iconSize().width() : style()->pixelMetric(QStyle::PM_SmallIconSize);
    const int text = fontMetrics().horizontalAdvance(item->text(0));
    return QRect(row.left(), row.top(), std::min(row.width(), icon + text + 12), row.height());
}

TPatchView::TDropPlace TPatchView::DropPlaceAt(const QPoint& point, int source) const {
    TDropPlace place;
    QTreeWidgetItem* target = itemAt(point);
    const QTreeWidgetItem* dragged = ItemOfEntry(source);
    if (!target || !dragged) return place;
    for (const QTreeWidgetItem* up = target; up; up = up->parent())
        if (up == dragged) return place;  // onto itself or inside itself
    place.Target = EntryOf(target);
    place.OnLabel = labelRect(target).contains(point);
    place.Into = place.OnLabel && IsFolderItem(target);
    return place;
}

int TPatchView::ScrollDirectionAt(int y) const {
    if (y < ScrollMargin) return -1;
    if (y >= viewport()->height() - ScrollMargin) return 1;
    return 0;
}

bool TPatchView::AutoScrolling() const {
    return scrollTimer_->isActive();
}

void TPatchView::startDrag(Qt::DropActions) {
    QTreeWidgetItem* item = currentItem();
    if (!item || !editable_) return;
    auto* data = new QMimeData;
    data->setData(DragFormat, QByteArray::number(EntryOf(item)));
    // The item's picture beside the pointer, where it hides nothing of the place it goes to.
    const QString text = item->text(0);
    QPixmap pixmap(fontMetrics().horizontalAdvance(text) + 28, fontMetrics().height() + 6);
    pixmap.fill(Qt::transparent);
    {
        QPainter p(&pixmap);
        QColor back = palette().color(QPalette::Highlight);
        back.setAlpha(170);
        p.fillRect(pixmap.rect(), back);
        item->icon(0).paint(&p, QRect(3, (pixmap.height() - 16) / 2, 16, 16));
        p.setPen(palette().color(QPalette::HighlightedText));
        p.drawText(pixmap.rect().adjusted(23, 0, 0, 0), Qt::AlignVCenter, text);
    }
    auto* drag = new QDrag(this);
    drag->setMimeData(data);
    drag->setPixmap(pixmap);
    drag->setHotSpot(QPoint(-14, -10));
    drag->exec(Qt::MoveAction);
}

void TPatchView::dragEnterEvent(QDragEnterEvent* event) {
    if (!editable_) {
        event->ignore();
        return;
    }
    // Any drag is followed, so that the tree scrolls under it; only an item of this tree can
    // be dropped.
    dragSource_ = event->source() == this ? CurrentEntry() : -1;
    event->setDropAction(Qt::MoveAction);
    event->accept();
}

void TPatchView::dragMoveEvent(QDragMoveEvent* event) {
    const QPoint point = event->position().toPoint();
    scrollDirection_ = ScrollDirectionAt(point.y());
    if (scrollDirection_ == 0)
        scrollTimer_->stop();
    else if (!scrollTimer_->isActive())
        scrollTimer_->start();
    if (dragSource_ < 0) {
        event->ignore();
        return;
    }
    dropPlace_ = DropPlaceAt(point, dragSource_);
    if (dropPlace_.Target >= 0) {
        event->setDropAction(Qt::MoveAction);
        event->accept();
    } else {
        event->ignore();
    }
    viewport()->update();
}

void TPatchView::dragLeaveEvent(QDragLeaveEvent* event) {
    stopDragging();
    event->accept();
}

void TPatchView::dropEvent(QDropEvent* event) {
    // The owner moves the entry and loads the list again: the view itself moves nothing.
    event->setDropAction(Qt::IgnoreAction);
    event->accept();
    const TDropPlace place = DropPlaceAt(event->position().toPoint(), dragSource_);
    const int source = dragSource_;
    stopDragging();
    // After the drag has finished with the items it carried: the owner rebuilds the tree.
    if (place.Target >= 0 && source >= 0 && OnMove)
        QMetaObject::invokeMethod(
            this, [this, source, place] { OnMove(source, place.Target, place.OnLabel); },
            Qt::QueuedConnection);
}

void TPatchView::stopDragging() {
    scrollTimer_->stop();
    scrollDirection_ = 0;
    dropPlace_ = {};
    dragSource_ = -1;
    viewport()->update();
}

void TPatchView::paintEvent(QPaintEvent* event) {
    QTreeWidget::paintEvent(event);
    const QTreeWidgetItem* target = ItemOfEntry(dropPlace_.Target);
    if (!target) return;
    // Where the drop would land: a frame around a folder's label, or a line where the item
    // would go beside the target (below the target's open branch when it came from above).
    QPainter painter(viewport());
    const QColor highlight = palette().color(QPalette::Highlight);
    painter.setPen(QPen(highlight, 2));
    if (dropPlace_.Into) {
        QColor fill = highlight;
        fill.setAlpha(60);
        painter.setBrush(fill);
        painter.drawRect(labelRect(target).adjusted(1, 1, -1, -1));
        return;
    }
    const QRect row = visualItemRect(target);
    int y = row.top() + 1;
    if (dragSource_ < dropPlace_.Target) {
        const QTreeWidgetItem* last = target;
        while (last->isExpanded() && last->childCount() > 0)
            last = last->child(last->childCount() - 1);
        y = visualItemRect(last).bottom();
    }
    painter.drawLine(row.left(), y, viewport()->width(), y);
}

}  // namespace cadenzo
