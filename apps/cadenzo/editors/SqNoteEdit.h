#pragma once
// The piano roll of the "Notes" page: the current track's notes as bars on rows (one row per
// note of the kit) against the tick axis, with the key strip at the left. The mouse selects,
// draws, moves (snapped), lengthens (not snapped) and re-velocities notes; Space inserts a note
// at the pointer, Up and Down transpose the selection. Every edit is an operation of the
// sequence; the editor redraws from the sequence's change notice only.

#include <array>
#include <functional>
#include <vector>

#include "apps/cadenzo/editors/SqEditor.h"
#include "seq/MidiSeq.h"

namespace cadenzo {

class TClipboard;
class TTrackEvent;

class TSqNoteEdit : public TSqEditor {
    Q_OBJECT
public:
    // The mouse modes: 0 none, 2 select by rubber band, 3 add by rubber band, 4 draw,
    // 5 resize, 6 move, 7 velocity.
    enum TMode {
        mdNone = 0,
        mdBand = 2,
        mdBandAdd = 3,
        mdDraw = 4,
        mdResize = 5,
        mdMove = 6,
        mdVelocity = 7
    };
    struct THit {
        TMode Mode = mdNone;
        TTrackEvent* Note = nullptr;  // the note-on
        int LineY = 0;                // the velocity line's y
    };

    TSqNoteEdit(TMidiSeq& seq, TSnap& snap, TClipboard& clipboard, QWidget* parent = nullptr);

    void SetTrack(int index) override;
    void SetKit(const TKit& kit) override;

    // The velocity of new notes (1..127); setting it from the velocity box also gives every
    // selected note-on that velocity (one "On Velocity Change").
    int OnVelocity() const { return onVelocity_; }
    void SetOnVelocity(int velocity, bool applyToSelection);
    TTrackEvent* CurrentNote() const {
        ensureLists();
        return current_;
    }

    // What the options give new notes.
    bool UseNoteOff = false;
    int NewOffVelocity = 64;
    int NoteOnDutyCycle = 100;  // percent of the snap step, for notes inserted with Space
    int PasteType = 1;          // 1: paste transposed to the caret row

    // Sends a short message to a port (the key strip's audition); nothing when unset.
    std::function<void(int port, uint32_t message)> Audition;
    // The tick playback has reached while it runs, -1 when it does not (unset: never playing).
    // A note moved up while it sounds there gets its note-off first, so that it does not hang.
    std::function<int32_t()> PlayingTick;

    THit HitTest(const QPoint& point) const;
    // A note on the row under the pointer at the snapped tick, as long as the "Note On Duty
    // Cycle" share of the snap step.
    void InsertAtPointer();
    // The note-ons of a note number, in time order (what the editor draws).
    const std::vector<TTrackEvent*>& NotesOf(int note) const {
        ensureLists();
        return notes_[note & 127];
    }

    // The commands of the Edit menu's "Notes" submenu.
    void Cut();
    void Copy();
    void Paste();
    void Delete();
    void SelectAllOfRow();
    void Flatten();
    // strength: percent; ends: the note-offs too.
    void Quantize(int strength, bool ends);
    bool CanPaste() const;
    // Scrolls to the first row with a note in the visible ticks (else any), else the middle.
    void ScrollToNotes();
    // The keys' width (the widest row name, at least 50 pixels, and the keys).
    int KeyStripWidth() const;

signals:
    void onVelocityChanged(int velocity);

protected:
    void sequenceChanged(const TSequenceChange& change) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void leaveEvent(QEvent* event) override;
    bool takesKey(const QKeyEvent& key, bool overNotes) const override;
    QString toolTipAt(const QPoint& point) const override;

private:
    void rebuildLists() const override;
    const std::vector<TTrackEvent*>* rowEvents(int row) const override;
    void paintKeys(QPainter& painter, int firstRow, int lastRow) const;
    void paintNotes(QPainter& painter, int firstRow, int lastRow) const;
    QRect noteRect(const TTrackEvent* on, int row) const;
    int32_t noteEnd(const TTrackEvent* on) const;
    int rowOfNote(int note) const { return kit_.RowOfValue(note); }
    int noteOfRow(int row) const { return row >= 0 ? kit_.RowValue(row) : -1; }
    std::vector<TTrackEvent*> dragNotes() const;
    void silenceSounding(const std::vector<TTrackEvent*>& noteOns) const;
    void setCurrent(TTrackEvent* note);
    void dragTo(const QPoint& point, Qt::KeyboardModifiers mods);
    void dragHeld(const QPoint& point, Qt::KeyboardModifiers mods) override;
    void showNoteUnder(const QPoint& point);
    QString describe(const TTrackEvent* on) const;
    TMidiSeq::TNoteOffStyle noteOffStyle() const;

    TClipboard& clipboard_;
    mutable std::array<std::vector<TTrackEvent*>, 128> notes_;
    mutable std::array<int32_t, 128> longest_{};  // the longest note of each row, in ticks
    int onVelocity_ = 64;
    mutable TTrackEvent* current_ = nullptr;

    // The drag.
    TMode mode_ = mdNone;
    bool farEnough(const QPoint& p) const;
    int pressLineY_ = 0;
    int pressVelocity_ = 0;
    TTrackEvent* anchor_ = nullptr;
    int32_t anchorStart_ = 0;
    int firstRow_ = 0, lastRow_ = 0;  // the rows of the moved notes, at the press
    int32_t lowestStart_ = 0;
    int appliedRows_ = 0;  // the rows moved so far in a move
    int32_t appliedTicks_ = 0;
    bool relink_ = false;  // a move changed rows: the note links are made anew at the end
    int auditionNote_ = -1;
    int caretRow_ = -1;  // the row of the last click: where pastes land
    QRect drawPreview_;
};

}  // namespace cadenzo
