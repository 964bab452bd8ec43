// The XG editors without their windows: the editor state (loading on entering an editor,
// writing back on leaving, another port while editing), the bindings of the bound controls,
// the control tables against the parameter tables, the effect parameter rows and the
// envelopes.

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "apps/cadenzo/xg/Envelope.h"
#include "apps/cadenzo/xg/GridRows.h"
#include "apps/cadenzo/xg/ParamBinding.h"
#include "apps/cadenzo/xg/QS300ValueSource.h"
#include "apps/cadenzo/xg/XGControlTables.h"
#include "apps/cadenzo/xg/XGEditorState.h"
#include "apps/cadenzo/xg/XGValueSource.h"
#include "core/TrackEvent.h"
#include "seq/MidiSeq.h"
#include "tests/seq/Song.h"
#include "tests/xg/XGMessages.h"
#include "xg/QS300Edit.h"
#include "xg/XGMemory.h"

namespace cadenzo {
namespace {

using namespace test;

class TwoPorts final : public TPortDirectory {
public:
    int PortCount() const override { return 2; }
    std::string PortDisplayName(int port) const override { return "Port " + std::to_string(port); }
    const TSysExEvent* PortResetMessage(int) const override { return nullptr; }
};

// A song on two ports (port 0: part 1 volume 90; port 1 through a port event on track 2: part 1
// volume 30) with the XG memory and the editor state over it. Port 1's module has four
// insertion effects and the VL extension; port 0's has none.
struct Rig {
    TwoPorts ports;
    TMidiEnvironment env = [this] {
        TMidiEnvironment e = describingEnvironment();
        e.Ports = &ports;
        return e;
    }();
    TMidiSeq seq{env};
    std::vector<std::vector<uint8_t>> sent;
    TXGMemory memory{
        [this](const TSysExEvent& m) { sent.emplace_back(m.Bytes().begin(), m.Bytes().end()); }};
    std::vector<std::vector<uint8_t>> voicesSent;
    TQS300Edit voices{[this](std::span<const uint8_t> dump) {
        voicesSent.emplace_back(dump.begin(), dump.end());
    }};
    TXGEditorState state{seq, memory,
                         [](int port) {
                             TXGCapabilities caps;
                             if (port == 1) {
                                 caps.Effects = 4;
                                 caps.Extensions = 1;
                             }
                             return caps;
                         },
                         &voices};

    Rig() {
        TSong song;
        song.On(0).Add(std::make_unique<TSysExEvent>(xgOn, 0));
        song.Add(std::make_unique<TSysExEvent>(param(0x08, 0x00, 0x0B, {90}), 0));
        song.On(1).Note(1920, 60, 480);
        song.On(2).Port(0, 1).Add(std::make_unique<TSysExEvent>(xgOn, 0));
        song.Add(std::make_unique<TSysExEvent>(param(0x08, 0x00, 0x0B, {30}), 0));
        song.Note(1920, 62, 480);
        song.LoadInto(seq);
        state.SetPort(0);
    }
    std::vector<std::string> song(int port) {
        std::vector<std::string> texts;
        for (TTrackEvent* e : seq.SysExTrackOfPort(port))
            texts.push_back(e->Description(seq.Environment()));
        return texts;
    }
};

TEST(XGEditorState, EnteringAnEditorReadsTheSongAndLeavingWritesItBackInOneStep) {
    Rig rig;
    EXPECT_FALSE(rig.state.KeyboardPlay());
    rig.state.ActivateForm(xeMultipart);
    EXPECT_TRUE(rig.state.KeyboardPlay());
    EXPECT_EQ(rig.memory.GetValue(xtmultipart, 0x0B, 0, 0), 90);
    // From one editor to another nothing is read or written.
    rig.memory.SetValue(70, xtmultipart, 0, 0, 1, 0x0B);
    rig.memory.SetValue(20, xtmultipart, 0, 3, 1, 0x0E);
    rig.state.ActivateForm(xeSystem);
    EXPECT_EQ(rig.memory.GetValue(xtmultipart, 0x0B, 0, 0), 70);
    const int steps = rig.seq.UndoCount();
    EXPECT_TRUE(rig.state.ActivateForm(xeMain));
    EXPECT_FALSE(rig.state.KeyboardPlay());
    EXPECT_EQ(rig.seq.UndoCount(), steps + 1);
    EXPECT_EQ(rig.seq.UndoCaption(), "&Undo XG Changes");
    EXPECT_EQ(rig.song(0), (std::vector<std::string>{"XG Reset", "XG Part 1 Volume=70",
                                                     "XG Part 4 Pan=Left 44"}));
    rig.seq.Undo();
    EXPECT_EQ(rig.song(0), (std::vector<std::string>{"XG Reset", "XG Part 1 Volume=90"}));
    // Closing an editor that is not in front changes nothing; closing the one in front returns
    // to the main window.
    rig.state.ActivateForm(xeDrumSetup);
    EXPECT_FALSE(rig.state.EditorClosed(xeSystem));
    EXPECT_TRUE(rig.state.Editing());
    rig.state.EditorClosed(xeDrumSetup);
    EXPECT_FALSE(rig.state.Editing());
}

// Parts are named by what they play: a drum part by its kit, a normal part by the voice its
// bank and program select on the port.
TEST(XGEditorState, PartsAreNamedByTheirVoiceOrKit) {
    Rig rig;
    rig.state.VoiceNameOf = [](int port, int program, int msb, int lsb) -> std::string {
        if (port != 0 || msb != 0) return "?";
        if (program == 0 && lsb == 0) return "Grand Piano";
        if (program == 0 && lsb == 1) return "Grand Piano KSP";
        if (program == 24 && lsb == 0) return "Nylon Guitar";
        return "?";
    };
    rig.state.ActivateForm(xeMultipart);
    EXPECT_EQ(rig.state.PartName(0), "Part 1 - Grand Piano");
    EXPECT_EQ(rig.state.PartName(9), "Part 10 - Standard Kit");  // part mode drum setup 1
    rig.memory.SetValue(1, xtmultipart, 0, 0, 1, 0x02);          // bank LSB 1
    EXPECT_EQ(rig.state.PartName(0), "Part 1 - Grand Piano KSP");
    rig.memory.SetValue(5, xtmultipart, 0, 0, 1, 0x03);  // a program the list lacks
    EXPECT_EQ(rig.state.PartName(0), "Part 1");
    rig.memory.SetValue(25, xtmultipart, 0, 9, 1, 0x03);  // program 26: Analog Kit
    EXPECT_EQ(rig.state.PartName(9),
              "Part 10 - " + std::string(XGDrumKit(FindXGDrumKit(127, 0, 25)).Name));
    rig.memory.SetValue(0, xtmultipart, 0, 9, 1, 0x07);  // a normal part now
    EXPECT_EQ(rig.state.PartName(9), "Part 10");         // bank 127 is no voice of the list
    // A track that plays part 1 (port 0, channel 1) with a program change of its own: that is
    // the voice heard, with the part's bank where the track sets none.
    rig.memory.SetValue(0, xtmultipart, 0, 0, 1, 0x02);
    rig.seq.SetPatch(rig.seq.Track(1), 24u << 8 | 255u << 16 | 255u << 24);
    EXPECT_EQ(rig.state.PartName(0), "Part 1 - Nylon Guitar");
    EXPECT_TRUE(XGPartVoiceChanged({xtmultipart, 3, -1, 0x03, 1}));
    EXPECT_FALSE(XGPartVoiceChanged({xtmultipart, 3, -1, 0x0B, 1}));
}

// From the main window a set-up read from a file goes into the song at once and the set-up
// sent is the song's; in an editor both are the memory's.
TEST(XGEditorState, ASetUpIsReadIntoTheSongOrTheMemoryInFront) {
    Rig rig;
    const TSysExEvent dump(bulkDump(0x08, 0x02, 0x0B, {50}));
    const TSysExEvent spoiled(bulkDump(0x08, 0x03, 0x0B, {50}, true));
    const int steps = rig.seq.UndoCount();
    const TXGReadReport report = rig.state.ReadSetup({&dump, &spoiled});
    EXPECT_EQ(report.BadChecksums, std::vector<size_t>{1});
    EXPECT_EQ(rig.seq.UndoCount(), steps + 1);
    EXPECT_EQ(rig.song(0),
              (std::vector<std::string>{"XG Reset", "XG Part 1 Volume=90", "XG Part 3 Volume=50"}));
    EXPECT_EQ(rig.state.SetupToSend(), (std::vector<std::vector<uint8_t>>{
                                           {0xF0, 0x43, 0x1F, 0x4C, 0x00, 0x00, 0x7E, 0x00, 0xF7},
                                           {0xF0, 0x43, 0x1F, 0x4C, 0x08, 0x00, 0x0B, 90, 0xF7},
                                           {0xF0, 0x43, 0x1F, 0x4C, 0x08, 0x02, 0x0B, 50, 0xF7}}));
    rig.state.ActivateForm(xeSystem);
    rig.state.ReadSetup({&dump});
    rig.memory.SetValue(60, xtmultipart, 0, 0, 1, 0x0B);
    EXPECT_EQ(rig.seq.UndoCount(), steps + 1);  // not yet
    EXPECT_EQ(rig.state.SetupToSend()[1],
              (std::vector<uint8_t>{0xF0, 0x43, 0x1F, 0x4C, 0x08, 0x00, 0x0B, 60, 0xF7}));
}

TEST(XGEditorState, AnotherPortWhileEditingWritesTheOldPortAndShowsTheNew) {
    Rig rig;
    rig.state.ActivateForm(xeMultipart);
    rig.memory.SetValue(70, xtmultipart, 0, 0, 1, 0x0B);
    rig.state.SetPort(1);
    EXPECT_EQ(rig.song(0), (std::vector<std::string>{"XG Reset", "XG Part 1 Volume=70"}));
    EXPECT_EQ(rig.memory.Port(), 1);
    EXPECT_EQ(rig.memory.GetValue(xtmultipart, 0x0B, 0, 0), 30);
    EXPECT_TRUE(rig.state.Editing());
    // What is sent now goes to the new port.
    rig.sent.clear();
    rig.memory.SetValue(31, xtmultipart, 0, 0, 1, 0x0B);
    rig.state.ActivateForm(xeMain);
    EXPECT_EQ(rig.song(1), (std::vector<std::string>{"XG Reset", "XG Part 1 Volume=31"}));
    EXPECT_EQ(rig.song(0), (std::vector<std::string>{"XG Reset", "XG Part 1 Volume=70"}));
    // From the main window another port reads nothing and writes nothing.
    const int steps = rig.seq.UndoCount();
    rig.state.SetPort(0);
    EXPECT_EQ(rig.seq.UndoCount(), steps);
}

TEST(XGEditorState, TheVoicesAreReadWithTheSongAndWrittenBackAsAStepOfTheirOwn) {
    Rig rig;
    rig.state.ActivateForm(xeQS300);
    rig.voices.SelectVoice(3);
    rig.voices.SetVoiceName("Pad");
    rig.memory.SetValue(70, xtmultipart, 0, 0, 1, 0x0B);
    const int steps = rig.seq.UndoCount();
    EXPECT_TRUE(rig.state.ActivateForm(xeMain));
    EXPECT_EQ(rig.seq.UndoCount(), steps + 2);
    EXPECT_EQ(rig.seq.UndoCaption(), "&Undo QS300 Changes");
    EXPECT_EQ(rig.song(0).size(), 3u);
    // The voice goes after the port's reset, among the initial messages.
    EXPECT_EQ(rig.song(0)[1].rfind("Yamaha QS300 4 Pad", 0), 0u) << rig.song(0)[1];
    rig.seq.Undo();
    EXPECT_EQ(rig.song(0), (std::vector<std::string>{"XG Reset", "XG Part 1 Volume=70"}));
    rig.seq.Redo();
    rig.state.ActivateForm(xeQS300);
    EXPECT_TRUE(rig.voices.HasVoice(3));
    EXPECT_FALSE(rig.voices.Modified());
    // Another port while editing writes the old port's voices and reads the new port's.
    rig.voices.SelectVoice(5);
    rig.voices.SetVoiceLevel(90);
    rig.state.SetPort(1);
    EXPECT_FALSE(rig.voices.HasVoice(3));
    EXPECT_EQ(rig.song(0).size(), 4u);
}

TEST(QS300ValueSource, StoresOnlyInFrontAndNotReadOnlyAndSendsUnlessHeld) {
    Rig rig;
    TQS300ValueSource source(rig.state, rig.voices, nullptr);
    const TParamAddress cutoff = QS300ElementAddress(qeFilterCutoffFrequency);
    rig.voices.SelectElement(2);
    EXPECT_FALSE(source.Store(cutoff, 50));  // the main window is in front
    rig.state.ActivateForm(xeQS300);
    EXPECT_TRUE(source.Store(cutoff, 50));
    ASSERT_EQ(rig.voicesSent.size(), 1u);
    EXPECT_EQ(rig.voicesSent[0][QS300ElementOffset(2) + qeFilterCutoffFrequency], 50);
    // Held: edited, sent once on release; a value beyond the range is taken as its end.
    source.HoldSends(true);
    EXPECT_TRUE(source.Store(QS300ElementAddress(qeFilterResonance), 99));
    EXPECT_TRUE(source.Store(cutoff, 60));
    EXPECT_EQ(rig.voicesSent.size(), 1u);
    source.HoldSends(false);
    ASSERT_EQ(rig.voicesSent.size(), 2u);
    EXPECT_EQ(rig.voicesSent[1][QS300ElementOffset(2) + qeFilterResonance], 63);
    EXPECT_EQ(source.Value(cutoff), 60);
    EXPECT_EQ(source.Default(cutoff), 127);
    EXPECT_EQ(source.Value({QS300CommonTable, QS300LevelOffset, 1}), 80);
    rig.voices.SetReadOnly(true);
    EXPECT_FALSE(source.Accepts());
    EXPECT_FALSE(source.Store(cutoff, 10));
    EXPECT_EQ(source.Value(cutoff), 60);
}

TEST(XGEditorState, SelectionsStayWithinThePortsCounts) {
    Rig rig;
    // Port 0 has no insertion effects: the selection stays 0 and nothing else is taken.
    EXPECT_EQ(rig.state.Count(xsInsertion), 0);
    EXPECT_FALSE(rig.state.SetSelection(xsInsertion, 0));
    EXPECT_TRUE(rig.state.SetSelection(xsPart, 15));
    EXPECT_FALSE(rig.state.SetSelection(xsPart, 16));
    EXPECT_EQ(rig.state.InstanceOf(xtmultipartvl), 15);
    rig.state.SetPort(1);
    EXPECT_TRUE(rig.state.SetSelection(xsInsertion, 3));
    EXPECT_EQ(rig.state.InstanceOf(xteffect2), 3);
    rig.state.SetPort(0);
    EXPECT_EQ(rig.state.Selection(xsInsertion), 0);
    EXPECT_EQ(rig.state.Selection(xsPart), 15);
    EXPECT_FALSE(rig.state.SetDrumNote(12));
    EXPECT_TRUE(rig.state.SetDrumNote(91));
    EXPECT_EQ(XGEditorKindOfName("drum-setup"), xeDrumSetup);
    EXPECT_EQ(XGEditorKindOfName("drums"), xeMain);
}

// A bound control of a window over the rig's memory, the window in front.
struct Bound {
    Rig rig;
    TXGValueSource source{rig.state, xeMultipart, nullptr};
    Bound() {
        rig.state.ActivateForm(xeMultipart);
        rig.sent.clear();
    }
};

TEST(XGBinding, AnInvertedBarAt51Stores76) {
    Bound b;
    TXGValueSource eq(b.rig.state, xeMultiEq, nullptr);
    b.rig.state.ActivateForm(xeMultiEq);
    TParamBinding gain(eq, FindXGControl(xeMultiEq, "Gain1Bar")->Binding());
    ASSERT_TRUE(gain.Moved(51));
    EXPECT_EQ(b.rig.memory.GetValue(xtmultieq, 0x01), 76);
    EXPECT_EQ(b.rig.sent.back(),
              (std::vector<uint8_t>{0xF0, 0x43, 0x1F, 0x4C, 0x02, 0x40, 0x01, 76, 0xF7}));
    EXPECT_EQ(gain.Position(), 51);
    EXPECT_EQ(gain.Text(), "12dB");
}

TEST(XGBinding, DResetsToTheDefaultAndSendsIt) {
    Bound b;
    b.rig.state.SetSelection(xsPart, 2);
    TParamBinding volume(b.source, FindXGControl(xeMultipart, "VolumeBar")->Binding());
    volume.Moved(40);
    ASSERT_TRUE(volume.ResetToDefault());
    EXPECT_EQ(b.rig.memory.GetValue(xtmultipart, 0x0B, 0, 2), 100);
    EXPECT_EQ(b.rig.sent.back(),
              (std::vector<uint8_t>{0xF0, 0x43, 0x1F, 0x4C, 0x08, 0x02, 0x0B, 100, 0xF7}));
}

TEST(XGBinding, StoresNothingWhileRefreshingDisplayOnlyOrOutOfFront) {
    Bound b;
    TParamBinding volume(b.source, FindXGControl(xeMultipart, "VolumeBar")->Binding());
    volume.Refresh([&](int position) {
        EXPECT_EQ(position, 90);
        EXPECT_FALSE(volume.Moved(10));  // the widget reports the move the refresh made
    });
    TBoundParam displayOnly = volume.Bound();
    displayOnly.InputOnly = true;
    TParamBinding shown(b.source, displayOnly);
    EXPECT_FALSE(shown.Moved(10));
    EXPECT_FALSE(shown.ResetToDefault());
    // Another window in front: this window's controls take no edits.
    b.rig.state.ActivateForm(xeSystem);
    EXPECT_FALSE(volume.Moved(10));
    EXPECT_TRUE(b.rig.sent.empty());
    EXPECT_EQ(b.rig.memory.GetValue(xtmultipart, 0x0B, 0, 0), 90);
}

TEST(XGBinding, DetuneAndMasterTuneTravelAsNibbles) {
    Bound b;
    TParamBinding detune(b.source, FindXGControl(xeMultipart, "DetuneBar")->Binding());
    ASSERT_TRUE(detune.Moved(0x8A));
    EXPECT_EQ(b.rig.sent.back(),
              (std::vector<uint8_t>{0xF0, 0x43, 0x1F, 0x4C, 0x08, 0x00, 0x09, 0x08, 0x0A, 0xF7}));
    EXPECT_EQ(detune.Text(), "1.0 Hz");
    TXGValueSource system(b.rig.state, xeSystem, nullptr);
    b.rig.state.ActivateForm(xeSystem);
    TParamBinding tune(system, FindXGControl(xeSystem, "MasterTuneBar")->Binding());
    EXPECT_EQ(tune.Position(), 1024);
    EXPECT_EQ(tune.Text(), "0 cents");
    ASSERT_TRUE(tune.Moved(1034));
    EXPECT_EQ(b.rig.sent.back(), (std::vector<uint8_t>{0xF0, 0x43, 0x1F, 0x4C, 0x00, 0x00, 0x00,
                                                       0x00, 0x04, 0x00, 0x0A, 0xF7}));
    EXPECT_EQ(tune.Text(), "+1 cents");
}

TEST(XGBinding, AControlHearsOnlyItsOwnPartAndValue) {
    Bound b;
    std::vector<TValueChange> heard;
    auto subscription = b.source.Subscribe([&](const TValueChange& c) { heard.push_back(c); });
    TParamBinding volume(b.source, FindXGControl(xeMultipart, "VolumeBar")->Binding());
    TParamBinding pan(b.source, FindXGControl(xeMultipart, "PanBar")->Binding());
    b.rig.memory.SetValue(20, xtmultipart, 0, 1, 1, 0x0B);  // part 2: not shown
    EXPECT_TRUE(heard.empty());
    b.rig.memory.SetValue(20, xtmultipart, 0, 0, 1, 0x0B);
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_TRUE(volume.Touches(heard[0]));
    EXPECT_FALSE(pan.Touches(heard[0]));
    // Another part shown: everything is to be shown anew.
    b.rig.state.SetSelection(xsPart, 1);
    ASSERT_EQ(heard.size(), 2u);
    EXPECT_TRUE(pan.Touches(heard[1]));
    EXPECT_EQ(volume.Value(), 20);
}

TEST(XGBinding, ReceiveChannelAndChoices) {
    EXPECT_EQ(ReceiveChannelOf(3, 7).Enabled, true);
    EXPECT_EQ(ReceiveChannelOf(3, 7).Channel, 4);
    EXPECT_EQ(ReceiveChannelOf(127, 7).Enabled, false);
    EXPECT_EQ(ReceiveChannelOf(127, 7).Channel, 8);
    EXPECT_EQ(ReceiveChannelEnabledValue(true, 7), 7);
    EXPECT_EQ(ReceiveChannelEnabledValue(true, 20), 4);  // a second port's part: its channel
    EXPECT_EQ(ReceiveChannelEnabledValue(false, 7), 127);
    Bound b;
    const TXGControlRow& filter = *FindXGControl(xeMultipart, "NoteFilterBox");
    TParamBinding box(b.source, filter.Binding());
    std::vector<int> values;
    for (const auto& [value, text] : XGRuleChoices(filter))
        values.push_back(value);
    box.SetChoices(values);
    EXPECT_EQ(box.Position(), 16);  // "Thru"
    box.Moved(2);
    EXPECT_EQ(b.rig.memory.GetValue(xtmultipartvl, 0x02, 0, 0), 2);
    EXPECT_EQ(box.PositionOf(99), -1);
}

// Every bound control against the parameter tables: a parameter at its block and position,
// of the control's size, and only values the parameter can take in the control's range.
// The mixer's strips bind the parameters a musician mixes with.
TEST(XGControlTables, TheMixerStripBindsTheMixParameters) {
    const struct {
        const char* row;
        const char* parameter;
    } cases[] = {
        {"VolumeBar", "Volume"},
        {"PanBar", "Pan"},
        {"ReverbBar", "Reverb Send"},
        {"ChorusBar", "Chorus Send"},
        {"VariationBar", "Variation Send"},
        {"CutoffBar", "Filter Cutoff Frequency"},
        {"ResonanceBar", "Filter Resonance"},
        {"AttackBar", "EG Attack Time"},
        {"ReleaseBar", "EG Release Time"},
    };
    ASSERT_EQ(XGControlRows(xeMixer).size(), std::size(cases));
    for (const auto& c : cases) {
        const TXGControlRow* row = FindXGControl(xeMixer, c.row);
        ASSERT_NE(row, nullptr) << c.row;
        EXPECT_EQ(row->Block, xtmultipart);
        EXPECT_STREQ(XGParam(row->Block, row->Position)->Name, c.parameter);
    }
    EXPECT_EQ(XGEditorKindOfName("mixer"), xeMixer);
}

TEST(XGControlTables, EveryBindingMatchesTheParameterTables) {
    TXGMemory memory;
    TXGCapabilities caps;
    caps.Effects = 1;
    caps.ADParts = 1;
    caps.Extensions = 3;
    memory.SetPort(0, caps);
    for (int form = xeSystem; form <= XGEditorKindCount; ++form) {
        std::set<std::string> names;
        for (const TXGControlRow& row : XGControlRows(static_cast<TXGEditorKind>(form))) {
            SCOPED_TRACE(std::string(XGEditorCaption(static_cast<TXGEditorKind>(form))) + " " +
                         row.Name);
            EXPECT_TRUE(names.insert(row.Name).second) << "named twice";
            const XGParamInfo* param = XGParam(row.Block, row.Position);
            ASSERT_NE(param, nullptr);
            EXPECT_NE(param->Kind, xkNone);
            EXPECT_NE(*param->Name, '\0');
            EXPECT_EQ(XGKindSize(param->Kind), row.Size);
            int low = 0, high = 0;
            ASSERT_TRUE(memory.ValueRange({row.Block, 0, 13, row.Position}, low, high));
            if (row.Size == 4) {  // Master Tune: a 16-bit number in four nibbles
                low = 0;
                high = 0xFFFF;
            }
            EXPECT_LE(low, row.LowestValue());
            EXPECT_GE(high, row.HighestValue());
            EXPECT_LE(row.Min, row.Max);
            EXPECT_TRUE(row.Rule >= 0 && row.Rule < XGRuleCount);
        }
    }
    // The two rows the windows bind differently from a first reading: the resonance bar edits
    // the resonance, and the HPF depth bar a controller's HPF depth.
    EXPECT_STREQ(XGParam(xtmultipart, FindXGControl(xeMultipart, "ResonanceBar")->Position)->Name,
                 "Filter Resonance");
    EXPECT_STREQ(XGParam(xtmultipartadd, FindXGControl(xeMultipart, "HPFCDBar")->Position)->Name,
                 "MW HPF Control Depth");
}

TEST(XGControlTables, TheControllerPageFollowsTheSource) {
    const char* const depths[XGControllerDepthCount] = {"Pitch Control",     "Filter Control",
                                                        "Amplitude Control", "LFO PMOD Depth",
                                                        "LFO FMOD Depth",    "LFO AMOD Depth"};
    for (int s = 0; s < XGControllerSourceCount; ++s) {
        const auto source = static_cast<TXGControllerSource>(s);
        const std::string name = XGControllerSourceName(source);
        for (int d = 0; d < XGControllerDepthCount; ++d)
            EXPECT_EQ(XGParam(xtmultipart, XGControllerDepthPosition(source, d))->Name,
                      name + " " + depths[d]);
        // "Bend HPF Control Depth " and "AC2 HPF Control Depth " end in a blank in the tables.
        const std::string hpf = XGParam(xtmultipartadd, XGControllerHPFPosition(source))->Name;
        EXPECT_EQ(hpf.substr(0, hpf.find_last_not_of(' ') + 1),
                  (source == xcsBend ? std::string("Bend") : name) + " HPF Control Depth");
    }
    EXPECT_STREQ(XGParam(xtmultipart, XGControllerNumberPosition(xcsAC2))->Name,
                 "AC2 Controller Number");
    EXPECT_EQ(XGControllerNumberPosition(xcsCAT), -1);
    EXPECT_STREQ(XGParam(xteffect2, XGControlDepthPosition(e2insertion, 4))->Name,
                 "AC2 Control Depth");
    EXPECT_STREQ(XGParam(xteffect1, XGControlDepthPosition(e1variation, 0))->Name,
                 "MW Variation Control Depth");
}

TEST(EffectParamRows, RowsOfTheCurrentTypeStoreThroughTheirSlots) {
    Bound b;
    TXGValueSource effects(b.rig.state, xeEffect1, nullptr);
    b.rig.state.ActivateForm(xeEffect1);
    TEffectParamRows variation(effects, e1variation);
    // DELAY L,C,R: parameters 1-7, 10 and 13-16.
    ASSERT_EQ(variation.Count(), 12);
    EXPECT_EQ(variation.Name(0), "Lch Delay");
    EXPECT_EQ(variation.ParamNumber(7), 10);
    EXPECT_EQ(variation.Max(0), 14860);
    EXPECT_TRUE(variation.IsDefault(0));
    EXPECT_EQ(variation.Text(0), "333.3 ms");
    // The slider: proportional, never below the minimum.
    EXPECT_EQ(variation.ValueAtFraction(0, 0), 1);
    EXPECT_EQ(variation.ValueAtFraction(0, -0.5), 1);
    EXPECT_EQ(variation.ValueAtFraction(0, 1), 14860);
    EXPECT_EQ(variation.ValueAtFraction(4, 0.5), 64);
    b.rig.sent.clear();
    ASSERT_TRUE(variation.Store(0, 1000));
    EXPECT_EQ(b.rig.sent.back(), (std::vector<uint8_t>{0xF0, 0x43, 0x1F, 0x4C, 0x02, 0x01, 0x42,
                                                       1000 >> 7, 1000 & 0x7F, 0xF7}));
    EXPECT_FALSE(variation.IsDefault(0));
    EXPECT_FALSE(variation.Store(0, 0));  // below the minimum
    EXPECT_TRUE(variation.Step(0, -5));
    EXPECT_EQ(variation.Value(0), 995);
    EXPECT_TRUE(variation.Reset(0));
    EXPECT_EQ(variation.Value(0), 3333);
    // Another type: its rows.
    b.rig.memory.SetEffectType(e1variation, 0, 18);  // DISTORTION
    EXPECT_EQ(variation.Name(0), "Drive");
    EXPECT_EQ(variation.Count(), 10);
}

TEST(EffectParamRows, AnInsertionEffectOfTwoByteTypeUsesTheTwoBytePositions) {
    Bound b;
    b.rig.state.SetPort(1);
    b.rig.state.SetSelection(xsInsertion, 2);
    TXGValueSource insertion(b.rig.state, xeEffect2, nullptr);
    b.rig.state.ActivateForm(xeEffect2);
    TEffectParamRows rows(insertion, e2insertion);
    b.rig.memory.SetEffectType(e2insertion, 2, 12);  // DELAY L,C,R: two-byte parameters
    b.rig.sent.clear();
    ASSERT_TRUE(rows.Store(0, 200));
    EXPECT_EQ(b.rig.sent.back(),
              (std::vector<uint8_t>{0xF0, 0x43, 0x1F, 0x4C, 0x03, 0x02, 0x30, 1, 200 - 128, 0xF7}));
    // A port without insertion effects has no rows.
    b.rig.state.SetPort(0);
    EXPECT_EQ(rows.Count(), 0);
}

TEST(Envelope, ARateShortensItsSegmentAsItRisesAndEveryValueKeepsItsRange) {
    const TParamAddress attack{1, 0, 1}, level{1, 1, 1};
    TEnvelope envelope({{attack, level},
                        {"Attack", "Level"},
                        0,
                        {{-1, -1, 0}, {0, 1, 0}},
                        {63, 127},
                        {true, false}});
    envelope.Load({63, 64});
    const double fastest = envelope.PointAt(1).X;
    envelope.Load({0, 64});
    EXPECT_GT(envelope.PointAt(1).X, fastest);
    // Dragged far right and up: the slowest rate, not beyond; the level at its top.
    envelope.Drag(1, {5.0, 5.0});
    EXPECT_EQ(envelope.Values(), (std::vector<int>{0, 127}));
    envelope.Drag(1, {0.0, 0.5});
    EXPECT_EQ(envelope.Values()[0], 63);
    // Right makes the segment longer: a lower rate.
    envelope.Nudge(1, 1, 0);
    EXPECT_EQ(envelope.Values()[0], 62);
    envelope.Load({63, 64});
    envelope.Nudge(1, -1, 0);
    EXPECT_EQ(envelope.Values()[0], 63);
}

TEST(Envelope, DraggingChangesTheParametersAndOnlyChangesAreTaken) {
    TEnvelope amplitude(PartAmplitudeEnvelope());
    amplitude.Load({64, 64, 64});
    const TUnitPoint peak = amplitude.PointAt(1);
    EXPECT_EQ(amplitude.HitTest({peak.X + 0.01, peak.Y}, 0.05), 1);
    EXPECT_EQ(amplitude.HitTest({0, 0}, 0.05), -1);  // the start has nothing to move
    amplitude.Drag(1, {peak.X + 0.1, 0.2});          // the level of the peak is fixed
    EXPECT_GT(amplitude.Values()[0], 64);
    EXPECT_EQ(amplitude.PointAt(1).Y, 1.0);
    // The release end follows the attack; its own time is unchanged.
    EXPECT_EQ(amplitude.Values()[2], 64);
    EXPECT_EQ(amplitude.TakeChanges(), std::vector<int>{0});
    EXPECT_TRUE(amplitude.TakeChanges().empty());
    amplitude.Drag(1, {-5, 0});
    EXPECT_EQ(amplitude.Values()[0], 0);
    amplitude.Drag(1, {5, 0});
    EXPECT_EQ(amplitude.Values()[0], 127);
    // Every point fits: the last one at most at 1.
    EXPECT_LE(amplitude.PointAt(amplitude.PointCount() - 1).X, 1.0);

    TEnvelope pitch(PartPitchEnvelope());
    pitch.Load({64, 64, 64, 64});
    pitch.Drag(0, {0, 1});   // the initial level
    pitch.Nudge(3, -4, 10);  // release time and level
    EXPECT_EQ(pitch.Values(), (std::vector<int>{127, 64, 74, 60}));
    EXPECT_EQ(pitch.TakeChanges(), (std::vector<int>{0, 2, 3}));
}

}  // namespace
}  // namespace cadenzo
