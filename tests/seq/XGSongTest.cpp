#include "seq/XGSong.h"

#include <gtest/gtest.h>

#include <memory>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "core/TrackEvent.h"
#include "seq/MidiSeq.h"
#include "tests/seq/Song.h"
#include "tests/xg/XGMessages.h"
#include "xg/XGMemory.h"

namespace cadenzo {
namespace {

using namespace test;

// A song with the messages at tick 0 of the conductor track and one note on track 1 later,
// and the memory of its port 0.
struct Rig {
    TMidiSeq seq{describingEnvironment()};
    std::vector<std::string> sent;
    TXGMemory xg{
        [this](const TSysExEvent& m) { sent.push_back(m.Description(seq.Environment())); }};

    explicit Rig(const std::vector<std::vector<uint8_t>>& messages, TXGCapabilities caps = {},
                 int32_t firstNote = 1920) {
        TSong song;
        song.On(0);
        for (const auto& m : messages)
            song.Add(std::make_unique<TSysExEvent>(m, 0));
        song.On(1).Note(firstNote, 60, 480);
        song.LoadInto(seq);
        xg.SetPort(0, caps);
        LoadXGFromSong(seq, xg);
    }
    // The port's system exclusive as the event list reads it.
    std::vector<std::string> song() {
        std::vector<std::string> texts;
        for (TTrackEvent* e : seq.SysExTrackOfPort(0))
            texts.push_back(e->Description(seq.Environment()));
        return texts;
    }
};

struct WriteCase {
    const char* name;
    std::vector<std::vector<uint8_t>> song;
    TXGCapabilities caps;
    std::function<void(TXGMemory&)> edit;
    std::vector<std::string> expected;
};

class XGWriteBack : public ::testing::TestWithParam<WriteCase> {};

TEST_P(XGWriteBack, LeavingTheEditorWritesOnlyWhatDiffers) {
    const WriteCase& c = GetParam();
    Rig rig(c.song, c.caps);
    LoadXGFromSong(rig.seq, rig.xg);
    c.edit(rig.xg);
    FlushXG(rig.seq, rig.xg);
    EXPECT_EQ(rig.song(), c.expected);
    EXPECT_FALSE(rig.xg.Modified());
}

const TXGCapabilities oneInsertion{16, 0, 2, 1, 0};
const TXGCapabilities extended{16, 1, 2, 1, 2};

INSTANTIATE_TEST_SUITE_P(
    EdgeCases, XGWriteBack,
    ::testing::Values(
        WriteCase{"OnlyXGSystemOn", {xgOn}, {}, [](TXGMemory&) {}, {"XG Reset"}},
        WriteCase{"ProgramAlone",
                  {xgOn},
                  {},
                  [](TXGMemory& xg) { xg.SetValue(5, xtmultipart, 0, 0, 1, 0x03); },
                  {"XG Reset", "XG Part 1 Program Number=5"}},
        WriteCase{"BankLSBBringsTheProgram",
                  {xgOn},
                  {},
                  [](TXGMemory& xg) { xg.SetValue(3, xtmultipart, 0, 0, 1, 0x02); },
                  {"XG Reset", "XG Part 1 Bank Select LSB=3", "XG Part 1 Program Number=0"}},
        WriteCase{"ReceiveChannelOfItsOwnPart",
                  {xgOn},
                  {},
                  [](TXGMemory& xg) {
                      xg.SetValue(2, xtmultipart, 0, 2, 1, 0x04);
                      xg.SetValue(0x80, xtmultipart, 0, 2, 1, 0x09);  // Detune at default
                      xg.SetValue(1, xtmultipart, 0, 3, 1, 0x04);
                  },
                  {"XG Reset", "XG Part 4 Receive Channel=1"}},
        WriteCase{"PartTenDefaults",
                  {xgOn},
                  {},
                  [](TXGMemory& xg) {
                      xg.SetValue(127, xtmultipart, 0, 9, 1, 0x01);
                      xg.SetValue(127, xtmultipart, 0, 0, 1, 0x01);
                  },
                  {"XG Reset", "XG Part 1 Bank Select MSB=127", "XG Part 1 Program Number=0"}},
        WriteCase{
            "TwoByteInsertionType",
            {xgOn},
            oneInsertion,
            [](TXGMemory& xg) {
                xg.SetEffectType(e2insertion, 0, 12);  // DELAY L,C,R
                const TXGMemory::TSlot slot = xg.EffectParamSlot(e2insertion, 0, 1);
                xg.SetValue(4000, xteffect2, 0, 0, slot.Size, slot.Position);
            },
            {"XG Reset", "XG Insertion 1 Type=DELAY L,C,R", "XG Insertion 1 Parameter 1=4000"}},
        WriteCase{"OneByteInsertionType",
                  {xgOn},
                  oneInsertion,
                  [](TXGMemory& xg) {
                      xg.SetEffectType(e2insertion, 0, 2);  // OVER DRIVE
                      xg.SetValue(50, xteffect2, 0, 0, 1, 0x02);
                  },
                  {"XG Reset", "XG Insertion 1 Type=OVER DRIVE", "XG Insertion 1 Parameter 1=50"}},
        WriteCase{"ExtensionLevelZeroWritesNoVLOrAdditional",
                  {xgOn},
                  {},
                  [](TXGMemory& xg) {
                      xg.SetValue(5, xtmultipartvl, 0, 0, 1, 0x03);
                      xg.SetValue(9, xtmultipartadd, 0, 0, 1, 0x10);
                      xg.SetValue(90, xtmultipart, 0, 0, 1, 0x0B);
                  },
                  {"XG Reset", "XG Part 1 Volume=90"}},
        WriteCase{"ExtensionLevelTwoWritesThem",
                  {xgOn},
                  extended,
                  [](TXGMemory& xg) {
                      xg.SetValue(5, xtmultipartvl, 0, 0, 1, 0x03);
                      xg.SetValue(9, xtmultipartadd, 0, 0, 1, 0x10);
                      xg.SetValue(1, xtadpart, 0, 0, 1, 0x00);
                  },
                  {"XG Reset", "XG Part 1 Pressure Control No.=5",
                   "XG Part 1 Output Select=Ind 3+4", "XG A/D 1 Input Gain=Mic"}},
        WriteCase{"GSResetBecomesXGSystemOn",
                  {gsReset, param(0x08, 0x00, 0x0B, {90})},
                  {},
                  [](TXGMemory& xg) { xg.SetValue(80, xtmultipart, 0, 0, 1, 0x0B); },
                  {"XG Reset", "XG Part 1 Volume=80"}},
        WriteCase{"GMOnGetsXGSystemOnAfterIt",
                  {gmOn},
                  {},
                  [](TXGMemory& xg) { xg.SetValue(80, xtmultipart, 0, 0, 1, 0x0B); },
                  {"GM Level 1 Reset", "XG Reset", "XG Part 1 Volume=80"}},
        WriteCase{"MessagesTheMemoryDoesNotHoldStay",
                  {xgOn, param(0x08, 0x14, 0x0B, {70}), param(0x03, 0x00, 0x0C, {5}),
                   param(0x00, 0x00, 0x7D, {0}), param(0x06, 0x00, 0x00, {0x41})},
                  {},
                  [](TXGMemory& xg) { xg.SetValue(80, xtmultipart, 0, 0, 1, 0x0B); },
                  {"XG Reset", "XG Unknown Change", "XG Insertion 1 Part=Multipart 6",
                   "XG Display Letter Change", "XG Part 1 Volume=80", "XG Part 21 Volume=70"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(XGSong, FlushIsOneUndoStep) {
    Rig rig({gsReset, param(0x08, 0x00, 0x0B, {90})});
    const std::vector<std::string> before = rig.song();
    LoadXGFromSong(rig.seq, rig.xg);
    rig.xg.SetValue(80, xtmultipart, 0, 0, 1, 0x0B);
    rig.xg.SetValue(70, xtmultipart, 0, 1, 1, 0x0B);
    FlushXG(rig.seq, rig.xg);
    EXPECT_EQ(rig.seq.UndoCaption(), "&Undo XG Changes");
    EXPECT_EQ(rig.song().size(), 3u);
    rig.seq.Undo();
    EXPECT_EQ(rig.song(), before);
    // Loading again gives the song's values back.
    LoadXGFromSong(rig.seq, rig.xg);
    EXPECT_EQ(rig.xg.GetValue(xtmultipart, 0x0B, 0, 0), 90);
    EXPECT_EQ(rig.xg.GetValue(xtmultipart, 0x0B, 0, 1), 100);
}

TEST(XGSong, AChangeTakenBackRecordsNothing) {
    Rig rig({{0xF0, 0x43, 0x10, 0x4C, 0x00, 0x00, 0x7E, 0x00, 0xF7}});
    const int commands = rig.seq.UndoCount();
    LoadXGFromSong(rig.seq, rig.xg);
    rig.xg.SetValue(90, xtmultipart, 0, 0, 1, 0x0B);
    rig.xg.SetValue(100, xtmultipart, 0, 0, 1, 0x0B);
    ASSERT_TRUE(rig.xg.Modified());
    FlushXG(rig.seq, rig.xg);
    EXPECT_FALSE(rig.xg.Modified());
    EXPECT_EQ(rig.seq.UndoCount(), commands);
    EXPECT_EQ(rig.song(), (std::vector<std::string>{"XG Reset"}));
}

// Every XG song of the corpus: loading its memory and writing it back keeps every value and
// writes no message that sets a value to what it already is.
TEST(XGSongCorpus, WriteBackKeepsEveryValueAndWritesOnlyChanges) {
    const std::filesystem::path folder = std::filesystem::path(CADENZO_CORPUS_DIR) / "xg_gs";
    if (!std::filesystem::exists(folder)) GTEST_SKIP() << "no corpus at " << folder;
    const TXGCapabilities caps{32, 2, 4, 2, 3};
    int songs = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        SCOPED_TRACE(entry.path().filename().string());
        TMidiSeq seq(describingEnvironment());
        if (!seq.LoadFile(entry.path().string())) continue;
        TXGMemory xg;
        xg.SetPort(0, caps);
        LoadXGFromSong(seq, xg);
        const std::vector<TXGParamRef> changed = xg.ChangedParameters();
        if (changed.empty()) continue;
        ++songs;
        std::vector<int> values;
        for (const TXGParamRef& at : changed)
            values.push_back(xg.GetValue(at.Block, at.Position, at.Note, at.Instance));
        // Touch one value and put it back: the memory counts as changed, the values are not.
        const TXGParamRef& first = changed.front();
        xg.SetValue(first, values.front() ^ 1);
        xg.SetValue(first, values.front());
        ASSERT_TRUE(xg.Modified());
        FlushXG(seq, xg);

        LoadXGFromSong(seq, xg);
        const std::vector<TXGParamRef> again = xg.ChangedParameters();
        ASSERT_EQ(again.size(), changed.size());
        for (size_t i = 0; i < again.size(); ++i) {
            EXPECT_EQ(again[i].Block, changed[i].Block);
            EXPECT_EQ(again[i].Position, changed[i].Position);
            EXPECT_EQ(
                xg.GetValue(again[i].Block, again[i].Position, again[i].Note, again[i].Instance),
                values[i]);
        }
        // Each parameter change written sets a value other than its default.
        for (TTrackEvent* e : seq.InitialSysEx(0)) {
            const auto& m = static_cast<const TSysExEvent&>(*e);
            if (m.ByteAt(2) != 0x1F || !m.IsYamahaXG() || m.IsXGSystemOn()) continue;
            const XGAddressArea& area = XGArea(FindXGArea(m));
            const XGBlockInfo& block = XGBlock(area.Block);
            const int instance = block.Mode == 1   ? m.ByteAt(5)
                                 : block.Mode == 3 ? m.ByteAt(4) & 15
                                                   : 0;
            const int note = block.Mode == 3 ? m.ByteAt(5) : 0;
            const int position = m.ByteAt(6);
            if (XGParam(area.Block, position)->Kind == xkProgram) continue;  // goes with its bank
            EXPECT_NE(xg.GetValue(area.Block, position, note, instance),
                      xg.GetDefault(area.Block, position, note, instance))
                << m.Description(seq.Environment());
        }
    }
    EXPECT_GT(songs, 5);
}

}  // namespace
}  // namespace cadenzo
