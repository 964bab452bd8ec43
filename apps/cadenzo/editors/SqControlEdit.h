#pragma once
// The controller editor: the current track's controller events (control changes, key
// pressure of the "PKP Note", program changes, channel pressure, pitch bend), one row per
// controller of a control kit, each value drawn as a step that lasts until the next event. The
// mouse draws at the port's thinning spacing, drags events in time and value (the row is
// auto-corrected afterwards), selects by rubber band, and the line tool draws a ramp. It is
// the "Controls" page and, a second time, the lane under the note editor. Every edit is an
// operation of the sequence; the editor redraws from the sequence's change notice only.

#include <array>
#include <functional>
#include <memory>
#include <vector>

#include "apps/cadenzo/editors/SqEditor.h"

namespace cadenzo {

class TClipboard;
class TTrackEvent;

class TSqControlEdit : public TSqEditor {
    Q_OBJECT
public:
    // The mouse modes: 0 none, 2 rubber band, 3 rubber band adding, 4 draw, 5 move in time and
    // value, 6 move in time, 7 change the value.
    enum TMode {
        mdNone = 0,
        mdBand = 2,
        mdBandAdd = 3,
        mdDraw = 4,
        mdMoveBoth = 5,
        mdMoveTime = 6,
        mdValue = 7
    };
    struct THit {
        TMode Mode = mdNone;
        TTrackEvent* Event = nullptr;
    };

    TSqControlEdit(TMidiSeq& seq, TSnap& snap, QWidget* parent = nullptr);

    void SetTrack(int index) override;
    void SetKit(const TKit& kit) override;

    // Value snapping ("Value Snap") and its interval (2..128).
    bool ValueSnap = false;
    int ValueSnapInterval = 8;
    // The line tool: a press and a drag draw a straight ramp.
    bool LineTool = false;
    // The row names in the left margin (the lane under the note editor names its row above).
    bool ShowRowNames = true;
    // One row as high as the widget (the lane under the note editor, the maximised page).
    bool FillHeight() const { return fillHeight_; }
    void SetFillHeight(bool on);
    // "Note Display": the starts of the track's notes drawn faintly across the rows, to line
    // controller changes up with the notes.
    bool NoteDisplay() const { return noteDisplay_; }
    void SetNoteDisplay(bool on);
    // "Max Thinning Threshold", milliseconds.
    int ThinThresholdMs = 20;

    // The control index of the caret row (the row last clicked), -1 without rows.
    int CaretIndex() const;
    int CaretRow() const { return caretRow_; }
    void SetCaretRow(int row);
    // The value box: the value shown, set by drags and by the box's buttons.
    int Value() const { return value_; }
    void SetValue(int value);
    // The centre and the range of the caret row ("Center", "Maximum").
    int CaretCentre() const;
    int CaretRange() const;

    // The y of a value's line in a row.
    int ValueLineOf(int row, int value) const;
    THit HitTest(const QPoint& point) const;
    // One event on the row under the pointer, at its tick, with the value of its height.
    void DrawAtPointer();
    // The events of a control index drawn on its row, in time order.
    const std::vector<TTrackEvent*>& EventsOf(int index) const;

    // Scrolls the first row that has events to the top (and makes it the caret row).
    void ScrollToEvents();
    // The Edit menu's "Controls" commands and the tool bar's.
    void SelectAllOfRow();
    void DeleteSelected();
    // "Properties": the one selected controller event in the event dialog, its message kept
    // (only its time and data bytes change); nothing when not exactly one is selected.
    bool CanEditProperties() const;
    void EditProperties();
    // The event's properties asked of the user: the edited copy, or null on Cancel. The event
    // list's dialog unless a test puts another in its place.
    std::function<std::unique_ptr<TTrackEvent>(const TTrackEvent& event)> AskEvent;
    // Cut, Copy and Paste of the selected controller events, through the clipboard (none
    // without one). A paste lands where PasteTick says, as one step of undo.
    TClipboard* Clipboard = nullptr;
    void Cut();
    void Copy();
    void Paste();
    bool CanPaste() const;
    // Where a paste lands: the snapped tick under the pointer while it is over the rows, else
    // the play position, else the caret.
    int32_t PasteTick() const;
    // Thins the caret row; returns how many events went.
    int Thin();

signals:
    void valueChanged(int value);
    void caretRowChanged(int row);

protected:
    void sequenceChanged(const TSequenceChange& change) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool takesKey(const QKeyEvent& key, bool overRows) const override;
    QString toolTipAt(const QPoint& point) const override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void rebuildLists() const override;
    const std::vector<TTrackEvent*>* rowEvents(int row) const override;
    void paintRow(QPainter& painter, int row) const;
    void paintNoteStarts(QPainter& painter, int bottom) const;
    int indexOfRow(int row) const {
        return row >= 0 && row < kit_.RowCount() ? kit_.RowValue(row) : -1;
    }
    int rangeOfRow(int row) const;
    int valueAt(int row, int y) const;
    int bandTop(int row) const;
    int bandBottom(int row) const;
    void drawStep(int32_t tick, int value);
    void dragTo(const QPoint& point);
    void dragHeld(const QPoint& point, Qt::KeyboardModifiers mods) override;
    std::vector<TTrackEvent*> dragEvents() const;
    // The track's selected events that are controller events (notes may be selected too).
    std::vector<TTrackEvent*> selectedControls() const;
    QString describe(int row, const QPoint& point) const;

    mutable std::array<std::vector<TTrackEvent*>, 134> rows_;
    mutable std::vector<const TTrackEvent*> noteOns_;  // in time order, for the note display
    bool fillHeight_ = false;
    bool noteDisplay_ = false;
    int caretRow_ = 0;
    int value_ = 0;

    TMode mode_ = mdNone;
    bool farEnough(const QPoint& p) const;
    TTrackEvent* anchor_ = nullptr;
    int32_t anchorTick_ = 0;
    int anchorValue_ = 0;
    int32_t appliedTicks_ = 0;
    int appliedValue_ = 0;
    // Drawing: the first and last drawn ticks and the last drawn value.
    int32_t firstDrawn_ = 0, lastDrawn_ = 0;
    int lastValue_ = -1;
    bool drawStarted_ = false;
    // The press came while the song records controller changes: the pointer plays the row's
    // value into the take (at the live position) instead of drawing or moving events.
    bool recordingDraw_ = false;
    QLine linePreview_;
};

}  // namespace cadenzo
