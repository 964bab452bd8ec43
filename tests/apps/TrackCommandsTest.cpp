// The whole-track commands of Edit > Tracks: the "Copy Track" dialog (its presets, the copy OK
// makes, the preview heard while the real-time player runs and ended however the dialog
// closes), breaking a track up after the question, and stripping leading controls.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QSettings>
#include <QSlider>
#include <QSpinBox>
#include <QStatusBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <fstream>
#include <set>

#include "apps/cadenzo/CadenzoContext.h"
#include "apps/cadenzo/CadenzoForm.h"
#include "apps/cadenzo/dialogs/CopyTrackForm.h"
#include "apps/cadenzo/tracks/TrackCommands.h"
#include "apps/cadenzo/tracks/TrackEditor.h"
#include "apps/cadenzo/tracks/TracksPage.h"
#include "platform/Clipboard.h"
#include "tests/apps/CaptureOnly.h"
#include "tests/apps/FakePrompts.h"
#include "tests/seq/Song.h"

namespace cadenzo {
namespace {

using test::TSong;

// Track 1 "Piano" on channel 1 with volume 100, pan 40 and program 5 before its notes; track 2
// "Bass" on channel 2 with nothing before its note; 120 BPM at 480 ticks per quarter.
void loadSong(TMidiSeq& seq) {
    TSong song;
    song.On(0).Tempo(0, 120);
    song.On(1).Name("Piano").Channel(0).Control(0, 7, 100).Control(0, 10, 40).Program(0, 5);
    song.Note(0, 60, 240).Note(480, 64, 240).Note(960, 67, 240);
    song.On(2).Name("Bass").Channel(1).Note(0, 36, 480);
    song.LoadInto(seq);
}

// The channel messages of a track: (tick, channel, status kind).
std::vector<std::tuple<int32_t, int, int>> channelMessages(const TTrack& track) {
    std::vector<std::tuple<int32_t, int, int>> messages;
    for (const TTrackEvent* e : track)
        if (e->IsChannelMessage())
            messages.emplace_back(e->Time, e->GetChannel(), e->Status & 0xF0);
    return messages;
}

// A main window over a capture device, the song above loaded, its questions answered here.
class TrackCommands : public testing::Test {
protected:
    TrackCommands()
        : store_(dir_.filePath("settings.ini"), QSettings::IniFormat),
          context_(test::CaptureOnly(dir_.filePath("sent.txt")), {},
                   std::make_unique<TMemoryClipboard>()),
          form_(context_, store_) {
        test::FakePromptsOf(form_);
        form_.ConfirmCantUndo = [this](int question, bool& skip) {
            questions.push_back(question);
            skipFlag = &skip;
            return skip || goAhead;
        };
        form_.Start();
        loadSong(seq());
        commands().RunCopyDialog = [this](TCopyTrackForm& dialog) {
            if (fillDialog) fillDialog(dialog);
            dialog.accept();
            return dialog.result();
        };
    }
    ~TrackCommands() override { context_.Transport->Stop(); }
    TMidiSeq& seq() { return *context_.Seq; }
    TTrackCommands& commands() { return *form_.findChild<TTrackCommands*>("trackCommands"); }
    // The messages sent so far ("b2 07 46"), without their times.
    int sent(const std::string& message) const {
        std::ifstream in(dir_.filePath("sent.txt").toStdString());
        int count = 0;
        for (std::string line; std::getline(in, line);)
            count += line.substr(line.find(' ') + 1) == message;
        return count;
    }
    // Chooses the song's track in the window's track chooser, on the Events page.
    void choose(int track) {
        form_.ShowPage("events");
        form_.findChild<QComboBox*>("trackChooser")->setCurrentIndex(track);
    }
    // The enabled state of a Tracks command as the menu shows it on opening.
    bool enabled(const char* name) {
        QAction* action = form_.Action(name);
        for (QMenu* menu : form_.findChildren<QMenu*>())
            if (menu->actions().contains(action)) emit menu->aboutToShow();
        return action->isEnabled();
    }
    QString status() const { return form_.statusBar()->currentMessage(); }

    QTemporaryDir dir_;
    QSettings store_;
    TCadenzoContext context_;
    TCadenzoForm form_;
    std::vector<int> questions;
    bool* skipFlag = nullptr;  // the flag the question was asked with
    bool goAhead = true;
    std::function<void(TCopyTrackForm&)> fillDialog;
};

TEST_F(TrackCommands, TheCopyDialogStartsFromTheSourceTrack) {
    const struct {
        int Source;
        int Volume, Pan;
        uint32_t Patch;
    } cases[] = {
        // Channels 1 and 2 of the port are taken: the copy gets channel 3.
        {1, 100, 40, 0xFFFF0000 | (5u << 8)},  // its own values (program 6, no banks)
        {2, 96, 64, 0xFFFFFF00},               // the defaults: no patch
    };
    for (const auto& c : cases) {
        TCopyTrackForm dialog(seq(), context_.Outputs, context_.Transport, c.Source);
        EXPECT_EQ(dialog.windowTitle(), "Copy Track");
        EXPECT_EQ(dialog.ChannelBox()->value(), 3) << c.Source;
        EXPECT_EQ(dialog.Channel(), 2);
        EXPECT_EQ(dialog.Volume(), c.Volume) << c.Source;
        EXPECT_EQ(dialog.Pan(), c.Pan) << c.Source;
        EXPECT_EQ(dialog.Patch(), c.Patch) << c.Source;
        EXPECT_EQ(dialog.PatchLabel()->text() == "(as the track's events set it)",
                  c.Patch == 0xFFFFFF00);
        EXPECT_EQ(dialog.DelayLabel()->text(), "Delay (0 ms)");
        dialog.DelaySlider()->setValue(120);
        EXPECT_EQ(dialog.DelayLabel()->text(), "Delay (120 ms)");
        dialog.DelaySlider()->setValue(400);  // beyond the range
        EXPECT_EQ(dialog.DelayMs(), 250);
    }
}

TEST_F(TrackCommands, OkCopiesTheTrackAsOneUndoStepAndCancelChangesNothing) {
    const std::vector<std::tuple<int32_t, int, int>> source = channelMessages(seq().Track(1));
    const int undoBefore = seq().UndoCount();
    {
        TCopyTrackForm dialog(seq(), context_.Outputs, context_.Transport, 1);
        dialog.VolumeBox()->setValue(80);
        dialog.reject();
        EXPECT_EQ(dialog.CopyIndex(), -1);
    }
    EXPECT_EQ(seq().TrackCount(), 3);
    EXPECT_EQ(seq().UndoCount(), undoBefore);

    TCopyTrackForm dialog(seq(), context_.Outputs, context_.Transport, 1);
    dialog.ChannelBox()->setValue(6);
    dialog.VolumeBox()->setValue(80);
    dialog.PanBox()->setValue(30);
    dialog.SetPatch(0x00000000 | (20u << 8));  // program 21 on banks 0/0
    dialog.DelaySlider()->setValue(100);       // 96 ticks at 120 BPM and 480 per quarter
    dialog.accept();
    ASSERT_EQ(dialog.CopyIndex(), 2);
    ASSERT_EQ(seq().TrackCount(), 4);
    const TTrack& copy = seq().Track(2);
    EXPECT_EQ(copy.Name, "Copy of 1 Piano");
    EXPECT_EQ(seq().Track(3).Name, "Bass");
    EXPECT_EQ(seq().GetSetupValue(copy, 7), 80);
    EXPECT_EQ(seq().GetSetupValue(copy, 10), 30);
    EXPECT_EQ((seq().GetPatch(copy) >> 8) & 0xFF, 20u);
    std::vector<int32_t> notes, sourceNotes;
    for (const auto& [tick, channel, kind] : channelMessages(copy)) {
        EXPECT_EQ(channel, 5) << tick;
        if (kind == 0x90) notes.push_back(tick);
    }
    for (const auto& [tick, channel, kind] : source)
        if (kind == 0x90) sourceNotes.push_back(tick + 96);
    EXPECT_EQ(notes, sourceNotes);
    EXPECT_EQ(seq().UndoCaption(), "&Undo Copy Track");

    seq().Undo();
    EXPECT_EQ(seq().TrackCount(), 3);
    EXPECT_EQ(seq().Track(2).Name, "Bass");
    EXPECT_EQ(channelMessages(seq().Track(1)), source);
}

TEST_F(TrackCommands, ThePreviewPlaysTheDialogsValuesWhileTheRealTimePlayerRuns) {
    {
        // Stopped: nothing previews, nothing is sent.
        TCopyTrackForm dialog(seq(), context_.Outputs, context_.Transport, 1);
        EXPECT_FALSE(dialog.Previewing());
        dialog.VolumeBox()->setValue(70);
        EXPECT_EQ(sent("b2 07 46"), 0);
    }
    context_.Transport->Loop(0, 1920);
    ASSERT_EQ(context_.Transport->PlayState(), psLive);
    TCopyTrackForm dialog(seq(), context_.Outputs, context_.Transport, 1, &form_);
    ASSERT_TRUE(dialog.Previewing());
    EXPECT_EQ(sent("b2 07 64"), 1);  // the start: volume 100 and pan 40 on channel 3
    EXPECT_EQ(sent("b2 0a 28"), 1);
    dialog.VolumeBox()->setValue(70);
    EXPECT_EQ(sent("b2 07 46"), 1);
    dialog.PanBox()->setValue(100);
    EXPECT_EQ(sent("b2 0a 64"), 1);
    dialog.AskPatch = [](int port, int channel, uint32_t) -> std::optional<uint32_t> {
        EXPECT_EQ(port, 0);
        EXPECT_EQ(channel, 2);
        return (20u << 8) | (1u << 16) | (2u << 24);  // program 21, banks 1/2
    };
    dialog.ChoosePatch();
    EXPECT_EQ(sent("b2 00 01"), 1);
    EXPECT_EQ(sent("b2 20 02"), 1);
    EXPECT_EQ(sent("c2 14"), 1);
    dialog.ChannelBox()->setValue(8);  // the values follow to the new channel
    EXPECT_EQ(sent("b7 07 46"), 1);
    dialog.DelaySlider()->setValue(50);
    EXPECT_TRUE(dialog.Previewing());
    dialog.reject();
    EXPECT_FALSE(context_.Transport->CopyPreviewing());
    EXPECT_EQ(context_.Transport->PlayState(), psLive);  // the loop plays on
    EXPECT_EQ(seq().TrackCount(), 3);
}

// The source's own volume, pan and program before its first note are what the dialog replaces:
// each time the loop comes round the preview plays the dialog's values instead.
TEST_F(TrackCommands, TheLoopingPreviewKeepsTheDialogsSound) {
    context_.Transport->Loop(0, 240);  // an eighth of a second at 120 BPM
    TCopyTrackForm dialog(seq(), context_.Outputs, context_.Transport, 1, &form_);
    ASSERT_TRUE(dialog.Previewing());
    dialog.VolumeBox()->setValue(70);
    dialog.SetPatch(0xFFFF0000 | (20u << 8));
    for (int i = 0; i < 200 && sent("b2 07 46") < 3; ++i)
        QTest::qWait(20);
    ASSERT_GE(sent("b2 07 46"), 3);  // the change, then the loop at least twice
    EXPECT_EQ(sent("b2 07 64"), 1);  // the source's 100 only when the preview started
    EXPECT_GE(sent("c2 14"), 3);
    EXPECT_EQ(sent("c2 05"), 1);     // the source's program only when the preview started
    EXPECT_GE(sent("b2 0a 28"), 3);  // the pan the dialog did not change: the source's
    dialog.reject();
}

TEST_F(TrackCommands, EveryWayOfClosingTheDialogEndsThePreview) {
    context_.Transport->Loop(0, 1920);
    const std::pair<const char*, std::function<void(TCopyTrackForm&)>> closings[] = {
        {"OK", [](TCopyTrackForm& d) { d.accept(); }},
        {"Cancel", [](TCopyTrackForm& d) { d.reject(); }},
        {"Esc", [](TCopyTrackForm& d) { QTest::keyClick(&d, Qt::Key_Escape); }},
        {"window close", [](TCopyTrackForm& d) { d.close(); }},
    };
    for (const auto& [name, close] : closings) {
        TCopyTrackForm dialog(seq(), context_.Outputs, context_.Transport, 1, &form_);
        dialog.show();
        ASSERT_TRUE(context_.Transport->CopyPreviewing()) << name;
        close(dialog);
        EXPECT_FALSE(dialog.isVisible()) << name;
        EXPECT_FALSE(context_.Transport->CopyPreviewing()) << name;
    }
    EXPECT_EQ(seq().TrackCount(), 4);  // only OK copied
}

TEST_F(TrackCommands, TheCommandsAreOfferedForTheTracksTheyFit) {
    // Track 3 plays on two channels.
    TTrack& mixed = seq().NewTrack(3);
    seq().InsertEvent(mixed, test::NoteOn(0, 4, 50, 90));
    seq().InsertEvent(mixed, test::NoteOn(10, 5, 52, 90));
    ASSERT_TRUE(seq().Track(3).IsMultiChannel());
    const struct {
        int Track;
        bool Copy, BreakUp, Strip;
    } cases[] = {
        {0, false, true, true},  // the conductor
        {1, true, false, true},
        {3, true, true, true},
    };
    for (const auto& c : cases) {
        choose(c.Track);
        EXPECT_EQ(enabled("tracksMenuCopyTrack"), c.Copy) << c.Track;
        EXPECT_EQ(enabled("tracksMenuBreakUp"), c.BreakUp) << c.Track;
        EXPECT_EQ(enabled("tracksMenuStripControls"), c.Strip) << c.Track;
    }
    // On the Tracks page the grid's row counts; its first row is the keyboard track.
    form_.ShowPage("tracks");
    form_.TracksPage()->Editor().SetCurrentTrack(1);
    EXPECT_TRUE(enabled("tracksMenuCopyTrack"));
    form_.TracksPage()->Editor().SetCurrentTrack(0);
    EXPECT_FALSE(enabled("tracksMenuCopyTrack"));
}

TEST_F(TrackCommands, CopyTrackFromTheMenuWorksOnTheChosenTrackAndRefusesTheConductor) {
    choose(0);
    form_.Action("tracksMenuCopyTrack")->trigger();
    EXPECT_EQ(seq().TrackCount(), 3);
    EXPECT_EQ(status(), "The conductor track cannot be copied");

    choose(2);
    fillDialog = [](TCopyTrackForm& dialog) { dialog.ChannelBox()->setValue(10); };
    form_.Action("tracksMenuCopyTrack")->trigger();
    ASSERT_EQ(seq().TrackCount(), 4);
    EXPECT_EQ(seq().Track(3).Name, "Copy of 2 Bass");
    EXPECT_EQ(seq().Track(3).Channel, 9);
}

TEST_F(TrackCommands, BreakingUpAsksFirstAndSplitsByChannel) {
    TTrack& mixed = seq().NewTrack(3);
    seq().InsertEvent(mixed, test::NoteOn(0, 4, 50, 90));
    seq().InsertEvent(mixed, test::NoteOn(10, 5, 52, 90));
    choose(3);
    goAhead = false;
    form_.Action("tracksMenuBreakUp")->trigger();
    EXPECT_EQ(questions, (std::vector<int>{2}));
    // Its own "don't ask again", not the format conversions'.
    EXPECT_EQ(skipFlag, &form_.Settings().SkipBreakUpUndo);
    EXPECT_EQ(seq().TrackCount(), 4);
    EXPECT_GT(seq().UndoCount(), 0);

    goAhead = true;
    context_.Transport->Loop(0, 1920);
    form_.Action("tracksMenuBreakUp")->trigger();
    EXPECT_EQ(questions.size(), 2u);
    EXPECT_EQ(context_.Transport->PlayState(), psStopped);
    // A new track per channel at the end; the broken-up track keeps no channel message.
    ASSERT_EQ(seq().TrackCount(), 6);
    std::vector<std::set<int>> channels(6);
    for (int t = 3; t < 6; ++t)
        for (const TTrackEvent* e : seq().Track(t))
            if (e->IsChannelMessage()) channels[t].insert(e->GetChannel());
    EXPECT_EQ(channels[3], std::set<int>{});
    EXPECT_EQ(channels[4], std::set<int>{4});
    EXPECT_EQ(channels[5], std::set<int>{5});
    EXPECT_EQ(seq().UndoCount(), 0);  // it cannot be undone
}

TEST_F(TrackCommands, StripControlsTakesTheLeadingControlsOfTheChosenTrack) {
    auto controls = [this](int track) {
        int n = 0;
        for (const TTrackEvent* e : seq().Track(track))
            n += (e->Status & 0xF0) == 0xB0;
        return n;
    };
    ASSERT_EQ(controls(1), 2);
    choose(1);
    form_.Action("tracksMenuStripControls")->trigger();
    EXPECT_EQ(controls(1), 0);
    EXPECT_EQ(seq().UndoCaption(), "&Undo Strip Controls");
    choose(2);  // nothing before its note
    form_.Action("tracksMenuStripControls")->trigger();
    EXPECT_EQ(status(), "The track has no controls before its first note");
    seq().Undo();
    EXPECT_EQ(controls(1), 2);
}

}  // namespace
}  // namespace cadenzo
