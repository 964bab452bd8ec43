// The drag-to-reorder list: a drop reports the selected rows in order and the row under it, and
// leaves the rows themselves where they were for the owner to rearrange.

#include <gtest/gtest.h>

#include <QDropEvent>
#include <QMimeData>

#include "apps/widgets/ReorderList.h"

namespace cadenzo {
namespace {

// The drop as the view receives it at the end of a drag.
struct TDroppable : TReorderList {
    using TReorderList::dropEvent;
    using TReorderList::TReorderList;
};

TEST(ReorderList, ADropReportsTheSelectedRowsInOrderAndTheTargetRow) {
    TDroppable list({"Name", "Value"}, QAbstractItemView::ExtendedSelection);
    for (const char* name : {"a", "b", "c", "d"})
        list.addTopLevelItem(new QTreeWidgetItem(QStringList{name, "0"}));
    list.resize(300, 200);
    list.show();
    std::vector<int> rows;
    int target = -2;
    list.OnMove = [&](const std::vector<int>& moved, int to) {
        rows = moved;
        target = to;
    };
    auto dropOn = [&](int row) {
        const QPoint at = list.visualItemRect(list.topLevelItem(row)).center();
        QMimeData data;
        QDropEvent drop(QPointF(at), Qt::MoveAction, &data, Qt::LeftButton, {});
        list.dropEvent(&drop);
        EXPECT_EQ(drop.dropAction(), Qt::IgnoreAction);  // the view itself moves nothing
    };
    list.topLevelItem(2)->setSelected(true);
    list.topLevelItem(0)->setSelected(true);
    dropOn(3);
    EXPECT_EQ(rows, (std::vector<int>{0, 2}));
    EXPECT_EQ(target, 3);
    EXPECT_EQ(list.topLevelItem(0)->text(0), "a");  // the owner moves the data, not the view
    EXPECT_EQ(list.topLevelItemCount(), 4);

    // Nothing selected: nothing to move.
    list.clearSelection();
    target = -2;
    dropOn(1);
    EXPECT_EQ(target, -2);
}

}  // namespace
}  // namespace cadenzo
