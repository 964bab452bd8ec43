#pragma once
// A list of rows that the user puts in order by dragging: the rows are not moved by the view
// itself; a drop reports the dragged rows and the row they were dropped on, and the owner moves
// its data and fills the list again.

#include <QTreeWidget>
#include <functional>
#include <vector>

namespace cadenzo {

class TReorderList : public QTreeWidget {
    Q_OBJECT
public:
    TReorderList(const QStringList& headers, QAbstractItemView::SelectionMode selection,
                 QWidget* parent = nullptr);
    // The selected rows, top to bottom, and the row under the drop.
    std::function<void(const std::vector<int>& rows, int target)> OnMove;

protected:
    void dropEvent(QDropEvent* event) override;
};

}  // namespace cadenzo
