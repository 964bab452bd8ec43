// The QS300 voice format's tables: the element parameters as the element grid lists them, the
// new-voice template and its checksum, the wave list, and what makes bytes a voice dump.

#include "xg/QS300Tables.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <numeric>
#include <regex>
#include <set>
#include <sstream>

namespace cadenzo {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;

// The element parameters in the notation of the element grid's documentation: position (hex),
// name, minimum-maximum, d(default), r(value-text rule), f0 for parameters without a control of
// their own.
constexpr const char* kElementListing = R"(
    00 "Wave Number High" 0-127 d0 r0
    01 "Wave Number Low" 0-127 d0 r0
    02 "Note Limit Low" 0-127 d0 r29
    03 "Note Limit High" 0-127 d127 r29
    04 "Velocity Limit Low" 1-127 d1 r0
    05 "Velocity Limit High" 1-127 d127 r0
    06 "FEG Velocity Curve" 0-1 d0 r30
    07 "LFO Wave Select" 0-2 d0 r31
    08 "LFO Phase Initialize" 0-1 d0 r32
    09 "LFO Speed" 0-63 d0 r0
    0A "LFO Delay" 0-127 d0 r0
    0B "LFO Fade Time" 0-127 d0 r0
    0C "LFO PMD Depth" 0-63 d0 r0
    0D "LFO CMD Depth" 0-15 d0 r0
    0E "LFO AMD Depth" 0-31 d0 r0
    0F "Note Shift" 32-96 d64 r34
    10 "Detune" 14-114 d64 r33
    11 "Pitch Scaling Rate" 0-5 d0 r38
    12 "Pitch Scaling Center Note" 0-127 d64 r29
    13 "Pitch EG Depth" 0-3 d0 r35
    14 "PEG Depth Velocity Level Sensitivity" 57-71 d64 r28
    15 "PEG Depth Velocity Rate Sensitivity" 57-71 d64 r28
    16 "PEG Depth Rate Scaling" 57-71 d64 r28 f0
    17 "PEG Depth Rate Scaling Center Note" 0-127 d0 r29 f0
    18 "PEG Attack Rate" 0-63 d63 r0
    19 "PEG Decay 1 Rate" 0-63 d63 r0
    1A "PEG Decay 2 Rate" 0-63 d63 r0
    1B "PEG Release Rate" 0-63 d63 r0
    1C "PEG Initial Level" 0-127 d64 r0
    1D "PEG Attack Level" 0-127 d64 r0
    1E "PEG Decay 1 Level" 0-127 d64 r0
    1F "PEG Decay 2 Level" 0-127 d64 r0
    20 "PEG Release Level" 0-127 d64 r0
    21 "Filter Resonance" 0-63 d0 r0
    22 "Velocity Sensitivity" 0-7 d0 r0
    23 "Filter Cutoff Frequency" 0-127 d127 r0
    24 "Filter Scaling Break Point 1" 0-124 d24 r29 f0
    25 "Filter Scaling Break Point 2" 1-125 d48 r29 f0
    26 "Filter Scaling Break Point 3" 2-126 d72 r29 f0
    27 "Filter Scaling Break Point 4" 3-127 d96 r29 f0
    28 "Filter Scaling Offset 1" 0-127 d64 r28 f0
    29 "Filter Scaling Offset 2" 0-127 d64 r28 f0
    2A "Filter Scaling Offset 3" 0-127 d64 r28 f0
    2B "Filter Scaling Offset 4" 0-127 d64 r28 f0
    2C "FEG Velocity Level Sensitivity" 57-71 d64 r28
    2D "FEG Velocity Rate Sensitivity" 57-71 d64 r28
    2E "FEG Rate Scaling" 57-71 d64 r28 f0
    2F "FEG Rate Scaling Center Note" 0-127 d64 r29 f0
    30 "FEG Attack Rate" 0-63 d63 r0
    31 "FEG Decay 1 Rate" 0-63 d63 r0
    32 "FEG Decay 2 Rate" 0-63 d63 r0
    33 "FEG Release Rate" 0-63 d63 r0
    34 "FEG Initial Level" 0-127 d64 r0
    35 "FEG Attack Level" 0-127 d64 r0
    36 "FEG Decay 1 Level" 0-127 d64 r0
    37 "FEG Decay 2 Level" 0-127 d64 r0
    38 "FEG Release Level" 0-127 d64 r0
    39 "Element Level" 0-127 d100 r0
    3A "Level Scaling Break Point 1" 0-124 d24 r29 f0
    3B "Level Scaling Break Point 2" 1-125 d48 r29 f0
    3C "Level Scaling Break Point 3" 2-126 d72 r29 f0
    3D "Level Scaling Break Point 4" 3-127 d96 r29 f0
    3E "Level Scaling Offset 1" 0-127 d64 r28 f0
    3F "Level Scaling Offset 2" 0-127 d64 r28 f0
    40 "Level Scaling Offset 3" 0-127 d64 r28 f0
    41 "Level Scaling Offset 4" 0-127 d64 r28 f0
    42 "Velocity Curve" 0-6 d0 r36
    43 "Pan" 0-15 d7 r37
    44 "AEG Rate Scaling" 57-71 d64 r28 f0
    45 "AEG Scaling Center Note" 0-127 d64 r29 f0
    46 "AEG Key On Delay" 0-15 d0 r0
    47 "AEG Attack Rate" 0-63 d32 r0
    48 "AEG Decay 1 Rate" 0-63 d32 r0
    49 "AEG Decay 2 Rate" 0-63 d32 r0
    4A "AEG Release Rate" 0-63 d32 r0
    4B "AEG Decay 1 Level" 0-127 d64 r0
    4C "AEG Decay 2 Level" 0-127 d64 r0
    4D "Address Offset High" 0-127 d0 r0
    4E "Address Offset Low" 0-127 d0 r0
    4F "Resonance Sensitivity" 57-71 d64 r28
)";

// Parses each row of the listing, checks that positions run 0, 1, 2 and on without gaps, and
// compares name, range, default, value-text rule and control against the table.
TEST(QS300Tables, ElementParametersAreAsListed) {
    const std::regex row(R"re(([0-9A-F]{2}) "([^"]+)" (\d+)-(\d+) d(\d+) r(\d+)( f0)?)re");
    std::istringstream lines(kElementListing);
    std::string line;
    int count = 0;
    while (std::getline(lines, line)) {
        // The raw string starts and ends with a newline, so blank lines are skipped.
        if (line.find_first_not_of(' ') == std::string::npos) continue;
        std::smatch m;
        ASSERT_TRUE(std::regex_search(line, m, row)) << line;
        const int position = std::stoi(m[1], nullptr, 16);
        ASSERT_EQ(position, count) << line;
        const QS300ElementParamInfo& info = QS300ElementParam(position);
        EXPECT_STREQ(info.Name, m[2].str().c_str());
        EXPECT_EQ(info.Min, std::stoi(m[3])) << line;
        EXPECT_EQ(info.Max, std::stoi(m[4])) << line;
        EXPECT_EQ(info.Default, std::stoi(m[5])) << line;
        EXPECT_EQ(info.Rule, std::stoi(m[6])) << line;
        // A trailing f0 expects Control to be 0; a row without it expects 1.
        EXPECT_EQ(info.Control, m[7].matched ? 0 : 1) << line;
        EXPECT_GE(info.Default, info.Min) << line;
        EXPECT_LE(info.Default, info.Max) << line;
        // Looking each name up must give back its own position, so no two parameters share a name.
        EXPECT_EQ(FindQS300ElementParam(info.Name), position);
        ++count;
    }
    // Rows 00 to 4F make 80 parameters.
    EXPECT_EQ(count, QS300ElementParamCount);
    // The enumeration names the same positions.
    EXPECT_EQ(qeNoteShift, 0x0F);
    EXPECT_EQ(qeFEGVelocityLevelSensitivity, 0x2C);
    EXPECT_EQ(qeElementLevel, 0x39);
    EXPECT_EQ(qePan, 0x43);
    EXPECT_EQ(qeAEGKeyOnDelay, 0x46);
    EXPECT_EQ(qeResonanceSensitivity, 0x4F);
    // Names are found regardless of letter case, but only whole: a prefix gives -1.
    EXPECT_EQ(FindQS300ElementParam("note shift"), qeNoteShift);
    EXPECT_EQ(FindQS300ElementParam("Note Shif"), -1);
}

struct ElementTextCase {
    int param;
    int value;
    const char* text;
};

class QS300ElementTextTest : public testing::TestWithParam<ElementTextCase> {};

TEST_P(QS300ElementTextTest, ReadsByTheParametersRule) {
    EXPECT_EQ(QS300ElementValueText(GetParam().param, GetParam().value), GetParam().text);
}

// Sensitivities centre on 64, so 57 reads -7 and 71 reads +7; Detune 14 is 14 - 64 = -50 cents and
// Note Shift 96 is 96 - 64 = +32 semitones; Pan reads left 7 at 0, center at 7 and scaling at 15;
// Pitch Scaling 6, past its maximum 5, and parameter 80, past the last, read "?".
INSTANTIATE_TEST_SUITE_P(ElementRules, QS300ElementTextTest,
                         testing::Values(ElementTextCase{qeVelocityLimitLow, 1, "1"},
                                         ElementTextCase{qePEGVelocityLevelSensitivity, 57, "-7"},
                                         ElementTextCase{qeResonanceSensitivity, 71, "+7"},
                                         ElementTextCase{qeNoteLimitLow, 60, "C5"},
                                         ElementTextCase{qeFEGVelocityCurve, 1, "Exponential"},
                                         ElementTextCase{qeLFOWaveSelect, 2, "Sample & Hold"},
                                         ElementTextCase{qeLFOPhaseInitialize, 1, "On"},
                                         ElementTextCase{qeDetune, 14, "-50 cents"},
                                         ElementTextCase{qeNoteShift, 96, "+32 semitones"},
                                         ElementTextCase{qePitchEGDepth, 0, "1/2 octave"},
                                         ElementTextCase{qeVelocityCurve, 3, "soft 1"},
                                         ElementTextCase{qePan, 0, "left 7"},
                                         ElementTextCase{qePan, 7, "center"},
                                         ElementTextCase{qePan, 15, "scaling"},
                                         ElementTextCase{qePitchScaling, 3, "20 %"},
                                         ElementTextCase{qePitchScaling, 6, "?"},
                                         ElementTextCase{80, 0, "?"}));

TEST(QS300Tables, TheTemplateIsANewVoiceWithARightChecksum) {
    const TQS300Dump& dump = QS300Template();
    // Byte 1 holds the maker 43 and byte 3 the model 4B, the two bytes the dump checks below name
    // when they are wrong.
    EXPECT_THAT(std::vector<uint8_t>(dump.begin(), dump.begin() + 9),
                ElementsAre(0xF0, 0x43, 0x00, 0x4B, 0x02, 0x7D, 0x11, 0x00, 0x00));
    // The last byte, 391, closes the dump with F7.
    EXPECT_EQ(dump[391], 0xF7);
    EXPECT_EQ(QS300VoiceLevel(dump), 80);
    EXPECT_EQ(QS300VoiceName(dump), "");
    // Apart from the level of 80, bytes 9 to 69 start at zero, which leaves the name empty.
    for (int i = 9; i < 70; ++i) {
        const int expected = i == QS300LevelOffset ? 80 : 0;
        EXPECT_EQ(dump[static_cast<size_t>(i)], expected) << i;
    }
    // Every element starts switched off with each parameter at its listed default.
    for (int element = 1; element <= 4; ++element) {
        EXPECT_FALSE(QS300ElementEnabled(dump, element));
        const auto bytes = QS300Element(dump, element);
        for (int param = 0; param < QS300ElementParamCount; ++param)
            EXPECT_EQ(bytes[static_cast<size_t>(param)], QS300ElementParam(param).Default)
                << "element " << element << " param " << param;
    }
    // The byte count, address, data and checksum add up to a multiple of 128.
    EXPECT_EQ(std::accumulate(dump.begin() + 4, dump.begin() + 391, 0) % 128, 0);
    EXPECT_TRUE(HasValidQS300Checksum(dump));
    EXPECT_TRUE(QS300DumpProblem(dump).empty());
}

TEST(QS300Tables, TheChecksumIsTheTwosComplementOfTheSumFromTheByteCount) {
    TQS300Dump dump{};
    const uint8_t head[] = {0xF0, 0x43, 0x00, 0x4B, 0x02, 0x7D, 0x11, 0x05, 0x00};
    std::copy(std::begin(head), std::end(head), dump.begin());
    dump[391] = 0xF7;
    // 02 + 7D + 11 + 05 = 95 hex; 80 - 15 = 6B.
    EXPECT_EQ(QS300Checksum(dump), 0x6B);
    // 0x95 + 0x6B = 0x100, two times 128, so the checksum that balances it is 0.
    dump[100] = 0x6B;  // the sum becomes a multiple of 128
    EXPECT_EQ(QS300Checksum(dump), 0x00);
    // Bytes 0 to 3 and the closing byte 391 are outside the sum, so changing them leaves the
    // checksum at 0.
    dump[0] = 0x00, dump[1] = 0x7F, dump[3] = 0x7F;  // bytes before the count do not count
    dump[391] = 0x7F;
    EXPECT_EQ(QS300Checksum(dump), 0x00);
    // StampQS300Checksum writes the computed value into the dump, after which it passes the check.
    StampQS300Checksum(dump);
    EXPECT_TRUE(HasValidQS300Checksum(dump));
}

TEST(QS300Tables, TellsWhyBytesAreNoVoiceDump) {
    const TQS300Dump good = QS300Template();
    auto broken = [&](int at, uint8_t value) {
        std::vector<uint8_t> bytes(good.begin(), good.end());
        bytes[static_cast<size_t>(at)] = value;
        return QS300DumpProblem(bytes);
    };
    // Each broken dump differs from the template in one byte; the reason names the length, the F0
    // … F7 frame, the model, the maker, or a byte above 7F with its position and hex value.
    EXPECT_THAT(QS300DumpProblem(std::span(good).first(391)), HasSubstr("391 bytes"));
    EXPECT_THAT(broken(0, 0xF1), HasSubstr("F0 ... F7"));
    EXPECT_THAT(broken(391, 0x00), HasSubstr("F0 ... F7"));
    EXPECT_THAT(broken(3, 0x4C), HasSubstr("model 4C"));
    EXPECT_THAT(broken(1, 0x41), HasSubstr("maker 41"));
    EXPECT_THAT(broken(200, 0x80), HasSubstr("byte 200 (80)"));
    // A wrong checksum is no reason: voices saved without one are still voices.
    EXPECT_EQ(broken(390, 0x00), "");
    // In a song, the length and the model make a voice dump.
    EXPECT_TRUE(IsQS300VoiceDump(good));
    // IsQS300VoiceDump looks at the 392-byte length and the model, so a dump one byte short is no
    // voice.
    EXPECT_FALSE(IsQS300VoiceDump(std::span(good).first(391)));
}

TEST(QS300Tables, TheWaveListHasItsCategoriesAndFindsWavesByNumber) {
    // 205 waves listed by category; the first six are three in category 0 and three in category 1.
    const auto waves = QS300Waves();
    ASSERT_EQ(waves.size(), 205u);
    const std::pair<const char*, int> first[] = {{"Grand", 37}, {"Brite", 38}, {"Honky", 39},
                                                 {"Roads", 56}, {"CP80", 172}, {"DX7", 55}};
    for (size_t i = 0; i < std::size(first); ++i) {
        EXPECT_STREQ(waves[i].Name, first[i].first);
        EXPECT_EQ(waves[i].Number, first[i].second);
        EXPECT_EQ(waves[i].Category, i < 3 ? 0 : 1);
    }
    std::set<int> categories, numbers;
    for (size_t i = 0; i < waves.size(); ++i) {
        categories.insert(waves[i].Category);
        numbers.insert(waves[i].Number);
        // For every entry, QS300WaveIndex maps the wave number back to its place in the list and
        // FindQS300Wave maps the name to the number.
        EXPECT_EQ(QS300WaveIndex(waves[i].Number), static_cast<int>(i)) << waves[i].Name;
        EXPECT_EQ(FindQS300Wave(waves[i].Name), waves[i].Number);
        // The list runs category by category.
        if (i > 0) {
            EXPECT_GE(waves[i].Category, waves[i - 1].Category) << waves[i].Name;
        }
    }
    // Categories 0 to 25 all occur, and no two waves share a number.
    EXPECT_EQ(categories.size(), 26u);
    EXPECT_EQ(*categories.rbegin(), 25);
    EXPECT_EQ(numbers.size(), 205u);

    const auto names = QS300WaveCategories();
    EXPECT_STREQ(names[0], "Acoustic Pianos");
    EXPECT_STREQ(names[17], "Pipes (woodwinds)");
    EXPECT_STREQ(names[25], "Drums");
    EXPECT_THAT(QS300WaveNamesOfCategory(1), ElementsAre("Roads", "CP80", "DX7"));
    // QS300WavesOfCategory gives list positions, not wave numbers: Roads, CP80 and DX7 sit at 3, 4
    // and 5.
    EXPECT_THAT(QS300WavesOfCategory(1), ElementsAre(3, 4, 5));
    // Category 26 is past the last, 25, and has no waves.
    EXPECT_TRUE(QS300WaveNamesOfCategory(26).empty());
    EXPECT_EQ(QS300WaveNames().size(), 205u);
    EXPECT_EQ(QS300WaveNames()[4], "CP80");

    // 0 and 16383 are wave numbers with no entry.
    EXPECT_EQ(QS300WaveIndex(0), -1);
    EXPECT_EQ(QS300WaveIndex(16383), -1);
    EXPECT_EQ(QS300WaveName(172), "CP80");
    // 0, which no wave has, reads as "0".
    EXPECT_EQ(QS300WaveName(0), "0");
    // Names match regardless of letter case but only in full, so "Piano" finds no wave.
    EXPECT_EQ(FindQS300Wave("cp80"), 172);
    EXPECT_EQ(FindQS300Wave("Piano"), -1);
}

TEST(QS300Tables, TheWaveListIsTheReferenceList) {
    // CADENZO_XG_DATA_DIR comes from the build; without the file the test is skipped, not failed.
    const std::string path = std::string(CADENZO_XG_DATA_DIR) + "/qs300_waves.txt";
    if (!std::filesystem::exists(path)) GTEST_SKIP() << "no XG reference data at " << path;
    std::ifstream in(path);
    std::string line;
    size_t i = 0;
    const auto waves = QS300Waves();
    while (std::getline(in, line)) {
        // Empty lines and lines starting with # are skipped; each other line holds name, category
        // and wave number separated by tabs, compared with the list in order.
        if (line.empty() || line[0] == '#') continue;
        std::istringstream cells(line);
        std::string name, category, number;
        std::getline(cells, name, '\t');
        std::getline(cells, category, '\t');
        std::getline(cells, number, '\t');
        // A file with more rows than the list stops here before indexing past it.
        ASSERT_LT(i, waves.size());
        EXPECT_EQ(waves[i].Name, name);
        EXPECT_EQ(waves[i].Category, std::stoi(category)) << name;
        EXPECT_EQ(waves[i].Number, std::stoi(number)) << name;
        ++i;
    }
    // The counts must match as well, so the file cannot hold fewer waves than the list.
    EXPECT_EQ(i, waves.size());
}

}  // namespace
}  // namespace cadenzo
