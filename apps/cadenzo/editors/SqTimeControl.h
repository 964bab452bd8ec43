#pragma once
// The time axis shared by the note and controller editors: which ticks the widget shows (the
// scroll origin and the zoom shift), the mapping between ticks and pixels, the caret, the play
// position and the measure and beat lines of the song's time signatures. The widget paints
// only what is visible; the editors derived from it draw their rows on top.

#include <QPoint>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <utility>

#include "seq/SongEdit.h"

class QPainter;

namespace cadenzo {

class TMetroTrack;
struct TMeasureBounds;

class TSqTimeControl : public QWidget {
    Q_OBJECT
public:
    // A shift s shows 2^s ticks per pixel; a negative one 2^-s pixels per tick.
    static constexpr int MinZoomShift = -3;
    static constexpr int MaxZoomShift = 14;

    explicit TSqTimeControl(QWidget* parent = nullptr);

    // The measure map the grid and snapping use (the song's time signatures); not owned.
    void SetMeasureMap(const TMetroTrack* map);
    const TMetroTrack* MeasureMap() const { return map_; }

    int ZoomShift() const { return zoomShift_; }
    // Keeps the tick under the x coordinate where it is (the left edge of the time area when
    // aboutX is negative).
    void SetZoomShift(int shift, int aboutX = -1);
    // The tick at the left edge of the time area.
    int32_t Origin() const { return origin_; }
    void SetOrigin(int32_t tick);
    // Pixels at the left that belong to the row names (the key strip), not to time.
    int LeftMargin() const { return leftMargin_; }
    void SetLeftMargin(int pixels);

    // x pixel -> tick: (x - left margin) shifted by the zoom, plus the origin; never below 0.
    int32_t TickAt(int x) const;
    // tick -> x pixel; clamped far outside the widget for ticks far off screen.
    int XOf(int32_t tick) const;
    int32_t VisibleStart() const { return origin_; }
    // The tick at the right edge.
    int32_t VisibleEnd() const { return TickAt(width()); }

    int32_t Caret() const { return caret_; }
    void SetCaret(int32_t tick);
    // The play line. With FollowPlay the view keeps it in sight: with SmoothFollow it scrolls
    // along under a line that stays a quarter of the way in, otherwise it turns the page when
    // the line leaves the visible range.
    void SetPlayPosition(int32_t tick);
    int32_t PlayPosition() const { return play_; }
    bool FollowPlay = true;
    bool SmoothFollow = true;

signals:
    // The origin or the zoom changed (scroll bars and the coupled editor follow).
    void viewChanged();

protected:
    // One-pixel lines in the painter's pen, drawn in pieces short enough for the raster
    // engine to keep on this thread. A solid horizontal line is cheaper still as a fillRect.
    static void DrawVerticalLine(QPainter& painter, int x, int top, int bottom);
    static void DrawHorizontalLine(QPainter& painter, int left, int right, int y);
    // Measure and beat lines over the time area between top and bottom.
    void paintTimeGrid(QPainter& painter, int top, int bottom) const;
    // The measures from the left edge to the right one: every one, or where measures are
    // narrower than minPixels every n-th (n a power of two). visit gets the measure (from 0),
    // its bounds and whether every measure is visited.
    void forEachMeasure(int minPixels,
                        const std::function<void(int32_t measure, const TMeasureBounds& bounds,
                                                 bool all)>& visit) const;
    // The beats of a measure after its start that are in view, when they stand minPixels apart.
    void forEachBeat(const TMeasureBounds& bounds, int minPixels,
                     const std::function<void(int32_t tick)>& visit) const;
    void paintCaretAndPlayLine(QPainter& painter, int top, int bottom) const;
    void wheelEvent(QWheelEvent* event) override;
    // Plain wheel: the editors scroll their rows.
    virtual void scrollRows(int steps) { (void)steps; }
    // Ctrl+Shift+wheel: the editors with rows make them taller (steps > 0) or shorter.
    virtual void zoomRows(int steps) { (void)steps; }

    // A press of the mouse until its release, the same in every editor of the time axis: where
    // it began, and whether it has become a drag, which happens once the pointer has gone as far
    // as the editor's kind of drag asks. The command a drag keeps open: its steps join it, and
    // letting go ends it.
    struct TDragGesture {
        QPoint PressPoint;
        int32_t PressTick = 0;
        int PressRow = -1;
        bool Dragging = false;
        TCommandHold Command;
        void Press(const QPoint& point, int32_t tick, int row) {
            PressPoint = point;
            PressTick = tick;
            PressRow = row;
            Dragging = false;
        }
        // True from the move on which the pointer has gone far enough.
        bool Begin(bool farEnough) { return Dragging = Dragging || farEnough; }
        // The press is over; whether it had become a drag.
        bool End() { return std::exchange(Dragging, false); }
    } drag_;

private:
    const TMetroTrack* map_ = nullptr;
    int zoomShift_ = 2;
    int32_t origin_ = 0;
    int leftMargin_ = 0;
    int32_t caret_ = 0;
    int32_t play_ = -1;
    int wheelRest_ = 0;  // eighths of a degree not yet turned into a step
};

}  // namespace cadenzo
