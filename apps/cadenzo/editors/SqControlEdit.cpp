/*
 * Edits one track's controller events: each kit row stands for a controller index, and rows_ holds
 * the track's channel events for each index from 0 to 133, in the track's order, which the binary
 * searches rely on as time order. The lists are rebuilt only when needed: sequenceChanged marks
 * them stale, and painting, hit testing and the mouse call ensureLists first. A press picks a
 * mode, either a selection band, a freehand or line draw, or a move of time, value or both as
 * found by HitTest. The pointer must then pass farEnough before dragTo applies the drag, under an
 * undo command that the release closes. The caret row and value_ feed the value box through
 * caretRowChanged and valueChanged.
 */
#include "apps/cadenzo/editors/SqControlEdit.h"

#include <QHelpEvent>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>
#include <algorithm>

#include "apps/cadenzo/dialogs/EventDialogs.h"
#include "apps/widgets/KitDrawing.h"
#include "core/TrackEvent.h"
#include "platform/Clipboard.h"
#include "seq/ClipboardFormats.h"
#include "seq/ControlRows.h"
#include "seq/MidiSeq.h"

namespace cadenzo {

namespace {

// Both ways from a line, so a hit zone is 5 pixels wide.
constexpr int Slack = 2;  // pixels around a start line or a value line

// A lower_bound comparator that finds the first event at or after a tick.
auto byTime = [](const TTrackEvent* e, int32_t t) { return e->Time < t; };

}  // namespace

TSqControlEdit::TSqControlEdit(TMidiSeq& seq, TSnap& snap, QWidget* parent)
    : TSqEditor(seq, snap, parent) {
    setObjectName("controlEdit");
    // The default way to edit one event: the event dialog, whose result EditProperties applies.
    AskEvent = [this](const TTrackEvent& e) { return EditEventDialog(window(), seq_, e, true); };
    rowHeight_ = 48;
    SetKit(TKit::DefaultControlKit());
}

void TSqControlEdit::SetKit(const TKit& kit) {
    TSqEditor::SetKit(kit);
    // The margin is the widest row name plus 10 pixels. The caret row is clamped to the new kit,
    // or to 0 if the kit has no rows.
    SetLeftMargin(TKitDrawing(kit_, palette(), font()).WidestName() + 10);
    caretRow_ = std::clamp(caretRow_, 0, std::max(0, kit_.RowCount() - 1));
}

void TSqControlEdit::SetFillHeight(bool on) {
    fillHeight_ = on;
    // With fill height on, one row takes the whole widget height, at least 20 pixels, and
    // resizeEvent keeps it that way. Off, it goes back to 48.
    SetRowHeight(on ? std::max(20, height()) : 48);
}

void TSqControlEdit::SetNoteDisplay(bool on) {
    noteDisplay_ = on;
    update();
}

void TSqControlEdit::resizeEvent(QResizeEvent* event) {
    if (fillHeight_) SetRowHeight(std::max(20, height()));
    TSqEditor::resizeEvent(event);
}

void TSqControlEdit::SetTrack(int index) {
    const int before = trackIndex_;
    TSqEditor::SetTrack(index);
    // The lists are rebuilt at once. The view jumps to the events only on a real track change, so
    // sequenceChanged's refresh through SetTrack(trackIndex_) keeps the scroll position.
    rebuildLists();
    if (index != before) ScrollToEvents();
}

void TSqControlEdit::ScrollToEvents() {
    ensureLists();
    // The first kit row from the top that has events becomes both top row and caret row. With no
    // events anywhere, nothing moves.
    for (int row = 0; row < kit_.RowCount(); ++row) {
        const int index = indexOfRow(row);
        if (index < 0 || index >= 134 || rows_[index].empty()) continue;
        SetTopRow(row);
        SetCaretRow(row);
        return;
    }
}

void TSqControlEdit::sequenceChanged(const TSequenceChange& change) {
    // Song or track changes rebuild through SetTrack. Event changes only mark the lists stale for
    // the next paint, and a selection change only repaints.
    if (change.Song || change.Tracks) {
        SetTrack(trackIndex_);
        return;
    }
    if (change.Has(catControls) || change.Has(catNotes) || change.Has(catTimeSignature) ||
        change.PKPNote) {
        listsStale_ = true;
        update();
    } else if (change.Selection) {
        update();
    }
}

void TSqControlEdit::rebuildLists() const {
    // Each per-index list and the note-on list are emptied first, so a track with no events leaves
    // nothing behind.
    for (auto& list : rows_)
        list.clear();
    noteOns_.clear();
    listsStale_ = false;
    const TTrack* track = Track();
    if (!track) return;
    const int pressureNote = seq_.PKPNote();
    for (TTrackEvent* e : *track) {
        // Note-ons are gathered before the control mapping, so a note-on can be in both lists.
        if (!e->IsChannelMessage()) continue;
        if (e->IsNoteOn()) noteOns_.push_back(e);
        const int index = ControlIndexOf(*e);
        if (index < 0) continue;
        // Index 128 keeps only events whose Data1 is the sequence's PKP note.
        if (index == 128 && e->Data1 != pressureNote) continue;
        rows_[index].push_back(e);
    }
}

const std::vector<TTrackEvent*>& TSqControlEdit::EventsOf(int index) const {
    ensureLists();
    static const std::vector<TTrackEvent*> none;
    // Indices outside 0 to 133 get a shared empty list rather than an error.
    return index >= 0 && index < 134 ? rows_[index] : none;
}

int TSqControlEdit::rangeOfRow(int row) const {
    return ControlRange(indexOfRow(row));
}

// A few pixels inside the row on both sides, so that a value at either end never touches the
// line between two rows.
int TSqControlEdit::bandTop(int row) const {
    // The inset is min(4, rowHeight/8). Example: a 48-pixel row gets 4 pixels, a 20-pixel row gets
    // 2.
    return RowTop(row) + std::min(4, rowHeight_ / 8);
}

int TSqControlEdit::bandBottom(int row) const {
    return RowTop(row) + rowHeight_ - 1 - std::min(4, rowHeight_ / 8);
}

int TSqControlEdit::ValueLineOf(int row, int value) const {
    return ValueLineY(bandTop(row), bandBottom(row), value, rangeOfRow(row));
}

int TSqControlEdit::valueAt(int row, int y) const {
    const int index = indexOfRow(row);
    const int range = ControlRange(index);
    int value = ValueFromY(y, bandTop(row), bandBottom(row), kit_.ChangeTypeOf(index), range);
    if (ValueSnap) {
        const int centre = ControlCentre(index, kit_.IsCentred(index), kit_.DefaultOf(index));
        // Index 132 snaps in steps of ValueSnapInterval times 128. Centred rows snap around their
        // centre and the others from 0.
        const int interval = index == 132 ? ValueSnapInterval * 128 : ValueSnapInterval;
        value = SnapValue(value, interval, kit_.IsCentred(index) ? centre : 0, range);
    }
    return value;
}

int TSqControlEdit::CaretIndex() const {
    return indexOfRow(caretRow_);
}

void TSqControlEdit::SetCaretRow(int row) {
    row = std::clamp(row, 0, std::max(0, kit_.RowCount() - 1));
    if (row == caretRow_) return;
    caretRow_ = row;
    // The value box shows the row's value at the caret (its centre where it has none).
    const TTrack* track = Track();
    // The value is read before the signal. With no track it is -1, which makes SetValue use the
    // row's centre.
    const int value = track ? seq_.RowValueAt(*track, CaretIndex(), Caret(), seq_.PKPNote()) : -1;
    update();
    emit caretRowChanged(row);  // first: the value box takes the row's range
    SetValue(value >= 0 ? value : CaretCentre());
}

void TSqControlEdit::SetValue(int value) {
    // Clamped to the caret row's range. Example: a range of 128 turns 200 into 127. valueChanged
    // fires only on a real change.
    value = std::clamp(value, 0, CaretRange() - 1);
    if (value == value_) return;
    value_ = value;
    emit valueChanged(value);
}

int TSqControlEdit::CaretCentre() const {
    const int index = CaretIndex();
    return ControlCentre(index, kit_.IsCentred(index), kit_.DefaultOf(index));
}

int TSqControlEdit::CaretRange() const {
    return ControlRange(CaretIndex());
}

// --- painting --------------------------------------------------------------------------------

void TSqControlEdit::paintEvent(QPaintEvent*) {
    ensureLists();
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Window));
    const int firstRow = topRow_;
    const int lastRow = topRow_ + VisibleRowCount() - 1;
    // The data area stops under the last visible row or at the widget's bottom, whichever is
    // higher.
    const int bottom = std::min(height(), RowTop(lastRow + 1));
    painter.fillRect(LeftMargin(), 0, width() - LeftMargin(), bottom,
                     palette().color(QPalette::Base));
    paintTimeGrid(painter, 0, bottom);
    if (noteDisplay_) paintNoteStarts(painter, bottom);
    for (int row = firstRow; row <= lastRow; ++row)
        paintRow(painter, row);
    if (!linePreview_.isNull()) {
        painter.setPen(QPen(palette().color(QPalette::Highlight), 2, Qt::DashLine));
        painter.drawLine(linePreview_);
    }
    paintCaretAndPlayLine(painter, 0, bottom);
    paintRubberBand(painter);
    // Row names, in the kit's colours; the caret row tinted.
    painter.fillRect(0, 0, LeftMargin(), height(), palette().color(QPalette::Button));
    const TKitDrawing drawing(kit_, palette(), font());
    for (int row = firstRow; row <= lastRow; ++row) {
        const int top = RowTop(row);
        drawing.PaintRowHead(painter, QRect(0, top, LeftMargin() - 1, rowHeight_), row, false);
        if (row == caretRow_) {
            QColor tint = palette().color(QPalette::Highlight);
            tint.setAlpha(60);
            painter.fillRect(0, top, LeftMargin(), rowHeight_, tint);
        }
        if (ShowRowNames)
            drawing.PaintRowText(painter, QRect(0, top, LeftMargin() - 1, std::min(rowHeight_, 18)),
                                 row);
        painter.fillRect(0, top + rowHeight_ - 1, width(), 1, palette().color(QPalette::Mid));
    }
    painter.setPen(palette().color(QPalette::Dark));
    DrawVerticalLine(painter, LeftMargin() - 1, 0, height());
}

void TSqControlEdit::paintNoteStarts(QPainter& painter, int bottom) const {
    // Warm, so that they never pass for the grid's beat lines.
    painter.setPen(QColor(230, 120, 0, 110));
    const int32_t last = VisibleEnd();
    // lower_bound finds the first visible note-on. Marks on the same pixel column as the one
    // before, or left of the margin, are skipped.
    int lastX = -1;  // one line a pixel, however dense the chords
    for (auto it = std::lower_bound(noteOns_.begin(), noteOns_.end(), VisibleStart(), byTime);
         it != noteOns_.end() && (*it)->Time <= last; ++it) {
        const int x = XOf((*it)->Time);
        if (x == lastX || x < LeftMargin()) continue;
        DrawVerticalLine(painter, x, 0, bottom);
        lastX = x;
    }
}

void TSqControlEdit::paintRow(QPainter& painter, int row) const {
    const int index = indexOfRow(row);
    if (index < 0 || index >= 134) return;
    const int top = RowTop(row);
    const int valueTop = bandTop(row);
    const int valueBottom = bandBottom(row);
    const int shadeBottom = top + rowHeight_ - 2;
    // The centre of a centred row as a faint line.
    if (kit_.IsCentred(index)) {
        painter.setPen(QPen(palette().color(QPalette::Mid), 1, Qt::DotLine));
        const int y = ValueLineOf(row, ControlCentre(index, true, kit_.DefaultOf(index)));
        DrawHorizontalLine(painter, LeftMargin(), width(), y);
    }
    const std::vector<TTrackEvent*>& list = rows_[index];
    if (list.empty()) return;
    const int32_t first = VisibleStart();
    const int32_t last = VisibleEnd();
    // From the last event at or before the left edge: its step reaches into view.
    auto it = std::lower_bound(list.begin(), list.end(), first, byTime);
    // Example: with events at 100 and 200 and the view starting at 150, lower_bound gives the one
    // at 200, so the loop starts at 100, whose step reaches into view. A view starting at exactly
    // 200 keeps it.
    if (it != list.begin() && (it == list.end() || (*it)->Time > first)) --it;
    const QColor stepColour(30, 110, 200);
    QColor fillColour = stepColour;
    fillColour.setAlpha(45);
    const QColor selectedColour(255, 140, 0);
    const int range = ControlRange(index);
    // The row is gathered first and drawn in a few calls: the steps as one outline (filled
    // below), and events that fall on one pixel column as one vertical stroke from their
    // lowest to their highest value. A dense row then costs a few points per pixel column.
    std::vector<QLine> steps, shade;
    std::vector<QLine> columns;
    std::vector<QPoint> selected;
    // A new column starts from the previous event's y as well as its own, so the riser between the
    // two levels is drawn. Example: previous y 30 and new y 10 give a stroke from 10 to 30. A
    // column whose top and bottom are equal is never drawn.
    int columnX = INT32_MIN, columnMin = 0, columnMax = 0, prevY = -1;
    auto flushColumn = [&] {
        if (columnX != INT32_MIN && columnMax > columnMin)
            columns.emplace_back(columnX, columnMin, columnX, columnMax);
    };
    for (; it != list.end() && (*it)->Time <= last; ++it) {
        const TTrackEvent* e = *it;
        const int x = std::max(LeftMargin(), XOf(e->Time));
        const int y = ValueLineY(valueTop, valueBottom, ControlValueOf(*e), range);
        const auto next = it + 1;
        // A step runs to the next event's x, and the last one runs to the widget's right edge.
        const int x2 = next == list.end() ? width() : std::min(width(), XOf((*next)->Time));
        if (x == columnX) {
            columnMin = std::min(columnMin, y);
            columnMax = std::max(columnMax, y);
        } else {
            flushColumn();
            columnX = x;
            columnMin = std::min(y, prevY < 0 ? y : prevY);
            columnMax = std::max(y, prevY < 0 ? y : prevY);
        }
        if (x2 > x) {
            // Two lines make the step 2 pixels thick. The shade starts just below them.
            steps.emplace_back(x, y, x2, y);
            steps.emplace_back(x, y - 1, x2, y - 1);
            // The shade under the step, a line per pixel column.
            for (int sx = x; sx < x2; ++sx)
                shade.emplace_back(sx, y + 1, sx, shadeBottom);
        }
        if (e->IsSelected()) selected.emplace_back(x, y);
        prevY = y;
    }
    flushColumn();
    // Cosmetic one-pixel lines, gathered: the raster painter's fastest path.
    // The shade is written into an image of the row's band and drawn at once: thousands of
    // translucent strokes each cost the painter far more than the pixels they cover.
    if (!shade.empty()) {
        const int left = LeftMargin();
        // At least 1 pixel wide, so a margin as wide as the widget still makes a valid image.
        QImage band(std::max(1, width() - left), shadeBottom - top + 1,
                    QImage::Format_ARGB32_Premultiplied);
        band.fill(Qt::transparent);
        // The pixels are written directly into a premultiplied image, so the colour has to be
        // premultiplied too.
        const QRgb pixel = qPremultiply(fillColour.rgba());
        for (const QLine& line : shade) {
            const int x = line.x1() - left;
            // Columns outside the band are skipped, and each column is clipped to the band's
            // height.
            if (x < 0 || x >= band.width()) continue;
            for (int y = std::max(0, line.y1() - top); y <= line.y2() - top && y < band.height();
                 ++y)
                reinterpret_cast<QRgb*>(band.scanLine(y))[x] = pixel;
        }
        painter.drawImage(left, top, band);
    }
    painter.setPen(stepColour);
    painter.drawLines(steps.data(), static_cast<int>(steps.size()));
    painter.setPen(stepColour);
    painter.drawLines(columns.data(), static_cast<int>(columns.size()));
    for (const QPoint& p : selected) {
        // A 5-by-5 orange square with a darker outline marks each selected event.
        painter.fillRect(p.x() - 2, p.y() - 2, 5, 5, selectedColour);
        painter.setPen(QColor(160, 40, 0));
        painter.drawRect(p.x() - 2, p.y() - 2, 4, 4);
    }
}

// --- hit testing ------------------------------------------------------------------------------

TSqControlEdit::THit TSqControlEdit::HitTest(const QPoint& p) const {
    ensureLists();
    const int row = RowAt(p.y());
    const int index = indexOfRow(row);
    if (p.x() < LeftMargin() || index < 0 || index >= 134) return {};
    const std::vector<TTrackEvent*>& list = rows_[index];
    const int32_t first = VisibleStart();
    const int32_t last = VisibleEnd();
    // Events a couple of pixels left of the pointer can still be hit at their start.
    auto it = std::lower_bound(list.begin(), list.end(), TickAt(p.x() - Slack - 1), byTime);
    if (it != list.begin()) --it;
    for (; it != list.end() && (*it)->Time <= last; ++it) {
        TTrackEvent* e = *it;
        const auto next = it + 1;
        // The last event's step ends at the view's end. A step that ends before the view begins is
        // skipped.
        const int32_t end = next == list.end() ? last : (*next)->Time;
        if (end < first) continue;
        const int x1 = XOf(e->Time);
        const int x2 = next == list.end() ? width() : XOf(end);
        const bool startVisible = e->Time >= first;
        // A start can only be grabbed while it is in view.
        const bool nearStart = std::abs(p.x() - x1) <= Slack && startVisible;
        const bool nearLine = std::abs(p.y() - ValueLineOf(row, ControlValueOf(*e))) <= Slack;
        // The tests run in priority order: the start and the line together, then the line inside
        // the step's span, then the start alone.
        if (nearStart && nearLine) return {mdMoveBoth, e};
        if (p.x() >= x1 && p.x() < x2 && nearLine) return {mdValue, e};
        if (nearStart) return {mdMoveTime, e};
        // Events starting beyond the pointer plus Slack cannot be hit, so the search stops.
        if (x1 > p.x() + Slack) break;
    }
    return {};
}

// --- the mouse -----------------------------------------------------------------------------------

std::vector<TTrackEvent*> TSqControlEdit::dragEvents() const {
    TTrack* track = Track();
    if (!track) return {};
    // Two or more selected events move together. Otherwise only the anchor moves, and with no
    // anchor nothing does.
    if (track->SelectedCount >= 2) return seq_.SelectedEvents(*track);
    if (anchor_) return {anchor_};
    return {};
}

void TSqControlEdit::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton && event->button() != Qt::RightButton) return;
    setFocus();
    TTrack* track = Track();
    if (!track) return;
    ensureLists();
    const QPoint p = event->position().toPoint();
    drag_.Press(p, TickAt(p.x()), RowAt(p.y()));
    drawStarted_ = false;
    recordingDraw_ = seq_.RecordsControls();
    lastValue_ = -1;
    anchor_ = nullptr;
    mode_ = mdNone;
    // The pressed row becomes the caret row before the mode is chosen, so the value box takes that
    // row's range.
    if (drag_.PressRow >= 0) SetCaretRow(drag_.PressRow);
    const Qt::KeyboardModifiers mods = event->modifiers();
    // The band modes come before the editability check, so selecting works on tracks that cannot
    // be edited.
    if (mods & Qt::ShiftModifier) {
        mode_ = mdBandAdd;
        return;
    }
    if (mods & Qt::ControlModifier) {
        mode_ = mdBand;
        return;
    }
    if (!Editable() || p.x() < LeftMargin() || drag_.PressRow < 0) return;
    // The line tool and recording skip hit testing, so a press always draws.
    const THit hit = LineTool || recordingDraw_ ? THit{} : HitTest(p);
    if (hit.Mode != mdNone) {
        mode_ = hit.Mode;
        anchor_ = hit.Event;
        anchorTick_ = hit.Event->Time;
        anchorValue_ = ControlValueOf(*hit.Event);
        appliedTicks_ = 0;
        appliedValue_ = 0;
        // An event already selected keeps the whole selection, so a press on one of several
        // selected events moves them all.
        if (!hit.Event->IsSelected()) seq_.SelectOnly(*track, {hit.Event});
        SetValue(anchorValue_);
        return;
    }
    // A press on empty space draws, and it clears the track's selection.
    mode_ = mdDraw;
    if (track->SelectedCount > 0) seq_.ClearSelection(*track);
}

void TSqControlEdit::drawStep(int32_t tick, int value) {
    TTrack* track = Track();
    const int index = indexOfRow(drag_.PressRow);
    if (!track || index < 0) return;
    // While recording, only a change of value is sent, and the value box follows what was taken.
    if (recordingDraw_) {
        if (value != lastValue_ && seq_.RecordRowValue(*track, index, value, seq_.PKPNote())) {
            lastValue_ = value;
            SetValue(value);
        }
        return;
    }
    if (!drawStarted_) {
        // Nothing to draw where the row already has the value.
        if (seq_.RowValueAt(*track, index, tick, seq_.PKPNote()) == value) return;
        // The undo command is held for the whole stroke and released in mouseReleaseEvent.
        drag_.Command = seq_.HoldCommand(ukDrawControl);
        if (seq_.DrawControl(*track, index, tick, value, seq_.PKPNote(), tick)) {
            drawStarted_ = true;
            firstDrawn_ = lastDrawn_ = tick;
            lastValue_ = value;
            SetValue(value);
        }
        return;
    }
    if (value == lastValue_) return;
    // A new step needs at least `spacing` ticks, and at least 1, beyond the drawn span. Example:
    // spacing 10 and lastDrawn_ 480 mean 485 is ignored, while 490 is drawn, replacing the span
    // from 481.
    const int32_t spacing = std::max<int32_t>(1, seq_.ThinSpacing(track->Port, lastDrawn_));
    // Only ticks outside the drawn span extend it. Points back inside the span change nothing.
    if (tick > lastDrawn_) {
        if (tick < lastDrawn_ + spacing) return;
        if (seq_.DrawControl(*track, index, tick, value, seq_.PKPNote(), lastDrawn_ + 1)) {
            lastDrawn_ = tick;
            lastValue_ = value;
        }
    } else if (tick < firstDrawn_) {
        if (tick > firstDrawn_ - spacing) return;
        // Clears from the new tick up to the first drawn one (not included).
        if (seq_.DrawControl(*track, index, tick, value, seq_.PKPNote(), firstDrawn_ - 1)) {
            firstDrawn_ = tick;
            lastValue_ = value;
        }
    }
    SetValue(value);
}

// How far the pointer must go before a press becomes a drag, by what the press hit.
bool TSqControlEdit::farEnough(const QPoint& p) const {
    // Bands need more than 4 pixels, draws more than 2, moves more than 1 tick from the anchor,
    // and value drags more than 1 pixel up or down.
    const int dx = std::abs(p.x() - drag_.PressPoint.x());
    const int dy = std::abs(p.y() - drag_.PressPoint.y());
    switch (mode_) {
        case mdBand:
        case mdBandAdd:
            return dx > 4 || dy > 4;
        case mdDraw:
            return dx > 2 || dy > 2;
        case mdMoveBoth:
        case mdMoveTime:
            return std::abs(TickAt(p.x()) - anchorTick_) > 1;
        case mdValue:
            return dy > 1;
        default:
            return false;
    }
}

void TSqControlEdit::mouseMoveEvent(QMouseEvent* event) {
    const QPoint p = event->position().toPoint();
    // With no button held, or no drag mode, the pointer only sets the cursor for what it would hit
    // and updates the status text.
    if (!(event->buttons() & (Qt::LeftButton | Qt::RightButton)) || mode_ == mdNone) {
        const THit hit = HitTest(p);
        setCursor(hit.Mode == mdMoveBoth   ? Qt::SizeAllCursor
                  : hit.Mode == mdMoveTime ? Qt::SizeHorCursor
                  : hit.Mode == mdValue    ? Qt::SizeVerCursor
                                           : Qt::CrossCursor);
        emit statusText(describe(RowAt(p.y()), p));
        return;
    }
    if (!drag_.Dragging) {
        if (!drag_.Begin(farEnough(p))) return;
        TTrack* track = Track();
        // The modes from mdMoveBoth on in the enum's order open one event change. A value drag is
        // stored under ukSetControlValue and the moves under ukControlTime.
        if (track && mode_ >= mdMoveBoth)
            drag_.Command = seq_.BeginEventChange(
                *track, mode_ == mdValue ? ukSetControlValue : ukControlTime, dragEvents(), false);
        // A freehand stroke starts at the press point, not at the point where the threshold was
        // passed.
        if (mode_ == mdDraw && (!LineTool || recordingDraw_))
            drawStep(drag_.PressTick, valueAt(drag_.PressRow, drag_.PressPoint.y()));
    }
    // A band reaches rows out of view; the other drags keep to the row they began on.
    if (mode_ == mdBand || mode_ == mdBandAdd) followPointer(p, event->modifiers());
    dragTo(p);
}

void TSqControlEdit::dragHeld(const QPoint& point, Qt::KeyboardModifiers) {
    // While the pointer is held, only band drags are applied again.
    if (drag_.Dragging && (mode_ == mdBand || mode_ == mdBandAdd)) dragTo(point);
}

void TSqControlEdit::dragTo(const QPoint& p) {
    TTrack* track = Track();
    if (!track) return;
    const int32_t tick = TickAt(p.x());
    switch (mode_) {
        case mdBand:
        case mdBandAdd:
            setRubberBand(QRect(drag_.PressPoint, p).normalized());
            break;
        case mdDraw: {
            const int top = RowTop(drag_.PressRow);
            // The draw stays inside the row it began on.
            const int y = std::clamp(p.y(), top, top + rowHeight_ - 1);
            if (LineTool && !recordingDraw_) {
                linePreview_ = QLine(drag_.PressPoint, QPoint(p.x(), y));
                update();
            } else {
                drawStep(tick, valueAt(drag_.PressRow, y));
            }
            break;
        }
        case mdMoveBoth:
        case mdMoveTime:
        case mdValue: {
            if (!anchor_) break;
            int32_t ticks = 0;
            int value = 0;
            // Ticks below 0 count as 0. The deltas are measured from the anchor's start, and only
            // the part not yet applied is sent. Example: anchor at 480, pointer at 600 moves 120,
            // and a move on to 620 then adds 20.
            if (mode_ != mdValue) ticks = std::max(0, tick) - anchorTick_;
            if (mode_ != mdMoveTime) value = valueAt(drag_.PressRow, p.y()) - anchorValue_;
            if (ticks == appliedTicks_ && value == appliedValue_) break;
            const int valueBefore = ControlValueOf(*anchor_);
            const int32_t tickBefore = anchor_->Time;
            seq_.MoveControls(*track, dragEvents(), value - appliedValue_, ticks - appliedTicks_);
            // The sequence clamps: count only what the anchor really moved.
            appliedValue_ += ControlValueOf(*anchor_) - valueBefore;
            appliedTicks_ += anchor_->Time - tickBefore;
            SetValue(ControlValueOf(*anchor_));
            break;
        }
        default:
            break;
    }
}

void TSqControlEdit::mouseReleaseEvent(QMouseEvent* event) {
    TTrack* track = Track();
    const QPoint p = event->position().toPoint();
    // The mode is cleared before any early return, so a following hover is never taken for a drag.
    stopFollowing();
    const TMode mode = mode_;
    mode_ = mdNone;
    if (!track || mode == mdNone) return;
    SetCaret(TickAt(p.x()));
    // A click that never became a drag draws and moves nothing, and it only settles the selection.
    if (!drag_.End()) {
        if ((mode == mdBand || mode == mdMoveBoth) && anchor_) {
            seq_.SelectOnly(*track, {anchor_});
        } else if (mode == mdBandAdd || mode == mdBand) {
            const THit hit = HitTest(p);
            if (hit.Event) {
                if (mode == mdBand)
                    seq_.SelectOnly(*track, {hit.Event});
                else
                    seq_.SetSelected(*track, hit.Event, !hit.Event->IsSelected());
            }
        }
        return;
    }
    const int index = indexOfRow(drag_.PressRow);
    switch (mode) {
        case mdBand:
        case mdBandAdd:
            finishBand(p, mode == mdBandAdd);
            break;
        case mdDraw:
            if (LineTool && !recordingDraw_) {
                linePreview_ = {};
                const int top = RowTop(drag_.PressRow);
                const int y = std::clamp(p.y(), top, top + rowHeight_ - 1);
                int32_t fromTick = drag_.PressTick, toTick = TickAt(p.x());
                int fromValue = valueAt(drag_.PressRow, drag_.PressPoint.y()),
                    toValue = valueAt(drag_.PressRow, y);
                // The ends are put in time order, and their values are swapped with them.
                if (toTick < fromTick) {
                    std::swap(fromTick, toTick);
                    std::swap(fromValue, toValue);
                }
                seq_.DrawControlLine(*track, index, fromTick, fromValue, toTick, toValue,
                                     seq_.PKPNote());
                update();
            } else if (drawStarted_) {
                // Releasing closes the stroke's single undo step. A stroke that never drew holds
                // no command.
                drag_.Command.Release();
            }
            break;
        case mdMoveBoth:
        case mdMoveTime:
        case mdValue:
            // The row is corrected before the command is released, so the correction is part of
            // the same step.
            seq_.AutoCorrectRow(*track, index);
            drag_.Command.Release();
            break;
        default:
            break;
    }
    drawStarted_ = false;
}

const std::vector<TTrackEvent*>* TSqControlEdit::rowEvents(int row) const {
    // No ensureLists here: the lists are returned as they are, and a row with no index gives null.
    const int index = indexOfRow(row);
    return index >= 0 && index < static_cast<int>(rows_.size()) ? &rows_[static_cast<size_t>(index)]
                                                                : nullptr;
}

// --- the keyboard and the commands --------------------------------------------------------------

bool TSqControlEdit::takesKey(const QKeyEvent& key, bool overRows) const {
    // Space without modifiers, over the rows, on an editable track.
    return key.key() == Qt::Key_Space && key.modifiers() == Qt::NoModifier && overRows &&
           Editable();
}

// Over an event only; the status bar names the row and time everywhere.
QString TSqControlEdit::toolTipAt(const QPoint& point) const {
    return HitTest(point).Event ? describe(RowAt(point.y()), point) : QString();
}

void TSqControlEdit::keyPressEvent(QKeyEvent* event) {
    // Space is taken only while no drag is in progress.
    if (event->key() == Qt::Key_Space && event->modifiers() == Qt::NoModifier && mode_ == mdNone) {
        DrawAtPointer();
        event->accept();
        return;
    }
    TSqEditor::keyPressEvent(event);
}

void TSqControlEdit::DrawAtPointer() {
    TTrack* track = Track();
    if (!track || !PointerOverRows() || mode_ != mdNone) return;
    // The pointer is read from the global cursor, since a key or a command triggers this, not a
    // mouse event.
    const QPoint p = mapFromGlobal(QCursor::pos());
    const int row = RowAt(p.y());
    const int index = indexOfRow(row);
    const int32_t tick = TickAt(p.x());
    const int value = valueAt(row, p.y());
    // When RecordRowValue takes the value, nothing is drawn.
    if (seq_.RecordRowValue(*track, index, value, seq_.PKPNote())) {
        SetValue(value);
        return;
    }
    // A value is drawn at the pointer's tick only where the row does not already have it.
    if (seq_.RowValueAt(*track, index, tick, seq_.PKPNote()) != value &&
        seq_.DrawControl(*track, index, tick, value, seq_.PKPNote(), tick))
        SetValue(value);
}

QString TSqControlEdit::describe(int row, const QPoint& p) const {
    const int index = indexOfRow(row);
    if (index < 0 || p.x() < LeftMargin()) return {};
    const THit hit = HitTest(p);
    // Over an event, its own time and value are shown. Elsewhere, the pointer's tick is shown.
    const int32_t tick = hit.Event ? hit.Event->Time : TickAt(p.x());
    QString text = QString::fromStdString(kit_.RowName(row)) + "  at " +
                   QString::fromStdString(seq_.PositionText(tick));
    if (hit.Event) text += QString("  value %1").arg(ControlValueOf(*hit.Event));
    return text;
}

void TSqControlEdit::SelectAllOfRow() {
    TTrack* track = Track();
    if (track && CaretIndex() >= 0)
        seq_.SelectRow(*track, CaretIndex(), false, TMidiSeq::rkControls);
}

void TSqControlEdit::DeleteSelected() {
    TTrack* track = Track();
    if (track && Editable() && track->SelectedCount > 0)
        seq_.DeleteEvents(*track, seq_.SelectedEvents(*track), nullptr);
}

bool TSqControlEdit::CanEditProperties() const {
    // Exactly one selected control event is needed. Other selected events do not count.
    return Editable() && selectedControls().size() == 1;
}

void TSqControlEdit::EditProperties() {
    TTrack* track = Track();
    if (!track || !CanEditProperties() || !AskEvent) return;
    TTrackEvent* current = selectedControls().front();
    // A null result, as from a cancelled dialog, leaves the event unchanged.
    if (std::unique_ptr<TTrackEvent> edited = AskEvent(*current))
        seq_.ReplaceEvent(*track, current, std::move(edited));
}

std::vector<TTrackEvent*> TSqControlEdit::selectedControls() const {
    std::vector<TTrackEvent*> controls;
    if (const TTrack* track = Track())
        for (TTrackEvent* e : seq_.SelectedEvents(*track))
            if (ControlIndexOf(*e) >= 0) controls.push_back(e);
    return controls;
}

void TSqControlEdit::Copy() {
    TTrack* track = Track();
    // Only the selected events that map to a control row are copied.
    if (track && Clipboard) CopyEventRows(seq_, *track, selectedControls(), *Clipboard);
}

void TSqControlEdit::Cut() {
    TTrack* track = Track();
    if (track && Clipboard && Editable()) seq_.DeleteEvents(*track, selectedControls(), Clipboard);
}

bool TSqControlEdit::CanPaste() const {
    return Editable() && Clipboard && CanPasteEventRows(*Clipboard);
}

int32_t TSqControlEdit::PasteTick() const {
    // Over the rows, the snapped tick under the pointer. Otherwise the play position when it is 0
    // or more, else the caret.
    if (PointerOverRows()) return SnapTick(TickAt(mapFromGlobal(QCursor::pos()).x()));
    return PlayPosition() >= 0 ? PlayPosition() : Caret();
}

void TSqControlEdit::Paste() {
    TTrack* track = Track();
    if (track && CanPaste()) seq_.PasteControls(*track, *Clipboard, PasteTick());
}

int TSqControlEdit::Thin() {
    TTrack* track = Track();
    // Returns ThinRow's result for the caret row, or 0 when there is no track, the track cannot be
    // edited or the caret row has no index.
    if (!track || !Editable() || CaretIndex() < 0) return 0;
    return seq_.ThinRow(*track, CaretIndex(), ThinThresholdMs);
}

}  // namespace cadenzo
