#pragma once
// The velocity lane under the piano roll: one bar for each note of the track, at its start, as
// high as its velocity (1..127 from the bottom to the top). A press sets the velocity of the
// notes under the pointer; a drag draws a straight line from the press to the pointer and every
// note it passes takes the velocity of the line at its start; with notes selected, only those
// change. The whole drag is one "On Velocity Change". It shares the note editor's time axis; it
// redraws from the sequence's change notice.

#include <vector>

#include "apps/cadenzo/editors/SqTimeControl.h"
#include "seq/SequenceChange.h"

namespace cadenzo {

class TMidiSeq;
class TTrack;
class TTrackEvent;

class TSqVelocityLane : public TSqTimeControl {
    Q_OBJECT
public:
    explicit TSqVelocityLane(TMidiSeq& seq, QWidget* parent = nullptr);

    // The track index as the track chooser counts; -1 for none.
    void SetTrack(int index);
    TTrack* Track() const;

    // The y of a velocity's top, and the velocity (1..127) at a y.
    int YOf(int velocity) const;
    int VelocityAt(int y) const;
    // The note-ons starting from tick from up to tick to (both included), in time order.
    std::vector<TTrackEvent*> NotesBetween(int32_t from, int32_t to) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    // The notes from the press to the point take the velocities of the line between them.
    void drawLine(const QPoint& to);
    void paintBars(QPainter& painter) const;
    void rebuildBars() const;

    // The track's note-ons in time order, kept apart from the events so that painting a
    // screenful reads one array; rebuilt on first use after a change of the notes or the
    // selection.
    struct TBar {
        int32_t Time;
        uint8_t Velocity;
        bool Selected;
    };
    mutable std::vector<TBar> bars_;
    mutable bool barsStale_ = true;
    bool onlySelected_ = false;  // the drag changes the selected notes only

    TMidiSeq& seq_;
    int trackIndex_ = -1;
    TSubscription changes_;
};

}  // namespace cadenzo
