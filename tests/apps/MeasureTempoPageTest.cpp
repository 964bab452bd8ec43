// The Measures and Tempo pages driven as a musician drives them: a block of measures copied
// and pasted in each mode, time signatures typed into the conductor row, a tempo dragged with
// the mouse and undone.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QHeaderView>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTest>
#include <QTimer>

#include "apps/cadenzo/dialogs/CantUndoForm.h"
#include "apps/cadenzo/measures/InsertMeasuresDlg.h"
#include "apps/cadenzo/measures/MeasureEdit.h"
#include "apps/cadenzo/tempo/SqTempoEdit.h"
#include "core/Snap.h"
#include "platform/Clipboard.h"
#include "seq/MidiSeq.h"
#include "tests/seq/Song.h"

namespace cadenzo {
namespace {

using test::TSong;

// Note-on times of a track, in order.
std::vector<int32_t> noteStarts(const TTrack& track) {
    std::vector<int32_t> starts;
    for (const TTrackEvent* e : track)
        if (e->IsNoteOn()) starts.push_back(e->Time);
    return starts;
}

class MeasurePage : public ::testing::Test {
protected:
    void SetUp() override {
        load();
        edit = std::make_unique<TMeasureEdit>(seq, clipboard);
        edit->resize(800, 300);
    }
    // 4/4 at 480: a measure is 1920 ticks. Track 1: a note in measures 0 and 2.
    void load() {
        TSong song;
        song.On(0).Meter(0, 4, 4);
        song.On(1).Note(0, 60, 480).Note(3840, 64, 480);
        song.LoadInto(seq);
    }
    void type(const QString& keys) {
        for (const QChar c : keys)
            QTest::keyClick(edit.get(), c.toLatin1());
    }
    TMidiSeq seq;
    TMemoryClipboard clipboard;
    std::unique_ptr<TMeasureEdit> edit;
};

TEST_F(MeasurePage, PastesACopiedMeasureInEachMode) {
    const struct {
        TMidiSeq::TPasteMode Mode;
        std::vector<int32_t> Starts;  // of track 1 after pasting measure 0 at measure 2
    } cases[] = {
        {TMidiSeq::pmReplace, {0, 3840}},       // measure 2's note gives way to the copy
        {TMidiSeq::pmInsert, {0, 3840, 5760}},  // measure 2 moves one measure later
        {TMidiSeq::pmMerge, {0, 3840, 3840}},   // both notes in measure 2
    };
    for (const auto& c : cases) {
        edit->Select({0, 0, 1, 1});
        ASSERT_TRUE(edit->Copy());
        edit->Select({2, 2, 1, 1});
        edit->PasteType = c.Mode;
        ASSERT_TRUE(edit->Paste()) << int(c.Mode);
        EXPECT_EQ(noteStarts(seq.Track(1)), c.Starts) << int(c.Mode);
        // The grid counted the change: two events of the copied note in measure 2.
        EXPECT_EQ(edit->Grid().Counts().Count(1, 2), c.Mode == TMidiSeq::pmMerge ? 4 : 2);
        const QModelIndex cell = edit->Grid().index(1, 2);
        EXPECT_EQ(edit->Grid().data(cell, Qt::DisplayRole).toString(),
                  c.Mode == TMidiSeq::pmMerge ? "4" : "2");
        seq.Undo();
        EXPECT_EQ(noteStarts(seq.Track(1)), (std::vector<int32_t>{0, 3840})) << int(c.Mode);
    }
}

TEST_F(MeasurePage, APasteSelectsThePastedMeasuresAndRows) {
    TTrack& second = seq.NewTrack(2);
    seq.InsertEvent(second, test::NoteOn(1920, 1, 48, 90));
    const struct {
        TMidiSeq::TPasteMode Mode;
        TMeasureRange Copied;
        int Measure, Row;
        TMeasureRange Selected;
    } cases[] = {
        // Two measures of both tracks, at measure 2 of track 1.
        {TMidiSeq::pmReplace, {0, 1, 1, 2}, 2, 1, {2, 3, 1, 2}},
        {TMidiSeq::pmInsert, {0, 1, 1, 2}, 2, 1, {2, 3, 1, 2}},
        {TMidiSeq::pmMerge, {0, 1, 1, 2}, 2, 1, {2, 3, 1, 2}},
        // From the last track on: the second list becomes a new track, selected too.
        {TMidiSeq::pmMerge, {0, 0, 1, 2}, 5, 2, {5, 5, 2, 3}},
        // The conductor with a track, into the conductor row.
        {TMidiSeq::pmReplace, {1, 3, 0, 1}, 4, 0, {4, 6, 0, 1}},
    };
    for (const auto& c : cases) {
        const int tracks = seq.TrackCount();
        edit->Select(c.Copied);
        ASSERT_TRUE(edit->Copy());
        edit->Select({c.Measure, c.Measure, c.Row, c.Row});
        edit->PasteType = c.Mode;
        ASSERT_TRUE(edit->Paste()) << int(c.Mode);
        const TMeasureRange selected = edit->SelectedRange();
        EXPECT_EQ(selected.FirstMeasure, c.Selected.FirstMeasure) << int(c.Mode);
        EXPECT_EQ(selected.LastMeasure, c.Selected.LastMeasure) << int(c.Mode);
        EXPECT_EQ(selected.FirstTrack, c.Selected.FirstTrack) << int(c.Mode);
        EXPECT_EQ(selected.LastTrack, c.Selected.LastTrack) << int(c.Mode);
        EXPECT_EQ(edit->currentIndex(), edit->Grid().index(c.Row, c.Measure));
        seq.Undo();
        ASSERT_EQ(seq.TrackCount(), tracks);
    }
}

TEST_F(MeasurePage, CutDeletesTheSelectedMeasuresOfTheSelectedTracksOnly) {
    edit->Select({2, 2, 1, 1});
    ASSERT_TRUE(edit->Cut());
    EXPECT_EQ(noteStarts(seq.Track(1)), (std::vector<int32_t>{0}));
    EXPECT_TRUE(edit->CanPaste());
}

// Enter applies the typed signature to the selected measures, and so does leaving the cell with
// the keyboard (which moves the selection first).
TEST_F(MeasurePage, TypedSignatureIsSetOnTheSelectedConductorMeasures) {
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Right}) {
        SCOPED_TRACE(key);
        load();
        edit->Select({4, 7, 0, 0});  // measures 5 to 8 as the grid numbers them
        type("3/4");
        EXPECT_EQ(edit->TypedText(), "3/4");
        EXPECT_EQ(edit->Grid().data(edit->Grid().index(0, 4), Qt::DisplayRole).toString(), "3/4");
        QTest::keyClick(edit.get(), key);
        EXPECT_EQ(edit->TypedText(), "");
        const TMetroTrack& metro = seq.MetroTrack();
        EXPECT_EQ(metro.SignatureAt(metro.MeasureStart(4)).Numerator(), 3);
        EXPECT_EQ(metro.SignatureAt(metro.MeasureStart(7)).Numerator(), 3);
        EXPECT_EQ(metro.SignatureAt(metro.MeasureStart(8)).Numerator(), 4);  // the meter after
        EXPECT_EQ(metro.MeasureStart(5) - metro.MeasureStart(4), 1440);
        EXPECT_EQ(edit->Grid().Counts().SignatureText(4), "3/4");
        EXPECT_EQ(edit->Grid().Counts().SignatureText(8), "4/4");
    }
}

TEST_F(MeasurePage, ASignatureThatIsNoneIsRefusedWithAMessageAndChangesNothing) {
    QSignalSpy refused(edit.get(), &TMeasureEdit::signatureRefused);
    for (const char* text : {"3/5", "0/4", "34"}) {
        edit->Select({1, 1, 0, 0});
        type(text);
        QTest::keyClick(edit.get(), Qt::Key_Return);
        EXPECT_EQ(seq.UndoCount(), 0) << text;
        EXPECT_EQ(seq.MetroTrack().SignatureAt(1920).Numerator(), 4) << text;
    }
    EXPECT_EQ(refused.count(), 3);
}

TEST_F(MeasurePage, TypingNeedsTheConductorRowAloneAndLeavingTheCellApplies) {
    edit->Select({1, 1, 0, 1});  // two rows: no typing
    type("3/4");
    EXPECT_EQ(edit->TypedText(), "");
    edit->Select({1, 1, 0, 0});
    type("2/2");
    QTest::keyClick(edit.get(), Qt::Key_Backspace);
    type("4");
    EXPECT_EQ(edit->TypedText(), "2/4");
    QTest::keyClick(edit.get(), Qt::Key_Right);  // leaving the cell applies it
    EXPECT_EQ(seq.MetroTrack().SignatureAt(1920).Numerator(), 2);
    EXPECT_EQ(seq.MetroTrack().SignatureAt(1920).Time, 1920);
}

TEST_F(MeasurePage, HeadsTheFirstMeasureZeroWhenPositionsCountFromZero) {
    EXPECT_EQ(edit->Grid().headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(), "1");
    edit->Grid().SetPositionsFromZero(true);
    EXPECT_EQ(edit->Grid().headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(), "0");
}

// The Insert and Remove Measures dialogs count measures as the header does: a musician who
// reads "3" in the header and types 3 inserts before that measure.
TEST(InsertMeasuresDlg, CountsMeasuresAsTheHeaderDoes) {
    for (const bool fromZero : {false, true}) {
        SCOPED_TRACE(fromZero);
        const int shown = fromZero ? 0 : 1;
        TInsertMeasuresDlg dialog(TInsertMeasuresDlg::Insert, 2, fromZero);
        EXPECT_EQ(dialog.StartBox()->value(), 2 + shown);
        EXPECT_EQ(dialog.StartBox()->minimum(), shown);
        dialog.StartBox()->setValue(3);
        EXPECT_EQ(dialog.StartMeasure(), 3 - shown);
    }
}

TEST_F(MeasurePage, ShowsThePlayMeasureAndGrowsByAHundredColumns) {
    edit->SetPlayPosition(3840 + 10);
    EXPECT_EQ(edit->Grid().PlayMeasure(), 2);
    edit->SetPlayPosition(-1);
    EXPECT_EQ(edit->Grid().PlayMeasure(), -1);
    EXPECT_EQ(edit->Grid().columnCount(), 100);
    edit->setCurrentIndex(edit->Grid().index(1, 99));
    EXPECT_EQ(edit->Grid().columnCount(), 200);
}

// --- the tempo editor -----------------------------------------------------------------------

void mouse(QWidget& w, QEvent::Type type, QPoint at, Qt::KeyboardModifiers modifiers = {}) {
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    const Qt::MouseButtons held =
        type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(Qt::LeftButton);
    QMouseEvent event(type, QPointF(at), w.mapToGlobal(QPointF(at)), button, held, modifiers);
    QApplication::sendEvent(&w, &event);
}

void drag(QWidget& w, QPoint from, QPoint to, Qt::KeyboardModifiers modifiers = {}) {
    mouse(w, QEvent::MouseButtonPress, from, modifiers);
    for (int i = 1; i <= 4; ++i)
        mouse(w, QEvent::MouseMove, from + (to - from) * i / 4, modifiers);
    mouse(w, QEvent::MouseButtonRelease, to, modifiers);
}

class TempoPage : public ::testing::Test {
protected:
    void SetUp() override {
        TSong song;
        song.On(0).Tempo(0, 120).Tempo(1920, 90);
        song.On(1).Note(0, 60, 7680);
        song.LoadInto(seq);
        edit = std::make_unique<TSqTempoEdit>(seq, snap);
        edit->resize(800, 240);
        edit->SetZoomShift(3);  // 8 ticks a pixel: the second tempo starts at x 240
    }
    int bpmAt(int32_t tick) { return seq.TempoTrack().TempoAt(tick).GetBPM(); }
    double exactBpmAt(int32_t tick) {
        return 6e7 / seq.TempoTrack().TempoAt(tick).MicrosecondsPerQuarter();
    }
    TMidiSeq seq;
    TSnap snap;
    std::unique_ptr<TSqTempoEdit> edit;
};

TEST_F(TempoPage, ASegmentDraggedUpAndUndone) {
    const TTempoSegment second = edit->Segments().at(1);
    const int target = YOfTempo(150, edit->TempoTop(), edit->TempoBottom(), edit->Range());
    drag(*edit, {second.Left + 40, second.Y}, {second.Left + 40, target});
    EXPECT_EQ(edit->DragMode(), TSqTempoEdit::dmNone);
    EXPECT_NEAR(bpmAt(1920), 150, 1);
    EXPECT_EQ(bpmAt(0), 120);
    ASSERT_EQ(seq.UndoCount(), 1);
    seq.Undo();
    EXPECT_EQ(bpmAt(1920), 90);
}

TEST_F(TempoPage, ASegmentStartDraggedLeftStopsAfterThePreviousTempo) {
    const TTempoSegment second = edit->Segments().at(1);
    const int between = (second.Y + edit->Segments().at(0).Y) / 2;  // off both heights
    drag(*edit, {second.Left, between}, {-100, between});
    EXPECT_EQ(seq.TempoTrack()[1]->Time, 1);
    seq.Undo();
    EXPECT_EQ(seq.TempoTrack()[1]->Time, 1920);
}

TEST_F(TempoPage, DoubleClickInsertsAndPeriodDeletesTheCurrentTempo) {
    const int y = YOfTempo(200, edit->TempoTop(), edit->TempoBottom(), edit->Range());
    QTest::mouseDClick(edit.get(), Qt::LeftButton, {}, QPoint(500, y));
    ASSERT_EQ(seq.TempoTrack().Count(), 3);
    EXPECT_EQ(seq.TempoTrack()[2]->Time, 4000);
    EXPECT_NEAR(bpmAt(4000), 200, 1);
    EXPECT_EQ(edit->Current(), seq.TempoTrack()[2]);
    QTest::keyClick(edit.get(), Qt::Key_Period);
    EXPECT_EQ(seq.TempoTrack().Count(), 2);
    EXPECT_EQ(seq.UndoCount(), 2);  // "New Tempo", "Delete Tempo"
}

// A height gives whole beats per minute, hundredths with Shift, wherever a pixel falls (here
// about 0.78 of a beat per minute); a new tempo lands on the snap grid while snap is on.
TEST_F(TempoPage, DragsAndInsertsGiveWholeTemposAndNewTemposLandOnTheSnapGrid) {
    edit->resize(800, 300);
    const auto y = [&](double bpm) {
        return YOfTempo(bpm, edit->TempoTop(), edit->TempoBottom(), edit->Range());
    };
    // The tempo set is the pointed one taken to the nearest step.
    const auto expectStepped = [&](int32_t tick, int pointedY, double step) {
        const double pointed =
            TempoOfY(pointedY, edit->TempoTop(), edit->TempoBottom(), edit->Range());
        const double bpm = exactBpmAt(tick);
        EXPECT_NEAR(bpm, pointed, step / 2 + 1e-4) << tick;
        // Within what a whole microsecond per quarter can hold.
        EXPECT_NEAR(bpm, std::round(bpm / step) * step, 1e-3) << tick;
    };
    const int x = edit->Segments().at(1).Left + 40;
    drag(*edit, {x, edit->Segments().at(1).Y}, {x, y(150.4)});
    expectStepped(1920, y(150.4), 1);
    drag(*edit, {x, edit->Segments().at(1).Y}, {x, y(133.3)}, Qt::ShiftModifier);
    expectStepped(1920, y(133.3), 0.01);
    EXPECT_GT(std::abs(exactBpmAt(1920) - std::round(exactBpmAt(1920))), 0.005);

    snap.Enabled = true;
    snap.Interval = siQuarter;
    QTest::mouseDClick(edit.get(), Qt::LeftButton, {}, QPoint(500, y(200.4)));  // tick 4000
    ASSERT_EQ(seq.TempoTrack().Count(), 3);
    EXPECT_EQ(seq.TempoTrack()[2]->Time, 3840);
    expectStepped(3840, y(200.4), 1);
}

// Space with the pointer elsewhere inserts at the play position, asking the tempo (not at the
// song's start with a tempo from a height never pointed at); Properties changes the current
// tempo through the same dialog, one step of undo each.
TEST_F(TempoPage, SpaceInsertsAtThePlayPositionAndPropertiesEditsTheCurrentTempo) {
    int bpm = 140;
    std::vector<int32_t> askedAt;
    edit->AskTempo = [&](const TTrackEvent& tempo) -> std::unique_ptr<TTrackEvent> {
        askedAt.push_back(tempo.Time);
        auto edited = TTrackEvent::Clone(tempo);
        static_cast<TTempoEvent&>(*edited).SetMicrosecondsPerQuarter(MicrosecondsOfBpm(bpm));
        return edited;
    };
    edit->SetPlayPosition(3000);
    QTest::keyClick(edit.get(), Qt::Key_Space);
    ASSERT_EQ(seq.TempoTrack().Count(), 3);
    EXPECT_EQ(seq.TempoTrack()[2]->Time, 3000);
    EXPECT_EQ(bpmAt(3000), 140);
    ASSERT_EQ(edit->Current(), seq.TempoTrack()[2]);

    bpm = 150;
    const int steps = seq.UndoCount();
    edit->EditCurrent();
    EXPECT_EQ(askedAt, (std::vector<int32_t>{3000, 3000}));
    EXPECT_EQ(bpmAt(3000), 150);
    EXPECT_EQ(edit->Current(), seq.TempoTrack()[2]);
    EXPECT_EQ(seq.UndoCount(), steps + 1);
    seq.Undo();
    EXPECT_EQ(bpmAt(3000), 140);
}

// Properties on a tempo picked with the mouse: a new value, a move to a free tick, a move onto
// another tempo's tick (which goes), and the built-in tempo of a song without one (a new tempo).
TEST_F(TempoPage, PropertiesChangesMovesOrMakesTheTempoAsOneStep) {
    struct Case {
        const char* name;
        bool ownTempos;
        int segment;
        int32_t tick;
        int bpm;
        const char* undo;
        std::vector<std::pair<int32_t, int>> after;  // the conductor's tempos: tick, BPM
    };
    const Case cases[] = {
        {"value", true, 1, 1920, 100, "&Undo Tempo Change", {{0, 120}, {1920, 100}}},
        {"move", true, 1, 3840, 90, "&Undo Tempo Time", {{0, 120}, {3840, 90}}},
        {"onto another", true, 1, 0, 100, "&Undo Delete Tempo", {{0, 100}}},
        {"built-in", false, 0, 0, 150, "&Undo New Tempo", {{0, 150}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TSong song;
        if (c.ownTempos) song.On(0).Tempo(0, 120).Tempo(1920, 90);
        song.On(1).Note(0, 60, 7680);
        song.LoadInto(seq);
        edit = std::make_unique<TSqTempoEdit>(seq, snap);
        edit->resize(800, 240);
        edit->SetZoomShift(3);
        edit->AskTempo = [&](const TTrackEvent&) -> std::unique_ptr<TTrackEvent> {
            auto tempo = std::make_unique<TTempoEvent>();
            tempo->Time = c.tick;
            tempo->SetMicrosecondsPerQuarter(MicrosecondsOfBpm(c.bpm));
            return tempo;
        };
        const TTempoSegment picked = edit->Segments().at(static_cast<size_t>(c.segment));
        mouse(*edit, QEvent::MouseButtonPress, {picked.Left + 40, picked.Y});
        mouse(*edit, QEvent::MouseButtonRelease, {picked.Left + 40, picked.Y});
        const auto conductor = [&] {
            std::vector<std::pair<int32_t, int>> tempos;
            for (TTrackEvent* e : seq.Track(0))
                if (e->Category() == catTempo)
                    tempos.emplace_back(e->Time, static_cast<TTempoEvent*>(e)->GetBPM());
            return tempos;
        };
        const auto before = conductor();
        edit->EditCurrent();
        EXPECT_EQ(conductor(), c.after);
        EXPECT_EQ(bpmAt(c.tick), c.bpm);
        EXPECT_EQ(edit->Current(), &seq.TempoTrack().TempoAt(c.tick));
        EXPECT_EQ(seq.UndoCount(), 1);
        EXPECT_EQ(seq.UndoCaption(), c.undo);
        seq.Undo();
        EXPECT_EQ(conductor(), before);
    }
}

// --- the confirmation before what cannot be undone -------------------------------------------

TEST(CantUndoForm, YesStoresTheCheckBoxInTheSkipFlagAndASetFlagAsksNoMore) {
    bool skip = false;
    QTimer::singleShot(0, [] {
        auto* form = qobject_cast<TCantUndoForm*>(QApplication::activeModalWidget());
        ASSERT_TRUE(form);
        EXPECT_EQ(form->windowTitle(), "Confirm");
        EXPECT_EQ(form->Message()->text(),
                  "Breaking up a track can not be undone, procede anyway?");
        form->DontShowBox()->setChecked(true);
        for (QPushButton* button : form->findChildren<QPushButton*>())
            if (button->text() == "&Yes") button->click();
    });
    EXPECT_TRUE(TCantUndoForm::Confirm(TCantUndoForm::cqBreakUp, skip, nullptr));
    EXPECT_TRUE(skip);
    EXPECT_TRUE(TCantUndoForm::Confirm(TCantUndoForm::cqFormat0, skip, nullptr));  // not shown
}

TEST(CantUndoForm, NoGoesNowhereAndKeepsAsking) {
    bool skip = false;
    QTimer::singleShot(0, [] {
        auto* form = qobject_cast<TCantUndoForm*>(QApplication::activeModalWidget());
        ASSERT_TRUE(form);
        form->DontShowBox()->setChecked(true);
        for (QPushButton* button : form->findChildren<QPushButton*>())
            if (button->text() == "&No") button->click();
    });
    EXPECT_FALSE(TCantUndoForm::Confirm(TCantUndoForm::cqFormat1, skip, nullptr));
    EXPECT_FALSE(skip);
}

}  // namespace
}  // namespace cadenzo
