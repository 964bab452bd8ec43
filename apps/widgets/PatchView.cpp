#include "apps/widgets/PatchView.h"

#include <QApplication>
#include <QHeaderView>
#include <QStyle>

#include "core/FileText.h"

namespace cadenzo {
namespace {

constexpr int EntryRole = Qt::UserRole;
constexpr int ImageRole = Qt::UserRole + 1;

}  // namespace

TPatchView::TPatchView(QWidget* parent) : QTreeWidget(parent) {
    setHeaderHidden(true);
    setColumnCount(1);
    setUniformRowHeights(true);
    connect(this, &QTreeWidget::itemExpanded, this,
            [this](QTreeWidgetItem* item) { setImage(item); });
    connect(this, &QTreeWidget::itemCollapsed, this,
            [this](QTreeWidgetItem* item) { setImage(item); });
}

void TPatchView::Load(const TPatchList& list) {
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
        item->setText(0, QString::fromStdString(OneLineText(FileTextToUtf8(entry.Name))));
        item->setData(0, EntryRole, i);
        items_[static_cast<size_t>(i)] = item;
        parents.push_back(item);
    }
    for (QTreeWidgetItem* item : items_)
        setImage(item);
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
    if (item->childCount() > 0 || !patchkey::IsPatch(key))
        image = item->isExpanded() ? imFolderOpen : imFolder;
    else
        image = patchkey::Drum(key) ? imDrumKit : imPatch;
    static const QStyle::StandardPixmap pixmaps[] = {QStyle::SP_DirClosedIcon,
                                                     QStyle::SP_DirOpenIcon, QStyle::SP_FileIcon,
                                                     QStyle::SP_MediaVolume};
    item->setData(0, ImageRole, static_cast<int>(image));
    item->setIcon(0, style()->standardIcon(pixmaps[image]));
}

}  // namespace cadenzo
