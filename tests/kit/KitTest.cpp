/*
 * Tests TKit. The binary kit file is written and read back byte for byte, and damaged files are
 * refused with the kit left unchanged. Further tests cover row lookup and the TopToBottom view,
 * padding out to all 128 notes, detection of evenly stepped kits, and the built-in note, drum and
 * control kits.
 */
#include "kit/Kit.h"

#include <gtest/gtest.h>

#include "core/ControlKinds.h"
#include "core/Errors.h"

namespace cadenzo {
namespace {

TKit threeRowKit() {
    TKit kit;
    kit.Type = ktDrums;
    kit.Flags = kfDraw3D;
    TKitRow kick;
    kick.Value = 36;
    kick.Name = "Kick";
    kick.Background = 0x00FF0000;
    TKitRow snare;
    snare.Value = 38;
    snare.Name = "Snare";
    snare.Default = 300;
    snare.ChangeType = ctDiscrete;
    TKitRow hat;
    hat.Value = 42;
    hat.Name = "";
    kit.SetRows({kick, snare, hat});
    return kit;
}

TEST(KitFile, IsWrittenByteForByte) {
    const std::vector<uint8_t> bytes = threeRowKit().Save();
    const std::vector<uint8_t> head = {'S',  'Q', '2', 'K',  1,    4,    0,    0,    0,    3,
                                       0,    0,   0,   0x00, 0x00, 0xFF, 0x00, 0x12, 0x00, 0x00,
                                       0xFF, 0,   0,   0,    0,    36,   0,    0,    0};
    ASSERT_GE(bytes.size(), head.size());
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.begin() + head.size()), head);
    // The second row's default, then the names, each a length and its characters.
    EXPECT_EQ(bytes[13 + 16 + 10], 0x2C);
    EXPECT_EQ(bytes[13 + 16 + 11], 0x01);
    // The hat's empty name is only its four zero length bytes.
    const std::vector<uint8_t> names = {4, 0,   0,   0,   'K', 'i', 'c', 'k', 5, 0, 0,
                                        0, 'S', 'n', 'a', 'r', 'e', 0,   0,   0, 0};
    EXPECT_EQ(std::vector<uint8_t>(bytes.end() - static_cast<long>(names.size()), bytes.end()),
              names);
    EXPECT_EQ(bytes.size(), 13 + 3 * 16 + names.size());

    TKit read;
    read.Load(bytes);
    EXPECT_EQ(read.Type, ktDrums);
    EXPECT_EQ(read.Flags, kfDraw3D);
    EXPECT_EQ(read.StoredRows(), threeRowKit().StoredRows());
    EXPECT_EQ(read.Save(), bytes);
}

TEST(KitFile, BadFilesLeaveTheKitAsItWas) {
    const std::vector<uint8_t> good = threeRowKit().Save();
    // Overwrites the 4-byte little-endian row count at offsets 9 to 12 of a good file.
    auto withCount = [&](int32_t count) {
        std::vector<uint8_t> b = good;
        for (int i = 0; i < 4; ++i)
            b[9 + i] = static_cast<uint8_t>(count >> (8 * i));
        return b;
    };
    // Each of these must throw EKitReadError: empty input, 12 bytes (shorter than the header), a
    // name cut short, rows cut short, a negative count, a huge count, and a count of 4 where only
    // 3 rows follow.
    const std::vector<std::vector<uint8_t>> bad = {
        {},
        std::vector<uint8_t>(good.begin(), good.begin() + 12),
        std::vector<uint8_t>(good.begin(), good.end() - 1),          // last name cut short
        std::vector<uint8_t>(good.begin(), good.begin() + 13 + 40),  // rows cut short
        withCount(-1),
        withCount(0x7FFFFFFF),
        withCount(4),
    };
    for (const auto& bytes : bad) {
        TKit kit = threeRowKit();
        EXPECT_THROW(kit.Load(bytes), EKitReadError) << bytes.size();
        EXPECT_EQ(kit.StoredRows(), threeRowKit().StoredRows());
        EXPECT_EQ(kit.Type, ktDrums);
    }
    // A count of 0 is valid: the file then loads no rows and no names.
    TKit empty = threeRowKit();
    empty.Load(withCount(0));
    EXPECT_EQ(empty.RowCount(), 0);
    // Without rows, controls answer from the built-in definitions.
    EXPECT_EQ(empty.DefaultOf(7), 100);
    EXPECT_TRUE(empty.IsCentred(ckPitchBend));
    EXPECT_EQ(empty.ChangeTypeOf(64), ctOnOff);
}

TEST(Kit, LooksUpRowsAndHonoursTopToBottom) {
    TKit kit = threeRowKit();
    EXPECT_EQ(kit.RowCount(), 3);
    EXPECT_EQ(kit.RowOfValue(38), 1);
    EXPECT_EQ(kit.RowOfValue(40), -1);
    EXPECT_EQ(kit.RowOfValue(999), -1);
    EXPECT_EQ(kit.DefaultOf(38), 300);
    EXPECT_EQ(kit.ChangeTypeOf(38), ctDiscrete);
    // With TopToBottom false, row indexes run from the last stored row, so index 0 is 42 and 36 is
    // at index 2. The saved bytes do not change, so the flag alters only how rows are indexed.
    kit.TopToBottom = false;
    EXPECT_EQ(kit.RowValue(0), 42);
    EXPECT_EQ(kit.RowName(2), "Kick");
    EXPECT_EQ(kit.RowOfValue(36), 2);
    EXPECT_EQ(kit.Save(), threeRowKit().Save());

    TKit twice = threeRowKit();
    TKitRow again;
    again.Value = 36;
    again.Name = "Kick 2";
    twice.AddRow(again);
    // When two rows share a value, lookup returns the later one, index 3.
    EXPECT_EQ(twice.RowOfValue(36), 3);  // the later row wins
}

TEST(Kit, ShowAllAddsEveryMissingNote) {
    TKit kit = threeRowKit();
    TDisplaySettings display;
    kit.SetShowAll(true, display);
    // The stored rows stay first, with 38 still at index 1. The missing notes are added after them
    // from 127 downward, so note 0 ends up at index 127.
    EXPECT_EQ(kit.RowCount(), 128);
    EXPECT_EQ(kit.RowName(3), "G10 (127)");
    EXPECT_EQ(kit.RowOfValue(0), 127);
    EXPECT_EQ(kit.RowOfValue(38), 1);
    kit.SetShowAll(false, display);
    EXPECT_EQ(kit.RowCount(), 3);
}

TEST(Kit, DetectsLinearKits) {
    TKit notes = TKit::DefaultNoteKit(TDisplaySettings{});
    EXPECT_TRUE(notes.IsLinear());
    // The default note kit runs from high notes to low, which gives a direction of -1.
    EXPECT_EQ(notes.Direction(), -1);
    EXPECT_FALSE(threeRowKit().IsLinear());
    TKit up;
    for (int value : {5, 6, 7}) {
        TKitRow row;
        row.Value = value;
        up.AddRow(row);
    }
    EXPECT_EQ(up.Direction(), 1);
    // The difference between INT32_MIN and INT32_MAX does not fit in 32 bits. Such a kit must
    // still be judged not linear, and looking up 0 must return -1.
    TKit extremes;  // values far apart must not overflow the step arithmetic
    for (int32_t value : {INT32_MIN, INT32_MAX, INT32_MIN}) {
        TKitRow row;
        row.Value = value;
        extremes.AddRow(row);
    }
    EXPECT_FALSE(extremes.IsLinear());
    EXPECT_EQ(extremes.RowOfValue(0), -1);
}

TEST(DefaultKits, AreBuiltFromNotesDrumNamesAndControls) {
    TDisplaySettings display;
    const TKit notes = TKit::DefaultNoteKit(display);
    EXPECT_EQ(notes.Type, ktNotes);
    EXPECT_EQ(notes.Flags, kfDrawKeyboard);
    EXPECT_EQ(notes.RowCount(), 128);
    EXPECT_EQ(notes.RowName(67), "C5");

    const TKit drums = TKit::DefaultDrumKit();
    EXPECT_EQ(drums.Flags, kfNoKeyboardLines | kfDraw3D);
    EXPECT_EQ(drums.RowCount(), 47);
    EXPECT_EQ(drums.RowName(0), "Open Triangle");
    EXPECT_EQ(drums.RowName(46), "Acoustic Bass Drum");
    EXPECT_EQ(drums.RowName(drums.RowOfValue(42)), "Closed Hi Hat");

    const TKit controls = TKit::DefaultControlKit();
    EXPECT_EQ(controls.Type, ktControls);
    EXPECT_EQ(controls.RowValue(0), 121);
    const TKitRow pan = controls.Row(controls.RowOfValue(10));
    EXPECT_EQ(pan.Name, "Pan MSB");
    EXPECT_EQ(pan.Default, 64);
    EXPECT_EQ(pan.Flags, rfCentred);
    EXPECT_EQ(controls.Row(controls.RowOfValue(64)).Flags, rfPairedPedal);
    EXPECT_EQ(controls.Row(controls.RowOfValue(99)).Flags, rfParameterSlot);
    EXPECT_EQ(controls.Row(controls.RowOfValue(ckPitchBend)).Name, "Pitch Wheel Change");
    // Controller 3 and key pressure have no row in the default control kit, so lookup returns -1.
    EXPECT_EQ(controls.RowOfValue(3), -1);  // undefined controller
    EXPECT_EQ(controls.RowOfValue(ckKeyPressureValue), -1);
}

}  // namespace
}  // namespace cadenzo
