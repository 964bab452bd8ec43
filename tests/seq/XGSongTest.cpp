#include "seq/XGSong.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <map>
#include <memory>
#include <tuple>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "core/TrackEvent.h"
#include "seq/MidiSeq.h"
#include "tests/seq/Song.h"
#include "tests/xg/XGMessages.h"
#include "xg/QS300Edit.h"
#include "xg/XGAddressMap.h"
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
                  // In the order they were sent, the memory's new message after them.
                  {"XG Reset", "XG Part 21 Volume=70", "XG Insertion 1 Part=Multipart 6",
                   "XG Unknown Change", "XG Display Letter Change", "XG Part 1 Volume=80"}}),
    [](const auto& info) { return std::string(info.param.name); });

// A song's bulk dump is read into the memory; written back, the memory's messages take its
// place, so that a dump sent after them cannot undo an edit. A dump with a wrong checksum stays.
TEST(XGSong, WriteBackReplacesTheBulkDumpsTheMemoryRead) {
    Rig rig({xgOn, bulkDump(0x08, 0x00, 0x0B, {90, 64, 64, 30}),
             bulkDump(0x08, 0x01, 0x0B, {70}, true)});
    EXPECT_EQ(rig.xg.GetValue(xtmultipart, 0x0E, 0, 0), 30);  // pan
    rig.xg.SetValue(80, xtmultipart, 0, 0, 1, 0x0B);
    FlushXG(rig.seq, rig.xg);
    const std::vector<std::string> song = rig.song();
    ASSERT_EQ(song.size(), 4u);
    EXPECT_EQ(song[0], "XG Reset");
    EXPECT_EQ(std::count(song.begin(), song.end(), "XG Part 1 Volume=80"), 1);
    const auto holds = [&](const std::string& text) {
        return std::count_if(song.begin(), song.end(), [&](const std::string& message) {
            return message.find(text) != std::string::npos;
        });
    };
    EXPECT_EQ(holds("XG Part 1 Pan="), 1);
    EXPECT_EQ(holds("Bulk Dump"), 1);  // the spoiled one
    LoadXGFromSong(rig.seq, rig.xg);
    EXPECT_EQ(rig.xg.GetValue(xtmultipart, 0x0B, 0, 0), 80);
}

// A message that also sets bytes the memory does not hold stays in the song; what it sets that
// the memory does hold must follow the editor, or it would undo the edit where it stands. Such
// a message is a parameter change that runs into reserved bytes, or a bulk dump past its
// block's end (which then needs a new checksum).
TEST(XGSong, AMessageKeptForItsOtherBytesTakesTheEditedValue) {
    const auto adSystem = [](uint8_t mode, bool dump) {
        std::vector<uint8_t> data = {mode, 0x2F, 0x05, 0x00};
        if (!dump) return param(0x11, 0x00, 0x00, {mode, 0x2F, 0x05, 0x00});
        data.resize(66, 0x01);  // two bytes past the A/D system's 64
        return bulkDump(0x11, 0x00, 0x00, data);
    };
    const auto sysEx = [](const TTrackEvent* e) { return static_cast<const TSysExEvent*>(e); };
    for (const bool dump : {false, true})
        for (const uint8_t mode : {0, 1}) {
            SCOPED_TRACE(testing::Message() << (dump ? "dump" : "change") << " mode " << +mode);
            Rig rig({xgOn, adSystem(1, dump)});
            const std::vector<std::string> before = rig.song();
            ASSERT_EQ(rig.xg.GetValue(xtadsetup, 0x00, 0, 0), 1);
            ASSERT_FALSE(rig.xg.Replaces(*sysEx(rig.seq.InitialSysEx(0).back())));
            // Back to the default (so no message of its own), or a value set again.
            rig.xg.SetValue(mode, xtadsetup, 0, 0, 1, 0x00);
            rig.xg.SetValue(80, xtmultipart, 0, 0, 1, 0x0B);
            FlushXG(rig.seq, rig.xg);
            LoadXGFromSong(rig.seq, rig.xg);
            EXPECT_EQ(rig.xg.GetValue(xtadsetup, 0x00, 0, 0), mode);
            EXPECT_EQ(rig.xg.GetValue(xtmultipart, 0x0B, 0, 0), 80);
            // The bytes the memory does not hold stay as they were.
            const std::vector<uint8_t> expected = adSystem(mode, dump);
            const TSysExTrack& sysExTrack = rig.seq.SysExTrackOfPort(0);
            EXPECT_NE(std::find_if(sysExTrack.begin(), sysExTrack.end(),
                                   [&](const TTrackEvent* e) {
                                       const std::span<const uint8_t> bytes = sysEx(e)->Bytes();
                                       return std::equal(bytes.begin(), bytes.end(),
                                                         expected.begin(), expected.end());
                                   }),
                      sysExTrack.end());
            rig.seq.Undo();
            EXPECT_EQ(rig.song(), before);
        }
}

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

// Choosing the flat EQ type again, over bands the song set on their own, resets the bands as
// the module does: the write-back must take the song's band messages out.
TEST(XGSong, TheSameEqTypeAgainResetsBandsTheSongSet) {
    Rig rig({xgOn, param(0x02, 0x40, 0x01, {0x44}), param(0x02, 0x40, 0x05, {0x42})});
    LoadXGFromSong(rig.seq, rig.xg);
    ASSERT_EQ(rig.xg.GetValue(xtmultieq, 0x01, 0, 0), 0x44);
    rig.xg.EditValue({xtmultieq, 0, 0, 0x00}, 0);
    EXPECT_TRUE(rig.xg.Modified());
    FlushXG(rig.seq, rig.xg);
    EXPECT_EQ(rig.song(), (std::vector<std::string>{"XG Reset"}));
    LoadXGFromSong(rig.seq, rig.xg);
    EXPECT_TRUE(rig.xg.ChangedParameters().empty());
}

// A module as the XG tables describe it, independent of the memory: it keeps every value it
// receives, in the order it receives them; an effect type brings its type's parameters (unknown
// for a type the tables do not list exactly) and an EQ type its bands; a drum setup's other
// values are those of the kit its parts play. Only single-byte parameters of one port with up
// to 16 parts and 2 drum setups are modelled, which is what the cases below send.
class TXGModule {
public:
    explicit TXGModule(const std::vector<const TSysExEvent*>& received) {
        for (const TSysExEvent* m : received) {
            if (!m->IsYamahaXG() || m->SysExLength < 8 || m->IsXGSystemOn()) continue;
            const XGAddressArea& area = XGArea(FindXGArea(*m));
            if (area.Block == xtunknown) continue;
            const int high = m->ByteAt(4), mid = m->ByteAt(5), low = m->ByteAt(6);
            const int mode = XGBlock(area.Block).Mode;
            const TKey key{area.Block,
                           mode == 1   ? mid
                           : mode == 3 ? (high & 15)
                                       : 0,
                           mode == 3 ? mid : 0, low};
            const int received =
                m->SysExLength == 9 ? m->ByteAt(7) * 128 + m->ByteAt(8) : m->ByteAt(7);
            if (XGParam(area.Block, low)->Kind == xkEffectType) {
                // The type brings its parameters: forget what the old type had.
                std::erase_if(held_, [&](const auto& k) {
                    return k.first.Block == key.Block && k.first.Instance == key.Instance &&
                           k.first.Position != low &&
                           XGParam(area.Block, k.first.Position)->EffectRef != 0;
                });
            }
            if (area.Block == xtmultieq && low == 0)
                std::erase_if(held_, [](const auto& k) { return k.first.Block == xtmultieq; });
            held_[key] = received;
        }
    }

    // Every value the module holds that a song could have set, or -1 where the module's own
    // value is not known.
    std::map<std::tuple<int, int, int, int>, int> State() const {
        std::map<std::tuple<int, int, int, int>, int> state;
        for (int part = 0; part < 16; ++part)
            for (int p = 0; p <= 0x28; ++p)
                if (XGParam(xtmultipart, p) && XGParam(xtmultipart, p)->Kind != xkNone)
                    state[{xtmultipart, part, 0, p}] = value({xtmultipart, part, 0, p});
        for (int setup = 0; setup < 2; ++setup)
            for (int note = XGFirstDrumNote; note <= XGLastDrumNote; ++note)
                for (int p = 0; p <= 0x0F; ++p)
                    state[{xtdrumsetup, setup, note, p}] = value({xtdrumsetup, setup, note, p});
        for (int p = 0x02; p <= 0x0B; ++p)
            state[{xteffect1, 0, 0, p}] = value({xteffect1, 0, 0, p});
        return state;
    }

private:
    struct TKey {
        int Block, Instance, Note, Position;
        bool operator<(const TKey& o) const {
            return std::tie(Block, Instance, Note, Position) <
                   std::tie(o.Block, o.Instance, o.Note, o.Position);
        }
    };
    int value(const TKey& key) const {
        if (const auto found = held_.find(key); found != held_.end()) return found->second;
        const XGParamInfo& param = *XGParam(static_cast<TXGParamTables>(key.Block), key.Position);
        if (key.Block == xtmultipart) {
            if (param.Kind == xkReceiveChannel) return key.Instance;
            if (param.Kind == xkPartDefault && key.Instance == 9) return param.Part10Default;
            return param.Default;
        }
        if (key.Block == xteffect1) {
            if (key.Position == 0) return 128;  // HALL 1
            const int type = value({xteffect1, 0, 0, 0});
            const XGEffectInfo& reverb = XGEffect(e1reverb);
            for (int t = 0; t <= reverb.LastType; ++t)
                if (reverb.Types[t].MSB * 128 + reverb.Types[t].LSB == type)
                    return XGEffectDefaults(static_cast<int>(
                        reverb.Types[t].DefaultsRow))[static_cast<size_t>(key.Position - 1)];
            return -1;
        }
        // A drum setup: the kit of the parts that play it, when they agree on one.
        int kit = -1;
        for (int part = 0; part < 16; ++part) {
            if (value({xtmultipart, part, 0, 0x07}) != key.Instance + 2) continue;
            int found = -1;
            for (int k = 0; k < XGDrumKitCount; ++k)
                if (XGDrumKit(k).MSB == value({xtmultipart, part, 0, 0x01}) &&
                    XGDrumKit(k).Program == value({xtmultipart, part, 0, 0x03}) + 1)
                    found = k;
            if (found < 0 || (kit >= 0 && found != kit)) return -1;
            kit = found;
        }
        return kit < 0 ? -1 : XGDrumDefault(kit, key.Note, key.Position);
    }
    std::map<TKey, int> held_;
};

std::map<std::tuple<int, int, int, int>, int> moduleOf(TMidiSeq& seq) {
    return TXGModule(InitialSysExMessages(seq, 0)).State();
}

// The song saved and read again, as a file on disk gives it to a module.
std::map<std::tuple<int, int, int, int>, int> moduleOfSaved(TMidiSeq& seq) {
    TMidiSeq reloaded(describingEnvironment());
    EXPECT_TRUE(reloaded.LoadBytes(seq.SaveBytes())) << reloaded.LastLoadError;
    return moduleOf(reloaded);
}

// What the editors show is what a module receiving the saved song holds: after each of two
// write-backs, whether the first note leaves room for the set-up or not, whatever kit plays a
// drum setup and whatever effect type the song names.
TEST(XGSong, AModuleGetsWhatTheEditorsShowAfterEveryWriteBack) {
    const TXGCapabilities caps{16, 0, 2, 1, 0};
    struct TCase {
        const char* name;
        std::vector<std::vector<uint8_t>> song;
        int32_t firstNote;
    };
    const TCase cases[] = {
        {"the first note at tick 0", {xgOn, param(0x08, 0x00, 0x0B, {90})}, 0},
        {"the first note later", {xgOn, param(0x08, 0x00, 0x0B, {90})}, 1920},
        // Part 10 plays the Rock Kit, whose snare is 110 where the Standard Kit's is 127.
        {"a Rock Kit snare at the Standard Kit's level",
         {xgOn, param(0x08, 0x09, 0x03, {16}), param(0x30, 38, 0x02, {127})},
         0},
        // Two parts play drum setup 1 with different kits: its defaults are not known.
        {"a drum setup of two kits",
         {xgOn, param(0x08, 0x00, 0x07, {2}), param(0x08, 0x09, 0x03, {16}),
          param(0x30, 38, 0x02, {110})},
         480},
        // Hall with a LSB the tables do not list: its parameters' defaults are not known, not
        // those of the listed Hall type it reads like (whose Reverb Time is 25).
        {"an effect type the tables do not list",
         {xgOn, param(0x02, 0x01, 0x00, {0x01, 0x05}), param(0x02, 0x01, 0x02, {25})},
         480},
        // One parameter twice at one tick: the one sent last counts.
        {"one parameter twice",
         {xgOn, param(0x08, 0x00, 0x0B, {80}), param(0x08, 0x00, 0x0B, {20})},
         0},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig(c.song, caps, c.firstNote);
        auto expected = moduleOf(rig.seq);
        for (const int volume : {70, 60}) {
            LoadXGFromSong(rig.seq, rig.xg);
            rig.xg.SetValue(volume, xtmultipart, 0, 1, 1, 0x0B);
            ASSERT_TRUE(FlushXG(rig.seq, rig.xg));
            expected[{xtmultipart, 1, 0, 0x0B}] = volume;
            EXPECT_EQ(moduleOf(rig.seq), expected) << "in the song";
            EXPECT_EQ(moduleOfSaved(rig.seq), expected) << "saved";
        }
        EXPECT_EQ(rig.xg.GetValue(xtmultipart, 0x0B, 0, 1), 60);
        // The set-up stays before the first note, where it belongs.
        for (const TTrackEvent* e : rig.seq.SysExTrackOfPort(0))
            EXPECT_LE(e->Time, rig.seq.SysExTrackOfPort(0).EarliestNoteTime);
    }
}

// The last of two messages for one parameter counts, in the order a module receives them: at
// one tick, track by track.
TEST(XGSong, TheLastMessageSentForAParameterCounts) {
    TSong song;
    song.On(0).SysExAt(0, {0xF0, 0x43, 0x10, 0x4C, 0x00, 0x00, 0x7E, 0x00, 0xF7});
    song.Add(std::make_unique<TSysExEvent>(param(0x08, 0x00, 0x0B, {80}), 0));
    song.Add(std::make_unique<TSysExEvent>(param(0x08, 0x01, 0x0B, {80}), 0));
    song.On(1).Add(std::make_unique<TSysExEvent>(param(0x08, 0x00, 0x0B, {20}), 0));
    song.Add(std::make_unique<TSysExEvent>(param(0x08, 0x01, 0x0B, {30}), 0));
    song.Add(std::make_unique<TSysExEvent>(param(0x08, 0x01, 0x0B, {10}), 0)).Note(480, 60, 10);
    TMidiSeq seq(describingEnvironment());
    song.LoadInto(seq);
    TXGMemory xg;
    LoadXGFromSong(seq, xg);
    EXPECT_EQ(xg.GetValue(xtmultipart, 0x0B, 0, 0), 20);
    EXPECT_EQ(xg.GetValue(xtmultipart, 0x0B, 0, 1), 10);
}

// The voices go back into the song as one undo step: an edited voice takes its new bytes (its
// checksum made right), a voice made in an empty slot is added after the resets and stays
// before the first note; undo gives the song back as it was.
TEST(XGSong, QS300VoicesAreWrittenBackAsOneUndoStep) {
    TQS300Dump stored = QS300Template();
    stored[QS300VoiceNumberOffset] = 4;
    stored[QS300ChecksumOffset] = 0;  // as some files carry it
    Rig rig({xgOn, std::vector<uint8_t>(stored.begin(), stored.end())}, {}, 0);
    const std::vector<uint8_t> before = rig.seq.SaveBytes();
    TQS300Edit voices;
    LoadQS300FromSong(rig.seq, 0, voices);
    ASSERT_TRUE(voices.HasVoice(4));
    EXPECT_FALSE(voices.Modified());
    EXPECT_FALSE(FlushQS300(rig.seq, 0, voices));  // nothing changed: no step
    voices.SelectVoice(4);
    voices.SetVoiceName("Pad");
    voices.SelectVoice(6);
    voices.SetVoiceLevel(100);
    ASSERT_TRUE(FlushQS300(rig.seq, 0, voices));
    EXPECT_EQ(rig.seq.UndoCaption(), "&Undo QS300 Changes");
    std::vector<std::string> song = rig.song();
    std::sort(song.begin(), song.end());
    EXPECT_EQ(song, (std::vector<std::string>{"XG Reset", "Yamaha QS300 5 Pad       ",
                                              "Yamaha QS300 7 "}));
    for (const TTrackEvent* e : rig.seq.SysExTrackOfPort(0)) {
        const auto bytes = static_cast<const TSysExEvent*>(e)->Bytes();
        if (IsQS300VoiceDump(bytes))
            EXPECT_TRUE(HasValidQS300Checksum(std::span<const uint8_t, QS300DumpSize>(bytes)));
    }
    TQS300Edit again;
    LoadQS300FromSong(rig.seq, 0, again);
    EXPECT_EQ(again.SlotLabel(4), "5 - Pad");
    EXPECT_EQ(QS300VoiceLevel(*again.Voice(6)), 100);
    rig.seq.Undo();
    EXPECT_EQ(rig.seq.SaveBytes(), before);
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
