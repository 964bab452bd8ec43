// The hexadecimal field of system exclusive: reading typed bytes, showing a message, and the
// keys it takes.

#include <gtest/gtest.h>

#include <ostream>

#include <QSignalSpy>
#include <QTest>
#include <vector>

#include "apps/widgets/SysExMemoEdit.h"
#include "core/TrackEvent.h"

namespace cadenzo {
namespace {

// One case for ReadHexBytes: the text as typed and the bytes it should give.
struct HexCase {
    const char* text;
    std::vector<uint8_t> bytes;
};
void PrintTo(const HexCase& c, std::ostream* out) {
    *out << '"' << c.text << '"';
}

class ReadHexBytesTest : public testing::TestWithParam<HexCase> {};

TEST_P(ReadHexBytesTest, ReadsPairsAndSingleDigitsBeforeASeparator) {
    EXPECT_EQ(ReadHexBytes(QString::fromLatin1(GetParam().text)), GetParam().bytes);
}

// A lone digit followed by a separator is a byte of its own ("9 " gives 0x09), but a lone digit at
// the very end is left out as unfinished, so "ABC" gives only 0xAB while "ABC " adds 0x0C; a dash
// separates like a blank, and text with no hex digit gives no bytes.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReadHexBytesTest,
    testing::Values(HexCase{"F0 7E 7F 9 1 F7", {0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7}},
                    HexCase{"f07e", {0xF0, 0x7E}},
                    HexCase{"ABC", {0xAB}},  // the last digit is still being typed
                    HexCase{"ABC ", {0xAB, 0x0C}}, HexCase{"F0-1-F7", {0xF0, 0x01, 0xF7}},
                    HexCase{"  G ", {}}, HexCase{"", {}}));

TEST(SysExMemoEdit, TypedGMResetWithSingleDigitBytesBecomesTheMessage) {
    TSysExMemoEdit memo;
    QSignalSpy read(&memo, &TSysExMemoEdit::messageRead);
    // Typed lowercase digits come back uppercase, and the single-digit groups stay as typed while
    // the message they make is a complete GM reset.
    QTest::keyClicks(&memo, "f0 7e 7f 9 1 f7");
    EXPECT_EQ(memo.toPlainText(), "F0 7E 7F 9 1 F7");
    EXPECT_TRUE(memo.Event().IsGMReset());
    EXPECT_TRUE(memo.Event().IsComplete());
    EXPECT_EQ(memo.LastReading(), TSysExMemoEdit::rdTaken);
    EXPECT_GT(read.count(), 0);
}

TEST(SysExMemoEdit, TakesOnlyHexDigitsBlanksAndBackspace) {
    TSysExMemoEdit memo;
    // x, y, z, the tab, G and Return are refused, so the 4 and 3 around the G meet as "43".
    QTest::keyClicks(&memo, "F0 xyz\t4G3");
    QTest::keyClick(&memo, Qt::Key_Return);
    EXPECT_EQ(memo.toPlainText(), "F0 43");
    QTest::keyClick(&memo, Qt::Key_Backspace);
    EXPECT_EQ(memo.toPlainText(), "F0 4");
}

TEST(SysExMemoEdit, ShowsEveryByteAsTwoDigitsAndAnEmptyMessageAsNothing) {
    TSysExMemoEdit memo;
    const uint8_t xgOn[] = {0xF0, 0x43, 0x10, 0x4C, 0x00, 0x00, 0x7E, 0x00, 0xF7};
    memo.SetEvent(TSysExEvent(xgOn));
    // Each byte is written as two digits and a blank, the last one included.
    EXPECT_EQ(memo.toPlainText(), "F0 43 10 4C 00 00 7E 00 F7 ");
    memo.SetEvent(TSysExEvent());
    EXPECT_EQ(memo.toPlainText(), "");
}

TEST(SysExMemoEdit, TextWithoutBytesOrWithoutF0LeavesTheMessage) {
    TSysExMemoEdit memo;
    memo.SetEvent(TSysExEvent::GMReset());
    memo.setPlainText("  ");
    EXPECT_EQ(memo.LastReading(), TSysExMemoEdit::rdNoBytes);
    EXPECT_TRUE(memo.Event().IsGMReset());
    memo.setPlainText("7E 7F 09 01 F7 ");
    EXPECT_EQ(memo.LastReading(), TSysExMemoEdit::rdNoStartF0);
    EXPECT_TRUE(memo.Event().IsGMReset());
}

}  // namespace
}  // namespace cadenzo
