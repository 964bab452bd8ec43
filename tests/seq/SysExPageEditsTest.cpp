/*
 * Exercises the system-exclusive page edits on track 0: listing its rows, the reset switches,
 * inserting, appending, moving, cutting and pasting. Rig builds a sequence whose track 0 holds the
 * given messages and whose track 1 holds one note, and rows() renders what SysExRows returns
 * through the same environment. Each test calls a free function on rig.seq, reads the effect back
 * through ResetSwitchDown, rows() and UndoCaption, and usually undoes it to check the command that
 * was recorded.
 */
#include "seq/SysExPageEdits.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/TrackEvent.h"
#include "platform/Clipboard.h"
#include "seq/ClipboardFormats.h"
#include "seq/MidiSeq.h"
#include "tests/seq/Song.h"
#include "xg/XGDescriber.h"

namespace cadenzo {
namespace {

// One port whose own reset is a Roland "GS Reset"-like message of its own.
class TOwnResetPort final : public TPortDirectory {
public:
    int PortCount() const override { return 1; }
    std::string PortDisplayName(int) const override { return "Module"; }
    const TSysExEvent* PortResetMessage(int) const override { return &reset_; }

private:
    // Byte for byte the same message as own below, so a track that opens with own is read as this
    // port's own reset; the XG test expects rsUser down for exactly that track.
    TSysExEvent reset_{std::vector<uint8_t>{0xF0, 0x41, 0x10, 0x16, 0x12, 0x7F, 0x00, 0xF7}};
};

// Members are initialised in declaration order: env takes the addresses of ports and texts, and
// seq is built from env, so this order must be kept.
struct Rig {
    TOwnResetPort ports;
    TXGDescriber texts;
    // The immediately invoked lambda captures this; it runs after ports and texts are constructed,
    // so the pointers it stores are valid.
    TMidiEnvironment env = [this] {
        TMidiEnvironment e;
        e.Ports = &ports;
        e.SysExTexts = &texts;
        return e;
    }();
    TMidiSeq seq{env};

    // Track 0 gets every message at its tick and track 1 one note at firstNote, which bounds the
    // initial set-up that rows() lists.
    explicit Rig(const std::vector<std::pair<int32_t, std::vector<uint8_t>>>& messages,
                 int32_t firstNote = 1920) {
        test::TSong song;
        song.On(0);
        for (const auto& [tick, bytes] : messages)
            song.Add(std::make_unique<TSysExEvent>(bytes, tick));
        song.On(1).Note(firstNote, 60, 480);
        song.LoadInto(seq);
    }
    // With initialOnly the list stops at the first note: with the note at 1920, a message at 3000
    // drops out of the list but stays in the full one.
    std::vector<std::string> rows(bool initialOnly = true) {
        std::vector<std::string> texts;
        for (TTrackEvent* e : SysExRows(seq, 0, initialOnly))
            texts.push_back(e->Description(env));
        return texts;
    }
};

// The tests expect these to be described as GM Level 1 Reset, XG Reset, XG Part 1 Volume=90 and XG
// Part 1 Pan=Left 44; own matches the port's reset.
const std::vector<uint8_t> gmOn = {0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7};
const std::vector<uint8_t> xgOn = {0xF0, 0x43, 0x10, 0x4C, 0x00, 0x00, 0x7E, 0x00, 0xF7};
const std::vector<uint8_t> own = {0xF0, 0x41, 0x10, 0x16, 0x12, 0x7F, 0x00, 0xF7};
const std::vector<uint8_t> volume = {0xF0, 0x43, 0x10, 0x4C, 0x08, 0x00, 0x0B, 90, 0xF7};
const std::vector<uint8_t> pan = {0xF0, 0x43, 0x10, 0x4C, 0x08, 0x00, 0x0E, 20, 0xF7};

TEST(SysExPage, InitListsOnlyTheMessagesUpToTheFirstNote) {
    Rig rig({{0, xgOn}, {10, volume}, {3000, pan}});
    EXPECT_EQ(rig.rows(), (std::vector<std::string>{"XG Reset", "XG Part 1 Volume=90"}));
    EXPECT_EQ(rig.rows(false).size(), 3u);
}

// Pressing XG replaces the track's own reset rather than adding a second reset: afterwards only XG
// Reset heads the list, and a single undo brings the user reset back.
TEST(SysExPage, XGReplacesTheUserResetAndReleasesIt) {
    Rig rig({{0, own}, {10, volume}});
    EXPECT_TRUE(ResetSwitchDown(rig.seq, 0, rsUser));
    EXPECT_FALSE(ResetSwitchDown(rig.seq, 0, rsXG));
    SetResetSwitch(rig.seq, 0, rsXG, true);
    EXPECT_TRUE(ResetSwitchDown(rig.seq, 0, rsXG));
    EXPECT_FALSE(ResetSwitchDown(rig.seq, 0, rsUser));
    EXPECT_EQ(rig.rows(), (std::vector<std::string>{"XG Reset", "XG Part 1 Volume=90"}));
    EXPECT_EQ(rig.seq.UndoCaption(), "&Undo Reset Change");
    rig.seq.Undo();
    EXPECT_TRUE(ResetSwitchDown(rig.seq, 0, rsUser));
}

TEST(SysExPage, ReleasingGMRemovesTheResetAndUndoPutsItBack) {
    Rig rig({{0, gmOn}, {10, volume}});
    ASSERT_TRUE(ResetSwitchDown(rig.seq, 0, rsGM));
    SetResetSwitch(rig.seq, 0, rsGM, false);
    EXPECT_FALSE(ResetSwitchDown(rig.seq, 0, rsGM));
    EXPECT_EQ(rig.rows(), (std::vector<std::string>{"XG Part 1 Volume=90"}));
    EXPECT_EQ(rig.seq.UndoCaption(), "&Undo Reset Off");
    rig.seq.Undo();
    EXPECT_EQ(rig.rows(), (std::vector<std::string>{"GM Level 1 Reset", "XG Part 1 Volume=90"}));
    // Pressing it again puts a new one in front.
    SetResetSwitch(rig.seq, 0, rsGM, false);
    SetResetSwitch(rig.seq, 0, rsGM, true);
    EXPECT_EQ(rig.seq.UndoCaption(), "&Undo Reset On");
    EXPECT_EQ(rig.rows().front(), "GM Level 1 Reset");
}

TEST(SysExPage, InsertsAppendsAndMovesRows) {
    const std::vector<uint8_t> a = {0xF0, 0x41, 0x10, 0x42, 0x12, 0x40,
                                    0x01, 0x30, 0x01, 0x0E, 0xF7};
    const std::vector<uint8_t> b = {0xF0, 0x7D, 0x01, 0xF7};
    Rig rig({{0, xgOn}, {10, volume}, {20, pan}});
    // Row index 1 places the new message between XG Reset and the volume.
    InsertSysEx(rig.seq, 0, 1, b);
    EXPECT_EQ(rig.seq.UndoCaption(), "&Undo Insert SysEx");
    EXPECT_EQ(rig.rows(),
              (std::vector<std::string>{"XG Reset", "Educational", "XG Part 1 Volume=90",
                                        "XG Part 1 Pan=Left 44"}));
    // With append set, the index is ignored and the message lands after every other row.
    InsertSysEx(rig.seq, 0, 0, a, true);
    EXPECT_EQ(rig.seq.UndoCaption(), "&Undo Append SysEx");
    EXPECT_EQ(rig.rows().back().rfind("GS ", 0), 0u) << rig.rows().back();
    // Rows are then XG Reset, Educational, Volume, Pan, GS; moving row 3 to 1 gives XG Reset, Pan,
    // Educational, Volume, GS.
    ASSERT_TRUE(MoveSysExRow(rig.seq, 0, 3, 1));
    EXPECT_EQ(rig.seq.UndoCaption(), "&Undo Arrange SysEx");
    EXPECT_EQ(rig.rows()[1], "XG Part 1 Pan=Left 44");
    EXPECT_EQ(rig.rows()[3], "XG Part 1 Volume=90");
    // Index 9 is past the five rows, so the move is refused.
    EXPECT_FALSE(MoveSysExRow(rig.seq, 0, 0, 9));
    rig.seq.Undo();
    EXPECT_EQ(rig.rows()[1], "Educational");
    // The initial messages stay before the first note, each after the one before it.
    int32_t last = -1;
    for (TTrackEvent* e : SysExRows(rig.seq, 0, true)) {
        EXPECT_GT(e->Time, last);
        last = e->Time;
    }
    EXPECT_LT(last, 1920);
}

TEST(SysExPage, NoEditMovesAMessagePastTheFirstNote) {
    // The first note at tick 2 leaves room for three messages at most: the rest wait at its
    // tick, still in the set-up and still listed.
    const std::vector<uint8_t> b = {0xF0, 0x7D, 0x01, 0xF7};
    for (const int32_t firstNote : {0, 2}) {
        SCOPED_TRACE(firstNote);
        // All three messages share tick 0, so with firstNote 0 no message can move to a tick of
        // its own.
        Rig rig({{0, xgOn}, {0, volume}, {0, pan}}, firstNote);
        ASSERT_EQ(rig.rows().size(), 3u);
        InsertSysEx(rig.seq, 0, 1, b);
        InsertSysEx(rig.seq, 0, 0, b, true);
        MoveSysExRow(rig.seq, 0, 4, 1);
        EXPECT_EQ(rig.rows().size(), 5u);
        EXPECT_EQ(rig.rows(false).size(), 5u);
        EXPECT_EQ(rig.rows().front(), "XG Reset");
        // Five rows in both lists shows that nothing slid past the note out of the initial set-up.
        for (TTrackEvent* e : SysExRows(rig.seq, 0, false))
            EXPECT_LE(e->Time, firstNote);
    }
    // Where there is no room, a move has nothing to change and records nothing.
    Rig rig({{0, xgOn}, {0, volume}, {0, pan}}, 0);
    EXPECT_FALSE(MoveSysExRow(rig.seq, 0, 2, 1));
    EXPECT_EQ(rig.seq.UndoCaption(), "&Undo");
}

TEST(SysExPage, CutRowsPasteBackAsOneCommandEach) {
    Rig rig({{0, xgOn}, {10, volume}, {20, pan}});
    TMemoryClipboard clipboard;
    const std::vector<TTrackEvent*> rows = SysExRows(rig.seq, 0, true);
    // The return value counts the rows removed; both go to the clipboard as one Cut command.
    EXPECT_EQ(DeleteSysExRows(rig.seq, {rows[1], rows[2]}, &clipboard), 2);
    EXPECT_EQ(rig.seq.UndoCaption(), "&Undo Cut");
    EXPECT_EQ(rig.rows(), (std::vector<std::string>{"XG Reset"}));
    // Pasting returns the events it put in, and a single undo removes both.
    EXPECT_EQ(PasteSysEx(rig.seq, 0, clipboard).size(), 2u);
    EXPECT_EQ(rig.seq.UndoCaption(), "&Undo Paste");
    EXPECT_EQ(rig.rows(), (std::vector<std::string>{"XG Reset", "XG Part 1 Volume=90",
                                                    "XG Part 1 Pan=Left 44"}));
    rig.seq.Undo();
    EXPECT_EQ(rig.rows().size(), 1u);
    // A copy of channel messages from the event list holds nothing to paste here.
    ASSERT_TRUE(CopyEventRows(rig.seq, rig.seq.Track(1), {rig.seq.Track(1)[0]}, clipboard));
    EXPECT_TRUE(PasteSysEx(rig.seq, 0, clipboard).empty());
    // An empty paste leaves the undo caption at the earlier Cut.
    EXPECT_EQ(rig.seq.UndoCaption(), "&Undo Cut");  // nothing recorded
}

}  // namespace
}  // namespace cadenzo
