/*
 * Draws an envelope held in a TEnvelope and edits it against a TValueSource. The envelope turns
 * the stored values into points in a unit square, and the widget maps that square onto its plot
 * rectangle. Mouse and key edits change only the envelope's values, after which store() writes
 * back just the changed ones. The source's notifications call Refresh whenever one of the shape's
 * parameters is touched, so an outside edit redraws the line and cancels any drag. current_
 * decides what the keys move, and dragging_ what the mouse moves.
 */
#include "apps/cadenzo/xg/ADSRControl.h"

#include "apps/cadenzo/xg/XGControls.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStringList>
#include <QStyleOptionFocusRect>
#include <algorithm>

namespace cadenzo {

TADSRControl::TADSRControl(TValueSource& source, TEnvelopeShape shape, const QString& caption,
                           QWidget* parent)
    : QWidget(parent), source_(source), envelope_(std::move(shape)), caption_(caption) {
    setFocusPolicy(Qt::StrongFocus);
    setProperty(TakesDefaultKey, true);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setToolTip(caption + ": drag a point, or Space to choose one and the arrow keys to move it");
    // The subscription lives as long as changes_ does. One touched parameter is enough for a
    // Refresh, so the loop returns after the first match.
    changes_ = source_.Subscribe([this](const TValueChange& change) {
        for (const TParamAddress& address : envelope_.Shape().Params)
            if (change.Touches(address)) {
                Refresh();
                return;
            }
    });
    // Starting from current_ -1, the first try is index 0, so this picks the first movable point
    // and the keys work at once.
    nextPoint(1);
    Refresh();
}

void TADSRControl::Refresh() {
    std::vector<int> values;
    bool available = true;
    for (const TParamAddress& address : envelope_.Shape().Params) {
        values.push_back(source_.Value(address));
        // A single unavailable parameter disables the whole control.
        available = available && source_.IsAvailable(address);
    }
    // Clearing the drag makes the coming mouse release do nothing, and Load resets the baseline,
    // so nothing counts as changed after a reload.
    dragging_ = -1;
    envelope_.Load(std::move(values));
    setEnabled(available);
    update();
}

QSize TADSRControl::sizeHint() const {
    // The height is 150 px for the plot plus three text lines: the caption above and two value
    // lines below.
    return {340, 150 + fontMetrics().height() * 3};
}

QSize TADSRControl::minimumSizeHint() const {
    return {220, sizeHint().height()};
}

QRect TADSRControl::plotRect() const {
    // Example: with 14 px text, a 340 by 192 widget has its plot at (10, 22), 320 px wide and 130
    // px high.
    const int text = fontMetrics().height();
    // Below the plot, two lines for the values.
    return rect().adjusted(10, text + 8, -10, -(2 * text + 12));
}

QPointF TADSRControl::toScreen(TUnitPoint point) const {
    const QRect plot = plotRect();
    // Unit Y grows upward, so it is measured from the plot's bottom edge.
    return {plot.left() + point.X * plot.width(), plot.bottom() - point.Y * plot.height()};
}

TUnitPoint TADSRControl::toUnit(QPointF point) const {
    const QRect plot = plotRect();
    // max(1, ...) keeps a plot with no width or height from dividing by zero.
    return {(point.x() - plot.left()) / std::max(1, plot.width()),
            (plot.bottom() - point.y()) / std::max(1, plot.height())};
}

void TADSRControl::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QPalette& pal = palette();
    p.fillRect(rect(), pal.window());
    p.setPen(pal.windowText().color());
    p.drawText(QRect(10, 2, width() - 20, fontMetrics().height() + 4), Qt::AlignVCenter, caption_);
    const QRect plot = plotRect();
    p.fillRect(plot, isEnabled() ? pal.base() : pal.window());
    p.setPen(pal.mid().color());
    p.drawRect(plot);
    p.drawLine(plot.left(), plot.center().y(), plot.right(), plot.center().y());
    QPainterPath line;
    line.moveTo(toScreen(envelope_.PointAt(0)));
    for (int i = 1; i < envelope_.PointCount(); ++i)
        line.lineTo(toScreen(envelope_.PointAt(i)));
    p.setPen(QPen(pal.highlight().color(), 2));
    p.drawPath(line);
    for (int i = 0; i < envelope_.PointCount(); ++i) {
        // Points with neither a time nor a level parameter get no handle, matching HitTest, which
        // also skips them.
        if (!envelope_.Movable(i)) continue;
        const QPointF at = toScreen(envelope_.PointAt(i));
        // The current point is highlighted only while the widget has focus.
        const bool chosen = i == current_ && hasFocus();
        p.setPen(pal.windowText().color());
        p.setBrush(chosen ? pal.highlight() : pal.button());
        p.drawRect(QRectF(at.x() - 4, at.y() - 4, 8, 8));
    }
    // Every value as a musician reads it.
    QStringList texts;
    const TEnvelopeShape& shape = envelope_.Shape();
    // Names, Params and Values share indexes. The source formats each value using the shape's
    // Rule.
    for (size_t i = 0; i < shape.Params.size(); ++i)
        texts << QString::fromStdString(shape.Names[i]) + " " +
                     QString::fromStdString(
                         source_.Text(shape.Params[i], envelope_.Values()[i], shape.Rule));
    p.setPen(pal.windowText().color());
    p.drawText(QRect(10, plot.bottom() + 4, width() - 20, 2 * fontMetrics().height() + 6),
               Qt::AlignTop | Qt::TextWordWrap, texts.join("   "));
    if (hasFocus()) {
        QStyleOptionFocusRect focus;
        focus.initFrom(this);
        focus.rect = rect().adjusted(1, 1, -1, -1);
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &p, this);
    }
}

void TADSRControl::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    const QRect plot = plotRect();
    // The grab radius is 8 px converted to unit terms of the plot's smaller side, then widened by
    // half. In a 320 by 130 plot that gives 8/130 ≈ 0.062, times 1.5 ≈ 0.092.
    const double distance = 8.0 / std::max(1, std::min(plot.width(), plot.height()));
    dragging_ = envelope_.HitTest(toUnit(event->position()), distance * 1.5);
    // A miss leaves the current point as it was.
    if (dragging_ >= 0) current_ = dragging_;
    update();
}

void TADSRControl::mouseMoveEvent(QMouseEvent* event) {
    if (dragging_ < 0) return;
    // Only the envelope changes while dragging; nothing is stored until the mouse is released.
    envelope_.Drag(dragging_, toUnit(event->position()));
    update();
}

void TADSRControl::mouseReleaseEvent(QMouseEvent*) {
    if (dragging_ < 0) return;
    dragging_ = -1;
    store();
}

void TADSRControl::store() {
    bool taken = true;
    // TakeChanges also makes the current values the new baseline, so each changed value is stored
    // exactly once.
    const std::vector<int> changed = envelope_.TakeChanges();
    for (int index : changed)
        taken = source_.Store(envelope_.Shape().Params[static_cast<size_t>(index)],
                              envelope_.Values()[static_cast<size_t>(index)]) &&
                taken;
    // Reloading from the source makes refused values snap back to what is actually stored.
    if (!taken) Refresh();
    update();
}

void TADSRControl::nextPoint(int direction) {
    const int count = envelope_.PointCount();
    // The loop makes at most count tries, so with no movable point current_ stays unchanged, and
    // with no points at all the loop never divides by zero.
    for (int step = 1; step <= count; ++step) {
        // The second modulo wraps negative sums. With 5 points, current 0 and direction -1, the
        // first try is ((-1 % 5) + 5) % 5 = 4.
        const int point = ((current_ + direction * step) % count + count) % count;
        if (envelope_.Movable(point)) {
            current_ = point;
            break;
        }
    }
    update();
}

void TADSRControl::keyPressEvent(QKeyEvent* event) {
    // Without a chosen point, every key goes to QWidget.
    if (current_ < 0) return QWidget::keyPressEvent(event);
    int dx = 0, dy = 0;
    switch (event->key()) {
        case Qt::Key_Space:
            nextPoint(event->modifiers() & Qt::ShiftModifier ? -1 : 1);
            return;
        case Qt::Key_Left:
            dx = -1;
            break;
        case Qt::Key_Right:
            dx = 1;
            break;
        case Qt::Key_Up:
            dy = 1;
            break;
        case Qt::Key_Down:
            dy = -1;
            break;
        case Qt::Key_PageUp:
            dy = 8;
            break;
        case Qt::Key_PageDown:
            dy = -8;
            break;
        case Qt::Key_D: {
            // Each default the source knows is stored directly; a negative default means none, and
            // that parameter is skipped. Refresh then reloads the envelope from the source.
            const TEnvelopePoint& point = envelope_.Shape().Points[static_cast<size_t>(current_)];
            for (int param : {point.TimeParam, point.LevelParam})
                if (param >= 0) {
                    const TParamAddress& address =
                        envelope_.Shape().Params[static_cast<size_t>(param)];
                    const int value = source_.Default(address);
                    if (value >= 0) source_.Store(address, value);
                }
            Refresh();
            return;
        }
        default:
            return QWidget::keyPressEvent(event);
    }
    // A point without a level takes Up and Down as its time, and the reverse.
    const TEnvelopePoint& point = envelope_.Shape().Points[static_cast<size_t>(current_)];
    // Example: a point with a time but no level pressed Up gets dx 1, which lengthens its segment.
    if (point.LevelParam < 0) dx += dy, dy = 0;
    if (point.TimeParam < 0) dy += dx, dx = 0;
    // Nudge clamps each value to its parameter's range. store then sends the change at once,
    // unlike a drag, which waits for the release.
    envelope_.Nudge(current_, dx, dy);
    store();
}

}  // namespace cadenzo
