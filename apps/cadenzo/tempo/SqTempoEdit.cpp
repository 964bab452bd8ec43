/*
 * Edits the sequence's tempo track as horizontal segments and draws the time-signature strip above
 * it. Both widgets read the sequence and change it only through TMidiSeq. Segments() turns the
 * tempos into geometry through TempoGeometry and range_, and both painting and hit testing use
 * that same geometry. A mouse press picks current_ and the drag mode, moves call DragTempoValue or
 * DragTempoTime, and release calls EndTempoDrag. current_ is a raw pointer into the tempo track;
 * it is replaced by whatever pointer the sequence returns after an edit, and the change
 * subscription clears it when the tempo is gone.
 */
#include "apps/cadenzo/tempo/SqTempoEdit.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include "apps/cadenzo/dialogs/EventDialogs.h"
#include "core/Snap.h"
#include "seq/MidiSeq.h"

namespace cadenzo {
namespace {

// TempoTop is this margin and TempoBottom is the height minus it.
constexpr int Margin = 16;  // room above and below the tempo area for the labels

QString tempoText(const TTempoEvent& tempo) {
    return QString::fromStdString(tempo.EditText()) + " BPM";
}

// 60,000,000 microseconds per minute divided by microseconds per quarter: 500000 gives 120. Zero
// gives 0 instead of a division by zero.
double bpmOf(const TTempoEvent& tempo) {
    const uint32_t us = tempo.MicrosecondsPerQuarter();
    return us ? 6e7 / us : 0.0;
}

// Fine gives two decimals, so 123.45 becomes "123.45 BPM"; otherwise no decimals are shown.
QString steppedText(double bpm, bool fine) {
    return QString("%1 BPM").arg(bpm, 0, 'f', fine ? 2 : 0);
}

bool fineOf(Qt::KeyboardModifiers modifiers) {
    return modifiers & Qt::ShiftModifier;
}

}  // namespace

TSqTempoEdit::TSqTempoEdit(TMidiSeq& seq, const TSnap& snap, QWidget* parent)
    : TSqTimeControl(parent), seq_(seq), snap_(snap) {
    // Strong focus lets Space and "." reach keyPressEvent. Mouse tracking lets moves without a
    // button update the cursor and the status text.
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    setMinimumHeight(120);
    SetMeasureMap(&seq_.MetroTrack());
    recomputeRange();
    // The subscription is kept in changes_ for as long as the editor lives.
    changes_ = seq_.Subscribe([this](const TSequenceChange& change) { songChanged(change); });
    AskTempo = [this](const TTrackEvent& tempo) { return EditEventDialog(this, seq_, tempo); };
}

void TSqTempoEdit::FitSong() {
    // The width is at least 600 pixels, so a widget that is not shown yet still gets a usable
    // zoom.
    const int pixels = std::max(width(), 600);
    int shift = MinZoomShift;
    // Finds the smallest shift at which the pixels, scaled by 2^shift, reach the end of the song.
    // For 600 pixels and an end at 5000 ticks: shift 3 gives 4800, which is too short; shift 4
    // gives 9600, so the loop stops at 4. It never goes past MaxZoomShift.
    while (shift < MaxZoomShift &&
           (int64_t{pixels} << std::max(0, shift)) >> std::max(0, -shift) < seq_.EndOfSong())
        ++shift;
    SetOrigin(0);
    SetZoomShift(shift);
}

void TSqTempoEdit::songChanged(const TSequenceChange& change) {
    // A new song invalidates the old current tempo and its zoom.
    if (change.Song) {
        current_ = nullptr;
        FitSong();
    }
    // A current tempo that is no longer in the track is forgotten, so later keys and drags do not
    // act on it.
    if (current_ && seq_.TempoTrack().IndexOf(current_) < 0) current_ = nullptr;
    // Undo and redo can change tempos as well, so the undo history counts as a change here.
    if (change.Has(catTempo) || change.Has(catTimeSignature) || change.UndoHistory) {
        // The scale stays put under a drag; it follows the tempos when the drag ends.
        if (dragMode_ == dmNone) recomputeRange();
        update();
    }
}

void TSqTempoEdit::recomputeRange() {
    range_ = DisplayedTempoRange(seq_.TempoTrack());
}

int TSqTempoEdit::TempoTop() const {
    return Margin;
}

int TSqTempoEdit::TempoBottom() const {
    // The bottom is kept at least one pixel below the top, so the tempo area never collapses, even
    // in a very short widget.
    return std::max(Margin + 1, height() - Margin);
}

TTempoEvent* TSqTempoEdit::tempoAt(int index) const {
    const TTempoTrack& tempos = seq_.TempoTrack();
    if (index < 0 || index >= tempos.Count()) return nullptr;
    return static_cast<TTempoEvent*>(tempos[index]);
}

std::vector<TTempoSegment> TSqTempoEdit::Segments() const {
    const TTempoTrack& tempos = seq_.TempoTrack();
    std::vector<TTempoSegment> segments;
    segments.reserve(static_cast<size_t>(tempos.Count()));
    for (int i = 0; i < tempos.Count(); ++i) {
        const auto& tempo = static_cast<const TTempoEvent&>(*tempos[i]);
        TTempoSegment s;
        s.Left = XOf(tempo.Time);
        // Segment i belongs to tempo i, which is what lets tempoAt(i) find the event behind a hit.
        s.Right = i + 1 < tempos.Count() ? XOf(tempos[i + 1]->Time) : width();
        s.Y = YOfTempo(bpmOf(tempo), TempoTop(), TempoBottom(), range_);
        segments.push_back(s);
    }
    return segments;
}

void TSqTempoEdit::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), palette().base());
    paintTimeGrid(painter, 0, height());
    // The tempo scale: the range's ends and 120.
    painter.setPen(palette().color(QPalette::PlaceholderText));
    // The range always includes 32 to 240, so the 120 mark always lies inside it.
    for (const double bpm : {range_.Lowest, 120.0, range_.Highest}) {
        const int y = YOfTempo(bpm, TempoTop(), TempoBottom(), range_);
        painter.drawText(QRect(2, y - 14, 60, 14), Qt::AlignLeft | Qt::AlignBottom,
                         QString::number(qRound(bpm)));
    }
    const std::vector<TTempoSegment> segments = Segments();
    const int middle = (TempoTop() + TempoBottom()) / 2;
    const QColor line = palette().color(QPalette::Highlight);
    for (size_t i = 0; i < segments.size(); ++i) {
        const TTempoSegment& s = segments[i];
        // Segments that lie wholly off the screen are skipped.
        if (s.Right < 0 || s.Left > width()) continue;
        TTempoEvent* tempo = tempoAt(static_cast<int>(i));
        const bool current = tempo == current_;
        painter.setPen(QPen(palette().color(QPalette::Mid), 1));
        painter.drawLine(s.Left, 0, s.Left, height());
        painter.setPen(QPen(current ? palette().color(QPalette::Text) : line, current ? 3 : 2));
        painter.drawLine(s.Left, s.Y, s.Right, s.Y);
        painter.setPen(palette().color(QPalette::Text));
        // Above the segment in the lower half, below it in the upper half.
        // Centred on the part of the segment that shows.
        const int left = std::max(s.Left, 0);
        const int right = std::min(s.Right, width());
        // Labels are at least 60 pixels wide, so a short segment still shows its text.
        const QRect label(left, s.Y > middle ? s.Y - 16 : s.Y + 2, std::max(60, right - left), 14);
        painter.drawText(label, Qt::AlignHCenter | Qt::AlignVCenter, tempoText(*tempo));
    }
    paintCaretAndPlayLine(painter, 0, height());
}

double TSqTempoEdit::steppedTempoOfY(int y, bool fine) const {
    return SteppedTempo(TempoOfY(y, TempoTop(), TempoBottom(), range_), fine);
}

int32_t TSqTempoEdit::snapped(int32_t tick) const {
    int32_t step = 0;
    // A negative tick is clamped to 0 before snapping and again after it. The step that SnapTime
    // reports is not used.
    return std::max(0, snap_.SnapTime(seq_.MetroTrack(), std::max(0, tick), step));
}

// What a double-click there would insert.
void TSqTempoEdit::showTempoOf(QPoint at, bool fine) {
    emit statusText(steppedText(steppedTempoOfY(at.y(), fine), fine) + " at " +
                    QString::fromStdString(seq_.PositionText(snapped(TickAt(at.x())))));
}

void TSqTempoEdit::mousePressEvent(QMouseEvent* event) {
    last_ = event->position().toPoint();
    SetCaret(TickAt(last_.x()));
    // Any button moves the caret, but only the left button starts a drag.
    if (event->button() != Qt::LeftButton) return;
    drag_.Press(last_, TickAt(last_.x()), -1);
    const TTempoHit hit = HitTestTempo(Segments(), last_.x(), last_.y());
    dragMode_ = hit.Kind == thValue ? dmValue : hit.Kind == thTime ? dmTime : dmNone;
    // A press on empty space leaves the current tempo unchanged.
    if (hit.Index >= 0) current_ = tempoAt(hit.Index);
    update();
}

void TSqTempoEdit::mouseDoubleClickEvent(QMouseEvent* event) {
    last_ = event->position().toPoint();
    if (event->button() == Qt::LeftButton)
        InsertTempoAt(TickAt(last_.x()), last_.y(), fineOf(event->modifiers()));
}

void TSqTempoEdit::mouseMoveEvent(QMouseEvent* event) {
    last_ = event->position().toPoint();
    // With no left button held, no drag mode or no current tempo, moves only update the cursor and
    // the status line.
    if (!(event->buttons() & Qt::LeftButton) || dragMode_ == dmNone || !current_) {
        const TTempoHit hit = HitTestTempo(Segments(), last_.x(), last_.y());
        setCursor(hit.Kind == thValue  ? Qt::SizeVerCursor
                  : hit.Kind == thTime ? Qt::SizeHorCursor
                                       : Qt::ArrowCursor);
        showTempoOf(last_, fineOf(event->modifiers()));
        return;
    }
    // Nothing changes until drag_.Begin, told whether the pointer has left the press point, lets
    // the drag start.
    if (!drag_.Begin(last_ != drag_.PressPoint)) return;
    if (dragMode_ == dmValue) {
        const bool fine = fineOf(event->modifiers());
        const double bpm = steppedTempoOfY(last_.y(), fine);
        // The sequence may hand back a different event for the dragged tempo, and current_ follows
        // it. A null result keeps the old pointer.
        if (TTempoEvent* now = seq_.DragTempoValue(current_, MicrosecondsOfBpm(bpm)))
            current_ = now;
        emit statusText(steppedText(bpm, fine));
    } else {
        if (TTempoEvent* now = seq_.DragTempoTime(current_, snapped(TickAt(last_.x()))))
            current_ = now;
        emit statusText(QString::fromStdString(seq_.PositionText(current_->Time)));
    }
}

void TSqTempoEdit::mouseReleaseEvent(QMouseEvent* event) {
    last_ = event->position().toPoint();
    // The sequence keeps the tempo drag's command.
    if (drag_.End() && dragMode_ != dmNone) seq_.EndTempoDrag();
    dragMode_ = dmNone;
    // While a drag is under way, songChanged leaves the scale alone, so the range is recomputed
    // here.
    recomputeRange();
    update();
}

void TSqTempoEdit::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Space) {
        InsertAtPointerOrPlayPosition();
        return;
    }
    if (event->key() == Qt::Key_Period) {
        DeleteCurrent();
        return;
    }
    TSqTimeControl::keyPressEvent(event);
}

void TSqTempoEdit::enterEvent(QEnterEvent* event) {
    pointerOver_ = true;
    TSqTimeControl::enterEvent(event);
}

void TSqTempoEdit::leaveEvent(QEvent* event) {
    pointerOver_ = false;
    TSqTimeControl::leaveEvent(event);
}

void TSqTempoEdit::InsertAtPointerOrPlayPosition() {
    if (pointerOver_) {
        // last_ is the last pointer position any mouse event reported.
        InsertTempoAt(TickAt(last_.x()), last_.y(), fineOf(QGuiApplication::keyboardModifiers()));
        return;
    }
    // At the play position the tempo is asked for: one equal to the tempo there would be no
    // change of tempo at all.
    if (!AskTempo) return;
    // The play position is clamped to 0. The tempo in effect there is cloned and moved to that
    // tick, and the dialog starts from this copy.
    const int32_t tick = std::max(0, PlayPosition());
    auto start = TTrackEvent::Clone(seq_.TempoTrack().TempoAt(tick));
    start->Time = tick;
    const std::unique_ptr<TTrackEvent> chosen = AskTempo(*start);
    // The dialog may return something other than a tempo meta event; anything else is ignored. The
    // time the dialog returns is used, not the play position.
    if (!chosen || !chosen->IsMeta() || static_cast<const TMetaEvent&>(*chosen).MetaType != mtTempo)
        return;
    insertTempo(std::max(0, chosen->Time),
                static_cast<const TTempoEvent&>(*chosen).MicrosecondsPerQuarter());
}

void TSqTempoEdit::InsertTempoAt(int32_t tick, int y, bool fine) {
    insertTempo(snapped(tick), MicrosecondsOfBpm(steppedTempoOfY(y, fine)));
}

void TSqTempoEdit::EditCurrent() {
    if (!current_ || !AskTempo) return;
    std::unique_ptr<TTrackEvent> edited = AskTempo(*current_);
    // A Cancel or an answer that is not a tempo leaves the tempo untouched.
    if (!edited || !edited->IsMeta() || static_cast<const TMetaEvent&>(*edited).MetaType != mtTempo)
        return;
    const auto& tempo = static_cast<const TTempoEvent&>(*edited);
    if (TTempoEvent* now = seq_.EditTempo(current_, tempo.Time, tempo.MicrosecondsPerQuarter()))
        current_ = now;
    // The edit may move the tempo outside the old range, so the range is recomputed.
    recomputeRange();
    update();
}

void TSqTempoEdit::insertTempo(int32_t tick, uint32_t us) {
    TTempoEvent* tempo = seq_.SetTempo(tick, us);
    // A tempo already at the tick takes the new value as a change of its own.
    if (tempo && tempo->MicrosecondsPerQuarter() != us) {
        // Running DragTempoValue and then EndTempoDrag at once closes the value change as a single
        // step of undo.
        tempo = seq_.DragTempoValue(tempo, us);
        seq_.EndTempoDrag();
    }
    current_ = tempo;
    update();  // the mark of the current tempo
}

void TSqTempoEdit::DeleteCurrent() {
    if (!current_) return;
    TTempoEvent* doomed = current_;
    // current_ is cleared before DeleteTempo, so the change notification never sees the deleted
    // event as the current tempo.
    current_ = nullptr;
    seq_.DeleteTempo(doomed);
}

// --- the time-signature strip ---------------------------------------------------------------

TSqTimeSigEdit::TSqTimeSigEdit(TMidiSeq& seq, QWidget* parent) : TSqTimeControl(parent), seq_(seq) {
    setFixedHeight(22);
    SetMeasureMap(&seq_.MetroTrack());
    changes_ = seq_.Subscribe([this](const TSequenceChange& change) {
        // Repaints on time-signature changes and on undo or redo. The strip keeps no state of its
        // own.
        if (change.Has(catTimeSignature) || change.UndoHistory) update();
    });
}

void TSqTimeSigEdit::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), palette().window());
    const TMetroTrack& metro = seq_.MetroTrack();
    painter.setPen(palette().color(QPalette::WindowText));
    for (int i = 0; i < metro.Count(); ++i) {
        const auto& signature = static_cast<const TMetroEvent&>(*metro[i]);
        const int x = XOf(signature.Time);
        const int next = i + 1 < metro.Count() ? XOf(metro[i + 1]->Time) : width();
        if (next < 0 || x > width()) continue;
        painter.drawLine(x, 0, x, height());
        // Each label ends 4 pixels before the next signature starts, so neighbouring labels do not
        // overlap.
        painter.drawText(QRect(x + 3, 0, std::max(0, next - x - 4), height()),
                         Qt::AlignLeft | Qt::AlignVCenter,
                         QString("%1/%2").arg(signature.Numerator()).arg(signature.NoteValue()));
    }
    // The bottom line separates the strip from the tempo editor below it.
    painter.drawLine(0, height() - 1, width(), height() - 1);
}

}  // namespace cadenzo
