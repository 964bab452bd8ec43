/*
 * A strip above a page's time axis that copies the followed view's left margin, zoom and origin,
 * and paints measure numbers, beat ticks and the play position. Left clicks and drags become
 * positionChosen ticks. Sync runs at construction and again on each viewChanged from the view.
 * Wheel events are passed on to the view, so zooming and scrolling happen there. LayOutTimePage
 * stacks a tool bar over a grid that aligns the ruler with the body it measures.
 */
#include "apps/cadenzo/editors/TimeRuler.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>
#include <algorithm>

#include "seq/MetroTrack.h"

namespace cadenzo {

TTimeRuler::TTimeRuler(const TMetroTrack& map, TSqTimeControl& view, QWidget* parent)
    : TSqTimeControl(parent), view_(view) {
    setObjectName("timeRuler");
    SetMeasureMap(&map);
    FollowPlay = false;  // the view scrolls; the ruler goes with it
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setToolTip("Click or drag to move the play position");
    // The connection makes the ruler follow every announced change of the view's time axis.
    connect(&view, &TSqTimeControl::viewChanged, this, &TTimeRuler::Sync);
    Sync();
}

void TTimeRuler::Sync() {
    SetLeftMargin(view_.LeftMargin());
    SetZoomShift(view_.ZoomShift());
    SetOrigin(view_.Origin());
    update();
}

QSize TTimeRuler::sizeHint() const {
    // The height is one text line plus 8 px; the width is only a hint, since the vertical size
    // policy is Fixed.
    return {200, fontMetrics().height() + 8};
}

void TTimeRuler::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Button));
    const int bottom = height() - 1;
    painter.setPen(palette().color(QPalette::Dark));
    painter.drawLine(0, bottom, width(), bottom);
    // A number needs room: zoomed out, only every n-th measure is named.
    const int room = fontMetrics().horizontalAdvance("00000");
    painter.setPen(palette().color(QPalette::ButtonText));
    // Beat ticks, 3 px high at the bottom edge, are drawn only for measures the callback marks
    // with all.
    forEachMeasure(room, [&](int32_t measure, const TMeasureBounds& bounds, bool all) {
        if (all)
            forEachBeat(bounds, 8,
                        [&](int32_t t) { painter.drawLine(XOf(t), bottom - 3, XOf(t), bottom); });
        const int x = XOf(bounds.Start);
        // Measure lines left of the margin are skipped. The number is shown from 1 and clipped to
        // room pixels starting 3 px right of the line.
        if (x < LeftMargin()) return;
        painter.drawLine(x, 2, x, bottom);
        painter.drawText(x + 3, 1, room, height() - 2, Qt::AlignLeft | Qt::AlignVCenter,
                         QString::number(measure + 1));
    });
    paintPlayMarker(painter);
    // The margin is filled last, covering beat ticks that were drawn into it without a check.
    painter.fillRect(0, 0, LeftMargin(), height(), palette().color(QPalette::Button));
}

// The play line of the editors, as wide, so that it moves as theirs does.
void TTimeRuler::paintPlayMarker(QPainter& painter) const {
    const int32_t play = PlayPosition();
    // A negative position means there is nothing to mark.
    if (play < 0) return;
    const int x = XOf(play);
    // Positions scrolled out of the visible area are not drawn.
    if (x < LeftMargin() || x >= width()) return;
    painter.setPen(QPen(QColor(220, 40, 40), 2));
    painter.drawLine(x, 0, x, height());
}

void TTimeRuler::choose(int x) {
    // Presses and drags over the margin choose nothing.
    if (x < LeftMargin()) return;
    emit positionChosen(TickAt(x));
}

void TTimeRuler::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) choose(event->position().toPoint().x());
}

void TTimeRuler::mouseMoveEvent(QMouseEvent* event) {
    // Each move with the left button held emits again, so dragging scrubs the play position.
    if (event->buttons() & Qt::LeftButton) choose(event->position().toPoint().x());
}

// The wheel zooms and scrolls the view the ruler follows.
void TTimeRuler::wheelEvent(QWheelEvent* event) {
    // A fresh event with the same positions, deltas, buttons, modifiers and phase is sent
    // synchronously to the view. Accepting the original keeps it from propagating to the ruler's
    // parent.
    QWheelEvent copy(event->position(), event->globalPosition(), event->pixelDelta(),
                     event->angleDelta(), event->buttons(), event->modifiers(), event->phase(),
                     event->inverted());
    QCoreApplication::sendEvent(&view_, &copy);
    event->accept();
}

void LayOutTimePage(QWidget& page, QWidget* bar, TTimeRuler* ruler, QWidget* body, QScrollBar* rows,
                    QScrollBar* time) {
    // No margins or spacing are used, and the ruler shares column 0 with the body, so their x
    // positions line up. The row scroll bar takes column 1.
    auto* grid = new QGridLayout;
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    grid->addWidget(ruler, 0, 0);
    grid->addWidget(body, 1, 0);
    grid->addWidget(rows, 1, 1);
    grid->addWidget(time, 2, 0);
    // The layout is installed on page. A stretch of 1 gives the grid all extra height, leaving the
    // tool bar at its own size.
    auto* layout = new QVBoxLayout(&page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(bar);
    layout->addLayout(grid, 1);
}

}  // namespace cadenzo
