/*
 * A tree widget of top-level rows with internal drag and drop enabled, whose drop hands the move
 * to OnMove instead of letting the view move items.
 */
#include "apps/widgets/ReorderList.h"

#include <QDropEvent>
#include <algorithm>

namespace cadenzo {

TReorderList::TReorderList(const QStringList& headers, QAbstractItemView::SelectionMode selection,
                           QWidget* parent)
    : QTreeWidget(parent) {
    setColumnCount(int(headers.size()));
    setHeaderLabels(headers);
    setRootIsDecorated(false);
    setUniformRowHeights(true);
    setSelectionMode(selection);
    setDragEnabled(true);
    setAcceptDrops(true);
    setDropIndicatorShown(true);
    setDragDropMode(QAbstractItemView::InternalMove);
}

void TReorderList::dropEvent(QDropEvent* event) {
    // IgnoreAction plus accept keeps the view from moving or removing items itself. The drop does
    // nothing without a target row, a callback or a selection.
    event->setDropAction(Qt::IgnoreAction);
    event->accept();
    QTreeWidgetItem* target = itemAt(event->position().toPoint());
    if (!target || !OnMove || selectedItems().isEmpty()) return;
    std::vector<int> rows;
    for (QTreeWidgetItem* item : selectedItems())
        rows.push_back(indexOfTopLevelItem(item));
    std::sort(rows.begin(), rows.end());
    OnMove(rows, indexOfTopLevelItem(target));
}

}  // namespace cadenzo
