// The note and controller editors driven by the mouse as a musician drives them: drawing,
// moving, resizing, velocity drags, rubber bands and undo, checked on the track's events.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCursor>
#include <QDialog>
#include <QMessageBox>
#include <QMouseEvent>
#include <QScrollBar>
#include <QSettings>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QWheelEvent>

#include "apps/cadenzo/CadenzoContext.h"
#include "apps/cadenzo/CadenzoForm.h"
#include "apps/cadenzo/dialogs/MidiEventDlg.h"
#include "apps/cadenzo/editors/ControlLanes.h"
#include "apps/cadenzo/editors/ControlsPage.h"
#include "apps/cadenzo/editors/NotesPage.h"
#include "apps/cadenzo/editors/SqControlEdit.h"
#include "apps/cadenzo/editors/SqNoteEdit.h"
#include "apps/cadenzo/editors/SqVelocityLane.h"
#include "apps/widgets/MidiDataEdit.h"
#include "apps/widgets/NumberSpin.h"
#include "core/FileIO.h"
#include "core/Snap.h"
#include "platform/Clipboard.h"
#include "play/MidiOutputs.h"
#include "seq/ControlRows.h"
#include "seq/MidiSeq.h"
#include "tests/apps/CaptureOnly.h"
#include "tests/apps/FakePrompts.h"
#include "tests/seq/EventBrief.h"
#include "tests/seq/Song.h"

namespace cadenzo {
namespace {

using test::TSong;

// Sends what a real mouse sends: the buttons held travel with every move.
void mouse(QWidget& w, QEvent::Type type, QPoint at, Qt::KeyboardModifiers mods = {}) {
    const Qt::MouseButtons held =
        type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, QPointF(at), w.mapToGlobal(QPointF(at)), button,
                      type == QEvent::MouseMove ? Qt::MouseButtons(Qt::LeftButton) : held, mods);
    QApplication::sendEvent(&w, &event);
}

void drag(QWidget& w, QPoint from, QPoint to, Qt::KeyboardModifiers mods = {}) {
    mouse(w, QEvent::MouseButtonPress, from, mods);
    // In a few steps, as a hand moves.
    for (int i = 1; i <= 4; ++i)
        mouse(w, QEvent::MouseMove, from + (to - from) * i / 4, mods);
    mouse(w, QEvent::MouseButtonRelease, to, mods);
}

// The track's channel messages, one line each.
std::vector<std::string> channelEvents(const TTrack& track) {
    std::vector<std::string> lines;
    for (const TTrackEvent* e : track)
        if (e->IsChannelMessage()) lines.push_back(test::brief(*e));
    return lines;
}

// Answers the next modal dialog: fill runs on it, then it is accepted or rejected.
void answerDialog(std::function<void(QDialog&)> fill, bool accept) {
    QTimer::singleShot(0, [fill = std::move(fill), accept] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dialog) {
            ADD_FAILURE() << "no dialog";
            return;
        }
        fill(*dialog);
        if (accept)
            dialog->accept();
        else
            dialog->reject();
    });
}

class NoteEditor : public testing::Test {
protected:
    void SetUp() override {
        TSong song(480);
        song.On(1).Note(0, 60, 480, 100).Note(960, 64, 480, 80);
        song.LoadInto(seq);
        edit.resize(900, 400);
        edit.show();
        edit.SetTrack(1);
        edit.SetZoomShift(2);  // 4 ticks a pixel
        edit.SetOrigin(0);
        edit.SetTopRow(127 - 70);  // note 70 on the first row
    }
    TTrack& track() { return seq.Track(1); }
    // The middle of a row, at a tick.
    QPoint at(int32_t tick, int note, int dy = 0) const {
        const int row = edit.Kit().RowOfValue(note);
        return {edit.XOf(tick), edit.RowTop(row) + edit.RowHeight() / 2 + dy};
    }
    // A point on the bar of a note away from its velocity line.
    QPoint onBar(int32_t tick, int note) const {
        const int row = edit.Kit().RowOfValue(note);
        return {edit.XOf(tick), edit.RowTop(row) + edit.RowHeight() - 2};
    }

    TMidiSeq seq;
    TSnap snap;
    TMemoryClipboard clipboard;
    TSqNoteEdit edit{seq, snap, clipboard};
};

// Up to four pixels a press is a click, which draws a note of the last drawn length, or of the
// snap step before any note was drawn; further it is a drawing from the press to the pointer.
TEST_F(NoteEditor, AClickDrawsANoteOfTheLastDrawnLengthAndADragDrawsToThePointer) {
    snap.Enabled = true;  // quarter notes
    const std::vector<std::string> before = channelEvents(track());
    const int undoBefore = seq.UndoCount();
    drag(edit, at(3000, 66), at(3000, 66) + QPoint(4, 0));
    ASSERT_EQ(edit.NotesOf(66).size(), 1u);
    EXPECT_EQ(edit.NotesOf(66).front()->Time, 2880);
    EXPECT_EQ(edit.NotesOf(66).front()->Partner()->Time, 2880 + 480);
    EXPECT_EQ(seq.UndoCount(), undoBefore + 1);
    seq.Undo();

    drag(edit, at(2000, 67), at(2600, 67));
    ASSERT_EQ(edit.NotesOf(67).size(), 1u);
    const TTrackEvent* on = edit.NotesOf(67).front();
    EXPECT_EQ(on->Time, 1920);  // 2000 to the nearest quarter
    ASSERT_NE(on->Partner(), nullptr);
    EXPECT_EQ(on->Partner()->Time, 2600);
    EXPECT_EQ(on->Data2, edit.OnVelocity());
    // "Use Note Off" is off: the note ends with a note-on of velocity 0.
    EXPECT_EQ(on->Partner()->Status & 0xF0, 0x90);
    EXPECT_EQ(on->Partner()->Data2, 0);
    EXPECT_TRUE(on->IsSelected());
    EXPECT_EQ(seq.UndoCount(), undoBefore + 1);

    seq.Undo();
    EXPECT_EQ(channelEvents(track()), before);

    // The drawn length, 2600 - 1920 ticks, is what a click draws now.
    mouse(edit, QEvent::MouseButtonPress, at(4000, 68));
    mouse(edit, QEvent::MouseButtonRelease, at(4000, 68));
    ASSERT_EQ(edit.NotesOf(68).size(), 1u);
    EXPECT_EQ(edit.NotesOf(68).front()->Time, 3840);
    EXPECT_EQ(edit.NotesOf(68).front()->Partner()->Time, 3840 + 680);
}

TEST_F(NoteEditor, MovesANoteWithItsEndOnTheGridAndOnlyAcrossRowsWithCtrl) {
    snap.Enabled = true;
    const std::vector<std::string> before = channelEvents(track());
    drag(edit, onBar(200, 60), onBar(200 + 500, 62));
    ASSERT_EQ(edit.NotesOf(62).size(), 1u);
    const TTrackEvent* moved = edit.NotesOf(62).front();
    EXPECT_EQ(moved->Time, 480);  // 500 ticks later, snapped
    EXPECT_EQ(moved->Partner()->Time, 960);
    EXPECT_EQ(moved->Partner()->Data1, 62);
    EXPECT_TRUE(edit.NotesOf(60).empty());
    seq.Undo();
    EXPECT_EQ(channelEvents(track()), before);

    drag(edit, onBar(200, 60), onBar(900, 57), Qt::ControlModifier);
    ASSERT_EQ(edit.NotesOf(57).size(), 1u);
    EXPECT_EQ(edit.NotesOf(57).front()->Time, 0);
    seq.Undo();
    EXPECT_EQ(channelEvents(track()), before);
}

// A note dragged past the top or the bottom edge stays on the nearest row in view, and the
// rows scroll under it while it is held there; a band held there reaches rows out of view.
TEST_F(NoteEditor, ADragPastAnEdgeKeepsToTheNearestRowAndScrolls) {
    const QPoint grip = onBar(200, 60);
    const int undoBefore = seq.UndoCount();
    mouse(edit, QEvent::MouseButtonPress, grip, Qt::ControlModifier);
    mouse(edit, QEvent::MouseMove, grip + QPoint(0, -30), Qt::ControlModifier);
    mouse(edit, QEvent::MouseMove, QPoint(grip.x(), -15), Qt::ControlModifier);
    ASSERT_EQ(edit.NotesOf(70).size(), 1u);  // the top row in view, not the kit's first
    edit.ScrollAtEdge();
    edit.ScrollAtEdge();
    EXPECT_EQ(edit.TopRow(), 127 - 72);
    EXPECT_EQ(edit.NotesOf(72).size(), 1u);
    mouse(edit, QEvent::MouseButtonRelease, QPoint(grip.x(), -15), Qt::ControlModifier);
    EXPECT_EQ(seq.UndoCount(), undoBefore + 1);
    seq.Undo();
    ASSERT_EQ(edit.NotesOf(60).size(), 1u);

    // Below the last row in view (and far below the kit's last row).
    edit.SetTopRow(127 - 70);
    const int lastInView = 70 - edit.height() / edit.RowHeight() + 1;
    drag(edit, onBar(200, 60), QPoint(onBar(200, 60).x(), 2000), Qt::ControlModifier);
    EXPECT_EQ(edit.NotesOf(lastInView).size(), 1u);
    seq.Undo();

    // A band from note 64 down past the bottom edge, held there until note 20 is in view.
    TSong low(480);
    low.On(1).Note(0, 60, 480, 100).Note(960, 64, 480, 80).Note(960, 20, 240, 90);
    low.LoadInto(seq);
    edit.SetTrack(1);
    edit.SetTopRow(127 - 70);
    const QPoint corner = at(900, 64);
    mouse(edit, QEvent::MouseButtonPress, corner, Qt::ShiftModifier);
    mouse(edit, QEvent::MouseMove, corner + QPoint(300, 300), Qt::ShiftModifier);
    mouse(edit, QEvent::MouseMove, QPoint(corner.x() + 300, edit.height() + 5), Qt::ShiftModifier);
    for (int i = 0; i < 20; ++i)
        edit.ScrollAtEdge();
    mouse(edit, QEvent::MouseButtonRelease, QPoint(corner.x() + 300, edit.height() + 5),
          Qt::ShiftModifier);
    ASSERT_EQ(edit.NotesOf(20).size(), 1u);
    EXPECT_TRUE(edit.NotesOf(20).front()->IsSelected());
    EXPECT_TRUE(edit.NotesOf(64).front()->IsSelected());
    EXPECT_FALSE(edit.NotesOf(60).front()->IsSelected());
}

// A band held past the right edge scrolls time on and reaches notes that were out of view; its
// corner stays at the tick where it was pressed, so the notes before it stay out.
TEST_F(NoteEditor, ABandHeldPastTheRightEdgeScrollsTimeAndReachesLaterNotes) {
    TSong song(480);
    song.On(1).Note(0, 60, 480, 100).Note(960, 64, 480, 80).Note(6000, 62, 240, 90);
    song.LoadInto(seq);
    edit.SetTrack(1);
    edit.SetOrigin(0);
    edit.SetTopRow(127 - 70);
    ASSERT_LT(edit.VisibleEnd(), 6000);
    const QPoint corner = at(900, 66);
    const QPoint past(edit.width() + 5, at(0, 61).y());
    mouse(edit, QEvent::MouseButtonPress, corner, Qt::ControlModifier);
    mouse(edit, QEvent::MouseMove, corner + QPoint(50, 20), Qt::ControlModifier);
    mouse(edit, QEvent::MouseMove, past, Qt::ControlModifier);
    for (int i = 0; i < 30 && edit.VisibleEnd() < 6300; ++i)
        edit.ScrollAtEdge();
    EXPECT_GT(edit.Origin(), 0);
    mouse(edit, QEvent::MouseButtonRelease, past, Qt::ControlModifier);
    EXPECT_TRUE(edit.NotesOf(62).front()->IsSelected());
    EXPECT_TRUE(edit.NotesOf(64).front()->IsSelected());
    EXPECT_FALSE(edit.NotesOf(60).front()->IsSelected());
}

// On a drum kit the notes of a move go by rows, so that each stays on a row of the kit, and
// the move stops where the first or the last note reaches the kit's end.
TEST_F(NoteEditor, NotesMovedOnADrumKitGoByRowsAndStayOnTheKit) {
    TSong song(480);
    song.On(1).Channel(9).Note(0, 36, 480, 100).Note(480, 38, 480, 100);
    song.LoadInto(seq);
    TKit kit;
    kit.Type = ktDrums;
    for (int note : {36, 38, 42, 46})
        kit.AddRow({.Value = note, .Name = std::to_string(note)});
    edit.SetKit(kit);
    edit.SetTrack(1);
    edit.SetTopRow(0);
    struct Case {
        int toRowOf;  // where the note 36 is dragged
        std::vector<int> expected;
    };
    for (const Case& c : {Case{38, {38, 42}}, Case{42, {42, 46}}, Case{46, {42, 46}}}) {
        SCOPED_TRACE(c.toRowOf);
        seq.SelectOnly(track(), {edit.NotesOf(36).front(), edit.NotesOf(38).front()});
        drag(edit, onBar(200, 36), onBar(200, c.toRowOf), Qt::ControlModifier);
        std::vector<int> notes;
        for (int note = 0; note < 128; ++note)
            for (size_t i = 0; i < edit.NotesOf(note).size(); ++i)
                notes.push_back(note);
        EXPECT_EQ(notes, c.expected);
        seq.Undo();
        ASSERT_EQ(edit.NotesOf(36).size(), 1u);
    }
}

// A controller event selected with the notes (the controller editor shares the selection)
// does not stop the notes from moving; a drag that moves nothing records no step.
TEST_F(NoteEditor, NotesMoveWithAControllerSelectedAndAMoveOfNothingRecordsNoStep) {
    TSong song(480);
    song.On(1).Note(0, 60, 480, 100).Note(960, 64, 480, 80).Control(240, 7, 100);
    song.LoadInto(seq);
    edit.SetTrack(1);
    edit.SetTopRow(127 - 70);
    snap.Enabled = true;  // quarter notes
    std::vector<TTrackEvent*> all;
    for (TTrackEvent* e : track())
        if (e->IsNoteOn() || (e->Status & 0xF0) == 0xB0) all.push_back(e);
    seq.SelectOnly(track(), all);
    const int undoBefore = seq.UndoCount();

    drag(edit, onBar(200, 60), onBar(200 + 60, 60));  // less than half a beat: stays
    EXPECT_EQ(seq.UndoCount(), undoBefore);

    drag(edit, onBar(200, 60), onBar(200, 62));
    EXPECT_EQ(edit.NotesOf(62).size(), 1u);
    EXPECT_EQ(edit.NotesOf(66).size(), 1u);
    EXPECT_EQ(seq.UndoCount(), undoBefore + 1);
    EXPECT_EQ(seq.UndoCaption(), "&Undo Note Moves");
    for (const TTrackEvent* e : track())
        if ((e->Status & 0xF0) == 0xB0) EXPECT_EQ(e->Time, 240);
}

// The demo song's first note dragged one beat right on the grid passes the notes after it:
// the song saved then reads back exactly as the editor showed it.
TEST_F(NoteEditor, ASnappedMoveOnTheDemoSongSavesAndReadsBackAsShown) {
    ASSERT_TRUE(seq.LoadBytes(ReadWholeFile(CADENZO_DEMO_DIR "/demo-song.mid")));
    edit.SetTrack(1);
    snap.Enabled = true;
    const TTrackEvent* first = nullptr;
    for (const TTrackEvent* e : track())
        if (!first && e->IsNoteOn()) first = e;
    ASSERT_NE(first, nullptr);
    const int note = first->Data1;
    const int32_t start = first->Time;
    edit.SetTopRow(std::max(0, 127 - note - 5));
    drag(edit, onBar(start + 10, note), onBar(start + 10 + seq.Division, note));
    EXPECT_EQ(first->Time, start + seq.Division);
    EXPECT_EQ(track().CheckOrder("after the drag"), std::nullopt);

    const std::vector<uint8_t> saved = seq.SaveBytes();
    const std::vector<std::string> shown = channelEvents(track());
    TMidiSeq again;
    ASSERT_TRUE(again.LoadBytes(saved)) << again.LastLoadError;
    EXPECT_EQ(channelEvents(again.Track(1)), shown);
}

// The piano roll hears of every step of a drag from the sequence and paints the note where the
// step left it, before the drag ends.
TEST_F(NoteEditor, PaintsANoteWhereTheDragHasTakenItBeforeTheButtonIsLetGo) {
    snap.Enabled = true;
    mouse(edit, QEvent::MouseButtonPress, onBar(200, 60));
    for (int i = 1; i <= 4; ++i)
        mouse(edit, QEvent::MouseMove, onBar(200, 60) + (onBar(700, 62) - onBar(200, 60)) * i / 4);
    ASSERT_TRUE(seq.CommandPending());  // the drag goes on
    const QImage shown = edit.grab().toImage();
    const QColor selected(255, 140, 0);
    EXPECT_EQ(shown.pixelColor(at(700, 62)), selected);
    EXPECT_NE(shown.pixelColor(at(700, 60)), selected);
    EXPECT_NE(shown.pixelColor(at(100, 60)), selected);
    mouse(edit, QEvent::MouseButtonRelease, onBar(700, 62));
    EXPECT_FALSE(seq.CommandPending());
    EXPECT_EQ(seq.UndoCount(), 1);
}

TEST_F(NoteEditor, ResizesWithoutSnappingAndNeverShorterThanATick) {
    snap.Enabled = true;
    const std::vector<std::string> before = channelEvents(track());
    const QPoint end = onBar(480, 60) + QPoint(1, 0);
    ASSERT_EQ(edit.HitTest(end).Mode, TSqNoteEdit::mdResize);
    drag(edit, end, end + QPoint(175, 0));  // 700 ticks after the end
    const TTrackEvent* on = edit.NotesOf(60).front();
    EXPECT_EQ(on->Partner()->Time - on->Time, 480 + 700 + 4);
    EXPECT_EQ(seq.UndoCount(), 1);
    seq.Undo();
    EXPECT_EQ(channelEvents(track()), before);

    drag(edit, end, QPoint(edit.LeftMargin(), end.y()));
    const TTrackEvent* shortest = edit.NotesOf(60).front();
    ASSERT_NE(shortest->Partner(), nullptr);
    EXPECT_EQ(shortest->Partner()->Time, shortest->Time + 1);
}

TEST_F(NoteEditor, VelocityDragsStopAtOneAndAt127) {
    const std::vector<std::string> before = channelEvents(track());
    const int row = edit.Kit().RowOfValue(60);
    const int lineY = edit.RowTop(row) + edit.RowHeight() - edit.RowHeight() * 100 / 128 - 1;
    const QPoint line(edit.XOf(200), lineY);
    ASSERT_EQ(edit.HitTest(line).Mode, TSqNoteEdit::mdVelocity);
    drag(edit, line, line - QPoint(0, 100));
    EXPECT_EQ(edit.NotesOf(60).front()->Data2, 127);
    EXPECT_EQ(edit.OnVelocity(), 127);
    seq.Undo();
    EXPECT_EQ(channelEvents(track()), before);
    drag(edit, line, line + QPoint(0, 300));
    EXPECT_EQ(edit.NotesOf(60).front()->Data2, 1);
}

TEST_F(NoteEditor, RubberBandsSelectAndAddAndTheKeyStripSelectsARow) {
    TTrackEvent* low = edit.NotesOf(60).front();
    TTrackEvent* high = edit.NotesOf(64).front();
    // Ctrl: select exactly what the band covers (starts between the ticks, rows between).
    drag(edit, at(900, 66), at(1000, 63), Qt::ControlModifier);
    EXPECT_FALSE(low->IsSelected());
    EXPECT_TRUE(high->IsSelected());
    EXPECT_EQ(track().SelectedCount, 1);
    // Shift adds by toggling.
    drag(edit, at(0, 61), at(100, 59), Qt::ShiftModifier);
    EXPECT_TRUE(low->IsSelected());
    EXPECT_TRUE(high->IsSelected());
    // Ctrl in the key strip: only that row's notes.
    const QPoint key(5, at(0, 64).y());
    mouse(edit, QEvent::MouseButtonPress, key, Qt::ControlModifier);
    mouse(edit, QEvent::MouseButtonRelease, key, Qt::ControlModifier);
    EXPECT_FALSE(low->IsSelected());
    EXPECT_TRUE(high->IsSelected());
    EXPECT_EQ(seq.UndoCount(), 0);  // selection is not an edit
}

TEST_F(NoteEditor, CopyAndPasteLandTransposedAtTheCaretRowAndTick) {
    seq.SelectOnly(track(), {edit.NotesOf(60).front()});
    edit.Copy();
    // A click on a note sets the caret there (and selects the note).
    const QPoint place = onBar(1200, 64);
    mouse(edit, QEvent::MouseButtonPress, place);
    mouse(edit, QEvent::MouseButtonRelease, place);
    EXPECT_EQ(edit.Caret(), 1200);
    edit.Paste();
    ASSERT_EQ(edit.NotesOf(64).size(), 2u);
    EXPECT_EQ(edit.NotesOf(64).back()->Time, 1200);
    EXPECT_TRUE(edit.NotesOf(64).back()->IsSelected());
    EXPECT_EQ(seq.UndoCaption(), "&Undo Paste");
}

TEST_F(NoteEditor, TheKeyStripAuditionsOnTheTracksPortAndChannel) {
    std::vector<uint32_t> sent;
    edit.Audition = [&](int, uint32_t message) { sent.push_back(message); };
    const QPoint key(edit.LeftMargin() - 5, at(0, 60).y());
    mouse(edit, QEvent::MouseButtonPress, key);
    mouse(edit, QEvent::MouseButtonRelease, key);
    EXPECT_EQ(sent, (std::vector<uint32_t>{0x403C90, 0x003C90}));
}

// A note clicked, drawn or moved to another row sounds on the track's channel until a short
// while later; the next one ends the one before. Switched off, nothing sounds.
TEST_F(NoteEditor, NotesClickedDrawnOrMovedAcrossRowsSoundBriefly) {
    TSong song(480);
    song.On(1).Channel(2).Note(0, 60, 480, 100).Note(960, 64, 480, 80);
    song.LoadInto(seq);
    edit.SetTrack(1);
    std::vector<uint32_t> sent;
    edit.Audition = [&](int, uint32_t message) { sent.push_back(message); };
    mouse(edit, QEvent::MouseButtonPress, onBar(200, 60));
    mouse(edit, QEvent::MouseButtonRelease, onBar(200, 60));
    EXPECT_EQ(sent, (std::vector<uint32_t>{0x643C92}));  // its velocity, 100
    QTRY_COMPARE(sent.size(), 2u);
    EXPECT_EQ(sent[1], 0x003C92u);

    sent.clear();
    drag(edit, onBar(200, 60), onBar(200, 62), Qt::ControlModifier);
    // The press sounds 60, each row it reaches ends the one before and sounds itself.
    EXPECT_EQ(sent, (std::vector<uint32_t>{0x643C92, 0x003C92, 0x643D92, 0x003D92, 0x643E92}));
    QTRY_COMPARE(sent.size(), 6u);

    sent.clear();
    edit.SetOnVelocity(90, false);
    drag(edit, at(3000, 67), at(3400, 67));
    EXPECT_EQ(sent, (std::vector<uint32_t>{0x5A4392}));

    edit.HearNotes = false;
    QTRY_COMPARE(sent.size(), 2u);
    sent.clear();
    drag(edit, at(5000, 66), at(5400, 66));
    mouse(edit, QEvent::MouseButtonPress, onBar(3100, 67));
    mouse(edit, QEvent::MouseButtonRelease, onBar(3100, 67));
    EXPECT_TRUE(sent.empty());
}

// A double click on a note opens the note's dialog; OK changes it as one step, Cancel leaves it.
// A double click on empty space draws one note and opens nothing.
TEST_F(NoteEditor, ADoubleClickOnANoteOpensItsPropertiesAndOnEmptySpaceDrawsOneNote) {
    auto doubleClick = [&](QPoint p) {
        mouse(edit, QEvent::MouseButtonPress, p);
        mouse(edit, QEvent::MouseButtonRelease, p);
        mouse(edit, QEvent::MouseButtonDblClick, p);
        mouse(edit, QEvent::MouseButtonRelease, p);
    };
    answerDialog(
        [](QDialog& dialog) {
            auto& midi = dynamic_cast<TMidiEventDlg&>(dialog);
            EXPECT_EQ(midi.DataEdit()->Data2(), 80);
            midi.DataEdit()->SetPacked(0x90 | 64 << 8 | 33 << 16);
        },
        true);
    doubleClick(onBar(1000, 64));
    ASSERT_EQ(edit.NotesOf(64).size(), 1u);
    EXPECT_EQ(edit.NotesOf(64).front()->Data2, 33);
    EXPECT_EQ(edit.NotesOf(64).front()->Partner()->Time, 1440);
    EXPECT_EQ(seq.UndoCaption(), "&Undo Set Event Properties");

    answerDialog(
        [](QDialog& dialog) {
            dynamic_cast<TMidiEventDlg&>(dialog).DataEdit()->SetPacked(0x90 | 64 << 8 | 5 << 16);
        },
        false);
    doubleClick(onBar(1000, 64));
    EXPECT_EQ(edit.NotesOf(64).front()->Data2, 33);

    int asked = 0;
    edit.AskNote = [&](const TTrackEvent&) {
        ++asked;
        return std::unique_ptr<TTrackEvent>();
    };
    const int undoBefore = seq.UndoCount();
    doubleClick(at(3000, 67));
    EXPECT_EQ(edit.NotesOf(67).size(), 1u);
    EXPECT_EQ(asked, 0);
    EXPECT_EQ(seq.UndoCount(), undoBefore + 1);
    // Properties asks for the current note: the one just drawn.
    ASSERT_TRUE(edit.CanEditCurrent());
    edit.EditCurrent();
    EXPECT_EQ(asked, 1);
}

TEST_F(NoteEditor, SelectsAllNotesATimeRangeOrTheOthers) {
    TSong song(480);
    song.On(1)
        .Note(0, 60, 480, 100)
        .Note(960, 64, 480, 80)
        .Note(1920, 67, 240, 70)
        .Control(100, 7, 90);
    song.LoadInto(seq);
    edit.SetTrack(1);
    auto selectedNotes = [&] {
        std::vector<int> notes;
        for (const TTrackEvent* e : seq.SelectedEvents(track()))
            notes.push_back(e->IsNoteOn() ? e->Data1 : -1);
        return notes;
    };
    edit.SelectTimeRange(960, 1920);  // the end tick is not in the range
    EXPECT_EQ(selectedNotes(), (std::vector<int>{64}));
    edit.InvertSelection();
    EXPECT_EQ(selectedNotes(), (std::vector<int>{60, 67}));
    edit.SelectAll();
    EXPECT_EQ(selectedNotes(), (std::vector<int>{60, 64, 67}));
    edit.InvertSelection();
    EXPECT_TRUE(selectedNotes().empty());
    EXPECT_EQ(seq.UndoCount(), 0);
}

// The other tracks' notes show faintly while the switch is on, and clicks go through them: a
// click where only a ghost lies draws a note on the current track.
TEST_F(NoteEditor, GhostNotesShowTheOtherTracksAndTakeNoClicks) {
    TSong song(480);
    song.On(1).Note(0, 60, 480, 100);
    song.On(2).Note(960, 62, 480, 90);
    song.LoadInto(seq);
    edit.SetTrack(1);
    EXPECT_TRUE(edit.GhostsOf(62).empty());
    edit.SetShowGhosts(true);
    ASSERT_EQ(edit.GhostsOf(62).size(), 1u);
    EXPECT_TRUE(edit.GhostsOf(60).empty());  // the track's own notes are no ghosts
    edit.repaint();

    mouse(edit, QEvent::MouseButtonPress, onBar(1000, 62));
    mouse(edit, QEvent::MouseButtonRelease, onBar(1000, 62));
    ASSERT_EQ(edit.NotesOf(62).size(), 1u);
    EXPECT_EQ(edit.NotesOf(62).front()->Time, 1000);  // snapping is off
    EXPECT_EQ(seq.Track(2).SelectedCount, 0);

    // On the other track, the first one's notes, the one just drawn too, are the ghosts.
    edit.SetTrack(2);
    EXPECT_EQ(edit.GhostsOf(60).size(), 1u);
    EXPECT_EQ(edit.GhostsOf(62).size(), 1u);
    EXPECT_EQ(edit.NotesOf(62).size(), 1u);
}

// A note that sounds at the play position and moves up would otherwise never get its
// note-off: the old one is sent first. Moving down, or while stopped, sends nothing.
TEST_F(NoteEditor, MovingASoundingNoteUpSendsItsNoteOffFirst) {
    std::vector<uint32_t> sent;
    edit.Audition = [&](int, uint32_t message) { sent.push_back(message); };
    edit.HearNotes = false;
    int32_t playing = -1;
    edit.PlayingTick = [&] { return playing; };
    const uint32_t noteOff = edit.NotesOf(60).front()->Partner()->Packed();

    drag(edit, onBar(200, 60), onBar(200, 61), Qt::ControlModifier);
    EXPECT_TRUE(sent.empty());  // stopped
    ASSERT_EQ(edit.NotesOf(61).size(), 1u);
    playing = 240;
    drag(edit, onBar(200, 61), onBar(200, 59), Qt::ControlModifier);
    EXPECT_TRUE(sent.empty());  // down
    ASSERT_EQ(edit.NotesOf(59).size(), 1u);
    playing = 600;
    drag(edit, onBar(200, 59), onBar(200, 60), Qt::ControlModifier);
    EXPECT_TRUE(sent.empty());  // ended before the play position
    seq.Undo();
    ASSERT_EQ(edit.NotesOf(59).size(), 1u);
    playing = 240;
    drag(edit, onBar(200, 59), onBar(200, 60), Qt::ControlModifier);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0], (noteOff & ~0xFF00u) | 59u << 8);
    ASSERT_EQ(edit.NotesOf(60).size(), 1u);
}

TEST_F(NoteEditor, SpaceInsertsANoteOfTheDutyCycleUnderThePointer) {
    snap.Enabled = true;  // quarter notes
    edit.NoteOnDutyCycle = 50;
    edit.setFocus();
    QCursor::setPos(edit.mapToGlobal(at(1000, 67)));
    QTest::keyClick(&edit, Qt::Key_Space);
    ASSERT_EQ(edit.NotesOf(67).size(), 1u);
    const TTrackEvent* on = edit.NotesOf(67).front();
    EXPECT_EQ(on->Time, 960);
    EXPECT_EQ(on->Partner()->Time, 960 + 240);
    EXPECT_TRUE(on->IsSelected());
    EXPECT_EQ(seq.UndoCaption(), "&Undo Create Note");
    // Over the key strip Space inserts nothing.
    QCursor::setPos(edit.mapToGlobal(QPoint(edit.LeftMargin() - 5, at(0, 69).y())));
    QTest::keyClick(&edit, Qt::Key_Space);
    EXPECT_TRUE(edit.NotesOf(69).empty());
}

TEST_F(NoteEditor, RedrawsFromTheSequencesNoticeAfterAnUndoMadeElsewhere) {
    drag(edit, at(2000, 67), at(2600, 67));
    ASSERT_EQ(edit.NotesOf(67).size(), 1u);
    seq.Undo();
    edit.repaint();  // the notice marks the lists stale; painting rebuilds them
    EXPECT_TRUE(edit.NotesOf(67).empty());
}

TEST_F(NoteEditor, UpAndDownTransposeTheSelectionOneUndoStepPerKeyAndRefuseBeyondTheKeys) {
    TTrackEvent* high = edit.NotesOf(64).front();
    seq.SelectOnly(track(), {high});
    edit.setFocus();
    QTest::keyClick(&edit, Qt::Key_Up);
    QTest::keyClick(&edit, Qt::Key_Up, Qt::ShiftModifier);
    ASSERT_EQ(edit.NotesOf(77).size(), 1u);
    EXPECT_EQ(edit.NotesOf(77).front()->Partner()->Data1, 77);
    EXPECT_EQ(seq.UndoCount(), 2);
    seq.Undo();
    EXPECT_EQ(edit.NotesOf(65).size(), 1u);
    // Five octaves up fit; the sixth would leave the keys and is refused.
    for (int i = 0; i < 6; ++i)
        QTest::keyClick(&edit, Qt::Key_Up, Qt::ShiftModifier);
    EXPECT_EQ(edit.NotesOf(125).size(), 1u);
    EXPECT_EQ(seq.UndoCount(), 1 + 5);
}

TEST_F(NoteEditor, TheWheelZoomsAboutThePointerWithCtrlAndScrollsTimeWithShift) {
    edit.SetOrigin(40000);  // far enough in to keep the tick under the pointer when zoomed out
    const QPoint pointer(500, 100);
    const int32_t under = edit.TickAt(pointer.x());
    auto wheel = [&](int steps, Qt::KeyboardModifiers mods) {
        QWheelEvent event(QPointF(pointer), edit.mapToGlobal(QPointF(pointer)), QPoint(),
                          QPoint(0, 120 * steps), Qt::NoButton, mods, Qt::NoScrollPhase, false);
        QApplication::sendEvent(&edit, &event);
    };
    wheel(-2, Qt::ControlModifier);  // towards the user: zoom out
    EXPECT_EQ(edit.ZoomShift(), 4);
    EXPECT_NEAR(edit.TickAt(pointer.x()), under, 16);
    wheel(3, Qt::ControlModifier);
    EXPECT_EQ(edit.ZoomShift(), 1);
    EXPECT_NEAR(edit.TickAt(pointer.x()), under, 16);

    const int32_t origin = edit.Origin();
    wheel(-1, Qt::ShiftModifier);
    EXPECT_GT(edit.Origin(), origin);
    const int top = edit.TopRow();
    wheel(-1, {});
    EXPECT_GT(edit.TopRow(), top);

    // Ctrl+Shift: taller or shorter rows, the top row kept, within 4 to 60 pixels.
    const int rowTop = edit.TopRow();
    wheel(2, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(edit.RowHeight(), 14);
    EXPECT_EQ(edit.TopRow(), rowTop);
    EXPECT_EQ(edit.ZoomShift(), 1);
    wheel(-20, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(edit.RowHeight(), 4);
    wheel(40, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(edit.RowHeight(), 60);
}

TEST_F(NoteEditor, FollowsThePlayLineSmoothlyOrAPageAtATime) {
    // Play moves through the view from the start, in both modes, then leaves it.
    for (bool smooth : {true, false}) {
        edit.SetOrigin(0);
        edit.SetPlayPosition(0);
        edit.SmoothFollow = smooth;
        const int32_t page = edit.VisibleEnd() - edit.VisibleStart();
        edit.SetPlayPosition(page / 4 - 8);  // before the quarter mark: nothing moves
        EXPECT_EQ(edit.Origin(), 0) << smooth;
        edit.SetPlayPosition(page / 2);
        EXPECT_NEAR(edit.Origin(), smooth ? page / 2 - page / 4 : 0, 4) << smooth;  // a pixel
        const int32_t far = 40 * page;
        edit.SetPlayPosition(far);  // out of sight: brought back in either mode
        EXPECT_LE(edit.VisibleStart(), far);
        EXPECT_GT(edit.VisibleEnd(), far);
    }
    // A view the user scrolled away is left alone until the line leaves it.
    edit.SmoothFollow = true;
    edit.SetOrigin(0);
    edit.SetPlayPosition(10);
    const int32_t page = edit.VisibleEnd() - edit.VisibleStart();
    edit.SetOrigin(page);             // the line is behind the view now
    edit.SetPlayPosition(page + 10);  // and enters it
    edit.SetPlayPosition(page + page / 2);
    EXPECT_NEAR(edit.Origin(), page + page / 2 - page / 4, 4);

    // Zoomed out the view moves by whole pixels: a step of the line within one pixel moves
    // nothing.
    edit.SetZoomShift(8);
    const int32_t wide = edit.VisibleEnd() - edit.VisibleStart();
    edit.SetOrigin(0);
    edit.SetPlayPosition(10);
    edit.SetPlayPosition(wide / 2);
    const int32_t origin = edit.Origin();
    EXPECT_EQ(origin % 256, 0);
    edit.SetPlayPosition(wide / 2 + 100);
    EXPECT_EQ(edit.Origin(), origin);
}

class ControlEditor : public testing::Test {
protected:
    void SetUp() override {
        TSong song(480);
        song.On(1).Control(0, 7, 100).Control(960, 7, 50).Note(0, 60, 480);
        song.LoadInto(seq);
        TKit kit;
        kit.Type = ktControls;
        kit.AddRow(TKit::ControlRow(7));
        kit.AddRow(TKit::ControlRow(10));
        edit.SetKit(kit);
        edit.SetRowHeight(130);
        edit.resize(900, 300);
        edit.show();
        edit.SetTrack(1);
        edit.SetZoomShift(2);
        edit.SetOrigin(0);
    }
    QPoint at(int32_t tick, int row, int value) const {
        return {edit.XOf(tick), edit.ValueLineOf(row, value)};
    }
    std::vector<TTrackEvent*> row(int index) { return seq.RowEvents(seq.Track(1), index, 0); }

    TMidiSeq seq;
    TSnap snap;
    TSqControlEdit edit{seq, snap};
};

TEST_F(ControlEditor, DrawingKeepsThePortsThinningSpacingAndUndoesAsOneStep) {
    const std::vector<std::string> before = channelEvents(seq.Track(1));
    const QPoint from = at(100, 1, 20);
    mouse(edit, QEvent::MouseButtonPress, from);
    for (int x = 0; x <= 400; x += 2)
        mouse(edit, QEvent::MouseMove, from + QPoint(x, -x / 8));
    mouse(edit, QEvent::MouseButtonRelease, from + QPoint(400, -50));
    const std::vector<TTrackEvent*> pan = row(10);
    ASSERT_GE(pan.size(), 3u);
    for (size_t i = 1; i < pan.size(); ++i)
        EXPECT_GE(pan[i]->Time - pan[i - 1]->Time, seq.ThinSpacing(0, pan[i - 1]->Time));
    EXPECT_EQ(seq.UndoCount(), 1);
    seq.Undo();
    EXPECT_EQ(channelEvents(seq.Track(1)), before);
}

TEST_F(ControlEditor, DraggingAValueLineChangesOnlyTheValueAndRubberBandsSelect) {
    const QPoint line = at(400, 0, 100);
    ASSERT_EQ(edit.HitTest(line).Mode, TSqControlEdit::mdValue);
    drag(edit, line, at(400, 0, 60));
    std::vector<TTrackEvent*> volume = row(7);
    ASSERT_EQ(volume.size(), 2u);
    EXPECT_EQ(volume[0]->Time, 0);
    EXPECT_NEAR(ControlValueOf(*volume[0]), 60, 1);
    EXPECT_EQ(edit.Value(), ControlValueOf(*volume[0]));
    seq.Undo();
    EXPECT_EQ(ControlValueOf(*row(7)[0]), 100);

    drag(edit, at(800, 0, 120) + QPoint(0, -5), at(1200, 0, 0), Qt::ControlModifier);
    volume = row(7);
    EXPECT_FALSE(volume[0]->IsSelected());
    EXPECT_TRUE(volume[1]->IsSelected());
}

TEST_F(ControlEditor, TheLineToolDrawsOneRampAsOneCommand) {
    edit.LineTool = true;
    drag(edit, at(0, 1, 0), at(960, 1, 127));
    const std::vector<TTrackEvent*> pan = row(10);
    ASSERT_GE(pan.size(), 2u);
    EXPECT_GT(pan.back()->Time, 900);
    EXPECT_LE(pan.back()->Time, 960);
    EXPECT_GE(ControlValueOf(*pan.back()), 125);
    for (size_t i = 1; i < pan.size(); ++i)
        EXPECT_GE(ControlValueOf(*pan[i]), ControlValueOf(*pan[i - 1]));
    EXPECT_EQ(seq.UndoCount(), 1);
}

// Stands in for the transport: takes controller changes while Taking.
struct TTakeRecorder final : TControlRecorder {
    bool Taking = true;
    std::vector<std::pair<int, uint32_t>> Taken;
    bool TakesControls() const override { return Taking; }
    void RecordControl(int port, uint32_t message) override { Taken.emplace_back(port, message); }
};

// Drawing in a row, dragging an event's value line and the line tool all play the value under
// the pointer into the take, once per change, and leave the song as it was.
TEST_F(ControlEditor, PlaysValuesIntoTheTakeWhileControlsAreRecorded) {
    TTakeRecorder recorder;
    seq.ControlRecorder = &recorder;
    const int events = seq.Track(1).Count();

    struct TGesture {
        const char* Name;
        bool LineTool;
        QPoint From, To;
        uint8_t Controller;
    };
    const TGesture gestures[] = {
        {"draw", false, at(100, 1, 20), at(500, 1, 100), 10},
        {"value line", false, at(400, 0, 100), at(400, 0, 40), 7},
        {"line tool", true, at(0, 1, 0), at(960, 1, 127), 10},
    };
    for (const TGesture& g : gestures) {
        recorder.Taken.clear();
        edit.LineTool = g.LineTool;
        drag(edit, g.From, g.To);
        ASSERT_FALSE(recorder.Taken.empty()) << g.Name;
        int last = -1;
        for (const auto& [port, message] : recorder.Taken) {
            EXPECT_EQ(port, 0);
            EXPECT_EQ(message & 0xFFFF, 0xB0u | uint32_t(g.Controller) << 8) << g.Name;
            const int value = int(message >> 16);
            EXPECT_NE(value, last) << g.Name;  // a value is played once
            last = value;
        }
        EXPECT_EQ(last, edit.Value()) << g.Name;
    }
    EXPECT_EQ(seq.Track(1).Count(), events);
    EXPECT_EQ(seq.UndoCount(), 0);

    // Not recording: the same drawing is an edit again.
    recorder.Taking = false;
    recorder.Taken.clear();
    edit.LineTool = false;
    drag(edit, at(100, 1, 20), at(500, 1, 100));
    EXPECT_TRUE(recorder.Taken.empty());
    EXPECT_GT(seq.Track(1).Count(), events);
    EXPECT_EQ(seq.UndoCount(), 1);
    seq.ControlRecorder = nullptr;
}

// The pages in the main window: the track chooser drives them, "Note Snap Enabled" switches
// the program's one snap, and the editors' settings come from the settings and go back at close.
TEST(NotesPageInWindow, FollowsTheTrackAndTheSnapSwitchAndKeepsItsSettings) {
    QTemporaryDir dir;
    QSettings store(dir.filePath("settings.ini"), QSettings::IniFormat);
    store.setValue("Note Editor Options/Show Controls", true);
    store.setValue("Note Editor Options/Use Note Off", true);
    TCadenzoContext context(test::NoOutputDevices(), {}, std::make_unique<TMemoryClipboard>());
    {
        TCadenzoForm form(context, store);
        test::FakePromptsOf(form);
        form.Start(QString(CADENZO_DEMO_DIR) + "/demo-song.mid");
        ASSERT_TRUE(form.ShowPage("notes"));
        EXPECT_EQ(form.Pages()->currentWidget(), form.NotesPage());
        EXPECT_FALSE(form.ShowPage("mixer"));
        EXPECT_TRUE(form.NotesPage()->ShowControls());
        EXPECT_TRUE(form.NotesPage()->NoteEdit().UseNoteOff);

        form.findChild<QComboBox*>("trackChooser")->setCurrentIndex(1);
        EXPECT_EQ(form.NotesPage()->NoteEdit().TrackIndex(), 1);
        EXPECT_EQ(form.NotesPage()->Lane().TrackIndex(), 1);

        // The velocity box and its presets give the selected notes their velocity, one
        // command each.
        TTrack& track = context.Seq->Track(1);
        std::vector<TTrackEvent*> ons;
        for (TTrackEvent* e : track)
            if (e->IsNoteOn() && ons.size() < 3) ons.push_back(e);
        context.Seq->SelectOnly(track, ons);
        const int undo = context.Seq->UndoCount();
        form.NotesPage()->VelocityBox()->setValue(101);
        for (const TTrackEvent* e : ons)
            EXPECT_EQ(e->Data2, 101);
        form.NotesPage()->findChild<QAction*>("doubleAccentVelocity")->trigger();
        for (const TTrackEvent* e : ons)
            EXPECT_EQ(e->Data2, 127);
        EXPECT_EQ(form.NotesPage()->VelocityBox()->value(), 127);
        EXPECT_EQ(context.Seq->UndoCount(), undo + 2);

        EXPECT_FALSE(context.Snap.Enabled);
        form.Action("optionsNoteSnap")->trigger();
        EXPECT_TRUE(context.Snap.Enabled);

        // The time scroll bar follows the view as it zooms out about the left edge.
        auto* scroll = form.NotesPage()->findChild<QScrollBar*>("timeScroll");
        TSqNoteEdit& notes = form.NotesPage()->NoteEdit();
        notes.SetOrigin(0);
        notes.SetZoomShift(notes.ZoomShift() + 3);
        EXPECT_EQ(notes.Origin(), 0);
        EXPECT_EQ(scroll->value(), 0);
        notes.SetOrigin(960);
        EXPECT_EQ(scroll->value(), 960);
        EXPECT_EQ(form.NotesPage()->Lane().Origin(), 960);

        form.NotesPage()->SetShowControls(false);
        form.close();
    }
    EXPECT_FALSE(store.value("Note Editor Options/Show Controls").toBool());
    EXPECT_TRUE(store.value("Note Editor Options/Use Note Off").toBool());
}

// The "View" drop-down's switches and the lanes added below the first are there again after a
// restart; a lane the settings name wrongly is left out.
TEST(NotesPageInWindow, ViewSwitchesAndExtraLanesComeBackAfterARestart) {
    QTemporaryDir dir;
    QSettings store(dir.filePath("settings.ini"), QSettings::IniFormat);
    TCadenzoContext context(test::NoOutputDevices(), {}, std::make_unique<TMemoryClipboard>());
    const auto start = [&](TCadenzoForm& form) {
        test::FakePromptsOf(form);
        form.Start(QString(CADENZO_DEMO_DIR) + "/demo-song.mid");
        return form.NotesPage();
    };
    {
        TCadenzoForm form(context, store);
        TNotesPage* page = start(form);
        EXPECT_TRUE(page->NoteEdit().HearNotes);
        EXPECT_FALSE(page->NoteEdit().ShowGhosts());
        EXPECT_EQ(page->Lanes().Count(), 1);
        for (const char* name :
             {"hearNotes", "ghostNotes", "velocityColours", "showVelocities", "followPlay"})
            page->findChild<QAction*>(name)->trigger();
        page->Lanes().AddLane(0, 10);
        page->Lanes().AddLane(1, 132);
        form.close();
    }
    EXPECT_EQ(store.value("Note Editor Options/Lanes").toStringList(), QStringList({"10", "132"}));
    {
        TCadenzoForm form(context, store);
        TNotesPage* page = start(form);
        EXPECT_FALSE(page->NoteEdit().HearNotes);
        EXPECT_TRUE(page->NoteEdit().ShowGhosts());
        EXPECT_TRUE(page->NoteEdit().ColourByVelocity());
        EXPECT_FALSE(page->NoteEdit().FollowPlay);
        EXPECT_TRUE(page->VelocityLane().isHidden());
        ASSERT_EQ(page->Lanes().Count(), 3);
        EXPECT_EQ(page->Lanes().ControllerOf(1), 10);
        EXPECT_EQ(page->Lanes().ControllerOf(2), 132);
        form.close();
    }
    store.setValue("Note Editor Options/Lanes", QStringList({"7", "x", "999", "-1"}));
    TCadenzoForm form(context, store);
    TNotesPage* page = start(form);
    ASSERT_EQ(page->Lanes().Count(), 2);
    EXPECT_EQ(page->Lanes().ControllerOf(1), 7);
}

// The snap settings and Quantize Notes dialogs change nothing on Cancel; on OK the snap takes
// the frame's settings (but not its on/off state) and quantize moves the selection's starts.
TEST(NotesPageInWindow, TheSnapAndQuantizeDialogsApplyOnOkOnly) {
    QTemporaryDir dir;
    QSettings store(dir.filePath("settings.ini"), QSettings::IniFormat);
    TCadenzoContext context(test::NoOutputDevices(), {}, std::make_unique<TMemoryClipboard>());
    TCadenzoForm form(context, store);
    test::FakePromptsOf(form);
    form.Start(QString(CADENZO_DEMO_DIR) + "/demo-song.mid");
    ASSERT_TRUE(form.ShowPage("notes"));
    form.findChild<QComboBox*>("trackChooser")->setCurrentIndex(1);
    TSnap& snap = context.Snap;
    snap.Enabled = true;
    snap.Interval = siQuarter;

    const auto chooseEighthTriplets = [](QDialog& dialog) {
        auto* interval = dialog.findChild<QComboBox*>("snapInterval");
        interval->setCurrentIndex(interval->findData(int(siEighth)));
        dialog.findChild<QCheckBox*>("snapTriplets")->setChecked(true);
    };
    answerDialog(chooseEighthTriplets, false);
    form.NotesPage()->EditSnap();
    EXPECT_EQ(snap.Interval, siQuarter);
    EXPECT_FALSE(snap.Triplets);
    answerDialog(chooseEighthTriplets, true);
    form.NotesPage()->EditSnap();
    EXPECT_EQ(snap.Interval, siEighth);
    EXPECT_TRUE(snap.Triplets);
    EXPECT_TRUE(snap.Enabled);
    snap.Interval = siQuarter;
    snap.Triplets = false;

    TTrack& track = context.Seq->Track(1);
    TTrackEvent* note = nullptr;
    for (TTrackEvent* e : track)
        if (e->IsNoteOn() && !note) note = e;
    ASSERT_NE(note, nullptr);
    ASSERT_TRUE(context.Seq->MoveNotes(track, {note}, 0, 37));
    context.Seq->SelectOnly(track, {note});
    const int32_t offGrid = note->Time;
    const int32_t onGrid = form.NotesPage()->NoteEdit().SnapTick(offGrid);
    ASSERT_NE(onGrid, offGrid);
    answerDialog([](QDialog&) {}, false);
    form.Action("notesQuantize")->trigger();
    EXPECT_EQ(note->Time, offGrid);
    answerDialog([](QDialog& dialog) { dialog.findChild<QSpinBox*>()->setValue(100); }, true);
    form.Action("notesQuantize")->trigger();
    EXPECT_EQ(note->Time, onGrid);
    form.close();
}

// Digits typed into the velocity box apply once, when the entry is finished: typing 100
// never gives the selection 1 or 10 on the way, and makes one undo step.
TEST(NotesPage, TheVelocityBoxAppliesATypedValueWhenTheEntryIsFinished) {
    TMidiSeq seq;
    TMidiOutputs outputs;
    TSnap snap;
    TMemoryClipboard clipboard;
    TSong song(480);
    song.On(1).Note(0, 60, 480, 50).Note(480, 62, 480, 70);
    song.LoadInto(seq);
    TNotesPage page(seq, outputs, snap, clipboard);
    page.show();
    page.SetTrack(1);
    std::vector<TTrackEvent*> ons;
    for (TTrackEvent* e : seq.Track(1))
        if (e->IsNoteOn()) ons.push_back(e);
    seq.SelectOnly(seq.Track(1), ons);
    std::vector<int> seen;  // every velocity the first note had
    const TSubscription watch =
        seq.Subscribe([&](const TSequenceChange&) { seen.push_back(ons[0]->Data2); });

    const int undoBefore = seq.UndoCount();
    auto* box = page.findChild<QSpinBox*>("velocityBox");
    ASSERT_NE(box, nullptr);
    box->setFocus();
    box->selectAll();
    QTest::keyClicks(box, "100");
    EXPECT_EQ(ons[0]->Data2, 50);
    QTest::keyClick(box, Qt::Key_Return);
    EXPECT_EQ(ons[0]->Data2, 100);
    EXPECT_EQ(ons[1]->Data2, 100);
    EXPECT_EQ(std::count(seen.begin(), seen.end(), 1) + std::count(seen.begin(), seen.end(), 10),
              0);
    EXPECT_EQ(seq.UndoCount(), undoBefore + 1);
    EXPECT_EQ(page.NoteEdit().OnVelocity(), 100);
}

// A drag across the bars draws a straight line of velocities (one step of undo); a press alone
// sets the note under it. Every view of the page scrolls and zooms with the others.
TEST(VelocityLane, ADragDrawsALineOfVelocitiesAsOneStepAndFollowsTheNotesTimeAxis) {
    TMidiSeq seq;
    TMidiOutputs outputs;
    TSnap snap;
    TMemoryClipboard clipboard;
    TSong song(480);
    song.On(1)
        .Note(0, 60, 240, 100)
        .Note(480, 62, 240, 100)
        .Note(960, 64, 240, 100)
        .Note(1440, 65, 240, 100);
    song.LoadInto(seq);
    TNotesPage page(seq, outputs, snap, clipboard);
    page.resize(900, 700);
    page.show();
    page.SetTrack(1);
    TSqVelocityLane& lane = page.VelocityLane();
    ASSERT_TRUE(lane.isVisible());
    lane.setFixedHeight(131);  // a pixel a velocity
    QApplication::processEvents();
    page.NoteEdit().SetZoomShift(2);
    page.NoteEdit().SetOrigin(0);
    EXPECT_EQ(lane.ZoomShift(), 2);
    EXPECT_EQ(lane.LeftMargin(), page.NoteEdit().LeftMargin());
    auto velocities = [&] {
        std::vector<int> v;
        for (const TTrackEvent* e : seq.Track(1))
            if (e->IsNoteOn()) v.push_back(e->Data2);
        return v;
    };
    // The line's velocity at each note's start, from 20 at the first to 120 at the last.
    const QPoint from(lane.XOf(0), lane.YOf(20)), to(lane.XOf(1440), lane.YOf(120));
    drag(lane, from, to);
    const std::vector<int> drawn = velocities();
    ASSERT_EQ(drawn.size(), 4u);
    EXPECT_EQ(drawn.front(), 20);
    EXPECT_EQ(drawn.back(), 120);
    EXPECT_NEAR(drawn[1], 53, 2);
    EXPECT_NEAR(drawn[2], 87, 2);
    EXPECT_EQ(seq.UndoCount(), 1);
    EXPECT_EQ(seq.UndoCaption(), "&Undo On Velocity Changes");
    seq.Undo();
    EXPECT_EQ(velocities(), (std::vector<int>{100, 100, 100, 100}));

    mouse(lane, QEvent::MouseButtonPress, {lane.XOf(480) + 1, lane.YOf(7)});
    mouse(lane, QEvent::MouseButtonRelease, {lane.XOf(480) + 1, lane.YOf(7)});
    EXPECT_NEAR(velocities()[1], 7, 1);
    EXPECT_EQ(velocities()[0], 100);
    seq.Undo();

    // With notes selected, the line changes those only.
    std::vector<TTrackEvent*> ons;
    for (TTrackEvent* e : seq.Track(1))
        if (e->IsNoteOn()) ons.push_back(e);
    seq.SelectOnly(seq.Track(1), {ons[1], ons[3]});
    drag(lane, from, to);
    EXPECT_EQ(velocities()[0], 100);
    EXPECT_NEAR(velocities()[1], 53, 2);
    EXPECT_EQ(velocities()[2], 100);
    EXPECT_EQ(velocities()[3], 120);
    seq.Undo();

    // The lane's own zoom reaches the notes.
    lane.SetOrigin(480);
    EXPECT_EQ(page.NoteEdit().Origin(), 480);
    EXPECT_EQ(page.Lane().Origin(), 480);
    page.findChild<QAction*>("showVelocities")->trigger();
    EXPECT_FALSE(lane.isVisible());
}

// A track on a drum channel of its port (channel 10 without a port) shows the drum kit, in the
// drum editor's own row order.
TEST(NotesPage, ATrackOnADrumChannelShowsTheDrumKit) {
    TMidiSeq seq;
    TMidiOutputs outputs;
    TSnap snap;
    TMemoryClipboard clipboard;
    TSong song(480);
    song.On(1).Note(0, 60, 480).On(2).Channel(9).Note(0, 36, 240);
    song.LoadInto(seq);
    TNotesPage page(seq, outputs, snap, clipboard);
    page.SetTrack(1);
    EXPECT_EQ(page.NoteEdit().Kit().RowCount(), 128);
    page.SetTrack(2);
    const TKit& kit = page.NoteEdit().Kit();
    EXPECT_EQ(kit.Type, ktDrums);
    EXPECT_EQ(kit.RowName(kit.RowOfValue(36)), GMDrumName(36));
    EXPECT_EQ(kit.RowOfValue(20), -1);
    EXPECT_EQ(kit.RowValue(0), 35);  // "Top to Bottom" is off for drums by default
    page.SetDrumTopToBottom(true);
    EXPECT_EQ(page.NoteEdit().Kit().RowValue(0), 81);
}

// "Maximize" shows the caret row alone, as high as the page, and edits there as anywhere;
// switched off, every row is back with that row the caret row.
TEST(ControlsPage, MaximizeShowsTheCaretRowAloneAndReturnsToIt) {
    TMidiSeq seq;
    TMidiOutputs outputs;
    TSnap snap;
    TSong song(480);
    song.On(1).Control(0, 7, 100).Control(0, 10, 30).Control(960, 10, 90);
    song.LoadInto(seq);
    TMemoryClipboard clipboard;
    TControlsPage page(seq, outputs, snap, clipboard);
    page.resize(900, 500);
    page.show();
    page.SetTrack(1);
    TSqControlEdit& edit = page.Editor();
    const int rows = edit.Kit().RowCount();
    edit.SetCaretRow(edit.Kit().RowOfValue(10));

    page.findChild<QAction*>("maximizeRow")->trigger();
    ASSERT_TRUE(page.Maximised());
    EXPECT_EQ(edit.Kit().RowCount(), 1);
    EXPECT_EQ(edit.CaretIndex(), 10);
    EXPECT_EQ(edit.RowHeight(), edit.height());
    drag(edit, {edit.XOf(1920), edit.ValueLineOf(0, 64)},
         {edit.XOf(2400), edit.ValueLineOf(0, 64)});
    EXPECT_GT(edit.EventsOf(10).size(), 2u);
    EXPECT_EQ(edit.EventsOf(10).back()->Data2, 64);

    page.findChild<QAction*>("maximizeRow")->trigger();
    EXPECT_FALSE(page.Maximised());
    EXPECT_EQ(edit.Kit().RowCount(), rows);
    EXPECT_EQ(edit.CaretIndex(), 10);
    EXPECT_EQ(edit.RowHeight(), 48);
}

// Controller events cut or copied on the Controls page paste at the play position (the pointer
// being elsewhere), keeping their distances, as one step of undo; notes selected with them stay.
TEST(ControlsPage, CutCopyAndPasteOfControllersLandAtThePlayPosition) {
    TMidiSeq seq;
    TMidiOutputs outputs;
    TSnap snap;
    TSong song(480);
    song.On(1).Control(0, 7, 100).Control(120, 7, 80).Note(60, 60, 100).Control(960, 10, 90);
    song.LoadInto(seq);
    TMemoryClipboard clipboard;
    TControlsPage page(seq, outputs, snap, clipboard);
    page.resize(900, 500);
    page.show();
    QCursor::setPos(page.mapToGlobal(QPoint(-50, -50)));
    page.SetTrack(1);
    TTrack& track = seq.Track(1);
    std::vector<TTrackEvent*> picked;
    for (TTrackEvent* e : track)
        if (e->Time <= 120 && e->IsChannelMessage()) picked.push_back(e);
    seq.SelectOnly(track, picked);
    page.Run(TEditCommand::Copy);
    ASSERT_TRUE(page.CanRun(TEditCommand::Paste));
    page.SetPlayPosition(1920);
    page.Run(TEditCommand::Paste);
    EXPECT_EQ(channelEvents(track).size(), 7u);  // the note is not pasted
    ASSERT_EQ(page.Editor().EventsOf(7).size(), 4u);
    EXPECT_EQ(page.Editor().EventsOf(7)[2]->Time, 1920);
    EXPECT_EQ(page.Editor().EventsOf(7)[3]->Time, 2040);
    EXPECT_EQ(seq.UndoCaption(), "&Undo Paste");

    seq.SelectOnly(track, {page.Editor().EventsOf(10).front()});
    page.Run(TEditCommand::Cut);
    EXPECT_TRUE(page.Editor().EventsOf(10).empty());
    page.SetPlayPosition(3000);
    page.Run(TEditCommand::Paste);
    ASSERT_EQ(page.Editor().EventsOf(10).size(), 1u);
    EXPECT_EQ(page.Editor().EventsOf(10).front()->Time, 3000);
    seq.Undo();
    seq.Undo();
    EXPECT_EQ(page.Editor().EventsOf(10).front()->Time, 960);
}

// Properties opens the one selected controller event in the event dialog with its message
// locked (only the time and the data bytes can change).
TEST(ControlsPage, PropertiesEditsTheOneSelectedEventAndKeepsItsMessage) {
    TMidiSeq seq;
    TMidiOutputs outputs;
    TSnap snap;
    TSong song(480);
    song.On(1).Control(0, 7, 100).Control(960, 7, 50);
    song.LoadInto(seq);
    TMemoryClipboard clipboard;
    TControlsPage page(seq, outputs, snap, clipboard);
    page.show();
    page.SetTrack(1);
    TTrack& track = seq.Track(1);
    const std::vector<TTrackEvent*> volume = page.Editor().EventsOf(7);
    ASSERT_EQ(volume.size(), 2u);
    EXPECT_FALSE(page.CanRun(TEditCommand::Properties));
    seq.SelectOnly(track, volume);
    EXPECT_FALSE(page.CanRun(TEditCommand::Properties));
    seq.SelectOnly(track, {volume[1]});
    ASSERT_TRUE(page.CanRun(TEditCommand::Properties));
    answerDialog(
        [](QDialog& dialog) {
            TMidiDataEdit& data = *dynamic_cast<TMidiEventDlg&>(dialog).DataEdit();
            EXPECT_TRUE(data.Locked());
            EXPECT_FALSE(data.FunctionBox()->isEnabled());
            EXPECT_FALSE(data.ChannelSpin()->isEnabled());
            data.SetPacked(0xB0 | 7 << 8 | 77 << 16);
        },
        true);
    page.Run(TEditCommand::Properties);
    ASSERT_EQ(page.Editor().EventsOf(7).size(), 2u);
    EXPECT_EQ(page.Editor().EventsOf(7)[1]->Time, 960);
    EXPECT_EQ(page.Editor().EventsOf(7)[1]->Data2, 77);
    EXPECT_EQ(seq.UndoCaption(), "&Undo Set Event Properties");
}

// The Notes page shows several controller lanes: "+" adds one below with the next controller,
// each chooses its own, "×" takes one away; all share the notes' time axis, and the Edit menu's
// Copy and Paste go to the lane that has the focus.
TEST(NotesPage, SeveralControllerLanesEachWithItsControllerShareTheTimeAxis) {
    TMidiSeq seq;
    TMidiOutputs outputs;
    TSnap snap;
    TMemoryClipboard clipboard;
    TSong song(480);
    song.On(1).Note(0, 60, 480, 50).Control(0, 7, 100).Control(240, 7, 90).Control(0, 10, 30);
    song.LoadInto(seq);
    TNotesPage page(seq, outputs, snap, clipboard);
    page.resize(900, 700);
    page.show();
    page.activateWindow();
    QCursor::setPos(page.mapToGlobal(QPoint(-50, -50)));
    page.SetTrack(1);
    page.SetShowControls(true);
    TControlLanes& lanes = page.Lanes();
    ASSERT_EQ(lanes.Count(), 1);
    EXPECT_EQ(lanes.ControllerOf(0), 7);  // the controller the track uses most
    lanes.findChildren<QToolButton*>("addLane").front()->click();
    ASSERT_EQ(lanes.Count(), 2);
    EXPECT_NE(lanes.ControllerOf(1), 7);
    lanes.ChooseController(1, 10);
    EXPECT_EQ(lanes.Lane(1).EventsOf(10).size(), 1u);
    EXPECT_EQ(lanes.Lane(1).TrackIndex(), 1);
    page.NoteEdit().SetOrigin(480);
    EXPECT_EQ(lanes.Lane(1).Origin(), 480);
    lanes.Lane(1).SetZoomShift(3);
    EXPECT_EQ(page.NoteEdit().ZoomShift(), 3);
    EXPECT_EQ(lanes.Lane(0).ZoomShift(), 3);

    // Copy in the second lane, paste there at the play position.
    seq.SelectRow(seq.Track(1), 10, false, TMidiSeq::rkControls);
    lanes.Lane(1).setFocus();
    QApplication::processEvents();
    ASSERT_TRUE(lanes.Lane(1).hasFocus());
    page.Run(TEditCommand::Copy);
    page.SetPlayPosition(1920);
    page.Run(TEditCommand::Paste);
    ASSERT_EQ(lanes.Lane(1).EventsOf(10).size(), 2u);
    EXPECT_EQ(lanes.Lane(1).EventsOf(10).back()->Time, 1920);
    EXPECT_EQ(page.NoteEdit().NotesOf(60).size(), 1u);

    lanes.findChildren<QToolButton*>("removeLane").back()->click();
    EXPECT_EQ(lanes.Count(), 1);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    lanes.findChildren<QToolButton*>("removeLane").front()->click();
    EXPECT_EQ(lanes.Count(), 1);  // the last lane stays
}

}  // namespace
}  // namespace cadenzo
