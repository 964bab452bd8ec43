#pragma once
// The piano roll of the "Notes" page: the current track's notes as bars on rows (one row per
// note of the kit) against the tick axis, with the key strip at the left and, on request, the
// other tracks' notes faintly behind. The mouse selects, draws (a click draws a note of the
// last drawn length), moves (snapped), lengthens (not snapped) and re-velocities notes, and a
// double click opens a note's properties; Space inserts a note at the pointer, Up and Down
// transpose the selection. Notes drawn, clicked or moved to another row sound briefly. Every
// edit is an operation of the sequence; the editor redraws from the sequence's change notice
// only.

#include <array>
#include <functional>
#include <memory>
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
    // Notes drawn, clicked or moved to another row sound briefly through Audition.
    bool HearNotes = true;
    // The note-on's properties asked of the user: the edited copy, or null on Cancel. The
    // event list's dialog unless a test puts another in its place.
    std::function<std::unique_ptr<TTrackEvent>(const TTrackEvent& noteOn)> AskNote;
    // "Properties": the current note in that dialog.
    bool CanEditCurrent() const { return Editable() && CurrentNote(); }
    void EditCurrent() {
        if (CanEditCurrent()) editProperties(current_);
    }
    // Notes filled by their velocity (light soft, deep loud); otherwise all in one colour.
    bool ColourByVelocity() const { return colourByVelocity_; }
    void SetColourByVelocity(bool on);
    // The other tracks' notes drawn faintly behind the track's own; they take no clicks.
    bool ShowGhosts() const { return showGhosts_; }
    void SetShowGhosts(bool on);
    // The ghost notes of a note number as (start, end) ticks, in time order.
    const std::vector<std::pair<int32_t, int32_t>>& GhostsOf(int note) const {
        ensureLists();
        return ghosts_.Rows[note & 127];
    }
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
        return own_.Notes[note & 127];
    }

    // The commands of the Edit menu's "Notes" submenu.
    void Cut();
    void Copy();
    void Paste();
    void Delete();
    void SelectAllOfRow();
    // Exactly the notes starting from tick from up to (not including) tick to.
    void SelectTimeRange(int32_t from, int32_t to);
    // The notes not selected become the selection, the selected ones leave it.
    void InvertSelection();
    // Taller (steps > 0) or shorter rows, the top row staying where it is.
    void ZoomRows(int steps);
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
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void zoomRows(int steps) override { ZoomRows(steps); }
    void keyPressEvent(QKeyEvent* event) override;
    void leaveEvent(QEvent* event) override;
    bool takesKey(const QKeyEvent& key, bool overNotes) const override;
    QString toolTipAt(const QPoint& point) const override;

private:
    void rebuildLists() const override;
    const std::vector<TTrackEvent*>* rowEvents(int row) const override;
    void paintKeys(QPainter& painter, int firstRow, int lastRow) const;
    // Each row's note-ons in time order, and the longest note of each row (ticks).
    struct TRowLists {
        std::array<std::vector<TTrackEvent*>, 128> Notes;
        std::array<int32_t, 128> Longest{};
        void Clear();
        void Add(TTrackEvent* on, int32_t length);
        // The first note of a row that can still reach tick first.
        std::vector<TTrackEvent*>::const_iterator FirstReaching(int note, int32_t first) const;
    };
    void paintNotes(QPainter& painter, int firstRow, int lastRow) const;
    void paintGhosts(QPainter& painter, int firstRow, int lastRow) const;
    void rebuildGhosts() const;
    QRect noteRect(const TTrackEvent* on, int row) const;
    // The bar of a note from start to end (ticks) on a row.
    QRect barRect(int32_t start, int32_t end, int row) const;
    int32_t noteEnd(const TTrackEvent* on) const;
    int rowOfNote(int note) const { return kit_.RowOfValue(note); }
    int noteOfRow(int row) const { return row >= 0 ? kit_.RowValue(row) : -1; }
    std::vector<TTrackEvent*> dragNotes() const;
    void silenceSounding(const std::vector<TTrackEvent*>& noteOns) const;
    void setCurrent(TTrackEvent* note);
    // A note of the track from start to end (ticks) that becomes the current one and sounds.
    void createNote(int32_t start, int32_t end, int note);
    // The track's note-on (velocity 1..127) or note-off (velocity 0) of a note.
    uint32_t noteMessage(const TTrack& track, int note, int velocity) const;
    // Sounds a note of the track briefly (HearNotes), ending the one sounding before.
    void hear(int note, int velocity);
    void endHeard();
    void editProperties(TTrackEvent* on);
    void dragTo(const QPoint& point, Qt::KeyboardModifiers mods);
    void dragHeld(const QPoint& point, Qt::KeyboardModifiers mods) override;
    void showNoteUnder(const QPoint& point);
    QString describe(const TTrackEvent* on) const;
    TMidiSeq::TNoteOffStyle noteOffStyle() const;

    TClipboard& clipboard_;
    mutable TRowLists own_;
    // The other tracks' notes of each row as (start, end) ticks in time order, and the longest:
    // painting a screenful of them reads these arrays, not the events. Filled only while
    // ghosts are shown.
    struct TSpans {
        std::array<std::vector<std::pair<int32_t, int32_t>>, 128> Rows;
        std::array<int32_t, 128> Longest{};
    };
    mutable TSpans ghosts_;
    bool showGhosts_ = false;
    bool colourByVelocity_ = true;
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
    int caretRow_ = -1;        // the row of the last click: where pastes land
    int32_t drawnLength_ = 0;  // ticks of the last note drawn by a drag; 0: the snap step
    const TTrackEvent* clickDrawn_ = nullptr;  // the note the last click drew
    struct THeard {
        int Port = 0;
        uint32_t Off = 0;  // the message that ends it; 0 while nothing sounds
    } heard_;
    QTimer* heardTimer_;
    QRect drawPreview_;
};

}  // namespace cadenzo
