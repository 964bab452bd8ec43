#pragma once
// The tempo editor of the "Tempo" page, TSqTempoEdit: each tempo of the song as a horizontal
// segment whose height is its tempo, from its tick to the next tempo's. A segment's height is
// dragged (value, in whole beats per minute, hundredths with Shift), its start moved (time, on
// the snap grid when snap is on); a double-click inserts a tempo, stepped and snapped alike,
// Space one at the pointer (or, when the pointer is not over the editor, at the play position
// through the tempo dialog), "." deletes the current one; every drag is one step of undo.
// Properties opens the tempo dialog on the current tempo. TSqTimeSigEdit, the strip above it, shows
// each time signature where it starts. Both share the time axis of TSqTimeControl.

#include <functional>
#include <memory>
#include <vector>

#include "apps/cadenzo/editors/SqTimeControl.h"
#include "apps/cadenzo/tempo/TempoGeometry.h"
#include "seq/SequenceChange.h"

namespace cadenzo {

class TMidiSeq;
class TSnap;
class TTempoEvent;
class TTrackEvent;

class TSqTempoEdit : public TSqTimeControl {
    Q_OBJECT
public:
    enum TDragMode { dmNone, dmValue, dmTime };

    // snap: the program's snap grid, which new and moved tempos follow while it is on.
    TSqTempoEdit(TMidiSeq& seq, const TSnap& snap, QWidget* parent = nullptr);

    const TTempoRange& Range() const { return range_; }
    // The tempo the keyboard and the thick line work on (nullptr: none).
    TTempoEvent* Current() const { return current_; }
    TDragMode DragMode() const { return dragMode_; }
    // Where each tempo's segment lies now, in the order of the tempo track.
    std::vector<TTempoSegment> Segments() const;
    // The top and bottom of the area the tempos are drawn in.
    int TempoTop() const;
    int TempoBottom() const;
    // Inserts a tempo at the tick (snapped) with the tempo of the height (in hundredths when
    // fine, else whole) and makes it current.
    void InsertTempoAt(int32_t tick, int y, bool fine = false);
    // Space: at the pointer when it is over the editor, else at the play position with the
    // tempo the dialog gives.
    void InsertAtPointerOrPlayPosition();
    void DeleteCurrent();
    // The tempo dialog on the current tempo; OK puts the dialog's tempo in its place (one
    // step of undo).
    void EditCurrent();
    // The dialog, replaceable so that tests can answer: the edited copy, nullptr for Cancel.
    std::function<std::unique_ptr<TTrackEvent>(const TTrackEvent& tempo)> AskTempo;
    // Zooms so that the whole song shows, from its start.
    void FitSong();

signals:
    void statusText(const QString& text);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void songChanged(const TSequenceChange& change);
    void recomputeRange();
    TTempoEvent* tempoAt(int index) const;
    // The tempo of a height as a drag or an insertion sets it.
    double steppedTempoOfY(int y, bool fine) const;
    int32_t snapped(int32_t tick) const;
    void showTempoOf(QPoint at, bool fine);
    void insertTempo(int32_t tick, uint32_t microsecondsPerQuarter);

    TMidiSeq& seq_;
    const TSnap& snap_;
    TTempoRange range_;
    TTempoEvent* current_ = nullptr;
    TDragMode dragMode_ = dmNone;
    QPoint last_;
    bool pointerOver_ = false;
    TSubscription changes_;
};

class TSqTimeSigEdit : public TSqTimeControl {
    Q_OBJECT
public:
    explicit TSqTimeSigEdit(TMidiSeq& seq, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    TMidiSeq& seq_;
    TSubscription changes_;
};

}  // namespace cadenzo
