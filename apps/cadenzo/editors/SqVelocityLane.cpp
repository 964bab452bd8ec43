/*
 * Draws one bar per note-on of the chosen track, as tall as its velocity, and lets a left-button
 * press or drag set velocities along a straight line from the press point to the pointer. Change
 * notices from the sequence only mark the cached bar array stale and request a repaint; paintBars
 * rebuilds that array from the track before drawing. A press begins one event change over the
 * visible notes, each move re-applies the line through SetNoteVelocities, and the release releases
 * that change once drag_.End() reports a finished drag. YOf and VelocityAt map between velocity
 * and y over the lane height less Margin.
 */
#include "apps/cadenzo/editors/SqVelocityLane.h"

#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <map>

#include "core/TrackEvent.h"
#include "seq/MidiSeq.h"

namespace cadenzo {

namespace {

constexpr int Margin = 3;  // pixels kept free above velocity 127
constexpr int Reach = 2;   // pixels either side of a bar that a press reaches

}  // namespace

TSqVelocityLane::TSqVelocityLane(TMidiSeq& seq, QWidget* parent)
    : TSqTimeControl(parent), seq_(seq) {
    setObjectName("velocityLane");
    SetMeasureMap(&seq.MetroTrack());
    setMinimumHeight(40);
    setToolTip("Velocities: drag across the bars to draw a line of velocities");
    // The handle is kept in changes_. Song, track, note and selection changes all invalidate the
    // bars; the rebuild waits for the next paint, so several notices in a row cost one rebuild.
    changes_ = seq.Subscribe([this](const TSequenceChange& change) {
        if (change.Song || change.Tracks || change.Has(catNotes) || change.Selection) {
            barsStale_ = true;
            update();
        }
    });
}

void TSqVelocityLane::SetTrack(int index) {
    trackIndex_ = index;
    barsStale_ = true;
    update();
}

// Const, but it writes the mutable cache. Bars keep the track's iteration order, and paintBars
// binary-searches them by Time, so that order must be by time.
void TSqVelocityLane::rebuildBars() const {
    bars_.clear();
    barsStale_ = false;
    if (const TTrack* track = Track())
        for (const TTrackEvent* e : *track)
            if (e->IsNoteOn()) bars_.push_back({e->Time, e->Data2, e->IsSelected()});
}

TTrack* TSqVelocityLane::Track() const {
    if (trackIndex_ < 0 || trackIndex_ >= seq_.TrackCount()) return nullptr;
    return &seq_.Track(trackIndex_);
}

// Example with a height of 100: span = 96. Velocity 127 gives y = 3 (the Margin), velocity 0 gives
// 99 (the bottom row), and 64 gives 99 - 6144/127 = 99 - 48 = 51. Out-of-range velocities are
// clamped first.
int TSqVelocityLane::YOf(int velocity) const {
    const int span = std::max(1, height() - 1 - Margin);
    return height() - 1 - span * std::clamp(velocity, 0, 127) / 127;
}

// The inverse of YOf, with the same span; the max(1, ...) keeps a tiny lane from dividing by zero.
// With a height of 100, y = 3 gives 96*127/96 = 127. Points above the margin clamp to 127 and
// points below the bottom clamp to 1, so a press never sets velocity 0.
int TSqVelocityLane::VelocityAt(int y) const {
    const int span = std::max(1, height() - 1 - Margin);
    return std::clamp((height() - 1 - y) * 127 / span, 1, 127);
}

std::vector<TTrackEvent*> TSqVelocityLane::NotesBetween(int32_t from, int32_t to) const {
    std::vector<TTrackEvent*> notes;
    const TTrack* track = Track();
    if (!track) return notes;
    // The binary search requires the track's events to be sorted by Time. If from is greater than
    // to, the result is empty.
    auto it = std::lower_bound(track->begin(), track->end(), from,
                               [](const TTrackEvent* e, int32_t t) { return e->Time < t; });
    for (; it != track->end() && (*it)->Time <= to; ++it)
        if ((*it)->IsNoteOn()) notes.push_back(*it);
    return notes;
}

// --- painting --------------------------------------------------------------------------------

void TSqVelocityLane::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // Layers are painted back to front. The margin is filled last, so grid lines, bars and the
    // caret that reach into it are covered.
    painter.fillRect(rect(), palette().color(QPalette::Base));
    paintTimeGrid(painter, 0, height());
    paintBars(painter);
    paintCaretAndPlayLine(painter, 0, height());
    // The margin names the lane and its scale.
    painter.fillRect(0, 0, LeftMargin(), height(), palette().color(QPalette::Button));
    painter.setPen(palette().color(QPalette::ButtonText));
    painter.drawText(QRect(4, 0, LeftMargin() - 8, height()), Qt::AlignLeft | Qt::AlignVCenter,
                     "Velocity");
    painter.setPen(palette().color(QPalette::Dark));
    DrawVerticalLine(painter, LeftMargin() - 1, 0, height());
}

// Zoomed out, many notes start on one pixel: each column shows its loudest note, once.
void TSqVelocityLane::paintBars(QPainter& painter) const {
    // The first paint after a change pays for the rebuild.
    if (barsStale_) rebuildBars();
    const QColor bar(70, 120, 200);
    const QColor selected(255, 140, 0);
    auto it = std::lower_bound(bars_.begin(), bars_.end(), VisibleStart(),
                               [](const TBar& b, int32_t t) { return b.Time < t; });
    const int32_t last = VisibleEnd();
    // A columnX of -1 means no column is open yet, so the first bar always opens one.
    int columnX = -1, loudest = 0;
    bool columnSelected = false;
    auto flush = [&] {
        // Columns left of the margin are skipped; each bar is 3 px wide and runs from the loudest
        // note's top down to the bottom edge.
        if (columnX < LeftMargin()) return;
        const int top = YOf(loudest);
        painter.fillRect(columnX, top, 3, height() - top, columnSelected ? selected : bar);
    };
    for (; it != bars_.end() && it->Time <= last; ++it) {
        const int x = XOf(it->Time);
        // Example: notes of velocity 80 and 100 that both map to x = 120 give one bar up to
        // YOf(100). The bar is drawn orange if either note is selected.
        if (x != columnX) {
            flush();
            columnX = x;
            loudest = 0;
            columnSelected = false;
        }
        loudest = std::max<int>(loudest, it->Velocity);
        columnSelected = columnSelected || it->Selected;
    }
    // The last open column is drawn here, because the loop only flushes when x changes.
    flush();
}

// --- the mouse -----------------------------------------------------------------------------------

void TSqVelocityLane::mousePressEvent(QMouseEvent* event) {
    TTrack* track = Track();
    // Only the left button acts, and only with a track and while seq_.Pure is false.
    if (event->button() != Qt::LeftButton || !track || seq_.Pure) return;
    const QPoint p = event->position().toPoint();
    if (p.x() < LeftMargin()) return;
    drag_.Press(p, TickAt(p.x()), 0);
    drag_.Dragging = true;
    // The choice is fixed once per press. The SelectedCount test skips the scan when nothing in
    // the track is selected.
    onlySelected_ = track->SelectedCount > 0 &&
                    std::any_of(track->begin(), track->end(), [](const TTrackEvent* e) {
                        return e->IsNoteOn() && e->IsSelected();
                    });
    // The event change covers the note-ons on screen at press time.
    drag_.Command = seq_.BeginEventChange(*track, ukOnVelocityChange,
                                          NotesBetween(VisibleStart(), VisibleEnd()), false);
    // Applying the line at press time lets a click without movement set the notes under the
    // pointer.
    drawLine(p);
}

void TSqVelocityLane::mouseMoveEvent(QMouseEvent* event) {
    // Moves only act while a drag is active and the left button is still held.
    if (drag_.Dragging && (event->buttons() & Qt::LeftButton))
        drawLine(event->position().toPoint());
}

void TSqVelocityLane::mouseReleaseEvent(QMouseEvent*) {
    if (!drag_.End()) return;
    drag_.Command.Release();
}

void TSqVelocityLane::drawLine(const QPoint& to) {
    TTrack* track = Track();
    if (!track) return;
    const QPoint from = drag_.PressPoint;
    // The endpoints are ordered by x, so interpolation works whichever way the drag goes.
    const QPoint left = from.x() <= to.x() ? from : to;
    const QPoint right = from.x() <= to.x() ? to : from;
    // The notes grouped by the velocity the line gives them, one change for each.
    std::map<int, std::vector<TTrackEvent*>> byVelocity;
    // The tick range is widened by Reach pixels on each side, so a zero-width click still catches
    // a bar starting up to 2 px away.
    for (TTrackEvent* on : NotesBetween(TickAt(left.x() - Reach), TickAt(right.x() + Reach))) {
        if (onlySelected_ && !on->IsSelected()) continue;
        // Notes caught only by Reach lie outside the segment; clamping their x gives them the
        // nearest endpoint's value.
        const int x = std::clamp(XOf(on->Time), left.x(), right.x());
        // For a vertical segment the pointer's y is used. Otherwise y is interpolated: with left
        // (100, 80), right (200, 20) and a note at x = 150, y = 80 - 60*50/100 = 50.
        const int y = right.x() == left.x() ? to.y()
                                            : left.y() + (right.y() - left.y()) * (x - left.x()) /
                                                             (right.x() - left.x());
        // Notes are grouped by velocity so SetNoteVelocities runs once per distinct value. Every
        // move recomputes the whole line from the press point.
        byVelocity[VelocityAt(y)].push_back(on);
    }
    for (const auto& [velocity, notes] : byVelocity)
        seq_.SetNoteVelocities(*track, notes, velocity);
}

}  // namespace cadenzo
