#include "apps/seqwidgets/TrackPropertyDlg.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QSpinBox>
#include <QTemporaryDir>
#include <fstream>

#include "apps/seqwidgets/MidiTimeEdit.h"
#include "apps/widgets/RPNGrid.h"
#include "platform/midi/CaptureDevice.h"
#include "play/MidiOutputs.h"
#include "seq/MidiSeq.h"
#include "tests/seq/Song.h"

namespace cadenzo {
namespace {

TEST(ChannelModes, TheBoxesNameAModeOnlyInTheirPairs) {
    struct {
        bool omniOff, omniOn, mono, poly;
        int mode;
    } cases[] = {
        {false, false, false, false, 0}, {false, true, false, true, 1},
        {false, true, true, false, 2},   {true, false, false, true, 3},
        {true, false, true, false, 4},   {true, true, true, true, -1},
        {false, false, true, false, -1}, {true, true, false, false, -1},
    };
    for (const auto& c : cases) {
        TChannelModes m;
        m.OmniOff = c.omniOff, m.OmniOn = c.omniOn, m.MonoOn = c.mono, m.PolyOn = c.poly;
        EXPECT_EQ(m.ModeIndex(), c.mode) << c.omniOff << c.omniOn << c.mono << c.poly;
        if (c.mode >= 0) {
            const TChannelModes back = TChannelModes::OfMode(c.mode);
            EXPECT_EQ(back.ModeIndex(), c.mode);
        }
    }
    EXPECT_EQ(ChannelModeNames()[4], "Mode 4 - Omni Off / Mono");
}

class TrackProperties : public testing::Test {
protected:
    TrackProperties() {
        test::TSong song;
        // Track 1: notes 64 and 60 (a note-on of velocity 0 ends each), volume, poly mode on.
        song.On(1).Name("Lead").Control(0, 127, 0).Control(0, 7, 100);
        song.Add(test::NoteOn(10, 0, 64, 90)).Add(test::NoteOn(100, 0, 64, 0));
        song.Add(test::NoteOn(110, 0, 60, 90)).Add(test::NoteOff(200, 0, 60, 0));
        // Track 2 plays on two channels.
        song.On(2).Channel(1).Note(0, 40, 10).Channel(2).Note(20, 41, 10);
        song.LoadInto(seq_);
    }
    TMidiOutputs outputs_;
    TMidiSeq seq_;
};

TEST_F(TrackProperties, CountsTheEventsByKind) {
    const QStringList summary = EventSummary(seq_.Track(1));
    EXPECT_EQ(summary, (QStringList{QString("%1 Total Events").arg(seq_.Track(1).Count()),
                                    "    3 Note On Messages", "    2 Note On Velocity>0",
                                    "    1 Note On Velocity=0 (Off)", "    1 Note Off Messages",
                                    "    2 Control Messages", "    2 MetaEvents"}));
}

TEST_F(TrackProperties, TheBaseNoteListStartsWithTheNotesTheTrackPlays) {
    const std::vector<int> order = BaseNoteOrder(seq_.Track(1));
    ASSERT_EQ(order.size(), 128u);
    EXPECT_EQ(order[0], 60);
    EXPECT_EQ(order[1], 64);
    EXPECT_EQ(order[2], 0);
    EXPECT_EQ(order[127], 127);
}

TEST_F(TrackProperties, PagesFollowTheTrack) {
    TTrackPropertyDlg lead(seq_, outputs_, nullptr, 1);
    EXPECT_EQ(lead.windowTitle(), "Track Properties");
    EXPECT_EQ(lead.Pages(), (QStringList{"Description", "Port/Channel", "Channel Mode",
                                         "Voice/Patch/Preset...", "RPN", "NRPN", "Event Summary"}));
    EXPECT_EQ(lead.PageControl().tabText(lead.PageControl().currentIndex()), "Description");

    ASSERT_TRUE(seq_.Track(2).IsMultiChannel());
    TTrackPropertyDlg multi(seq_, outputs_, nullptr, 2, "Event Summary");
    EXPECT_EQ(multi.Pages(),
              (QStringList{"Description", "Voice/Patch/Preset...", "NRPN", "Event Summary"}));
    EXPECT_EQ(multi.PageControl().tabText(multi.PageControl().currentIndex()), "Event Summary");

    TTrackPropertyDlg keyboard(seq_, outputs_, nullptr, 0, "Event Summary");
    EXPECT_EQ(keyboard.windowTitle(), "Keyboard Track Properties");
    EXPECT_EQ(keyboard.PageControl().tabText(keyboard.PageControl().currentIndex()), "Keyboard");
    // It sends only its voice: no pages whose values it could not keep.
    EXPECT_EQ(keyboard.Pages(),
              (QStringList{"Keyboard", "Description", "Port/Channel", "Voice/Patch/Preset..."}));

    seq_.Track(1).States |= tsHasSettings;
    TTrackPropertyDlg settings(seq_, outputs_, nullptr, 1);
    EXPECT_TRUE(settings.Pages().contains("Real Time"));
    EXPECT_EQ(settings.BaseNoteBox().itemText(0),
              "60-" + QString::fromStdString(seq_.Environment().Display.NoteName(60)));
}

// The keyboard page's transpose switches edit the key map's, given; OK writes them.
TEST_F(TrackProperties, TheKeyboardPageEditsTheKeyMapsTransposeSwitches) {
    bool transpose = false, sync = true;
    TTrackPropertyDlg keyboard(seq_, outputs_, nullptr, 0);
    QCheckBox* enabledBox = nullptr;
    QCheckBox* syncBox = nullptr;
    for (QCheckBox* box : keyboard.findChildren<QCheckBox*>()) {
        if (box->text() == "Transpose Enabled") enabledBox = box;
        if (box->text() == "Transpose Sync Enabled") syncBox = box;
    }
    ASSERT_TRUE(enabledBox && syncBox);
    EXPECT_FALSE(enabledBox->isEnabled());  // nothing to edit yet
    keyboard.SetKeyboardSwitches({&transpose, &sync});
    ASSERT_TRUE(enabledBox->isEnabled());
    EXPECT_TRUE(syncBox->isChecked());
    enabledBox->setChecked(true);
    syncBox->setChecked(false);
    keyboard.accept();
    EXPECT_TRUE(transpose);
    EXPECT_FALSE(sync);
}

TEST_F(TrackProperties, ModesShowFromTheSetupAndTheComboSetsThePair) {
    TTrackPropertyDlg dialog(seq_, outputs_, nullptr, 1);
    EXPECT_TRUE(dialog.ModeBox(127).isChecked());
    EXPECT_EQ(dialog.ModeBox().currentIndex(), -1);  // Poly alone is no mode
    dialog.ModeBox(124).setChecked(true);
    EXPECT_EQ(dialog.ModeBox().currentText(), "Mode 3 - Omni Off / Poly");
    dialog.ModeBox(126).setChecked(true);
    dialog.ModeBox(125).setChecked(true);
    EXPECT_EQ(dialog.ModeBox().currentIndex(), -1);
    dialog.ModeBox().activated(4);
    EXPECT_TRUE(dialog.ModeBox(124).isChecked() && dialog.ModeBox(126).isChecked());
    EXPECT_FALSE(dialog.ModeBox(125).isChecked() || dialog.ModeBox(127).isChecked());
    EXPECT_EQ(dialog.ModeBox().currentText(), "Mode 4 - Omni Off / Mono");
}

TEST_F(TrackProperties, OkIsOneUndoStepAndCancelChangesNothing) {
    TTrack& lead = seq_.Track(1);
    const int undoBefore = seq_.UndoCount();
    {
        TTrackPropertyDlg dialog(seq_, outputs_, nullptr, 1);
        dialog.NameEdit().setText("Solo");
        dialog.ModeBox(127).setChecked(false);
        dialog.ChannelBox().setValue(5);
        dialog.ProgramBox().setValue(30);
        dialog.reject();
    }
    EXPECT_EQ(lead.Name, "Lead");
    EXPECT_EQ(seq_.UndoCount(), undoBefore);

    TTrackPropertyDlg dialog(seq_, outputs_, nullptr, 1);
    dialog.NameEdit().setText("Solo");
    dialog.ModeBox(127).setChecked(false);
    dialog.ModeBox(126).setChecked(true);
    dialog.MonoChannelsBox().setValue(3);
    dialog.ChannelBox().setValue(5);
    dialog.ProgramBox().setValue(30);
    dialog.RPNGrid().ChooseParameter(0, false);
    dialog.RPNGrid().EnterValue(0, 3, "12");
    dialog.accept();
    EXPECT_EQ(lead.Name, "Solo");
    EXPECT_EQ(lead.Channel, 4);
    EXPECT_EQ(seq_.GetSetupValue(lead, 127), -1);
    EXPECT_EQ(seq_.GetSetupValue(lead, 126), 3);
    EXPECT_EQ(seq_.GetSetupValue(lead, ckProgramChange), 30);
    EXPECT_EQ(lead.Params.RPN.Entries, std::vector<uint32_t>{TPNList::Pack(0, 0, 12, 129)});
    EXPECT_EQ(seq_.UndoCount(), undoBefore + 1);
    EXPECT_EQ(seq_.LastCommand()->Kind, ukSetTrackProperties);

    seq_.Undo();
    EXPECT_EQ(lead.Name, "Lead");
    EXPECT_EQ(lead.Channel, 0);
    EXPECT_EQ(seq_.GetSetupValue(lead, 127), 0);
    EXPECT_EQ(seq_.GetSetupValue(lead, 126), -1);
    EXPECT_EQ(seq_.GetSetupValue(lead, ckProgramChange), -1);
    EXPECT_TRUE(lead.Params.RPN.Entries.empty());
}

// Two open ports, each a capture device: what the dialog sends can be read back.
class TrackPropertiesOnPorts : public testing::Test {
protected:
    TrackPropertiesOnPorts() {
        std::vector<std::unique_ptr<TMidiDevice>> devices;
        for (int port : {0, 1})
            devices.push_back(std::make_unique<TCaptureDevice>(capture(port).toStdString()));
        outputs_.Rebuild(std::move(devices), TOutputSettings{});
        outputs_.OpenAll();
    }
    QString capture(int port) const { return dir_.filePath(QString("port%1.txt").arg(port)); }
    // The messages a port received, as "b0 00 00", in order.
    std::vector<std::string> sent(int port) const {
        std::vector<std::string> lines;
        std::ifstream in(capture(port).toStdString());
        for (std::string line; std::getline(in, line);)
            lines.push_back(line.substr(line.find(' ') + 1));  // without the time
        return lines;
    }

    QTemporaryDir dir_;
    TMidiOutputs outputs_;
    TMidiSeq seq_;
};

// OK with nothing touched changes nothing, also where the dialog cannot show the track's value
// as it is: a track without a channel (the box shows 1), a port beyond the listed ones, loop
// points between the ticks of a song at 480 a quarter (they are kept at 768 a quarter) on a
// track without a snap of its own (the page shows the default one).
TEST_F(TrackPropertiesOnPorts, OkWithNothingTouchedLeavesTheTrackAsItWas) {
    test::TSong song(480);
    song.On(1).Name("Words").Text(0, mtText, "nothing to play");
    song.On(2).Port(0, 3).Note(0, 60, 480);
    song.On(3).Channel(1).Note(0, 62, 480);
    song.LoadInto(seq_);
    TTrack& looped = seq_.Track(3);
    looped.States |= tsHasSettings;
    looped.RealTime.LoopStart = 1001;
    looped.RealTime.LoopEnd = 2003;
    TKeyboardTrack& keyboard = seq_.KeyboardTrack();
    keyboard.Port = 3;
    const uint8_t keyboardChannel = keyboard.Channel;
    const std::vector<uint8_t> before = seq_.SaveBytes();
    ASSERT_EQ(seq_.Track(1).Channel, NoChannel);
    ASSERT_EQ(seq_.Track(2).Port, 3);

    const QString listed = QString::fromStdString(outputs_.PortDisplayNames()[0]);
    const struct {
        int track;
        QString port;  // as the port box shows it
    } cases[] = {{1, listed}, {2, "3"}, {3, listed}, {0, "3"}};
    for (const auto& c : cases) {
        TTrackPropertyDlg dialog(seq_, outputs_, nullptr, c.track);
        EXPECT_EQ(dialog.PortBox().currentText(), c.port) << c.track;
        dialog.accept();
        EXPECT_EQ(seq_.SaveBytes(), before) << c.track;
    }
    EXPECT_EQ(seq_.Track(1).Channel, NoChannel);
    EXPECT_EQ(seq_.Track(2).Port, 3);
    EXPECT_EQ(looped.RealTime.LoopStart, 1001);
    EXPECT_EQ(looped.RealTime.LoopEnd, 2003);
    EXPECT_EQ(keyboard.Port, 3);
    EXPECT_EQ(keyboard.Channel, keyboardChannel);
    EXPECT_EQ(seq_.UndoCount(), 0);
    EXPECT_FALSE(seq_.Modified);
    EXPECT_TRUE(sent(0).empty());
    EXPECT_TRUE(sent(1).empty());
}

// A port beyond the listed ones stays the track's when the user looks at another and comes
// back to it.
TEST_F(TrackPropertiesOnPorts, APortBeyondTheListedOnesIsKeptWhenChosenAgain) {
    test::TSong song(480);
    song.On(1).Port(0, 3).Note(0, 60, 480);
    song.LoadInto(seq_);
    seq_.KeyboardTrack().Port = 3;
    for (int track : {1, 0}) {
        TTrackPropertyDlg dialog(seq_, outputs_, nullptr, track);
        QComboBox& ports = dialog.PortBox();
        ports.setCurrentIndex(0);
        ports.setCurrentIndex(ports.findText("3"));
        dialog.accept();
    }
    EXPECT_EQ(seq_.Track(1).Port, 3);
    EXPECT_EQ(seq_.KeyboardTrack().Port, 3);
}

// A loop point typed at 480 a quarter is stored on the 768 grid so that it comes back as typed.
TEST_F(TrackPropertiesOnPorts, ALoopPointTypedAtAnotherDivisionComesBackAsTyped) {
    test::TSong song(480);
    song.On(1).Note(0, 60, 480);
    song.LoadInto(seq_);
    seq_.Track(1).States |= tsHasSettings;
    for (const int32_t typed : {2, 626, 1919}) {
        {
            TTrackPropertyDlg dialog(seq_, outputs_, nullptr, 1);
            dialog.LoopStartEdit().SetTime(typed);
            dialog.LoopEndEdit().SetTime(typed + 1);
            dialog.accept();
        }
        TTrackPropertyDlg again(seq_, outputs_, nullptr, 1);
        EXPECT_EQ(again.LoopStartEdit().Time(), typed);
        EXPECT_EQ(again.LoopEndEdit().Time(), typed + 1);
    }
}

// A voice changed in the dialog sounds on OK on the track's port and channel as the voice
// chooser plays it: bank select MSB and LSB (0 where the patch sets none), then the program.
// With the ports closed nothing is sent, and the voice is kept all the same.
TEST_F(TrackPropertiesOnPorts, AChangedVoiceIsSentOnOk) {
    test::TSong song(480);
    song.On(1).Port(0, 1).Channel(4).Note(0, 60, 480);
    song.LoadInto(seq_);
    seq_.KeyboardTrack().Port = 0;
    seq_.KeyboardTrack().Channel = 2;
    const struct {
        int track, port;
        std::vector<std::string> sent;
    } cases[] = {{1, 1, {"b4 00 00", "b4 20 00", "c4 1e"}},
                 {0, 0, {"b2 00 00", "b2 20 00", "c2 1e"}}};
    for (const auto& c : cases) {
        TTrackPropertyDlg dialog(seq_, outputs_, nullptr, c.track);
        dialog.ProgramBox().setValue(30);
        dialog.accept();
        EXPECT_EQ(sent(c.port), c.sent) << c.track;
    }
    outputs_.CloseAll();
    TTrackPropertyDlg dialog(seq_, outputs_, nullptr, 1);
    dialog.ProgramBox().setValue(31);
    dialog.accept();
    EXPECT_EQ(sent(1).size(), 3u);
    EXPECT_EQ(seq_.GetSetupValue(seq_.Track(1), ckProgramChange), 31);
}

TEST(RPNGrid, ThePendingRowBecomesAnEntryWhenComplete) {
    TRPNGrid grid;
    int changes = 0;
    QObject::connect(&grid, &TRPNGrid::changed, [&] { ++changes; });
    EXPECT_TRUE(grid.EnterValue(0, 1, "0"));
    EXPECT_FALSE(grid.EnterValue(0, 2, "128"));
    EXPECT_FALSE(grid.EnterValue(0, 2, "x"));
    EXPECT_TRUE(grid.EnterValue(0, 2, "$01"));
    EXPECT_TRUE(grid.List().Entries.empty());
    EXPECT_TRUE(grid.EnterValue(0, 3, "64"));
    EXPECT_EQ(grid.List().Entries, std::vector<uint32_t>{TPNList::Pack(0, 1, 64, 129)});
    EXPECT_EQ(grid.PendingEntry(), TPNList::EmptyEntry);
    EXPECT_EQ(grid.rowCount(), 2);
    EXPECT_EQ(changes, 3);

    // A number MSB of 127 never completes.
    grid.EnterValue(1, 1, "127");
    grid.EnterValue(1, 2, "0");
    grid.EnterValue(1, 3, "1");
    EXPECT_EQ(grid.List().Entries.size(), 1u);

    grid.EnterValue(0, 4, "5");
    EXPECT_EQ(grid.item(0, 5)->text(), "8197");  // 64 * 128 + 5
    grid.SetHexadecimal(true);
    EXPECT_EQ(grid.item(0, 3)->text(), "$40");
    EXPECT_EQ(grid.item(0, 5)->text(), "$2005");
    EXPECT_EQ(grid.item(1, 0)->text(), "");  // the pending row has no number

    // Choosing a parameter by note sets only the number MSB: with the pending LSB and data
    // typed above the entry is complete.
    grid.ChooseParameter(20 * 128 + 5, true);
    ASSERT_EQ(grid.List().Entries.size(), 2u);
    EXPECT_EQ(grid.List().Entries[1], TPNList::Pack(20, 0, 1, 129));
    EXPECT_TRUE(grid.MoveEntry(1, 0));
    EXPECT_EQ(grid.List().Entries[0], TPNList::Pack(20, 0, 1, 129));
    EXPECT_TRUE(grid.DeleteEntry(0));
    EXPECT_TRUE(grid.DeleteEntry(0));
    EXPECT_FALSE(grid.DeleteEntry(0));  // the pending row is no entry
    EXPECT_TRUE(grid.List().Entries.empty());
}

}  // namespace
}  // namespace cadenzo
