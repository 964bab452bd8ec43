// The texts of files: one rule decodes them wherever they are shown, its counterpart encodes
// what is typed, and the bytes of a text that was not changed are kept.

#include "core/FileText.h"

#include <gtest/gtest.h>

namespace cadenzo {
namespace {

TEST(FileText, IsUtf8WhenItIsValidUtf8AndCodePage1252Otherwise) {
    const std::pair<std::string, std::string> cases[] = {
        {"Verse 1", "Verse 1"},
        {"B\xE2\x99\xAD Clarinet", "B\xE2\x99\xAD Clarinet"},  // UTF-8 stays
        {"St\xFCrmisch bewegt", "St\xC3\xBCrmisch bewegt"},    // Latin-1
        {"\xA9 2000", "\xC2\xA9 2000"},
        {"trol\x85 ", "trol\xE2\x80\xA6 "},                // 1252's ellipsis
        {"\x80 5", "\xE2\x82\xAC 5"},                      // and its euro sign
        {"\x81", "\xC2\x81"},                              // undefined in 1252
        {"\xC0\xAF", "\xC3\x80\xC2\xAF"},                  // an overlong slash is no UTF-8
        {"\xED\xA0\x80", "\xC3\xAD\xC2\xA0\xE2\x82\xAC"},  // nor is a surrogate
        {"Caf\xC3", "Caf\xC3\x83"},                        // nor a cut sequence
        {std::string("a\0b", 3), std::string("a\0b", 3)},
    };
    for (const auto& [bytes, shown] : cases)
        EXPECT_EQ(FileTextToUtf8(bytes), shown) << bytes;
}

TEST(FileText, TypedTextKeepsTheBytesItDidNotChangeAndReadsBackAsTyped) {
    struct Case {
        const char* what;
        std::string typed, original, stored;
    } cases[] = {
        {"unchanged Latin-1", "St\xC3\xBCrmisch", "St\xFCrmisch", "St\xFCrmisch"},
        {"unchanged UTF-8", "St\xC3\xBCrmisch", "St\xC3\xBCrmisch", "St\xC3\xBCrmisch"},
        {"new text in 1252", "\xC2\xA9 caf\xC3\xA9", "", "\xA9 caf\xE9"},
        {"edited Latin-1", "Ruhig", "St\xFCrmisch", "Ruhig"},
        {"UTF-8 song stays UTF-8", "M\xC3\xA4\xC3\x9Fig", "St\xC3\xBCrmisch",
         "M\xC3\xA4\xC3\x9Fig"},
        {"beyond 1252", "B\xE2\x99\xAD", "B", "B\xE2\x99\xAD"},
        {"1252 bytes that would read as UTF-8", "\xC3\x83\xC2\xBC", "", "\xC3\x83\xC2\xBC"},
        {"1252 punctuation", "\xE2\x80\x9CHi\xE2\x80\x9D", "", "\x93Hi\x94"},
    };
    for (const Case& c : cases) {
        const std::string stored = Utf8ToFileText(c.typed, c.original);
        EXPECT_EQ(stored, c.stored) << c.what;
        EXPECT_EQ(FileTextToUtf8(stored), c.typed) << c.what;
    }
}

TEST(FileText, OneLineTurnsControlCharactersIntoBlanks) {
    EXPECT_EQ(OneLineText("Gustav Mahler\n1-4.\tSt\xC3\xBCrmisch\r"),
              "Gustav Mahler 1-4. St\xC3\xBCrmisch ");
    EXPECT_EQ(OneLineText(std::string("Clarinet\0", 9)), "Clarinet ");
}

}  // namespace
}  // namespace cadenzo
