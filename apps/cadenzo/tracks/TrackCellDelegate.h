#pragma once
// How the track grid draws and edits its cells by display type: text; a slider (a groove with
// a handle at the value, and the value written over it); an on/off button, pressed while on; a
// check box; a spinner or a drop-down list of the ports while the cell is edited.

#include <QStyledItemDelegate>

namespace cadenzo {

class TMidiOutputs;
class TTrackGridModel;

class TTrackCellDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    TTrackCellDelegate(TTrackGridModel& model, TMidiOutputs& outputs, QObject* parent = nullptr);

    // The part of a slider cell that maps x to a value.
    static QRect SliderGroove(const QRect& cell);
    // Cells painted since the program started (for measuring how much an edit repaints).
    static long PaintedCells;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model,
                      const QModelIndex& index) const override;

private:
    TTrackGridModel& model_;
    TMidiOutputs& outputs_;
};

}  // namespace cadenzo
