#include "apps/cadenzo/editors/SqTimeControl.h"

#include <QPainter>
#include <QWheelEvent>
#include <algorithm>

#include "seq/MetroTrack.h"

namespace cadenzo {

namespace {
constexpr int32_t LastTick = 0x7FFFFFF0;
}

TSqTimeControl::TSqTimeControl(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TSqTimeControl::SetMeasureMap(const TMetroTrack* map) {
    map_ = map;
    update();
}

void TSqTimeControl::SetZoomShift(int shift, int aboutX) {
    shift = std::clamp(shift, MinZoomShift, MaxZoomShift);
    if (shift == zoomShift_) return;
    if (aboutX < leftMargin_) aboutX = leftMargin_;
    const int32_t anchor = TickAt(aboutX);
    zoomShift_ = shift;
    // Puts the anchor tick back under the same pixel.
    const int64_t offset = aboutX - leftMargin_;
    const int64_t ticks = shift >= 0 ? offset << shift : offset >> -shift;
    origin_ = static_cast<int32_t>(std::clamp<int64_t>(anchor - ticks, 0, LastTick));
    update();
    emit viewChanged();
}

void TSqTimeControl::SetOrigin(int32_t tick) {
    tick = std::clamp(tick, 0, LastTick);
    if (tick == origin_) return;
    origin_ = tick;
    update();
    emit viewChanged();
}

void TSqTimeControl::SetLeftMargin(int pixels) {
    if (pixels == leftMargin_) return;
    leftMargin_ = pixels;
    update();
}

int32_t TSqTimeControl::TickAt(int x) const {
    const int64_t offset = x - leftMargin_;
    const int64_t ticks = zoomShift_ >= 0 ? offset * (int64_t{1} << zoomShift_)
                                          : offset / (int64_t{1} << -zoomShift_);
    return static_cast<int32_t>(std::clamp<int64_t>(ticks + origin_, 0, LastTick));
}

int TSqTimeControl::XOf(int32_t tick) const {
    const int64_t ticks = int64_t{tick} - origin_;
    const int64_t pixels = zoomShift_ >= 0 ? (ticks >> zoomShift_) : ticks * (1 << -zoomShift_);
    return static_cast<int>(std::clamp<int64_t>(pixels + leftMargin_, -100000, 100000));
}

void TSqTimeControl::SetCaret(int32_t tick) {
    caret_ = std::max(0, tick);
    update();
}

void TSqTimeControl::SetPlayPosition(int32_t tick) {
    if (tick == play_) return;
    const int oldX = XOf(play_);
    const bool wasInSight = play_ >= VisibleStart() && play_ < VisibleEnd();
    play_ = tick;
    if (FollowPlay && tick >= 0) {
        const int32_t page = VisibleEnd() - VisibleStart();
        const bool outOfSight = tick < VisibleStart() || tick >= VisibleEnd();
        // Smooth: once the line passes the quarter mark of a view it was in, the view moves
        // with it; a view the user scrolled elsewhere is only brought back when the line leaves.
        const bool pastMark = SmoothFollow && wasInSight && tick > VisibleStart() + page / 4;
        if (outOfSight || pastMark) {
            int32_t origin = std::max(0, tick - (SmoothFollow ? page / 4 : page / 20));
            // Whole pixels only: zoomed out, most steps of the line move the view by none,
            // and those need no repaint of the whole view.
            if (zoomShift_ > 0) origin &= ~((int32_t{1} << zoomShift_) - 1);
            if (origin != origin_) {
                SetOrigin(origin);
                return;
            }
        }
    }
    // Only the two thin stripes the line leaves and enters.
    const int newX = XOf(tick);
    update(QRect(oldX - 1, 0, 3, height()));
    update(QRect(newX - 1, 0, 3, height()));
}

// A stroked line is blended pixel by pixel, and the raster engine splits a run of about 96
// pixels or more over the GUI thread pool: a hand-over to another thread for every line, which
// costs more than the line. Pieces of 60 pixels stay on this thread; 60 holds whole periods of
// the dash (4 + 2) and dot (1 + 2) patterns, so dashed lines run on unbroken.
constexpr int LinePiece = 60;

void TSqTimeControl::DrawVerticalLine(QPainter& painter, int x, int top, int bottom) {
    for (int y = top; y <= bottom; y += LinePiece)
        painter.drawLine(x, y, x, std::min(bottom, y + LinePiece - 1));
}

void TSqTimeControl::DrawHorizontalLine(QPainter& painter, int left, int right, int y) {
    for (int x = left; x <= right; x += LinePiece)
        painter.drawLine(x, y, std::min(right, x + LinePiece - 1), y);
}

void TSqTimeControl::paintTimeGrid(QPainter& painter, int top, int bottom) const {
    QColor measureColour = palette().color(QPalette::Dark);
    measureColour.setAlpha(170);
    QColor beatColour = palette().color(QPalette::Mid);
    beatColour.setAlpha(110);
    int lastLineX = -1000;
    forEachMeasure(24, [&](int32_t, const TMeasureBounds& bounds, bool all) {
        if (all) {
            painter.setPen(beatColour);
            forEachBeat(bounds, 16,
                        [&](int32_t t) { DrawVerticalLine(painter, XOf(t), top, bottom); });
        }
        // Measures of changing lengths: a line only where it stands clear of the last one.
        const int x = XOf(bounds.Start);
        if (x >= leftMargin_ && x - lastLineX >= 20) {
            painter.setPen(measureColour);
            DrawVerticalLine(painter, x, top, bottom);
            lastLineX = x;
        }
    });
}

void TSqTimeControl::forEachMeasure(
    int minPixels, const std::function<void(int32_t, const TMeasureBounds&, bool)>& visit) const {
    if (!map_) return;
    const int32_t first = VisibleStart();
    const int32_t last = VisibleEnd();
    int32_t measure = map_->MeasureOf(first);
    // Measures narrower than minPixels: only every n-th, so that what marks them stays apart.
    int every = 1;
    const int32_t firstLength = std::max(1, map_->MeasureLength(measure));
    while (every < (1 << 20) && (XOf(first + firstLength * every) - XOf(first)) < minPixels)
        every *= 2;
    measure -= measure % every;
    for (int guard = 0; guard < 4000; ++guard) {
        const TMeasureBounds bounds = map_->Bounds(measure);
        if (bounds.Start > last) break;
        visit(measure, bounds, every == 1);
        if (bounds.End <= bounds.Start) break;
        measure += every;
    }
}

void TSqTimeControl::forEachBeat(const TMeasureBounds& bounds, int minPixels,
                                 const std::function<void(int32_t)>& visit) const {
    const int32_t beat = std::max(1, map_->SignatureAt(bounds.Start).BeatTicks);
    if (XOf(bounds.Start + beat) - XOf(bounds.Start) < minPixels) return;
    const int32_t first = VisibleStart();
    const int32_t last = VisibleEnd();
    for (int32_t t = bounds.Start + beat; t < bounds.End && t <= last; t += beat)
        if (t >= first) visit(t);
}

void TSqTimeControl::paintCaretAndPlayLine(QPainter& painter, int top, int bottom) const {
    const int caretX = XOf(caret_);
    if (caretX >= leftMargin_ && caretX < width()) {
        painter.setPen(QPen(palette().color(QPalette::Highlight), 1, Qt::DashLine));
        DrawVerticalLine(painter, caretX, top, bottom);
    }
    if (play_ >= 0) {
        const int playX = XOf(play_);
        if (playX >= leftMargin_ && playX < width()) {
            painter.setPen(QPen(QColor(220, 40, 40), 2));
            painter.drawLine(playX, top, playX, bottom);
        }
    }
}

void TSqTimeControl::wheelEvent(QWheelEvent* event) {
    const QPoint angle = event->angleDelta();
    int delta = angle.y() != 0 ? angle.y() : angle.x();
    wheelRest_ += delta;
    const int steps = wheelRest_ / 120;
    wheelRest_ %= 120;
    if (steps == 0) {
        event->accept();
        return;
    }
    const Qt::KeyboardModifiers mods = event->modifiers();
    if ((mods & Qt::ControlModifier) && (mods & Qt::ShiftModifier)) {
        zoomRows(steps);
    } else if (mods & Qt::ControlModifier) {
        SetZoomShift(zoomShift_ - steps, static_cast<int>(event->position().x()));
    } else if ((mods & Qt::ShiftModifier) || angle.y() == 0) {
        // A tenth of the visible width per step.
        const int32_t step = std::max<int32_t>(1, (VisibleEnd() - VisibleStart()) / 10);
        SetOrigin(static_cast<int32_t>(
            std::clamp<int64_t>(int64_t{origin_} - int64_t{steps} * step, 0, LastTick)));
    } else {
        scrollRows(-steps * 3);
    }
    event->accept();
}

}  // namespace cadenzo
