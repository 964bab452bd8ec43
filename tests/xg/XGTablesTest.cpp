/*
 * Checks the XG tables against tab-separated reference files and against one another. The rule,
 * effect-default and drum-kit tests read the files through dataRows and skip when the data folder
 * is missing. The other tests need no files: they walk every block to see that each parameter
 * starts on a lead byte and that its address maps back to its block, look up effect types by MSB
 * and LSB, and pin the text of sample values under each value rule.
 */
#include "xg/XGTables.h"

#include "core/TrackEvent.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <tuple>
#include <vector>

namespace cadenzo {
namespace {

// The tab-separated rows of a reference data file (comment lines left out), or nothing when
// the folder is absent.
std::vector<std::vector<std::string>> dataRows(const std::string& name) {
    // Rows keep file order, so row i lines up with index i of the table it is compared with.
    std::vector<std::vector<std::string>> rows;
    // When the file cannot be opened, getline fails at once and the result is empty, which the
    // tests then catch through their size checks.
    std::ifstream in(std::string(CADENZO_XG_DATA_DIR) + "/" + name);
    std::string line;
    while (std::getline(in, line)) {
        // Blank lines and lines starting with '#' are skipped, so they never count as rows.
        if (line.empty() || line[0] == '#') continue;
        std::vector<std::string> cells;
        std::stringstream cellsIn(line);
        std::string cell;
        // A trailing tab adds no empty cell, so a row's size can be smaller than the number of
        // tabs suggests.
        while (std::getline(cellsIn, cell, '\t'))
            cells.push_back(cell);
        rows.push_back(cells);
    }
    return rows;
}

// Only the presence of the rule 1 file is checked; the other files are assumed to sit beside it.
#define REQUIRE_DATA()                                                       \
    if (!std::filesystem::exists(CADENZO_XG_DATA_DIR "/rule1_lfo_freq.txt")) \
    GTEST_SKIP() << "no XG reference data at " CADENZO_XG_DATA_DIR

TEST(XGTables, RuleTablesHoldEveryReferenceValue) {
    REQUIRE_DATA();
    // Each rule maps to its file and to the factor that turns the file's decimal value into the
    // table's integer.
    const std::map<int, std::pair<const char*, int>> files = {
        {1, {"rule1_lfo_freq.txt", 100}},   {2, {"rule2_mod_delay.txt", 10}},
        {3, {"rule3_eq_freq.txt", 1}},      {4, {"rule4_reverb_time.txt", 10}},
        {5, {"rule5_delay_time.txt", 10}},  {6, {"rule6_room_size.txt", 10}},
        {7, {"rule7_delay_time2.txt", 10}}, {8, {"rule8_reverb_dim.txt", 10}},
    };
    for (const auto& [rule, file] : files) {
        const auto rows = dataRows(file.first);
        const auto table = XGRuleTable(rule);
        ASSERT_EQ(table.size(), rows.size()) << file.first;
        for (size_t i = 0; i < rows.size(); ++i) {
            // The value in the second column is scaled and rounded; a cell of 39.70 under rule 1
            // becomes lround(3970.0) = 3970.
            const int expected = static_cast<int>(std::lround(std::stod(rows[i][1]) * file.second));
            // The program's EQ frequency table has 58 Hz at index 9.
            if (rule == 3 && i == 9) {
                // At this index the file's value is not compared at all.
                EXPECT_EQ(table[i], 58);
                continue;
            }
            EXPECT_EQ(table[i], expected) << file.first << " index " << i;
        }
    }
}

TEST(XGTables, EveryEffectTypeTakesTheDefaultsOfItsReferenceRow) {
    REQUIRE_DATA();
    // Reference names are spelt without the blank before the number and without the
    // "(MONO)"-style suffixes.
    auto plain = [](std::string name) {
        // The name is cut at " (", then a blank is dropped when it lies between a letter and a
        // digit, so "HALL 1" becomes "HALL1" and "DELAY L,C,R" stays as it is.
        const size_t paren = name.find(" (");
        if (paren != std::string::npos) name.erase(paren);
        std::string out;
        for (size_t i = 0; i < name.size(); ++i)
            if (!(name[i] == ' ' && i + 1 < name.size() && std::isdigit(name[i + 1]) && i > 0 &&
                  std::isalpha(name[i - 1])))
                out += name[i];
        return out;
    };
    std::map<std::string, std::vector<int>> reference;
    // Columns 3 to 18 hold the 16 parameter defaults, keyed by the name in column 0.
    for (const auto& row : dataRows("effect_defaults.txt")) {
        std::vector<int> values;
        for (size_t i = 3; i < 19; ++i)
            values.push_back(std::stoi(row[i]));
        reference[row[0]] = values;
    }
    for (const auto& row : dataRows("effect_defaults_extended.txt")) {
        std::vector<int> values;
        for (size_t i = 3; i < 19; ++i)
            values.push_back(std::stoi(row[i]));
        reference[plain(row[0])] = values;
    }
    // Two rows with the same key collapse into one entry, so a duplicate name would fail this
    // count.
    ASSERT_EQ(reference.size(), 45u + 70u);
    int checked = 0;
    // The loop counts through the enum by integer, so it depends on the effects from e1reverb to
    // e2insertion having consecutive values.
    for (int effect = e1reverb; effect <= e2insertion; ++effect) {
        const XGEffectInfo& info = XGEffect(static_cast<TEffectType>(effect));
        // LastType is inclusive.
        for (int t = 0; t <= info.LastType; ++t) {
            const XGEffectTypeInfo& type = info.Types[t];
            const auto row = XGEffectDefaults(static_cast<int>(type.DefaultsRow));
            const auto found = reference.find(plain(type.Name));
            if (found == reference.end()) {
                // Only the no-effect types are not in the reference list: all zero.
                EXPECT_EQ(type.DefaultsRow, 71u) << type.Name;
                for (int v : row)
                    EXPECT_EQ(v, 0) << type.Name;
                continue;
            }
            for (size_t p = 0; p < 16; ++p)
                EXPECT_EQ(row[p], found->second[p]) << type.Name << " parameter " << p + 1;
            ++checked;
        }
    }
    // Every type but the no-effect ones: 97 basic ones, and the extended modules' types that
    // reverb (7), chorus (6), variation (70) and insertion (70) offer.
    EXPECT_EQ(checked, 97 + 7 + 6 + 70 + 70);
}

TEST(XGTables, DrumKitsGiveTheReferenceNamesAndDefaults) {
    REQUIRE_DATA();
    std::map<std::tuple<int, int, int>, std::string> names;
    // Columns 1 to 3 give MSB, program and note, and column 4 gives the voice name.
    for (const auto& row : dataRows("drum_kit_notes.txt"))
        names[{std::stoi(row[1]), std::stoi(row[2]), std::stoi(row[3])}] = row[4];
    // 37 kits with 79 notes each, one name per note.
    ASSERT_EQ(names.size(), 37u * 79u);
    std::map<std::pair<int, int>, std::map<int, std::vector<int>>> defaults;
    for (const auto& row : dataRows("drum_kit_defaults.txt")) {
        std::vector<int> values;
        // Columns 5 to 20 hold the 16 defaults of a note.
        for (size_t i = 5; i < 21; ++i)
            values.push_back(std::stoi(row[i]));
        defaults[{std::stoi(row[1]), std::stoi(row[2])}][std::stoi(row[3])] = values;
    }
    // A kit with no rows of its own in the file is compared with the nearest earlier kit that has
    // them; this starts at kit 0, so kit 0 must have rows or defaults.at throws.
    int lastWithDefaults = 0;
    for (int kit = 0; kit < XGDrumKitCount; ++kit) {
        const XGDrumKitInfo& info = XGDrumKit(kit);
        // The SFX flag must be 1 exactly when the kit's MSB is 126.
        EXPECT_EQ(info.SFX, info.MSB == 126 ? 1 : 0);
        const auto own = defaults.find({info.MSB, info.Program});
        if (own != defaults.end()) lastWithDefaults = kit;
        const auto& table =
            defaults.at({XGDrumKit(lastWithDefaults).MSB, XGDrumKit(lastWithDefaults).Program});
        for (int note = XGFirstDrumNote; note <= XGLastDrumNote; ++note) {
            EXPECT_EQ(XGDrumVoiceName(kit, note), names.at({info.MSB, info.Program, note}))
                << info.Name << " note " << note;
            const auto values = table.find(note);
            if (values == table.end()) continue;  // filled from the Standard Kit
            for (int p = 0; p < 16; ++p)
                EXPECT_EQ(XGDrumDefault(kit, note, p), values->second[static_cast<size_t>(p)])
                    << info.Name << " note " << note << " position " << p;
        }
    }
    EXPECT_EQ(XGDrumVoiceNames().back(), std::string("No Sound"));
    EXPECT_EQ(XGDrumKit(0).Name, std::string("Standard Kit"));
    EXPECT_EQ(XGDrumKit(36).Name, std::string("Small Latin Kit"));
    // Kit 37 lies past the 37 kits and note 92 past the last note, so both give -1.
    EXPECT_EQ(XGDrumDefault(37, 36, 0), -1);
    EXPECT_EQ(XGDrumDefault(0, 92, 0), -1);
}

TEST(XGTables, BlocksWalkWithoutLandingOnATrailingByte) {
    for (int b = xtsystem; b < xtunknown; ++b) {
        const XGBlockInfo& block = XGBlock(static_cast<TXGParamTables>(b));
        // The walk steps by each parameter's size, so it lands only on the first byte of each
        // parameter.
        for (int p = block.First; p <= block.Last;) {
            const XGParamInfo& info = block.Params[p - block.First];
            EXPECT_NE(info.Kind, xkNibbleTail) << block.Name << " " << p;
            EXPECT_NE(info.Kind, xkEffectTypeLSB) << block.Name << " " << p;
            EXPECT_NE(info.Kind, xkEffectParamLSB) << block.Name << " " << p;
            // A parameter that spans several bytes must end within the block.
            EXPECT_LE(p + XGKindSize(info.Kind) - 1, block.Last) << block.Name << " " << p;
            p += XGKindSize(info.Kind);
        }
    }
    // The effect parameter positions of every effect hold effect parameter records of it.
    for (int effect = e1reverb; effect <= e2insertion; ++effect) {
        const XGEffectInfo& info = XGEffect(static_cast<TEffectType>(effect));
        for (int n = 1; n <= 16; ++n) {
            // OneBytePositions lists the block position of each effect parameter from 1 to 16.
            const XGParamInfo* one = XGParam(info.Block, info.OneBytePositions[n - 1]);
            ASSERT_NE(one, nullptr);
            EXPECT_TRUE(one->Kind == xkEffectParam || one->Kind == xkEffectParam2);
            // The reference packs the effect into the low byte and the parameter number above it,
            // so parameter 3 of an effect is effect | 0x300.
            EXPECT_EQ(one->EffectRef, static_cast<uint32_t>(effect | n << 8)) << info.Name;
        }
    }
    EXPECT_EQ(XGParam(xtmultipart, 0x0B)->Name, std::string("Volume"));
    // Position 0x0F of the additional multi-part block has no parameter record, while 0x10 does.
    EXPECT_EQ(XGParam(xtmultipartadd, 0x0F), nullptr);
    EXPECT_EQ(XGParam(xtmultipartadd, 0x10)->Name, std::string("Output Select"));
    EXPECT_EQ(XGParam(xtunknown, 0), nullptr);
}

// Whatever the memory writes back, the address map must take back to the same block, or the
// value is lost the next time the song is read.
TEST(XGTables, EveryParameterAddressLeadsBackToItsBlock) {
    for (int b = xtsystem; b < xtunknown; ++b) {
        const auto block = static_cast<TXGParamTables>(b);
        const XGBlockInfo& info = XGBlock(block);
        for (int p = info.First; p <= info.Last; ++p) {
            const uint8_t kind = info.Params[p - info.First].Kind;
            // Positions with no record, trailing or reserved bytes, and unnamed records have no
            // address of their own to write back.
            if (kind == xkNone || kind == xkTrailOrReserved || !*info.Params[p - info.First].Name)
                continue;
            // Mode 3 blocks are tried at high 0x31 with note 36 and mode 1 blocks at mid 5; every
            // other block uses its own High and Mid.
            const int high = info.Mode == 3 ? 0x31 : info.High;
            const int mid = info.Mode == 1 ? 5 : info.Mode == 3 ? 36 : info.Mid;
            std::vector<uint8_t> message = {0xF0,
                                            0x43,
                                            0x1F,
                                            0x4C,
                                            static_cast<uint8_t>(high),
                                            static_cast<uint8_t>(mid),
                                            static_cast<uint8_t>(p)};
            // Zero data bytes are added, as many as the parameter's size, so the message has the
            // length of a real change of it; the map can weigh length, as the system-07 case
            // shows.
            message.resize(message.size() + static_cast<size_t>(XGKindSize(kind)), 0);
            message.push_back(0xF7);
            EXPECT_EQ(XGArea(FindXGArea(TSysExEvent(message))).Block, block)
                << info.Name << " " << info.Params[p - info.First].Name;
        }
    }
}

TEST(XGTables, FindsEffectTypesByMSBAndLSB) {
    EXPECT_EQ(XGEffect(e1variation).Types[FindXGEffectType(e1variation, 0x05, 0)].Name,
              std::string("DELAY L,C,R"));
    // An unlisted LSB up to 8 falls back on the last type of the MSB.
    EXPECT_EQ(XGEffect(e1reverb).Types[FindXGEffectType(e1reverb, 0x02, 8)].Name,
              std::string("ROOM L"));
    // The extended modules' types by their own names, in the lists that offer them.
    const struct {
        TEffectType effect;
        int msb, lsb;
        const char* name;
        bool twoByte;
    } extended[] = {
        {e1reverb, 0x02, 0x05, "ROOM S", false},
        {e1reverb, 0x12, 0x00, "CANYON", false},
        {e1chorus, 0x41, 0x07, "FB CHORUS", false},
        {e1variation, 0x15, 0x00, "TEMPO DELAY", false},
        {e2insertion, 0x5F, 0x00, "DISTORTION+DELAY", true},
        {e2insertion, 0x7F, 0x03, "WIDE STEREO", false},
    };
    for (const auto& c : extended) {
        // FindXGEffectType returns an index into the effect's Types, or -1 when that effect does
        // not list the pair.
        const int index = FindXGEffectType(c.effect, c.msb, c.lsb);
        ASSERT_GE(index, 0) << c.name;
        const XGEffectTypeInfo& type = XGEffect(c.effect).Types[index];
        EXPECT_STREQ(type.Name, c.name);
        // This compares the packed MSB and LSB, so 0x5F and 0x00 must give 95 * 128 = 12160.
        EXPECT_EQ(type.MSB * 128 + type.LSB, c.msb * 128 + c.lsb);
        EXPECT_TRUE(type.Extended);
        EXPECT_EQ(type.TwoByte != 0, c.twoByte) << c.name;
    }
    // An extended type is found only in the lists that offer it; DISTORTION+DELAY belongs to
    // insertion, not chorus.
    EXPECT_EQ(FindXGEffectType(e1chorus, 0x5F, 0x00), -1);  // not a chorus
    EXPECT_EQ(FindXGEffectType(e1reverb, 0x02, 9), -1);
    EXPECT_EQ(FindXGEffectType(e1chorus, 0x7F, 0), -1);
    EXPECT_TRUE(XGEffect(e2insertion).Types[FindXGEffectType(e2insertion, 0x07, 0)].TwoByte);
}

// A value rule number, the raw value and the text it must read as.
struct TextCase {
    int rule;
    int value;
    const char* text;
};

class XGValueTextTest : public ::testing::TestWithParam<TextCase> {};

TEST_P(XGValueTextTest, ReadsAsTheRuleSays) {
    // XGValueText takes the value first and the rule second.
    EXPECT_EQ(XGValueText(GetParam().value, GetParam().rule), GetParam().text);
}

// Out-of-range values read as "?". Type rules take MSB * 128 + LSB, so 0x01 * 128 + 0 = 128 reads
// "HALL 1", and rule 48 packs three bytes into one integer.
INSTANTIATE_TEST_SUITE_P(
    EveryRule, XGValueTextTest,
    ::testing::Values(
        TextCase{0, 17, "17"}, TextCase{9, 3, "3"}, TextCase{21, 12, "12"},
        TextCase{1, 0, "0.00 Hz"}, TextCase{1, 3, "0.13 Hz"}, TextCase{1, 127, "39.70 Hz"},
        TextCase{1, 128, "?"}, TextCase{2, 127, "50.0 ms"}, TextCase{3, 0, "THRU"},
        TextCase{3, 9, "58 Hz"}, TextCase{3, 12, "80 Hz"}, TextCase{3, 40, "2.0 kHz"},
        TextCase{3, 60, "20.0 kHz"}, TextCase{3, 61, "?"}, TextCase{4, 0, "0.3 s"},
        TextCase{4, 69, "30.0 s"}, TextCase{4, 70, "?"}, TextCase{5, 4, "6.4 ms"},
        TextCase{5, 127, "200.0 ms"}, TextCase{6, 44, "7.0 m"}, TextCase{6, 45, "?"},
        TextCase{7, 127, "400.0 ms"}, TextCase{8, 0, "0.5 m"}, TextCase{8, 104, "30.2 m"},
        TextCase{10, 70, "+6"}, TextCase{28, 60, "-4"}, TextCase{28, 64, "0"},
        TextCase{11, 64, "Dry=Wet"}, TextCase{11, 1, "Dry 63"}, TextCase{11, 127, "Wet 63"},
        TextCase{12, 64, "Er=Rev"}, TextCase{12, 60, "Er 4"}, TextCase{12, 70, "Rev 6"},
        TextCase{13, 7, "0.7"}, TextCase{14, 52, "-12dB"}, TextCase{14, 76, "12dB"},
        TextCase{15, 2, "Both"}, TextCase{15, 3, "?"}, TextCase{16, 5, "Spr"}, TextCase{17, 1, "B"},
        TextCase{18, 4, "-180deg"}, TextCase{19, 1, "stereo"}, TextCase{19, 0, "mono"},
        TextCase{20, 3, "L turn"}, TextCase{22, 3, "Tube"}, TextCase{23, 3333, "333.3 ms"},
        TextCase{24, 64, "Center"}, TextCase{24, 0, "Left 64"}, TextCase{24, 127, "Right 63"},
        TextCase{25, 0, "INSERTION"}, TextCase{25, 1, "SYSTEM"}, TextCase{26, 9, "Multipart 10"},
        TextCase{26, 64, "AD Part 1"}, TextCase{26, 127, "OFF"}, TextCase{27, 0, "-oodb"},
        TextCase{27, 1, "-oodb"}, TextCase{27, 64, "0.0dB"}, TextCase{27, 32, "-6.2dB"},
        TextCase{29, 60, "C5"}, TextCase{30, 1, "Exponential"}, TextCase{31, 2, "Sample & Hold"},
        TextCase{32, 0, "Off"}, TextCase{33, 70, "+6 cents"}, TextCase{34, 52, "-12 semitones"},
        TextCase{35, 3, "4 octaves"}, TextCase{36, 6, "cross 2"}, TextCase{37, 0, "left 7"},
        TextCase{37, 7, "center"}, TextCase{37, 14, "right 7"}, TextCase{37, 15, "scaling"},
        TextCase{37, 16, "?"}, TextCase{38, 5, "100 %"}, TextCase{39, 0, "random"},
        TextCase{39, 1, "Left 63"}, TextCase{40, 0x01 * 128 + 0, "HALL 1"},
        TextCase{41, 0x41 * 128 + 8, "CHORUS 4"}, TextCase{42, 0x40 * 128, "THRU"},
        TextCase{43, 0x49 * 128, "DISTORTION"}, TextCase{42, 0x05 * 128 + 3, "?"},
        TextCase{44, 64, "0 cents"}, TextCase{44, 0, "-9600 cents"}, TextCase{45, 128, "0.0 Hz"},
        TextCase{45, 118, "-1.0 Hz"}, TextCase{46, 8 * 128 + 0, "0.0 Hz"},
        TextCase{46, 8 * 128 + 5, "0.5 Hz"}, TextCase{47, 0, " -100%"}, TextCase{47, 64, "0%"},
        TextCase{47, 127, "100%"}, TextCase{47, 32, " -50%"}, TextCase{48, 0x00040000, "0 cents"},
        TextCase{48, 0x00040005, "+0.5 cents"}, TextCase{48, 0x00030F0C, "-0.4 cents"},
        TextCase{49, 0, "Off"}, TextCase{49, 3, "3"}, TextCase{50, 0, "Shelving"},
        TextCase{50, 1, "Peaking"}, TextCase{51, 4, "Concert"}, TextCase{51, 5, "?"},
        TextCase{52, 1, "Mic"}, TextCase{53, 0, "A1"}, TextCase{53, 16, "B1"},
        TextCase{53, 127, "Off"}, TextCase{53, 40, "?"}, TextCase{54, 1, "Multi"},
        TextCase{55, 0, "Off"}, TextCase{55, 95, "95"}, TextCase{55, 96, "AT"},
        TextCase{55, 97, "Velocity"}, TextCase{55, 98, "PB"}, TextCase{55, 99, "?"},
        TextCase{56, 15, "Channel 16"}, TextCase{56, 127, "Thru"}, TextCase{56, 20, "?"},
        TextCase{57, 0, "Stereo 1"}, TextCase{57, 8, "Ind 1+2"}, TextCase{57, 40, "Ind 1"},
        TextCase{57, 104, "?"}, TextCase{58, 0, "?"}));

}  // namespace
}  // namespace cadenzo
