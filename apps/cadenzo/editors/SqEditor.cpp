/*
 * Provides the shared machinery of the row-based sequence editors: the row layout (top row, row
 * height, the kit's rows), the mapping of y to rows, scrolling while a drag is held past an edge,
 * tick snapping, rubber-band selection, fitting the scroll bars, and routing shortcuts and tool
 * tips. Each sequence change is first used to keep the track index in range and is then passed on
 * to sequenceChanged. Subclasses supply the row lists through ensureLists and rowEvents, and they
 * continue drags in dragHeld.
 */
#include "apps/cadenzo/editors/SqEditor.h"

#include <QCursor>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTimer>
#include <QToolTip>
#include <algorithm>
#include <unordered_set>

#include "core/Snap.h"
#include "core/TrackEvent.h"
#include "seq/MidiSeq.h"

namespace cadenzo {

TSqEditor::TSqEditor(TMidiSeq& seq, TSnap& snap, QWidget* parent)
    : TSqTimeControl(parent), seq_(seq), snap_(snap) {
    SetMeasureMap(&seq.MetroTrack());
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    edgeTimer_ = new QTimer(this);
    edgeTimer_->setInterval(60);
    connect(edgeTimer_, &QTimer::timeout, this, &TSqEditor::ScrollAtEdge);
    // The index is clamped before sequenceChanged runs, so the subclass never sees an index past
    // the last track; with no tracks left it becomes -1.
    changes_ = seq.Subscribe([this](const TSequenceChange& change) {
        if (change.Song || change.Tracks) {
            // The track may be gone, or another may stand at its index.
            if (trackIndex_ >= seq_.TrackCount()) trackIndex_ = seq_.TrackCount() - 1;
        }
        sequenceChanged(change);
    });
}

void TSqEditor::SetTrack(int index) {
    // An out-of-range index gives -1, so Track() returns null and Editable() is false.
    trackIndex_ = index < 0 || index >= seq_.TrackCount() ? -1 : index;
    update();
}

TTrack* TSqEditor::Track() const {
    if (trackIndex_ < 0 || trackIndex_ >= seq_.TrackCount()) return nullptr;
    return &seq_.Track(trackIndex_);
}

bool TSqEditor::Editable() const {
    return Track() != nullptr && !seq_.Pure;
}

void TSqEditor::SetKit(const TKit& kit) {
    kit_ = kit;  // with its top-to-bottom and show-all switches
    // This re-clamps the top row to the new kit's row count. SetTopRow returns early when nothing
    // changes, so the repaint and signal follow here anyway.
    SetTopRow(topRow_);
    update();
    emit rowsChanged();
}

void TSqEditor::SetRowHeight(int pixels) {
    // The lower bound of 4 keeps every division by rowHeight_ nonzero.
    pixels = std::clamp(pixels, 4, 1000);
    if (pixels == rowHeight_) return;
    rowHeight_ = pixels;
    SetTopRow(topRow_);
    update();
    emit rowsChanged();
}

void TSqEditor::SetTopRow(int row) {
    // The last top row is the row count minus the whole rows that fit, at least one. For example,
    // 20 rows at height 100 and row height 16 fit 6 rows, so the last top row is 14.
    const int last = std::max(0, kit_.RowCount() - std::max(1, height() / rowHeight_));
    row = std::clamp(row, 0, last);
    if (row == topRow_) return;
    topRow_ = row;
    update();
    emit rowsChanged();
}

int TSqEditor::VisibleRowCount() const {
    // A partly shown bottom row counts: (100 + 15) / 16 gives 7 rows.
    return std::min(kit_.RowCount() - topRow_, (height() + rowHeight_ - 1) / rowHeight_);
}

int TSqEditor::RowAt(int y) const {
    if (y < 0) return -1;
    const int row = topRow_ + y / rowHeight_;
    return row < kit_.RowCount() ? row : -1;
}

int TSqEditor::RowNear(int y) const {
    const int count = kit_.RowCount();
    if (count == 0) return -1;
    // Unlike RowAt, this never gives -1 when the kit has rows. Above the widget it gives the top
    // row, and below it gives the last row wholly in view.
    const int lastInView =
        std::clamp(topRow_ + std::max(1, height() / rowHeight_) - 1, 0, count - 1);
    if (y < 0) return std::min(topRow_, count - 1);
    return std::min(topRow_ + y / rowHeight_, lastInView);
}

void TSqEditor::followPointer(const QPoint& point, Qt::KeyboardModifiers mods) {
    heldPoint_ = point;
    heldMods_ = mods;
    // The left margin counts as an edge, so dragging into it scrolls time back.
    const bool pastEdge =
        point.y() < 0 || point.y() >= height() || point.x() < LeftMargin() || point.x() >= width();
    if (pastEdge && !edgeTimer_->isActive())
        edgeTimer_->start();
    else if (!pastEdge)
        edgeTimer_->stop();
}

void TSqEditor::stopFollowing() {
    edgeTimer_->stop();
}

void TSqEditor::ScrollAtEdge() {
    // A timeout may still arrive after stopFollowing has stopped the timer.
    if (!edgeTimer_->isActive()) return;
    const int rowStep = heldPoint_.y() < 0 ? -1 : heldPoint_.y() >= height() ? 1 : 0;
    const int timeStep = heldPoint_.x() < LeftMargin() ? -1 : heldPoint_.x() >= width() ? 1 : 0;
    const int rowBefore = topRow_;
    const int32_t originBefore = Origin();
    if (rowStep != 0) SetTopRow(topRow_ + rowStep);
    // A twentieth of the view a step, so that the time goes by as fast at every zoom.
    const int32_t span = std::max<int32_t>(1, (VisibleEnd() - VisibleStart()) / 20);
    if (timeStep != 0) SetOrigin(std::max(0, Origin() + timeStep * span));
    // If nothing scrolled, the drag is not replayed.
    if (topRow_ == rowBefore && Origin() == originBefore) return;
    // The press is moved with the content, so it stays on the same row and tick. Scrolling down
    // one row at height 16 lifts PressPoint by 16 px; then the held pointer is replayed.
    drag_.PressPoint.ry() -= (topRow_ - rowBefore) * rowHeight_;
    drag_.PressPoint.setX(XOf(drag_.PressTick));
    dragHeld(heldPoint_, heldMods_);
}

int32_t TSqEditor::SnapTick(int32_t tick, int32_t* step) const {
    // The tick is kept at 0 or above both before and after snapping; *step receives the grid step,
    // which starts at 1.
    int32_t gridStep = 1;
    const int32_t snapped = snap_.SnapTime(seq_.MetroTrack(), std::max(0, tick), gridStep);
    if (step) *step = gridStep;
    return std::max(0, snapped);
}

void TSqEditor::scrollRows(int steps) {
    SetTopRow(topRow_ + steps);
}

void TSqEditor::setRubberBand(const QRect& band) {
    const QRect old = band_;
    band_ = band;
    // Both the old and the new rectangle are repainted, grown by 2 px to cover the dashed pen.
    update(old.adjusted(-2, -2, 2, 2) | band.adjusted(-2, -2, 2, 2));
}

void TSqEditor::selectBand(TTrack& track, const std::vector<TTrackEvent*>& inBand, bool toggle) {
    if (!toggle) {
        seq_.SelectOnly(track, inBand);
        return;
    }
    // What was selected and is not in the band, and what is in it and was not selected.
    const std::unordered_set<const TTrackEvent*> band(inBand.begin(), inBand.end());
    std::vector<TTrackEvent*> result;
    for (TTrackEvent* e : seq_.SelectedEvents(track))
        if (!band.count(e)) result.push_back(e);
    for (TTrackEvent* e : inBand)
        if (!e->IsSelected()) result.push_back(e);
    seq_.SelectOnly(track, result);
}

void TSqEditor::FitScrollBars(QScrollBar& horizontal, QScrollBar& vertical) const {
    const int32_t span = std::max<int32_t>(1, VisibleEnd() - VisibleStart());
    const int32_t end = std::max(seq_.EndOfSong(), VisibleEnd());
    // The range ends half a view before the later of the song's end and the view's end, so the end
    // can be scrolled to the middle.
    horizontal.setRange(0, std::max(0, end - span / 2));
    horizontal.setPageStep(span);
    horizontal.setSingleStep(std::max(1, span / 10));
    horizontal.setValue(Origin());
    const int visibleRows = std::max(1, height() / RowHeight());
    vertical.setRange(0, std::max(0, kit_.RowCount() - visibleRows));
    vertical.setPageStep(visibleRows);
    vertical.setValue(topRow_);
}

bool TSqEditor::PointerOverRows() const {
    // This reads the live cursor rather than an event, so it also serves menu commands such as
    // pasting.
    const QPoint p = mapFromGlobal(QCursor::pos());
    return isVisible() && Editable() && rect().contains(p) && p.x() >= LeftMargin() &&
           RowAt(p.y()) >= 0;
}

bool TSqEditor::event(QEvent* event) {
    if (event->type() == QEvent::ShortcutOverride) {
        const QPoint p = mapFromGlobal(QCursor::pos());
        const bool overArea = rect().contains(p) && p.x() >= LeftMargin();
        // Accepting the override keeps an application shortcut from taking a key the editor wants.
        if (takesKey(*static_cast<QKeyEvent*>(event), overArea)) {
            event->accept();
            return true;
        }
    }
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const QString text = toolTipAt(help->pos());
        if (text.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), text, this);
        // The event is always consumed, so an empty text hides the tip instead of letting the base
        // class show one.
        return true;
    }
    return TSqTimeControl::event(event);
}

void TSqEditor::finishBand(const QPoint& p, bool toggle) {
    // The row lists must be built before rowEvents is read.
    ensureLists();
    TTrack* track = Track();
    setRubberBand({});
    if (!track) return;
    const int32_t t1 = std::min(drag_.PressTick, TickAt(p.x()));
    const int32_t t2 = std::max(drag_.PressTick, TickAt(p.x()));
    int endRow = RowAt(std::clamp(p.y(), 0, std::max(0, height() - 1)));
    // A release below the last row extends the band to the kit's last row.
    if (endRow < 0) endRow = kit_.RowCount() - 1;
    const int r1 = std::max(0, std::min(drag_.PressRow, endRow));
    const int r2 = std::max(drag_.PressRow, endRow);
    std::vector<TTrackEvent*> inBand;
    for (int row = r1; row <= r2; ++row) {
        const std::vector<TTrackEvent*>* list = rowEvents(row);
        if (!list) continue;
        // The lists are in time order; both ends of the tick range are included.
        auto it = std::lower_bound(list->begin(), list->end(), t1,
                                   [](const TTrackEvent* e, int32_t t) { return e->Time < t; });
        for (; it != list->end() && (*it)->Time <= t2; ++it)
            inBand.push_back(*it);
    }
    selectBand(*track, inBand, toggle);
}

void TSqEditor::SelectAll() {
    ensureLists();
    TTrack* track = Track();
    if (!track) return;
    std::vector<TTrackEvent*> shown;
    for (int row = 0; row < kit_.RowCount(); ++row)
        if (const std::vector<TTrackEvent*>* list = rowEvents(row))
            shown.insert(shown.end(), list->begin(), list->end());
    // The selection is replaced by every event shown on any row, so events on no row are
    // deselected.
    seq_.SelectOnly(*track, shown);
}

void TSqEditor::paintRubberBand(QPainter& painter) const {
    if (band_.isEmpty()) return;
    QColor fill = palette().color(QPalette::Highlight);
    fill.setAlpha(50);
    painter.setPen(QPen(palette().color(QPalette::Highlight), 1, Qt::DashLine));
    painter.setBrush(fill);
    painter.drawRect(band_);
    painter.setBrush(Qt::NoBrush);
}

}  // namespace cadenzo
