#pragma once
// The ruler over a page's time axis: measure numbers (from 1) and beat marks, and the play
// position as a line. It shows what the view it follows shows (its zoom, scroll and left
// margin); a click or a drag along it chooses the play position.

#include "apps/cadenzo/editors/SqTimeControl.h"

class QScrollBar;

namespace cadenzo {

class TMetroTrack;

class TTimeRuler : public TSqTimeControl {
    Q_OBJECT
public:
    // The ruler takes the view's time axis from now on; view outlives the ruler.
    TTimeRuler(const TMetroTrack& map, TSqTimeControl& view, QWidget* parent = nullptr);

    // Takes the view's zoom, scroll and left margin again (after a change of the margin,
    // which the view does not announce).
    void Sync();
    QSize sizeHint() const override;

signals:
    // The user chose a play position (ticks).
    void positionChosen(int32_t tick);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    void choose(int x);
    void paintPlayMarker(QPainter& painter) const;

    TSqTimeControl& view_;
};

// Lays out a page over a time axis: its tool bar on top, then the ruler above the body, the
// row scroll bar right of the body and the time scroll bar below it.
void LayOutTimePage(QWidget& page, QWidget* bar, TTimeRuler* ruler, QWidget* body, QScrollBar* rows,
                    QScrollBar* time);

}  // namespace cadenzo
