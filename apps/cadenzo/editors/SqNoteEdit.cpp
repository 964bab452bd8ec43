/*
 * Draws and edits one track's notes as bars on the rows of a kit, with every other track's notes
 * as faint ghost bars behind them. Per-note lists of the track's note-ons, and (start, end) pairs
 * for the ghosts, are rebuilt on first use after a sequence notice marks them stale. Painting, hit
 * testing and scrolling read only these lists. A press picks a mode from HitTest and the
 * modifiers, the first move past farEnough starts the drag (resize, move and velocity drags open
 * one change command), dragTo applies each step, and release handles a click or finishes the band,
 * drawing or change. Notes heard while editing go out through Audition and are ended by a
 * single-shot timer.
 */
#include "apps/cadenzo/editors/SqNoteEdit.h"

#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QToolTip>
#include <algorithm>
#include <map>

#include "apps/cadenzo/dialogs/EventDialogs.h"
#include "apps/widgets/KitDrawing.h"
#include "core/Snap.h"
#include "core/TrackEvent.h"
#include "platform/Clipboard.h"
#include "seq/ClipboardFormats.h"
#include "seq/MidiSeq.h"

namespace cadenzo {

namespace {

// Indexed by the note's place in the octave (note mod 12); callers pass only notes of zero or
// more.
bool isBlackKey(int note) {
    static constexpr bool black[12] = {false, true,  false, true,  false, false,
                                       true,  false, true,  false, true,  false};
    return black[note % 12];
}

// Light for soft notes, deep for loud ones.
QColor velocityColour(int velocity) {
    // Velocity is clamped so any value maps into the ramp: saturation runs from 61 at velocity 1
    // to 255 at 127, and value from 250 down to 130.
    const int v = std::clamp(velocity, 1, 127);
    return QColor::fromHsv(215, 60 + v * 195 / 127, 250 - v * 120 / 127);
}

// Every note in one colour when not coloured by velocity.
const QColor PlainNoteColour(70, 120, 200);

constexpr int Threshold = 4;  // pixels a press moves before a band or a drawing starts
constexpr int LineSlack = 2;  // pixels either side of an end or a velocity line
constexpr int HeardMs = 250;  // how long a note drawn, clicked or moved sounds

}  // namespace

// AskNote defaults to the event list's dialog and can be replaced. SetKit here runs this class's
// override, so the key strip and row height follow the default kit from the start.
TSqNoteEdit::TSqNoteEdit(TMidiSeq& seq, TSnap& snap, TClipboard& clipboard, QWidget* parent)
    : TSqEditor(seq, snap, parent), clipboard_(clipboard) {
    setObjectName("noteEdit");
    AskNote = [this](const TTrackEvent& on) { return EditEventDialog(window(), seq_, on); };
    heardTimer_ = new QTimer(this);
    // Single-shot: each hear restarts it, so a heard note ends HeardMs after it began.
    heardTimer_->setSingleShot(true);
    heardTimer_->setInterval(HeardMs);
    connect(heardTimer_, &QTimer::timeout, this, &TSqNoteEdit::endHeard);
    SetKit(TKit::DefaultNoteKit(seq.Environment().Display));
    SetZoomShift(2);
}

// A keyboard names only its C rows; a drum kit names every row, so its rows are tall enough
// to read each name. A new layout shows the track's notes again.
void TSqNoteEdit::SetKit(const TKit& kit) {
    // The base stores kit_ first, because KeyStripWidth measures the new kit's names.
    TSqEditor::SetKit(kit);
    SetLeftMargin(KeyStripWidth());
    // Drum rows are at least the font's height so each name fits, and never under 10 pixels;
    // keyboard rows are always 10.
    SetRowHeight(kit.Type == ktDrums ? std::max(10, QFontMetrics(font()).height()) : 10);
    if (Track()) ScrollToNotes();
}

int TSqNoteEdit::KeyStripWidth() const {
    const TKitDrawing drawing(kit_, palette(), font());
    // The widest row name plus 8 pixels of padding, plus the key width when this kit draws keys.
    return drawing.WidestName() + 8 + (drawing.DrawsKeys() ? TKitDrawing::KeyWidth : 0);
}

void TSqNoteEdit::SetTrack(int index) {
    const int before = trackIndex_;
    // current_ is dropped because it may belong to the old track. The lists are rebuilt at once,
    // and the view scrolls to the notes only when another track is chosen, so a re-set of the same
    // index keeps the view.
    TSqEditor::SetTrack(index);
    current_ = nullptr;
    rebuildLists();
    if (index != before) ScrollToNotes();
}

void TSqNoteEdit::sequenceChanged(const TSequenceChange& change) {
    // A new song or a change to the track list re-runs SetTrack on the same index, which rebuilds
    // the lists without scrolling.
    if (change.Song || change.Tracks) {
        if (change.Song) current_ = nullptr;
        SetTrack(trackIndex_);
        return;
    }
    // Notes, time signature and tempo only mark the lists stale for the next paint or hit test to
    // rebuild; a selection change needs just a repaint.
    if (change.Has(catNotes) || change.Has(catTimeSignature) || change.Has(catTempo)) {
        listsStale_ = true;
        update();
    } else if (change.Selection) {
        update();
    }
}

void TSqNoteEdit::TRowLists::Clear() {
    for (auto& list : Notes)
        list.clear();
    Longest.fill(0);
}

void TSqNoteEdit::TRowLists::Add(TTrackEvent* on, int32_t length) {
    // FirstReaching's lower_bound needs each list in Time order, which rests on the track yielding
    // its events in that order. Longest keeps the row's greatest length.
    Notes[on->Data1].push_back(on);
    Longest[on->Data1] = std::max(Longest[on->Data1], length);
}

// A note that starts before first minus the row's longest length must end before first, so the
// search can begin there: with Longest 480 and first 1000, the scan starts at the first note at
// tick 520 or later. Notes past that point may still end before first; callers skip them.
std::vector<TTrackEvent*>::const_iterator TSqNoteEdit::TRowLists::FirstReaching(
    int note, int32_t first) const {
    const std::vector<TTrackEvent*>& list = Notes[note];
    return std::lower_bound(list.begin(), list.end(), first - Longest[note],
                            [](const TTrackEvent* e, int32_t t) { return e->Time < t; });
}

void TSqNoteEdit::rebuildLists() const {
    // The stale flag is cleared before the track is read, and the ghosts are rebuilt with it; with
    // no track both stay empty.
    own_.Clear();
    listsStale_ = false;
    rebuildGhosts();
    const TTrack* track = Track();
    if (!track) return;
    bool currentFound = false;
    for (TTrackEvent* e : *track) {
        if (!e->IsNoteOn()) continue;
        own_.Add(e, noteEnd(e) - e->Time);
        if (e == current_) currentFound = true;
    }
    // current_ is dropped when its note-on is no longer in the track, so it does not keep pointing
    // at an event the track no longer holds.
    if (!currentFound) current_ = nullptr;
}

// Every other track's notes, merged into time order row by row.
void TSqNoteEdit::rebuildGhosts() const {
    for (auto& row : ghosts_.Rows)
        row.clear();
    ghosts_.Longest.fill(0);
    // Nothing more when ghosts are hidden or no track is shown; the rows were cleared above either
    // way.
    if (!showGhosts_ || trackIndex_ < 0) return;
    for (int index = 0; index < seq_.TrackCount(); ++index) {
        if (index == trackIndex_) continue;
        for (const TTrackEvent* e : seq_.Track(index)) {
            if (!e->IsNoteOn()) continue;
            const int32_t end = noteEnd(e);
            // Pairs of (start, end); each row is sorted after the loop so paintGhosts can
            // binary-search it by start.
            ghosts_.Rows[e->Data1].emplace_back(e->Time, end);
            ghosts_.Longest[e->Data1] = std::max(ghosts_.Longest[e->Data1], end - e->Time);
        }
    }
    for (auto& row : ghosts_.Rows)
        std::sort(row.begin(), row.end());
}

void TSqNoteEdit::SetShowGhosts(bool on) {
    if (on == showGhosts_) return;
    // Ghost rows are filled only while shown, so turning them on needs the lists rebuilt before
    // the next paint.
    showGhosts_ = on;
    listsStale_ = true;
    update();
}

void TSqNoteEdit::SetColourByVelocity(bool on) {
    colourByVelocity_ = on;
    update();
}

int32_t TSqNoteEdit::noteEnd(const TTrackEvent* on) const {
    // The later of the two ticks, so an end is never before the start. A note-on without a partner
    // gets an eighth of seq_.Division, at least one tick: 60 ticks when Division is 480.
    if (on->Partner()) return std::max(on->Time, on->Partner()->Time);
    return on->Time + std::max(1, seq_.Division / 8);  // an open note: a short stub
}

TMidiSeq::TNoteOffStyle TSqNoteEdit::noteOffStyle() const {
    // The note-off settings used for every note this editor creates.
    return {UseNoteOff, NewOffVelocity};
}

QRect TSqNoteEdit::noteRect(const TTrackEvent* on, int row) const {
    return barRect(on->Time, noteEnd(on), row);
}

QRect TSqNoteEdit::barRect(int32_t start, int32_t end, int row) const {
    // The left edge is held at the key strip so a bar starting before the view does not cover it;
    // each bar is at least 2 pixels wide and leaves the row's top pixel free.
    const int x1 = std::max(LeftMargin(), XOf(start));
    const int x2 = std::max(x1 + 2, XOf(end));
    return QRect(x1, RowTop(row) + 1, x2 - x1, rowHeight_ - 1);
}

// --- painting --------------------------------------------------------------------------------

void TSqNoteEdit::paintEvent(QPaintEvent*) {
    // The lists are made current first, since the painting below reads them. The layers go row
    // fills, time grid, ghosts, keyboard lines, notes, draw preview, caret and play line, rubber
    // band, and the key strip last so nothing in the time area covers it.
    ensureLists();
    QPainter painter(this);
    const int firstRow = topRow_;
    const int lastRow = topRow_ + VisibleRowCount() - 1;
    const QColor base = palette().color(QPalette::Base);
    painter.fillRect(rect(), palette().color(QPalette::Window));
    // Rows: black-key rows a shade darker, the C rows marked by a line.
    const bool keyboard = kit_.Type != ktDrums;
    for (int row = firstRow; row <= lastRow; ++row) {
        const int note = noteOfRow(row);
        QColor fill = base;
        if (keyboard && note >= 0 && isBlackKey(note)) fill = base.darker(108);
        painter.fillRect(LeftMargin(), RowTop(row), width() - LeftMargin(), rowHeight_, fill);
    }
    // The grid stops at the bottom of the last visible row or of the widget, whichever is higher.
    const int bottom = std::min(height(), RowTop(lastRow + 1));
    paintTimeGrid(painter, 0, bottom);
    if (showGhosts_) paintGhosts(painter, firstRow, lastRow);
    const TKitDrawing drawing(kit_, palette(), font());
    // Filled, not stroked (DrawVerticalLine says why).
    if (drawing.DrawsKeyboardLines()) {
        const QColor line = palette().color(QPalette::Mid);
        for (int row = firstRow; row <= lastRow; ++row) {
            const int note = noteOfRow(row);
            if (!drawing.LineAtTop(note) && !drawing.LineAtBottom(note)) continue;
            // A row with a line at its bottom gets it on its own last pixel, else the line goes on
            // its top pixel.
            const int y = drawing.LineAtBottom(note) ? RowTop(row + 1) - 1 : RowTop(row);
            painter.fillRect(LeftMargin(), y, width() - LeftMargin(), 1, line);
        }
    }
    paintNotes(painter, firstRow, lastRow);
    // The bar a draw drag would create, filled in the colour the new note will get.
    if (!drawPreview_.isEmpty()) {
        painter.setPen(QPen(palette().color(QPalette::Highlight), 1, Qt::DashLine));
        painter.setBrush(colourByVelocity_ ? velocityColour(onVelocity_) : PlainNoteColour);
        painter.drawRect(drawPreview_.adjusted(0, 0, -1, -1));
        painter.setBrush(Qt::NoBrush);
    }
    paintCaretAndPlayLine(painter, 0, bottom);
    paintRubberBand(painter);
    paintKeys(painter, firstRow, lastRow);
}

void TSqNoteEdit::paintKeys(QPainter& painter, int firstRow, int lastRow) const {
    const int strip = LeftMargin();
    const TKitDrawing drawing(kit_, palette(), font());
    // The whole strip is filled, then each row head is drawn, the row of the note being auditioned
    // highlighted.
    painter.fillRect(0, 0, strip, height(), palette().color(QPalette::Button));
    const bool keyboard = kit_.Type != ktDrums;
    const QFontMetrics metrics(font());
    for (int row = firstRow; row <= lastRow; ++row)
        drawing.PaintRowHead(painter, QRect(0, RowTop(row), strip - 1, rowHeight_), row,
                             noteOfRow(row) == auditionNote_);
    // Names where they fit: every row when tall enough, else the Cs (and every drum).
    painter.save();
    // Clipped to the strip less its divider pixel, so long names do not spill into the time area.
    painter.setClipRect(0, 0, strip - 1, height());
    for (int row = firstRow; row <= lastRow; ++row) {
        // With a font 14 pixels high, rows of 12 pixels or more name every row; shorter keyboard
        // rows name only notes where note mod 12 is 0, and rows under 6 pixels name none.
        const bool named =
            rowHeight_ >= metrics.height() - 2 || !keyboard || noteOfRow(row) % 12 == 0;
        if (named && rowHeight_ >= 6)
            drawing.PaintRowText(painter, QRect(0, RowTop(row), strip - 1, rowHeight_), row);
    }
    painter.restore();
    painter.setPen(palette().color(QPalette::Dark));
    DrawVerticalLine(painter, strip - 1, 0, height());
}

void TSqNoteEdit::paintNotes(QPainter& painter, int firstRow, int lastRow) const {
    const int32_t first = VisibleStart();
    const int32_t last = VisibleEnd();
    const QColor outline = palette().color(QPalette::Shadow);
    const QColor selectedFill(255, 140, 0);
    const QColor selectedOutline(160, 40, 0);
    // Each visible row is scanned from FirstReaching up to the first note starting after the view,
    // skipping notes that end before it.
    for (int row = firstRow; row <= lastRow; ++row) {
        const int note = noteOfRow(row);
        if (note < 0 || note > 127) continue;
        const std::vector<TTrackEvent*>& list = own_.Notes[note];
        auto it = own_.FirstReaching(note, first);
        int coveredTo = -1;  // x up to which this row is painted already
        const int top = RowTop(row);
        for (; it != list.end() && (*it)->Time <= last; ++it) {
            const TTrackEvent* on = *it;
            if (noteEnd(on) < first) continue;
            const QRect r = noteRect(on, row);
            const bool selected = on->IsSelected();
            // Zoomed out, notes fall on the same pixels: paint each pixel once.
            if (!selected && r.right() <= coveredTo) continue;
            // Selected notes paint even over covered pixels, so the selection always shows when
            // zoomed out.
            coveredTo = std::max(coveredTo, r.right());
            painter.fillRect(r, selected            ? selectedFill
                                : colourByVelocity_ ? velocityColour(on->Data2)
                                                    : PlainNoteColour);
            // Outlines only on bars wider than 3 pixels, and the velocity line only in rows of 8
            // pixels or more.
            if (r.width() > 3) {
                painter.setPen(selected ? selectedOutline : outline);
                painter.drawRect(r.adjusted(0, 0, -1, -1));
                if (rowHeight_ >= 8) {
                    // The velocity line, the handle of velocity drags.
                    const int y = top + rowHeight_ - rowHeight_ * on->Data2 / 128 - 1;
                    painter.fillRect(r.left() + 1, y, r.width() - 2, 1,
                                     selected ? QColor(90, 20, 0) : QColor(255, 255, 255, 170));
                }
            }
            // The current note gets a 2-pixel outline over the rest.
            if (on == current_) {
                painter.setPen(QPen(selectedOutline, 2));
                painter.drawRect(r.adjusted(0, 0, -1, -1));
            }
        }
    }
}

// Faint bars without outlines, each pixel painted once.
void TSqNoteEdit::paintGhosts(QPainter& painter, int firstRow, int lastRow) const {
    const int32_t first = VisibleStart();
    const int32_t last = VisibleEnd();
    // Opaque, a fifth of the way from the rows' colour to the text's: blending costs too much
    // where ghosts fill whole rows zoomed out.
    const QColor base = palette().color(QPalette::Base);
    const QColor text = palette().color(QPalette::Text);
    // With a white base and black text every channel becomes (255 * 4 + 0) / 5 = 204.
    const QColor fill((base.red() * 4 + text.red()) / 5, (base.green() * 4 + text.green()) / 5,
                      (base.blue() * 4 + text.blue()) / 5);
    for (int row = firstRow; row <= lastRow; ++row) {
        const int note = noteOfRow(row);
        if (note < 0 || note > 127) continue;
        const std::vector<std::pair<int32_t, int32_t>>& list = ghosts_.Rows[note];
        // Bars that touch or overlap go out as one run.
        QRect run;
        // As in FirstReaching; the pair (tick, 0) sorts at or before any bar starting at that
        // tick.
        auto it = std::lower_bound(list.begin(), list.end(),
                                   std::pair<int32_t, int32_t>(first - ghosts_.Longest[note], 0));
        for (; it != list.end() && it->first <= last; ++it) {
            if (it->second < first) continue;
            const QRect r = barRect(it->first, it->second, row);
            // A bar that starts at or one pixel past the run's right edge only widens the run; any
            // other bar flushes it and starts a new run.
            if (run.isValid() && r.left() <= run.right() + 1) {
                run.setRight(std::max(run.right(), r.right()));
                continue;
            }
            if (run.isValid()) painter.fillRect(run, fill);
            run = r;
        }
        if (run.isValid()) painter.fillRect(run, fill);
    }
}

// --- hit testing ------------------------------------------------------------------------------

TSqNoteEdit::THit TSqNoteEdit::HitTest(const QPoint& point) const {
    // Nothing is hit left of the key strip, off a note row or away from every bar. An end line
    // within LineSlack pixels right of a bar's end wins at once when that end is in view;
    // otherwise the first bar spanning x is kept as a move, or a velocity drag when y lies within
    // LineSlack of its velocity line.
    ensureLists();
    THit hit;
    if (point.x() < LeftMargin()) return hit;
    const int row = RowAt(point.y());
    const int note = noteOfRow(row);
    if (note < 0 || note > 127) return hit;
    const int32_t first = VisibleStart();
    const int32_t last = VisibleEnd();
    const std::vector<TTrackEvent*>& list = own_.Notes[note];
    auto it = own_.FirstReaching(note, first);
    const int bandBottom = RowTop(row) + rowHeight_;
    for (; it != list.end() && (*it)->Time <= last; ++it) {
        TTrackEvent* on = *it;
        const int32_t end = noteEnd(on);
        if (end < first) continue;
        const int x1 = XOf(on->Time);
        const int x2 = XOf(end);
        if (end <= last && point.x() >= x2 && point.x() <= x2 + LineSlack) {
            return {mdResize, on, 0};  // the end line wins at once
        }
        if (hit.Mode == mdNone && point.x() >= x1 && point.x() <= x2) {
            const int lineY = bandBottom - rowHeight_ * on->Data2 / 128 - 1;
            hit = {std::abs(point.y() - lineY) > LineSlack ? mdMove : mdVelocity, on, lineY};
        }
    }
    return hit;
}

// --- the mouse -----------------------------------------------------------------------------------

void TSqNoteEdit::silenceSounding(const std::vector<TTrackEvent*>& noteOns) const {
    // Only while playback runs (PlayingTick gives zero or more): sends the note-off of each given
    // note that is sounding at that tick, that is started before it and not yet ended. dragTo
    // calls it for notes moving to higher numbers.
    const int32_t at = PlayingTick ? PlayingTick() : -1;
    const TTrack* track = Track();
    if (at < 0 || !Audition || !track) return;
    for (const TTrackEvent* on : noteOns) {
        const TTrackEvent* off = on->Partner();
        if (off && on->Time < at && off->Time >= at) Audition(track->Port, off->Packed());
    }
}

std::vector<TTrackEvent*> TSqNoteEdit::dragNotes() const {
    TTrack* track = Track();
    if (!track) return {};
    // Only the notes: controller events may be selected with them (both editors share the
    // track's selection).
    std::vector<TTrackEvent*> notes;
    // With two or more events selected, the drag takes every selected note-on; otherwise just the
    // note pressed, or none.
    if (track->SelectedCount >= 2) {
        for (TTrackEvent* e : seq_.SelectedEvents(*track))
            if (e->IsNoteOn()) notes.push_back(e);
    } else if (anchor_) {
        notes.push_back(anchor_);
    }
    return notes;
}

void TSqNoteEdit::setCurrent(TTrackEvent* note) {
    current_ = note;
    // Makes the note current, and when it is a note-on of another velocity, takes that velocity
    // for new notes and signals it.
    if (note && note->IsNoteOn() && note->Data2 != onVelocity_) {
        onVelocity_ = note->Data2;
        emit onVelocityChanged(onVelocity_);
    }
    update();
}

void TSqNoteEdit::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton && event->button() != Qt::RightButton) return;
    TTrack* track = Track();
    setFocus();
    if (!track) return;
    ensureLists();
    const QPoint p = event->position().toPoint();
    // Every press clears the last gesture's state before choosing a mode.
    drag_.Press(p, TickAt(p.x()), RowAt(p.y()));
    mode_ = mdNone;
    anchor_ = nullptr;
    clickDrawn_ = nullptr;
    relink_ = false;
    const Qt::KeyboardModifiers mods = event->modifiers();
    const int note = noteOfRow(drag_.PressRow);
    if (p.x() < LeftMargin()) {
        if (note < 0) return;
        // In the key strip, Shift and Ctrl select the row's notes through SelectRow; a plain left
        // press sounds the row's note at velocity 64 until release.
        if (mods & Qt::ShiftModifier) {
            seq_.SelectRow(*track, note, true);
        } else if (mods & Qt::ControlModifier) {
            seq_.SelectRow(*track, note, false);
        } else if (Audition && event->button() == Qt::LeftButton) {
            Audition(track->Port, noteMessage(*track, note, 64));
            auditionNote_ = note;
            update(0, 0, LeftMargin(), height());
        }
        return;
    }
    const THit hit = HitTest(p);
    // Shift always starts an adding band; Ctrl starts a band except on a note's body, where the
    // note moves and Ctrl later holds its time.
    if (mods & Qt::ShiftModifier) {
        mode_ = mdBandAdd;
    } else if ((mods & Qt::ControlModifier) && hit.Mode != mdMove) {
        mode_ = mdBand;
    } else if (hit.Mode != mdNone) {
        mode_ = hit.Mode;
        anchor_ = hit.Note;
        anchorStart_ = hit.Note->Time;
        pressLineY_ = hit.LineY;
        pressVelocity_ = hit.Note->Data2;
        // A press on an unselected note selects it alone; a press on a selected note keeps the
        // selection, so the whole selection drags.
        if (!hit.Note->IsSelected()) seq_.SelectOnly(*track, {hit.Note});
        setCurrent(hit.Note);
        if (mode_ != mdResize) hear(hit.Note->Data1, hit.Note->Data2);
        // The rows spanned by the dragged notes and their earliest start bound the move, so dragTo
        // keeps every note on the kit and at tick 0 or later.
        if (mode_ == mdMove) {
            firstRow_ = lastRow_ = drag_.PressRow;
            lowestStart_ = hit.Note->Time;
            for (TTrackEvent* e : dragNotes()) {
                const int row = rowOfNote(e->Data1);
                if (row >= 0) {
                    firstRow_ = std::min(firstRow_, row);
                    lastRow_ = std::max(lastRow_, row);
                }
                lowestStart_ = std::min(lowestStart_, e->Time);
            }
            appliedRows_ = 0;
            appliedTicks_ = 0;
        }
    } else if (Editable()) {
        // Empty space starts drawing only on an editable track; otherwise the press stays mdNone
        // and release does nothing.
        mode_ = mdDraw;
    }
}

// How far the pointer must go before a press becomes a drag, by what the press hit.
bool TSqNoteEdit::farEnough(const QPoint& p) const {
    // Each mode has its own dead zone: a resize starts on any move, a move at 5 pixels across or
    // on another row, a velocity drag on any vertical pixel.
    const int dx = std::abs(p.x() - drag_.PressPoint.x());
    const int dy = std::abs(p.y() - drag_.PressPoint.y());
    switch (mode_) {
        case mdBand:
        case mdBandAdd:
            return dx > Threshold || dy > Threshold;
        case mdDraw:
            return dx > Threshold;
        case mdResize:
            return p != drag_.PressPoint;
        case mdMove:
            return dx >= 5 || RowAt(p.y()) != drag_.PressRow;
        case mdVelocity:
            return dy > 0;
        default:
            return false;
    }
}

void TSqNoteEdit::mouseMoveEvent(QMouseEvent* event) {
    const QPoint p = event->position().toPoint();
    // With no button held or no gesture, only the cursor and the status line follow what is under
    // the pointer.
    if (!(event->buttons() & (Qt::LeftButton | Qt::RightButton)) || mode_ == mdNone) {
        const THit hit = HitTest(p);
        setCursor(hit.Mode == mdResize     ? Qt::SizeHorCursor
                  : hit.Mode == mdVelocity ? Qt::SizeVerCursor
                  : hit.Mode == mdMove     ? Qt::SizeAllCursor
                  : p.x() < LeftMargin()   ? Qt::PointingHandCursor
                                           : Qt::CrossCursor);
        showNoteUnder(p);
        return;
    }
    if (!drag_.Dragging) {
        // The first move past farEnough starts the drag. A resize, move or velocity drag opens one
        // change command covering the whole drag, or is dropped on a view that cannot edit.
        if (!drag_.Begin(farEnough(p))) return;
        TTrack* track = Track();
        if (track && (mode_ == mdResize || mode_ == mdMove || mode_ == mdVelocity)) {
            if (!Editable()) {
                mode_ = mdNone;
                return;
            }
            const TUndoKind kind = mode_ == mdResize ? ukDurationChange
                                   : mode_ == mdMove ? ukNoteMove
                                                     : ukOnVelocityChange;
            drag_.Command = seq_.BeginEventChange(*track, kind, dragNotes(), mode_ == mdMove);
        }
    }
    // Edge scrolling is started or stopped before the step is applied.
    followPointer(p, event->modifiers());
    dragTo(p, event->modifiers());
}

void TSqNoteEdit::dragHeld(const QPoint& point, Qt::KeyboardModifiers mods) {
    // Runs while the pointer is held past an edge, so the gesture keeps applying as the view
    // scrolls under it.
    if (drag_.Dragging && mode_ != mdNone) dragTo(point, mods);
}

void TSqNoteEdit::dragTo(const QPoint& p, Qt::KeyboardModifiers mods) {
    TTrack* track = Track();
    if (!track) return;
    const int32_t tick = TickAt(p.x());
    switch (mode_) {
        case mdBand:
        case mdBandAdd:
            setRubberBand(QRect(drag_.PressPoint, p).normalized());
            break;
        case mdDraw: {
            // Dragging left of the press makes the pointer the start; only the start is snapped,
            // and the end is never before it.
            const int32_t start = SnapTick(std::min(drag_.PressTick, tick));
            const int32_t end = std::max({drag_.PressTick, tick, start});
            drawPreview_ = QRect(XOf(start), RowTop(drag_.PressRow) + 1,
                                 std::max(2, XOf(end) - XOf(start)), rowHeight_ - 1);
            update();
            break;
        }
        case mdResize: {
            if (!anchor_) break;
            // At least a tick: a note-off at its note-on's own tick sorts before it, which
            // would leave the note sounding without end.
            const int32_t length = std::max(1, tick - anchorStart_);
            // Every dragged note gets the same length, measured from the anchor's start.
            seq_.SetNoteLengths(*track, dragNotes(), length);
            break;
        }
        case mdMove: {
            if (!anchor_) break;
            // Notes move by rows, so that on a drum kit they stay on the kit's rows; a note
            // without a row of its own moves in time only.
            const int rowOffset = std::clamp(RowNear(p.y()) - drag_.PressRow, -firstRow_,
                                             kit_.RowCount() - 1 - lastRow_);
            int32_t tickOffset = 0;
            if (!(mods & Qt::ControlModifier)) {
                // The pointer moves the anchor's start by the same ticks it moved, on the grid.
                const int32_t target = SnapTick(std::max(0, anchorStart_ + tick - drag_.PressTick));
                // The earliest dragged note never goes before tick 0: with lowestStart_ 240 the
                // offset is at least -240.
                tickOffset = std::max(target - anchorStart_, -lowestStart_);
            }
            // Offsets are totals since the press; nothing is done while the pointer stays on the
            // same row and grid tick.
            if (rowOffset == appliedRows_ && tickOffset == appliedTicks_) break;
            // The notes grouped by how far their note numbers go in this step.
            std::map<int, std::vector<TTrackEvent*>> byOffset;
            for (TTrackEvent* on : dragNotes()) {
                const int row = rowOfNote(on->Data1);
                // Each note moves by rows from where it stands now, less the rows already applied,
                // so on a drum kit notes land on the kit's own numbers, which differ per note;
                // hence the grouping by note offset.
                const int target = row >= 0 ? noteOfRow(row + rowOffset - appliedRows_) : -1;
                byOffset[target >= 0 ? target - on->Data1 : 0].push_back(on);
            }
            bool moved = false;
            for (const auto& [offset, notes] : byOffset) {
                if (offset > 0) silenceSounding(notes);
                // Only the difference from what was applied goes to MoveNotes; a group that cannot
                // move is skipped, and the applied offsets advance only when some group moved.
                if (!seq_.MoveNotes(*track, notes, offset, tickOffset - appliedTicks_)) continue;
                moved = true;
                // A change of note number needs the note links remade on release.
                relink_ = relink_ || offset != 0;
            }
            if (moved) {
                if (rowOffset != appliedRows_) hear(anchor_->Data1, anchor_->Data2);
                appliedRows_ = rowOffset;
                appliedTicks_ = tickOffset;
            }
            break;
        }
        case mdVelocity: {
            // One velocity step per pixel: 20 pixels above the line of a velocity 64 note gives
            // 84, held to 1 through 127, for every dragged note.
            const int velocity = std::clamp(pressVelocity_ + (pressLineY_ - p.y()), 1, 127);
            seq_.SetNoteVelocities(*track, dragNotes(), velocity);
            if (velocity != onVelocity_) {
                onVelocity_ = velocity;
                emit onVelocityChanged(velocity);
            }
            break;
        }
        default:
            break;
    }
}

void TSqNoteEdit::mouseReleaseEvent(QMouseEvent* event) {
    TTrack* track = Track();
    const QPoint p = event->position().toPoint();
    // A note auditioned from the key strip ends with any release.
    if (auditionNote_ >= 0) {
        if (track && Audition) Audition(track->Port, noteMessage(*track, auditionNote_, 0));
        auditionNote_ = -1;
        update(0, 0, LeftMargin(), height());
    }
    stopFollowing();
    // The mode is taken and cleared first, so nothing called below sees a gesture still running.
    const TMode mode = mode_;
    mode_ = mdNone;
    if (!track || mode == mdNone) return;
    SetCaret(SnapTick(TickAt(p.x())));
    if (RowAt(p.y()) >= 0) caretRow_ = RowAt(p.y());
    // End reports false when the press never became a drag, that is a click.
    if (!drag_.End()) {
        // A click on a note's body selects it alone, narrowing a selection the press kept.
        if ((mode == mdBand || mode == mdMove) && anchor_) {
            seq_.SelectOnly(*track, {anchor_});
        } else if (mode == mdBandAdd) {
            const THit hit = HitTest(p);
            if (hit.Note) seq_.SetSelected(*track, hit.Note, !hit.Note->IsSelected());
        } else if (mode == mdDraw) {
            // A click draws a note of the last drawn length, else of the snap step.
            int32_t step = 1;
            const int32_t start = SnapTick(drag_.PressTick, &step);
            createNote(start, start + (drawnLength_ > 0 ? drawnLength_ : step),
                       noteOfRow(drag_.PressRow));
            // Remembered so the double click that follows the click does not open the dialog on
            // the new note.
            clickDrawn_ = current_;
        }
        return;
    }
    switch (mode) {
        case mdBand:
        case mdBandAdd:
            finishBand(p, mode == mdBandAdd);
            break;
        case mdDraw: {
            drawPreview_ = {};
            const int32_t tick = TickAt(p.x());
            const int32_t start = SnapTick(std::min(drag_.PressTick, tick));
            const int32_t end = std::max({drag_.PressTick, tick, start});
            // Only a length of a tick or more is kept for later clicks.
            if (end > start) drawnLength_ = end - start;
            createNote(start, end, noteOfRow(drag_.PressRow));
            update();
            break;
        }
        case mdResize:
        case mdMove:
        case mdVelocity:
            // Releasing the command ends the single change opened when the drag began; links are
            // remade after a resize, or after a move that changed note numbers.
            drag_.Command.Release();
            if (relink_ || (mode == mdResize && anchor_)) seq_.RelinkNotes(*track);
            break;
        default:
            break;
    }
}

const std::vector<TTrackEvent*>* TSqNoteEdit::rowEvents(int row) const {
    const int note = noteOfRow(row);
    // The row's own-track note list for the shared band selection; rows outside 0 to 127 have
    // none.
    return note >= 0 && note <= 127 ? &own_.Notes[static_cast<size_t>(note)] : nullptr;
}

// --- the keyboard -----------------------------------------------------------------------------

void TSqNoteEdit::keyPressEvent(QKeyEvent* event) {
    TTrack* track = Track();
    const Qt::KeyboardModifiers mods = event->modifiers();
    switch (event->key()) {
        case Qt::Key_Space:
            // Space inserts only with neither Ctrl nor Alt held and the pointer over this widget's
            // time area; otherwise it goes on to the base.
            if (!(mods & (Qt::ControlModifier | Qt::AltModifier)) &&
                rect().contains(mapFromGlobal(QCursor::pos())) &&
                mapFromGlobal(QCursor::pos()).x() >= LeftMargin()) {
                InsertAtPointer();
                event->accept();
                return;
            }
            break;
        case Qt::Key_Up:
        case Qt::Key_Down:
            // Up and Down transpose a selection by 1, or 12 with Shift, on an editable track;
            // otherwise they scroll the rows by one.
            if (track && Editable() && track->SelectedCount > 0) {
                const int step = (mods & Qt::ShiftModifier) ? 12 : 1;
                seq_.TransposeNotes(*track, event->key() == Qt::Key_Up ? step : -step);
            } else {
                SetTopRow(TopRow() + (event->key() == Qt::Key_Up ? -1 : 1));
            }
            event->accept();
            return;
        case Qt::Key_Left:
        case Qt::Key_Right: {
            // A tenth of the view's ticks, at least one, and never scrolling before tick 0.
            const int32_t page = std::max<int32_t>(1, (VisibleEnd() - VisibleStart()) / 10);
            SetOrigin(std::max(0, Origin() + (event->key() == Qt::Key_Left ? -page : page)));
            event->accept();
            return;
        }
        default:
            break;
    }
    TSqEditor::keyPressEvent(event);
}

void TSqNoteEdit::InsertAtPointer() {
    TTrack* track = Track();
    if (!track || !Editable()) return;
    const QPoint p = mapFromGlobal(QCursor::pos());
    const int note = noteOfRow(RowAt(p.y()));
    if (note < 0 || note > 127) return;
    int32_t step = 1;
    // The note starts on the snapped tick under the pointer and is NoteOnDutyCycle percent of the
    // grid step long: 240 ticks at 50 percent of a 480-tick step.
    const int32_t start = SnapTick(TickAt(p.x()), &step);
    createNote(start, start + step * NoteOnDutyCycle / 100, note);
}

void TSqNoteEdit::createNote(int32_t start, int32_t end, int note) {
    TTrack* track = Track();
    if (!track || !Editable() || note < 0 || note > 127) return;
    // A failed create leaves current_ and the links as they were; a new note becomes current, the
    // links are remade and the note sounds.
    TTrackEvent* created = seq_.CreateNote(*track, start, end, note, onVelocity_, noteOffStyle());
    if (!created) return;
    current_ = created;
    seq_.RelinkNotes(*track);
    hear(note, onVelocity_);
}

// --- hearing notes ------------------------------------------------------------------------------

uint32_t TSqNoteEdit::noteMessage(const TTrack& track, int note, int velocity) const {
    const int channel = track.HasChannel() ? track.Channel : 0;
    // The channel goes into the low bits of the first byte, the note into the second and the
    // velocity into the third; velocity 0 serves as the off message in this file.
    return uint32_t(0x90 | channel) | uint32_t(note) << 8 | uint32_t(velocity) << 16;
}

void TSqNoteEdit::hear(int note, int velocity) {
    const TTrack* track = Track();
    if (!HearNotes || !Audition || !track) return;
    // Only one note is heard at a time: one still sounding is ended first, and the new one's off
    // message is kept for the timer.
    endHeard();
    Audition(track->Port, noteMessage(*track, note, velocity));
    heard_ = {track->Port, noteMessage(*track, note, 0)};
    heardTimer_->start();
}

void TSqNoteEdit::endHeard() {
    heardTimer_->stop();
    // An off message from noteMessage is never 0, so 0 marks none pending.
    if (heard_.Off == 0) return;
    if (Audition) Audition(heard_.Port, heard_.Off);
    heard_.Off = 0;
}

// --- note properties
// ------------------------------------------------------------------------------

void TSqNoteEdit::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    const THit hit = HitTest(event->position().toPoint());
    // A double click on empty space draws one note and leaves it be.
    if (hit.Note && hit.Mode != mdResize && hit.Note != clickDrawn_) editProperties(hit.Note);
}

// The note-on edited in the event list's dialog; its note links are made anew, since the
// dialog may give it another note number.
void TSqNoteEdit::editProperties(TTrackEvent* on) {
    TTrack* track = Track();
    if (!track || !Editable() || !AskNote) return;
    // Cleared before the dialog opens, so the double click's press leaves no gesture behind.
    mode_ = mdNone;
    std::unique_ptr<TTrackEvent> edited = AskNote(*on);
    if (!edited) return;
    // The replacing event becomes current, taking its velocity for new notes.
    setCurrent(seq_.ReplaceEvent(*track, on, std::move(edited)));
    seq_.RelinkNotes(*track);
}

// --- what is under the pointer -------------------------------------------------------------

QString TSqNoteEdit::describe(const TTrackEvent* on) const {
    const TDisplaySettings& display = seq_.Environment().Display;
    // An open note shows "open" as its length, since its length is only the stub noteEnd gives.
    const int32_t length = noteEnd(on) - on->Time;
    return QString("%1 (%2)  velocity %3  at %4  length %5")
        .arg(QString::fromStdString(display.NoteName(on->Data1)))
        .arg(on->Data1)
        .arg(on->Data2)
        .arg(QString::fromStdString(seq_.PositionText(on->Time)))
        .arg(on->Partner() ? QString::number(length) : QString("open"));
}

void TSqNoteEdit::showNoteUnder(const QPoint& p) {
    // Over a note, its description; over an empty note row, the row's name and the position under
    // the pointer; elsewhere an empty line.
    const THit hit = HitTest(p);
    QString text;
    if (hit.Note) {
        text = describe(hit.Note);
    } else {
        const int note = noteOfRow(RowAt(p.y()));
        if (note >= 0 && note <= 127)
            text = QString("%1  at %2")
                       .arg(QString::fromStdString(kit_.RowName(RowAt(p.y()))))
                       .arg(QString::fromStdString(seq_.PositionText(TickAt(p.x()))));
    }
    emit statusText(text);
}

// Space over the notes inserts rather than plays; Up and Down transpose a selection.
bool TSqNoteEdit::takesKey(const QKeyEvent& key, bool overNotes) const {
    // Up and Down are always taken, Space only over the notes on an editable track.
    return (key.key() == Qt::Key_Space && overNotes && Editable()) || key.key() == Qt::Key_Up ||
           key.key() == Qt::Key_Down;
}

QString TSqNoteEdit::toolTipAt(const QPoint& point) const {
    const THit hit = HitTest(point);
    return hit.Note ? describe(hit.Note) : QString();
}

void TSqNoteEdit::leaveEvent(QEvent* event) {
    emit statusText({});
    TSqEditor::leaveEvent(event);
}

// --- commands ----------------------------------------------------------------------------------

void TSqNoteEdit::SetOnVelocity(int velocity, bool applyToSelection) {
    // Clamped to 1 through 127; the selection changes only when asked and editable, and the signal
    // goes out only on a new value.
    velocity = std::clamp(velocity, 1, 127);
    const bool changed = velocity != onVelocity_;
    onVelocity_ = velocity;
    TTrack* track = Track();
    if (applyToSelection && track && Editable() && track->SelectedCount > 0)
        seq_.SetSelectedVelocity(*track, velocity);
    if (changed) emit onVelocityChanged(velocity);
}

void TSqNoteEdit::Copy() {
    // Copying needs a track but not an editable one.
    if (TTrack* track = Track()) CopyNotes(seq_, *track, clipboard_);
}

void TSqNoteEdit::Cut() {
    TTrack* track = Track();
    // Cut gives DeleteNotes the clipboard; Delete below passes null instead.
    if (track && Editable()) seq_.DeleteNotes(*track, seq_.SelectedEvents(*track), &clipboard_);
}

void TSqNoteEdit::Delete() {
    TTrack* track = Track();
    if (track && Editable()) seq_.DeleteNotes(*track, seq_.SelectedEvents(*track), nullptr);
}

bool TSqNoteEdit::CanPaste() const {
    return Editable() && clipboard_.HasFormat(NoteFormat);
}

void TSqNoteEdit::Paste() {
    TTrack* track = Track();
    if (!track || !Editable()) return;
    TMidiSeq::TNotePastePlace place;
    place.CaretTick = Caret();
    // The grid applies to the paste only while snapping is on.
    place.Snap = snap_.Enabled ? &snap_ : nullptr;
    place.PasteType = PasteType;
    // The row last clicked; before any click, the middle row in view.
    const int row = caretRow_ >= 0 ? caretRow_ : topRow_ + VisibleRowCount() / 2;
    // The row is mapped to a note and held to 0 through 127.
    place.CaretNote = std::clamp(noteOfRow(row), 0, 127);
    seq_.PasteNotes(*track, clipboard_, place);
}

void TSqNoteEdit::SelectAllOfRow() {
    ensureLists();
    TTrack* track = Track();
    if (!track) return;
    // The current note's number, else the note of the middle row in view.
    const int note = current_ ? current_->Data1 : noteOfRow(topRow_ + VisibleRowCount() / 2);
    if (note >= 0 && note <= 127) seq_.SelectRow(*track, note, false);
}

void TSqNoteEdit::SelectTimeRange(int32_t from, int32_t to) {
    TTrack* track = Track();
    if (!track) return;
    std::vector<TTrackEvent*> inRange;
    // Note-ons from from up to but not including to replace the selection.
    for (TTrackEvent* e : *track)
        if (e->IsNoteOn() && e->Time >= from && e->Time < to) inRange.push_back(e);
    seq_.SelectOnly(*track, inRange);
}

void TSqNoteEdit::InvertSelection() {
    TTrack* track = Track();
    if (!track) return;
    std::vector<TTrackEvent*> unselected;
    // Only note-ons are weighed, so any other selected event is dropped from the selection.
    for (TTrackEvent* e : *track)
        if (e->IsNoteOn() && !e->IsSelected()) unselected.push_back(e);
    seq_.SelectOnly(*track, unselected);
}

void TSqNoteEdit::ZoomRows(int steps) {
    // Two pixels per step, held to 4 through 60.
    SetRowHeight(std::clamp(rowHeight_ + steps * 2, 4, 60));
}

void TSqNoteEdit::Flatten() {
    TTrack* track = Track();
    if (track && Editable()) seq_.FlattenNotes(*track, false);
}

void TSqNoteEdit::Quantize(int strength, bool ends) {
    TTrack* track = Track();
    if (track && Editable()) seq_.QuantizeNotes(*track, snap_, strength, ends);
}

void TSqNoteEdit::ScrollToNotes() {
    ensureLists();
    const int count = kit_.RowCount();
    if (count == 0) return;
    const int32_t first = VisibleStart();
    const int32_t last = VisibleEnd();
    // Scans a row's whole list for a note overlapping the visible ticks.
    auto hasNoteInRange = [&](int row) {
        const int note = noteOfRow(row);
        if (note < 0 || note > 127) return false;
        for (const TTrackEvent* on : own_.Notes[note])
            if (on->Time <= last && noteEnd(on) >= first) return true;
        return false;
    };
    // Whole rows that fit the height, at least one.
    const int visible = std::max(1, height() / rowHeight_);
    // A note already in view stays where it is, unless it sits at the very edge.
    const int margin = std::min(2, visible / 4);
    for (int row = topRow_; row < std::min(count, topRow_ + visible); ++row)
        if (hasNoteInRange(row)) {
            // A note found in the top margin rows scrolls so it sits margin rows down; a note
            // lower in view keeps the view.
            if (row < topRow_ + margin) SetTopRow(row - margin);
            return;
        }
    for (int row = 0; row < count; ++row)
        if (hasNoteInRange(row)) {
            // Otherwise the first row with a note in the visible ticks is placed a third of the
            // way down.
            SetTopRow(row - visible / 3);
            return;
        }
    // With no note in view the kit is centred: 128 rows with 40 in view puts row 44 at the top.
    SetTopRow((count - visible) / 2);
}

}  // namespace cadenzo
