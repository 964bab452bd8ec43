/*
 * Checks the track grid's column set: the default twelve columns, the byte-exact streamed record
 * WriteColumnSet produces, reading it back with ReadColumnSet into slots that CompactColumns
 * renumbers, the errors a damaged stream raises, and the display types and controllers the column
 * dialog offers. TRecordBytes spells each expected record out by hand, so the tests compare
 * against fixed bytes rather than against the writer itself.
 */
#include "apps/cadenzo/tracks/TrackControl.h"

#include <gtest/gtest.h>

namespace cadenzo {
namespace {

// A small writer of the streamed record, spelled out byte by byte.
struct TRecordBytes {
    // Bytes so far; each helper appends and returns the writer so calls chain.
    std::vector<uint8_t> bytes;
    TRecordBytes& raw(std::initializer_list<int> values) {
        for (int v : values)
            bytes.push_back(static_cast<uint8_t>(v));
        return *this;
    }
    TRecordBytes& text(const std::string& s) {
        bytes.insert(bytes.end(), s.begin(), s.end());
        return *this;
    }
    // A one-byte length then the characters, so a string longer than 255 does not fit here.
    TRecordBytes& shortString(const std::string& s) {
        return raw({static_cast<int>(s.size())}).text(s);
    }
    // A property name, the tag 7, then the identifier as a short string, as enum values are
    // written.
    TRecordBytes& ident(const std::string& name, const std::string& value) {
        return shortString(name).raw({7}).shortString(value);
    }
    // Opens a record with the signature, the class name and a zero byte.
    TRecordBytes& start() { return text("TPF0").shortString("TTrackControl").raw({0}); }
    TRecordBytes& end() { return raw({0, 0}); }
};

// The record the writer makes for the first default column: number 0, control index 0, caption "#"
// (tag 6 and a short string) and width 0, each integer as tag 2 and one byte.
std::vector<uint8_t> numberColumnRecord() {
    TRecordBytes r;
    r.start()
        .ident("DisplayType", "dtText")
        .shortString("ColumnNumber")
        .raw({2, 0})
        .ident("ControlType", "tcnumber")
        .shortString("ControlIndex")
        .raw({2, 0})
        .shortString("Caption")
        .raw({6})
        .shortString("#")
        .shortString("ColumnWidth")
        .raw({2, 0})
        .end();
    return r.bytes;
}

TEST(TrackControls, TheDefaultSetIsTheTwelveColumnsInOrder) {
    const auto columns = DefaultTrackControls();
    ASSERT_EQ(columns.size(), 12u);
    const char* captions[] = {
        "#",    "Type",   "Name", "Output Device", "Channel",    "Voice Patch Preset",
        "Mute", "Volume", "Pan",  "Expression",    "Modulation", "Pitch Bend"};
    for (size_t i = 0; i < columns.size(); ++i) {
        EXPECT_EQ(columns[i].Caption, captions[i]);
        EXPECT_EQ(columns[i].ColumnNumber, static_cast<int>(i));
    }
    EXPECT_EQ(columns[3].DisplayType, dtcombo);
    EXPECT_EQ(columns[4].DisplayType, dtSpinner);
    EXPECT_EQ(columns[6].ControlType, tcmute);
    EXPECT_EQ(columns[6].DisplayType, dtOnOff);
    EXPECT_EQ(columns[7].ControlIndex, 7);
    EXPECT_EQ(columns[11].ControlType, tccontrol);
    EXPECT_EQ(columns[11].ControlIndex, 132);  // pitch bend, not a control-change number
}

TEST(TrackControls, WritesTheStreamedRecordByteForByte) {
    const std::vector<uint8_t> file = WriteColumnSet(DefaultTrackControls());
    const std::vector<uint8_t> first = numberColumnRecord();
    ASSERT_GE(file.size(), first.size());
    EXPECT_EQ(std::vector<uint8_t>(file.begin(), file.begin() + first.size()), first);

    // Integers take one, two or four bytes; an empty caption is left out; a long caption is a
    // long string.
    TTrackControl wide;
    wide.DisplayType = dtSlider;
    // ColumnNumber 200 needs two bytes: tag 3, then 0xC8 and 0, low byte first.
    wide.ColumnNumber = 200;
    wide.ControlType = tccontrol;
    // ControlIndex -5 fits one signed byte: tag 2, then 0xFB.
    wide.ControlIndex = -5;
    // ColumnWidth 70000 is 0x011170: tag 4, then 0x70 0x11 0x01 0, low byte first.
    wide.ColumnWidth = 70000;
    TRecordBytes expected;
    expected.start()
        .ident("DisplayType", "dtSlider")
        .shortString("ColumnNumber")
        .raw({3, 0xC8, 0})
        .ident("ControlType", "tccontrol")
        .shortString("ControlIndex")
        .raw({2, 0xFB})
        .shortString("ColumnWidth")
        .raw({4, 0x70, 0x11, 0x01, 0})
        .end();
    EXPECT_EQ(WriteColumnSet(std::vector<TTrackControl>{wide}), expected.bytes);

    wide.Caption = std::string(300, 'x');
    const auto withLong = WriteColumnSet(std::vector<TTrackControl>{wide});
    TRecordBytes caption;
    // A 300-character caption is written as tag 12 and a four-byte length, 0x2C 0x01 0 0 for 300,
    // before the text; the test looks for that run anywhere in the output.
    caption.shortString("Caption").raw({12, 0x2C, 0x01, 0, 0}).text(wide.Caption);
    EXPECT_NE(
        std::search(withLong.begin(), withLong.end(), caption.bytes.begin(), caption.bytes.end()),
        withLong.end());
}

TEST(TrackControls, ASavedSetReadsBackTheSameColumns) {
    auto columns = DefaultTrackControls();
    columns[2].ColumnWidth = 321;
    columns[5].Caption = "Voice \xC3\xA9";
    // A thirteenth column, a solo on/off at number 12, beyond the default set.
    columns.push_back({dtOnOff, 12, tcsolo, 0, "Solo", 0});
    TColumnSlots read;
    ReadColumnSet(WriteColumnSet(columns), read);
    ASSERT_EQ(read.size(), columns.size());
    EXPECT_EQ(CompactColumns(read), columns);
    // Writing the slots as read gives the same bytes as writing the columns.
    EXPECT_EQ(WriteColumnSet(read), WriteColumnSet(columns));
}

TEST(TrackControls, AColumnNumberBeyondTheEndLeavesEmptySlots) {
    TTrackControl column;
    column.ColumnNumber = 3;
    column.Caption = "Late";
    TColumnSlots read;
    ReadColumnSet(WriteColumnSet(std::vector<TTrackControl>{column}), read);
    // Number 3 puts the column in slot 3 and leaves slots 0 to 2 empty; compacting drops the gaps
    // and renumbers it 0.
    ASSERT_EQ(read.size(), 4u);
    EXPECT_FALSE(read[0] || read[1] || read[2]);
    EXPECT_EQ(read[3]->Caption, "Late");
    const auto compact = CompactColumns(read);
    ASSERT_EQ(compact.size(), 1u);
    EXPECT_EQ(compact[0].ColumnNumber, 0);
}

TEST(TrackControls, ABrokenFileThrowsAndKeepsTheColumnsReadBefore) {
    const std::vector<uint8_t> good = WriteColumnSet(DefaultTrackControls());
    const size_t one = numberColumnRecord().size();
    // Keeps the first good record and appends the given bytes as the second.
    auto withSecondRecord = [&](std::vector<uint8_t> second) {
        std::vector<uint8_t> b(good.begin(), good.begin() + one);
        b.insert(b.end(), second.begin(), second.end());
        return b;
    };
    TRecordBytes unknownProperty, badEnum, badClass, hugeNumber, badType;
    unknownProperty.start().shortString("Colour").raw({2, 1}).end();
    badEnum.start().ident("DisplayType", "dtWheel").end();
    badClass.text("TPF0").shortString("TButton").raw({0}).end();
    // ColumnNumber as tag 4 with the largest four-byte value.
    hugeNumber.start().shortString("ColumnNumber").raw({4, 0xFF, 0xFF, 0xFF, 0x7F}).end();
    // A type tag of 9 before the width, which the reader rejects.
    badType.start().shortString("ColumnWidth").raw({9, 0}).end();
    // Each case breaks only after the first record, so a throw must still leave that one column
    // read.
    const std::vector<std::vector<uint8_t>> broken = {
        std::vector<uint8_t>(good.begin(), good.begin() + one + 30),  // cut in a record
        withSecondRecord({'T', 'P', 'F', '1'}),
        withSecondRecord(unknownProperty.bytes),
        withSecondRecord(badEnum.bytes),
        withSecondRecord(badClass.bytes),
        withSecondRecord(hugeNumber.bytes),
        withSecondRecord(badType.bytes),
    };
    for (size_t i = 0; i < broken.size(); ++i) {
        TColumnSlots read;
        EXPECT_THROW(ReadColumnSet(broken[i], read), EColumnSetReadError) << "case " << i;
        ASSERT_EQ(read.size(), 1u) << "case " << i;
        EXPECT_EQ(read[0]->Caption, "#");
    }
}

TEST(TrackControls, TheDialogOffersOnlyTheAllowedDisplayTypes) {
    EXPECT_EQ(AllowedDisplayTypes(tcdevice),
              (std::vector<TControlDisplayType>{dtcombo, dtSlider, dtSpinner}));
    for (const TTrackControlType type : {tcmute, tcsolo})
        EXPECT_EQ(AllowedDisplayTypes(type), std::vector<TControlDisplayType>{dtOnOff});
    EXPECT_EQ(AllowedDisplayTypes(tcpatch), std::vector<TControlDisplayType>{dtText});
    EXPECT_EQ(ControllerChoiceName(7), "CC #7 - Channel Volume MSB");
    EXPECT_EQ(ControllerChoiceName(132), "CC #132 - Pitch Bend");
    const auto offered = OfferedControllers();
    EXPECT_EQ(std::count(offered.begin(), offered.end(), 3), 0);  // undefined numbers left out
    EXPECT_EQ(offered.back(), 132);
}

}  // namespace
}  // namespace cadenzo
