/*
 * Shows the song's tracks as a table over a TTrackGridModel, which holds the columns and cell
 * values, and a TTrackCellDelegate, which paints and edits the cells. The mouse handlers take over
 * presses on slider and button cells and set values through the model directly. Drags that start
 * on cells not edited in place move or merge tracks. Column changes from header moves, the column
 * dialog and column-set files all go through SetColumns. The model's reset signal reapplies each
 * column's stored or measured width. Row 0 is kept out of deleting and dragging.
 */
#include "apps/cadenzo/tracks/TrackEditor.h"

#include <QApplication>
#include <QHeaderView>
#include <QMouseEvent>
#include <QSpinBox>
#include <QStyle>

#include "apps/cadenzo/tracks/TrackCellDelegate.h"
#include "apps/cadenzo/tracks/TrackControlDlg.h"
#include "apps/cadenzo/tracks/TrackGridModel.h"
#include "apps/seqwidgets/PatchDlg.h"
#include "core/FileIO.h"
#include "play/MidiOutputs.h"
#include "seq/MidiSeq.h"

namespace cadenzo {

TTrackEditor::TTrackEditor(TMidiSeq& seq, TMidiOutputs& outputs, TTransport* transport,
                           QWidget* parent)
    : QTableView(parent),
      seq_(seq),
      outputs_(outputs),
      model_(new TTrackGridModel(seq, outputs, transport, this)) {
    setModel(model_);
    setItemDelegate(new TTrackCellDelegate(*model_, outputs_, this));
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                    QAbstractItemView::SelectedClicked | QAbstractItemView::AnyKeyPressed);
    verticalHeader()->hide();
    horizontalHeader()->setSectionsMovable(true);
    horizontalHeader()->setHighlightSections(false);
    // The row height: the text's or the in-place controls', whichever is larger.
    const int controlHeight = QSpinBox().sizeHint().height();
    verticalHeader()->setDefaultSectionSize(std::max(fontMetrics().height() + 4, controlHeight));
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Public hooks whose defaults run the modal dialogs. The column is changed only when its
    // dialog is accepted, and a voice chosen for row 0 needs a refresh because that row is the
    // keyboard track.
    AskColumn = [this](TTrackControl& column, bool isNew) {
        TTrackControlDlg dialog(column, isNew, this);
        if (dialog.exec() != QDialog::Accepted) return false;
        column = dialog.Column();
        return true;
    };
    ShowVoiceChooser = [this](int row) {
        TPatchDlg dialog(outputs_, this);
        if (row == 0)
            dialog.ForKeyboardTrack(seq_.KeyboardTrack());
        else
            dialog.ForTrack(seq_, seq_.Track(row));
        dialog.exec();
        if (row == 0) model_->RefreshRows();  // the keyboard track is not part of the song
    };
    connect(horizontalHeader(), &QHeaderView::sectionResized, this,
            [this](int logical, int, int size) {
                // Widths set by applyColumnWidths are not stored back, so a measured column keeps
                // width 0 and is measured again next time; only a resize made by the user is
                // stored.
                if (!applyingWidths_) model_->SetColumnWidth(logical, size);
            });
    connect(horizontalHeader(), &QHeaderView::sectionMoved, this, [this](int, int, int) {
        // The column list follows the order on screen; every column is numbered by its place.
        std::vector<TTrackControl> ordered;
        // The columns are collected in on-screen order by mapping each visual position to its
        // logical column.
        for (int visual = 0; visual < model_->columnCount(); ++visual)
            ordered.push_back(model_->Column(horizontalHeader()->logicalIndex(visual)));
        // The sections are put back in identity order with the header's signals blocked, so this
        // handler does not run again for each move; the model's reordered columns then show in
        // that order.
        QSignalBlocker block(horizontalHeader());
        for (int visual = 0; visual < model_->columnCount(); ++visual)
            horizontalHeader()->moveSection(horizontalHeader()->visualIndex(visual), visual);
        SetColumns(std::move(ordered));
    });
    connect(horizontalHeader(), &QHeaderView::sectionDoubleClicked, this,
            [this](int logical) { ColumnProperties(logical); });
    connect(model_, &QAbstractItemModel::modelReset, this, [this] { applyColumnWidths(); });
    applyColumnWidths();
}

const std::vector<TTrackControl>& TTrackEditor::Columns() const {
    return model_->Columns();
}

void TTrackEditor::SetColumns(std::vector<TTrackControl> columns) {
    model_->SetColumns(std::move(columns));
}

void TTrackEditor::DefaultColumns() {
    SetColumns(DefaultTrackControls());
}

void TTrackEditor::LoadColumnSet(const std::string& path) {
    const std::vector<uint8_t> bytes = ReadWholeFile(path);
    TColumnSlots read;
    try {
        ReadColumnSet(bytes, read);
    } catch (const EColumnSetReadError&) {
        // A file that is no column set at all leaves the columns as they are; one broken
        // after some columns gives those.
        if (!CompactColumns(read).empty()) SetColumns(CompactColumns(read));
        // A file broken partway still supplies the columns read before the break, and the error is
        // passed on to the caller.
        throw;
    }
    // A file read without error but holding no records is also a failure, and the columns stay as
    // they are.
    if (CompactColumns(read).empty()) throw EColumnSetReadError("The file holds no columns");
    SetColumns(CompactColumns(read));
}

void TTrackEditor::SaveColumnSet(const std::string& path) const {
    WriteFileAtomically(path, WriteColumnSet(Columns()));
}

int TTrackEditor::ContentWidth(const TTrackControl& column) const {
    const QFontMetrics metrics = fontMetrics();
    auto width = [&](const QString& text) { return metrics.horizontalAdvance(text) + 8; };
    const int defaultWidth = horizontalHeader()->defaultSectionSize();
    const QString caption = QString::fromStdString(column.Caption) + "  ";
    int w;
    if (column.DisplayType == dtSlider) {
        // A slider's width is the row height plus 127 pixels: a row height of 22 gives 149.
        w = verticalHeader()->defaultSectionSize() + 127;
    } else {
        switch (column.ControlType) {
            case tctracktype:
                w = width("Multichannel  ");
                break;
            case tcname:
                w = width("A descent track name");
                break;
            case tcdevice:
                w = width("Yamaha XG Device Driver 1");
                break;
            case tcpatch:
                w = width("A resonable patch name larger");
                break;
            case tcnumber:  // the activity light, then the number
                w = width("000  ") + style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, this);
                break;
            case tccontrol:
                w = std::max(width(caption), defaultWidth);
                break;
            default:
                w = defaultWidth;
        }
    }
    // Every column is at least as wide as its caption plus two spaces and 8 pixels, whatever its
    // content needs.
    return std::max(w, width(caption));
}

void TTrackEditor::applyColumnWidths() {
    applyingWidths_ = true;
    for (int i = 0; i < model_->columnCount(); ++i) {
        const TTrackControl& column = model_->Column(i);
        // A stored width of 0 means the width is measured from the content.
        setColumnWidth(i, column.ColumnWidth > 0 ? column.ColumnWidth : ContentWidth(column));
    }
    applyingWidths_ = false;
}

int TTrackEditor::CurrentTrack() const {
    return currentIndex().isValid() ? currentIndex().row() : -1;
}

void TTrackEditor::SetCurrentTrack(int track) {
    if (track < 0 || track >= model_->rowCount()) return;
    // The current column is kept so that moving between tracks stays in the same column; with no
    // current index, column 0 is used.
    const int column = std::max(0, currentIndex().column());
    setCurrentIndex(model_->index(track, column));
}

bool TTrackEditor::DeleteCurrentTrack() {
    const int row = CurrentTrack();
    // Row 0 and rows beyond the song cannot be deleted, and nothing is deleted while a cell editor
    // is open.
    if (row <= 0 || row >= seq_.TrackCount() || state() == EditingState) return false;
    QWidget* focus = QApplication::focusWidget();
    // A delete asked for while focus is in another widget is refused, except when focus is in a
    // spin box.
    if (focus && focus != this && !isAncestorOf(focus) && !qobject_cast<QAbstractSpinBox*>(focus))
        return false;
    seq_.DeleteTrack(row);
    SetCurrentTrack(std::min(row, model_->rowCount() - 1));
    return true;
}

bool TTrackEditor::DropRow(int from, int to, bool merge) {
    // Row 0 can be neither the source nor the target, and both rows must lie within the song.
    if (from <= 0 || to <= 0 || from == to || from >= seq_.TrackCount() || to >= seq_.TrackCount())
        return false;
    if (merge) {
        seq_.MergeTrack(from, to);
        // When the source is above the target, the current row is set one lower: merging 2 into 5
        // selects row 4.
        SetCurrentTrack(from < to ? to - 1 : to);
    } else {
        seq_.MoveTrack(from, to);
        SetCurrentTrack(to);
    }
    return true;
}

void TTrackEditor::NewColumn() {
    TTrackControl column;
    column.ControlType = tccontrol;
    column.DisplayType = dtSlider;
    // A new column starts as a slider on controller 7, which the dialog offers for editing before
    // anything is inserted.
    column.ControlIndex = 7;
    if (!AskColumn(column, true)) return;
    std::vector<TTrackControl> columns = Columns();
    const int count = static_cast<int>(columns.size());
    // The insert position is clamped to 1 through count-1, so a new column never goes before the
    // first one. With 12 columns and no current cell it lands at 11, before the last; into an
    // empty list, min() makes it 0.
    const int at = std::clamp(currentIndex().isValid() ? currentIndex().column() : count - 1, 1,
                              std::max(1, count - 1));
    columns.insert(columns.begin() + std::min(at, count), column);
    SetColumns(std::move(columns));
}

void TTrackEditor::ColumnProperties(int column) {
    if (column < 0 || column >= model_->columnCount()) return;
    TTrackControl edited = model_->Column(column);
    if (!AskColumn(edited, false)) return;
    std::vector<TTrackControl> columns = Columns();
    columns[static_cast<size_t>(column)] = edited;
    SetColumns(std::move(columns));
}

void TTrackEditor::DeleteColumn(int column) {
    if (column < 0 || column >= model_->columnCount()) return;
    std::vector<TTrackControl> columns = Columns();
    columns.erase(columns.begin() + column);
    SetColumns(std::move(columns));
}

void TTrackEditor::ChooseVoice(int row) {
    // The hook may have been cleared, so it is checked before the call.
    if (row >= 0 && row < model_->rowCount() && ShowVoiceChooser) ShowVoiceChooser(row);
}

bool TTrackEditor::isSlider(int column) const {
    const TTrackControl& c = model_->Column(column);
    // Only columns holding a number in a range are driven by dragging: channel, device, controller
    // and RPN.
    return c.DisplayType == dtSlider && (c.ControlType == tcchannel || c.ControlType == tcdevice ||
                                         c.ControlType == tccontrol || c.ControlType == tcrpn);
}

bool TTrackEditor::isButton(int column) const {
    const TTrackControl& c = model_->Column(column);
    return (c.DisplayType == dtOnOff || c.DisplayType == dtCheckBox ||
            c.DisplayType == dtOneShot) &&
           (IsPlaySwitch(c.ControlType) || c.ControlType == tccontrol || c.ControlType == tcrpn);
}

void TTrackEditor::setSliderFromX(int row, int column, int x) {
    const QRect cell = visualRect(model_->index(row, column));
    const QRect groove = TTrackCellDelegate::SliderGroove(cell);
    const auto range = model_->RangeOf(column);
    // The groove maps x to a value: its left edge gives Low, its last pixel gives High, and points
    // outside are clamped. A 101-pixel groove with range 0-127 and x 50 pixels in gives
    // 0.5*127+0.5, that is 64. The max(1, ...) avoids division by zero on a one-pixel groove.
    const double fraction = std::clamp(
        static_cast<double>(x - groove.left()) / std::max(1, groove.width() - 1), 0.0, 1.0);
    model_->SetValue(row, column,
                     range.Low + static_cast<int>(fraction * (range.High - range.Low) + 0.5));
}

void TTrackEditor::mousePressEvent(QMouseEvent* event) {
    const QModelIndex index = indexAt(event->position().toPoint());
    if (event->button() != Qt::LeftButton || !index.isValid()) {
        QTableView::mousePressEvent(event);
        return;
    }
    const int row = index.row(), column = index.column();
    const bool wasCurrent = index == currentIndex();
    const TTrackControlType type = model_->Column(column).ControlType;
    if (isSlider(column)) {
        // The press takes hold of the slider; only moving it sets a value, so that a click
        // (to choose the row, say) changes nothing.
        setCurrentIndex(index);
        // These fields mark the slider as held, so the move and release handlers handle it instead
        // of the table.
        sliderRow_ = row;
        sliderColumn_ = column;
        return;
    }
    if (isButton(column)) {
        setCurrentIndex(index);
        // Mute and solo cannot be switched on row 0; the other button columns toggle on every row.
        if (!(IsPlaySwitch(type) && row == 0)) model_->Toggle(row, column);
        return;
    }
    // The first press on a voice cell only selects it; a press on the already current voice cell
    // opens the chooser.
    if (type == tcpatch && wasCurrent) {
        ChooseVoice(row);
        return;
    }
    if (!model_->EditsInPlace(column) && row > 0) {
        // A row dragged by a cell that cannot be edited moves its track.
        dragRow_ = row;
        dragStart_ = event->position().toPoint();
        dragging_ = false;
    }
    QTableView::mousePressEvent(event);
}

void TTrackEditor::mouseMoveEvent(QMouseEvent* event) {
    if (sliderRow_ >= 0) {
        setSliderFromX(sliderRow_, sliderColumn_, event->position().toPoint().x());
        return;
    }
    if (dragRow_ > 0) {
        // Movement below the platform's drag distance still counts as a click, so small jitters do
        // not start a move.
        if (!dragging_ && (event->position().toPoint() - dragStart_).manhattanLength() >=
                              QApplication::startDragDistance()) {
            dragging_ = true;
            viewport()->setCursor(Qt::DragMoveCursor);
        }
        // While dragging, the base handler is not called, so the selection does not follow the
        // mouse across rows.
        if (dragging_) return;
    }
    QTableView::mouseMoveEvent(event);
}

void TTrackEditor::mouseReleaseEvent(QMouseEvent* event) {
    if (sliderRow_ >= 0) {
        // Releasing only lets go of the slider; values were already set while moving.
        sliderRow_ = sliderColumn_ = -1;
        return;
    }
    if (dragging_) {
        const QModelIndex target = indexAt(event->position().toPoint());
        viewport()->unsetCursor();
        const int from = dragRow_;
        dragRow_ = -1;
        dragging_ = false;
        // Holding Ctrl on release merges the rows instead of moving them; a release outside any
        // cell drops nothing.
        if (target.isValid()) DropRow(from, target.row(), event->modifiers() & Qt::ControlModifier);
        return;
    }
    // Clears any drag that was armed but never passed the threshold, so the next move does not
    // start one.
    dragRow_ = -1;
    QTableView::mouseReleaseEvent(event);
}

void TTrackEditor::mouseDoubleClickEvent(QMouseEvent* event) {
    const QModelIndex index = indexAt(event->position().toPoint());
    if (index.isValid() && model_->Column(index.column()).ControlType == tcpatch) {
        ChooseVoice(index.row());
        return;
    }
    // Double clicks on slider and button cells are swallowed so that no editor opens; the press
    // already grabbed the slider or toggled the button.
    if (index.isValid() && (isSlider(index.column()) || isButton(index.column()))) return;
    QTableView::mouseDoubleClickEvent(event);
}

}  // namespace cadenzo
