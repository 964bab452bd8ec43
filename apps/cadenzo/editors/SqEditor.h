#pragma once
// What the note and controller editors share above the time axis: the track they edit, the
// rows of a kit (one note or controller each, top row first), the vertical scroll, the snap
// grid (the program's one snap setting), the rubber band, and the sequence's change notice,
// from which alone they redraw.

#include <QRect>
#include <functional>
#include <vector>

#include "apps/cadenzo/editors/SqTimeControl.h"
#include "kit/Kit.h"
#include "seq/SequenceChange.h"
#include "seq/SongEdit.h"

class QKeyEvent;
class QScrollBar;
class QTimer;

namespace cadenzo {

class TMidiSeq;
class TSnap;
class TTrack;
class TTrackEvent;

class TSqEditor : public TSqTimeControl {
    Q_OBJECT
public:
    TSqEditor(TMidiSeq& seq, TSnap& snap, QWidget* parent = nullptr);

    TMidiSeq& Seq() const { return seq_; }
    // The track index as the track chooser counts (0 the conductor); -1 for none.
    virtual void SetTrack(int index);
    int TrackIndex() const { return trackIndex_; }
    // The track edited, or null.
    TTrack* Track() const;
    // Edits are allowed: a track is shown and the song is not opened pure.
    bool Editable() const;

    virtual void SetKit(const TKit& kit);
    const TKit& Kit() const { return kit_; }
    int RowHeight() const { return rowHeight_; }
    void SetRowHeight(int pixels);
    int TopRow() const { return topRow_; }
    // Whether the pointer is over a row of an editable track, right of the key strip.
    bool PointerOverRows() const;
    // Sets a page's scroll bars to what the view shows: time up to the end of the song (or of
    // the view), and the rows of the kit.
    void FitScrollBars(QScrollBar& horizontal, QScrollBar& vertical) const;
    void SetTopRow(int row);
    // Rows that fit the height (the last one may be cut).
    int VisibleRowCount() const;
    // The row under y, or -1 below the last row.
    int RowAt(int y) const;
    // The row in view nearest to y: the top row above the top edge, the last whole row in view
    // below it (or the kit's last row). -1 when the kit has no rows.
    int RowNear(int y) const;
    int RowTop(int row) const { return (row - topRow_) * rowHeight_; }

    // The tick on the snap grid (the tick itself with snapping off); step receives the grid
    // step there.
    int32_t SnapTick(int32_t tick, int32_t* step = nullptr) const;
    TSnap& Snap() const { return snap_; }

    // One step of the scroll while a drag is held past an edge, rows above or below, time left
    // or right (a timer calls it; see followPointer); nothing when no drag is held there.
    void ScrollAtEdge();

    // Selects every event the rows of the kit show (Edit > Select All); the rest of the
    // track's selection is cleared.
    void SelectAll();

    // The band being dragged, in widget coordinates; empty when none.
    QRect RubberBand() const { return band_; }

signals:
    void rowsChanged();
    // A line for the status bar (the note or value under the pointer).
    void statusText(const QString& text);

protected:
    // Called for every notice of the sequence while a track is shown.
    virtual void sequenceChanged(const TSequenceChange& change) = 0;
    void scrollRows(int steps) override;
    void paintRubberBand(QPainter& painter) const;
    void setRubberBand(const QRect& band);
    // What a rubber band selects: exactly the events in it, or (toggle) each of them switched.
    void selectBand(TTrack& track, const std::vector<TTrackEvent*>& inBand, bool toggle);
    // Ends a rubber band from the press to the point: selects the events of the rows and ticks
    // it spans.
    void finishBand(const QPoint& point, bool toggle);

    // The events of each row are kept in lists, rebuilt on first use after a change: until
    // then they may hold events that are gone.
    virtual void rebuildLists() const = 0;
    void ensureLists() const {
        if (listsStale_) rebuildLists();
    }
    // Keys the editor takes before the window's shortcuts see them (overArea: the pointer is
    // over the rows, right of the key strip).
    virtual bool takesKey(const QKeyEvent& key, bool overArea) const = 0;
    // The tool tip at a point: empty where there is nothing to name.
    virtual QString toolTipAt(const QPoint& point) const = 0;
    bool event(QEvent* event) override;

    // The events of a shown row in time order; nullptr for a row without a list.
    virtual const std::vector<TTrackEvent*>* rowEvents(int row) const = 0;

    // While a drag or a band is held above the top edge or below the bottom one, the rows
    // scroll one at a time, and left of the time area or right of it, the time a twentieth of
    // the view at a time; the drag follows with the pointer where it was held (dragHeld).
    // followPointer is called with every move of a drag, stopFollowing when it ends. The press
    // point moves with the rows, so that a band keeps its corner.
    void followPointer(const QPoint& point, Qt::KeyboardModifiers mods);
    void stopFollowing();
    virtual void dragHeld(const QPoint& point, Qt::KeyboardModifiers mods) {
        (void)point;
        (void)mods;
    }

    TMidiSeq& seq_;
    TSnap& snap_;
    int trackIndex_ = -1;
    TKit kit_;
    int rowHeight_ = 10;
    int topRow_ = 0;
    QRect band_;
    mutable bool listsStale_ = true;

private:
    TSubscription changes_;
    QTimer* edgeTimer_ = nullptr;
    QPoint heldPoint_;
    Qt::KeyboardModifiers heldMods_;
};

}  // namespace cadenzo
