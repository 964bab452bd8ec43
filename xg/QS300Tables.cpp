// The QS300 voice format's constant data and the readers over dump bytes.

#include "xg/QS300Tables.h"

#include <algorithm>
#include <cctype>

#include "xg/XGData.h"
#include "xg/XGTables.h"

namespace cadenzo {
namespace {

// default, control, minimum, maximum, rule, name; position i is byte i of an element block.
constexpr QS300ElementParamInfo elementParams[QS300ElementParamCount] = {
    {0, 1, 0, 127, 0, "Wave Number High"},
    {0, 1, 0, 127, 0, "Wave Number Low"},
    {0, 1, 0, 127, 29, "Note Limit Low"},
    {127, 1, 0, 127, 29, "Note Limit High"},
    {1, 1, 1, 127, 0, "Velocity Limit Low"},
    {127, 1, 1, 127, 0, "Velocity Limit High"},
    {0, 1, 0, 1, 30, "FEG Velocity Curve"},
    {0, 1, 0, 2, 31, "LFO Wave Select"},
    {0, 1, 0, 1, 32, "LFO Phase Initialize"},
    {0, 1, 0, 63, 0, "LFO Speed"},
    {0, 1, 0, 127, 0, "LFO Delay"},
    {0, 1, 0, 127, 0, "LFO Fade Time"},
    {0, 1, 0, 63, 0, "LFO PMD Depth"},
    {0, 1, 0, 15, 0, "LFO CMD Depth"},
    {0, 1, 0, 31, 0, "LFO AMD Depth"},
    {64, 1, 32, 96, 34, "Note Shift"},
    {64, 1, 14, 114, 33, "Detune"},
    {0, 1, 0, 5, 38, "Pitch Scaling Rate"},
    {64, 1, 0, 127, 29, "Pitch Scaling Center Note"},
    {0, 1, 0, 3, 35, "Pitch EG Depth"},
    {64, 1, 57, 71, 28, "PEG Depth Velocity Level Sensitivity"},
    {64, 1, 57, 71, 28, "PEG Depth Velocity Rate Sensitivity"},
    {64, 0, 57, 71, 28, "PEG Depth Rate Scaling"},
    {0, 0, 0, 127, 29, "PEG Depth Rate Scaling Center Note"},
    {63, 1, 0, 63, 0, "PEG Attack Rate"},
    {63, 1, 0, 63, 0, "PEG Decay 1 Rate"},
    {63, 1, 0, 63, 0, "PEG Decay 2 Rate"},
    {63, 1, 0, 63, 0, "PEG Release Rate"},
    {64, 1, 0, 127, 0, "PEG Initial Level"},
    {64, 1, 0, 127, 0, "PEG Attack Level"},
    {64, 1, 0, 127, 0, "PEG Decay 1 Level"},
    {64, 1, 0, 127, 0, "PEG Decay 2 Level"},
    {64, 1, 0, 127, 0, "PEG Release Level"},
    {0, 1, 0, 63, 0, "Filter Resonance"},
    {0, 1, 0, 7, 0, "Velocity Sensitivity"},
    {127, 1, 0, 127, 0, "Filter Cutoff Frequency"},
    {24, 0, 0, 124, 29, "Filter Scaling Break Point 1"},
    {48, 0, 1, 125, 29, "Filter Scaling Break Point 2"},
    {72, 0, 2, 126, 29, "Filter Scaling Break Point 3"},
    {96, 0, 3, 127, 29, "Filter Scaling Break Point 4"},
    {64, 0, 0, 127, 28, "Filter Scaling Offset 1"},
    {64, 0, 0, 127, 28, "Filter Scaling Offset 2"},
    {64, 0, 0, 127, 28, "Filter Scaling Offset 3"},
    {64, 0, 0, 127, 28, "Filter Scaling Offset 4"},
    {64, 1, 57, 71, 28, "FEG Velocity Level Sensitivity"},
    {64, 1, 57, 71, 28, "FEG Velocity Rate Sensitivity"},
    {64, 0, 57, 71, 28, "FEG Rate Scaling"},
    {64, 0, 0, 127, 29, "FEG Rate Scaling Center Note"},
    {63, 1, 0, 63, 0, "FEG Attack Rate"},
    {63, 1, 0, 63, 0, "FEG Decay 1 Rate"},
    {63, 1, 0, 63, 0, "FEG Decay 2 Rate"},
    {63, 1, 0, 63, 0, "FEG Release Rate"},
    {64, 1, 0, 127, 0, "FEG Initial Level"},
    {64, 1, 0, 127, 0, "FEG Attack Level"},
    {64, 1, 0, 127, 0, "FEG Decay 1 Level"},
    {64, 1, 0, 127, 0, "FEG Decay 2 Level"},
    {64, 1, 0, 127, 0, "FEG Release Level"},
    {100, 1, 0, 127, 0, "Element Level"},
    {24, 0, 0, 124, 29, "Level Scaling Break Point 1"},
    {48, 0, 1, 125, 29, "Level Scaling Break Point 2"},
    {72, 0, 2, 126, 29, "Level Scaling Break Point 3"},
    {96, 0, 3, 127, 29, "Level Scaling Break Point 4"},
    {64, 0, 0, 127, 28, "Level Scaling Offset 1"},
    {64, 0, 0, 127, 28, "Level Scaling Offset 2"},
    {64, 0, 0, 127, 28, "Level Scaling Offset 3"},
    {64, 0, 0, 127, 28, "Level Scaling Offset 4"},
    {0, 1, 0, 6, 36, "Velocity Curve"},
    {7, 1, 0, 15, 37, "Pan"},
    {64, 0, 57, 71, 28, "AEG Rate Scaling"},
    {64, 0, 0, 127, 29, "AEG Scaling Center Note"},
    {0, 1, 0, 15, 0, "AEG Key On Delay"},
    {32, 1, 0, 63, 0, "AEG Attack Rate"},
    {32, 1, 0, 63, 0, "AEG Decay 1 Rate"},
    {32, 1, 0, 63, 0, "AEG Decay 2 Rate"},
    {32, 1, 0, 63, 0, "AEG Release Rate"},
    {64, 1, 0, 127, 0, "AEG Decay 1 Level"},
    {64, 1, 0, 127, 0, "AEG Decay 2 Level"},
    {0, 1, 0, 127, 0, "Address Offset High"},
    {0, 1, 0, 127, 0, "Address Offset Low"},
    {64, 1, 57, 71, 28, "Resonance Sensitivity"},
};

// Position i is the name of category i as QS300WaveInfo::Category stores it. Too many names would
// fail to compile; too few would leave null pointers.
constexpr const char* waveCategories[QS300WaveCategoryCount] = {
    "Acoustic Pianos",
    "Electric Pianos",
    "Miscellaneous Keyboards",
    "Chromatic Percussion",
    "Acoustic Organs",
    "Electric Organs",
    "Acoustic Guitars",
    "Electric Guitars",
    "Acoustic Basses",
    "Electric Basses",
    "Misc Basses",
    "Bowed Strings",
    "Orchestral Ensemble",
    "Choir",
    "Acoustic Brass",
    "Synthesizer Brass",
    "Reeds",
    "Pipes (woodwinds)",
    "Ethnic Instruments",
    "Percussive Instruments",
    "Musical Sound Effects",
    "Natural Sound Effects",
    "One Cycle Waves",
    "Long Loop Waves",
    "Misc Waves",
    "Drums",
};

// These nine bytes start the template. Byte 3 is the model byte that IsQS300VoiceDump and
// QS300DumpProblem test, and byte 7, the voice number, starts at 0.
constexpr uint8_t dumpHeader[] = {0xF0, 0x43, 0x00, QS300ModelID, 0x02, 0x7D, 0x11, 0x00, 0x00};
// Written to byte 21 of a new voice; every other common byte stays zero.
constexpr int newVoiceLevel = 80;

// Byte i gets parameter i's default. The static_assert that the parameter count equals the element
// size makes this set every byte.
std::array<uint8_t, QS300ElementSize> makeElementDefaults() {
    std::array<uint8_t, QS300ElementSize> bytes{};
    for (int i = 0; i < QS300ElementParamCount; ++i)
        bytes[static_cast<size_t>(i)] = elementParams[i].Default;
    return bytes;
}

// Every byte in 4-389 is set before the checksum is stamped, because the checksum covers them. The
// element blocks start at 70, 150, 230 and 310, so the fourth ends at 389, just before the
// checksum at 390.
TQS300Dump makeTemplate() {
    TQS300Dump dump{};
    std::copy(std::begin(dumpHeader), std::end(dumpHeader), dump.begin());
    dump[QS300LevelOffset] = newVoiceLevel;
    const auto defaults = QS300ElementDefaults();
    for (int element = 1; element <= QS300ElementCount; ++element)
        std::copy(defaults.begin(), defaults.end(), dump.begin() + QS300ElementOffset(element));
    dump[QS300DumpSize - 1] = 0xF7;
    StampQS300Checksum(dump);
    return dump;
}

// Passing both ends makes texts of different lengths unequal; "pan" matches "Pan", but "Pa" does
// not.
bool sameLetters(std::string_view a, std::string_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) ==
               std::tolower(static_cast<unsigned char>(y));
    });
}

// Produces two upper-case digits of the low 8 bits: 0x4B gives "4B", and 300 (0x12C) gives "2C".
std::string hex(int byte) {
    static const char digits[] = "0123456789ABCDEF";
    return {digits[(byte >> 4) & 0x0F], digits[byte & 0x0F]};
}

}  // namespace

// --- the dump ----------------------------------------------------------------------------------

bool IsQS300VoiceDump(std::span<const uint8_t> message) {
    // Only the size and byte 3 are checked; the full tests are in QS300DumpProblem.
    return message.size() == QS300DumpSize && message[3] == QS300ModelID;
}

// The first failed test is returned, in this order. Example: a 100-byte file gives "it holds 100
// bytes; a voice dump holds 392".
std::string QS300DumpProblem(std::span<const uint8_t> bytes) {
    if (bytes.size() != QS300DumpSize)
        return "it holds " + std::to_string(bytes.size()) + " bytes; a voice dump holds " +
               std::to_string(QS300DumpSize);
    if (bytes[0] != 0xF0 || bytes[QS300DumpSize - 1] != 0xF7)
        return "it is not one system-exclusive message (F0 ... F7)";
    if (bytes[1] != 0x43 || bytes[3] != QS300ModelID)
        return "it is a system-exclusive message of another kind (maker " + hex(bytes[1]) +
               ", model " + hex(bytes[3]) + ")";
    // Bytes 1-390 are scanned, skipping the F0 and F7 ends, and the first byte of 80 hex or above
    // is reported by its index.
    for (int i = 1; i < QS300DumpSize - 1; ++i)
        if (bytes[static_cast<size_t>(i)] >= 0x80)
            return "byte " + std::to_string(i) + " (" + hex(bytes[static_cast<size_t>(i)]) +
                   ") is not a data byte";
    return {};
}

// The sum of at most 386 bytes cannot overflow an unsigned. Example: sum 0x1234 keeps 0x34, and
// 0x80 - 0x34 gives 0x4C, so (0x34 + 0x4C) & 0x7F is 0. When the low bits are already 0, the final
// & 0x7F turns 0x80 into 0.
uint8_t QS300Checksum(std::span<const uint8_t, QS300DumpSize> dump) {
    unsigned sum = 0;
    for (int i = 4; i < QS300ChecksumOffset; ++i)
        sum += dump[static_cast<size_t>(i)];
    return static_cast<uint8_t>((0x80 - (sum & 0x7F)) & 0x7F);
}

// Must run again after any change to bytes 4-389, or HasValidQS300Checksum fails.
void StampQS300Checksum(TQS300Dump& dump) {
    dump[QS300ChecksumOffset] = QS300Checksum(dump);
}

bool HasValidQS300Checksum(std::span<const uint8_t, QS300DumpSize> dump) {
    return dump[QS300ChecksumOffset] == QS300Checksum(dump);
}

// Built on the first call through a function-local static; the reference stays valid for the rest
// of the program.
const TQS300Dump& QS300Template() {
    static const TQS300Dump dump = makeTemplate();
    return dump;
}

// The span may be any length. Reading stops at 10 characters, at the first zero byte, or at the
// end of the span. Bytes are copied raw, so trailing blanks stay (QS300LibraryFileName trims
// them).
std::string QS300VoiceName(std::span<const uint8_t> dump) {
    std::string name;
    for (size_t i = QS300NameOffset; i < QS300NameOffset + QS300NameLength && i < dump.size();
         ++i) {
        if (dump[i] == 0) break;
        name += static_cast<char>(dump[i]);
    }
    return name;
}

bool QS300ElementEnabled(std::span<const uint8_t, QS300DumpSize> dump, int element) {
    if (element < 1 || element > 8) return false;
    // Example: a switch byte of 0x05 turns on elements 1 and 3; element 2 reads bit 1, which is 0.
    return (dump[QS300SwitchesOffset] >> (element - 1)) & 1;
}

// Returns the raw byte with no scaling.
int QS300VoiceLevel(std::span<const uint8_t, QS300DumpSize> dump) {
    return dump[QS300LevelOffset];
}

std::span<const uint8_t, QS300ElementSize> QS300Element(
    std::span<const uint8_t, QS300DumpSize> dump, int element) {
    // Example: element 2 starts at 80*2-10 = 150, giving bytes 150-229 as a fixed 80-byte span.
    return dump.subspan(static_cast<size_t>(QS300ElementOffset(element))).first<QS300ElementSize>();
}

int QS300ElementWave(std::span<const uint8_t, QS300ElementSize> element) {
    // Seven bits per byte: a high byte of 1 and a low byte of 5 give wave 133.
    return element[qeWaveNumberHigh] * 128 + element[qeWaveNumberLow];
}

// --- the element block -------------------------------------------------------------------------

std::span<const QS300ElementParamInfo, QS300ElementParamCount> QS300ElementParams() {
    return elementParams;
}

const QS300ElementParamInfo& QS300ElementParam(int param) {
    // Indexes the table directly; callers keep param in 0-79.
    return elementParams[param];
}

std::span<const uint8_t, QS300ElementSize> QS300ElementDefaults() {
    // Built once, on the first call, from the parameter table.
    static const std::array<uint8_t, QS300ElementSize> defaults = makeElementDefaults();
    return defaults;
}

int FindQS300ElementParam(std::string_view name) {
    // The search is linear, and the first name equal apart from letter case wins.
    for (int i = 0; i < QS300ElementParamCount; ++i)
        if (sameLetters(name, elementParams[i].Name)) return i;
    return -1;
}

std::string QS300ElementValueText(int param, int value, const TDisplaySettings& display) {
    // An out-of-range parameter gets "?" instead of indexing the table.
    if (param < 0 || param >= QS300ElementParamCount) return "?";
    return XGValueText(value, elementParams[param].Rule, display);
}

// --- waves -----------------------------------------------------------------------------------

std::span<const QS300WaveInfo> QS300Waves() {
    return xgdata::QS300Waves();
}

// The number-to-index map is built on the first call. It has an entry for every number up to the
// highest, with -1 in the gaps; if two list entries shared a number, the later index would win.
// int16_t holds every list index.
int QS300WaveIndex(int waveNumber) {
    static const std::vector<int16_t> indexOf = [] {
        const auto waves = xgdata::QS300Waves();
        int highest = 0;
        for (const QS300WaveInfo& wave : waves)
            highest = std::max<int>(highest, wave.Number);
        std::vector<int16_t> map(static_cast<size_t>(highest) + 1, -1);
        for (size_t i = 0; i < waves.size(); ++i)
            map[waves[i].Number] = static_cast<int16_t>(i);
        return map;
    }();
    // Negative numbers and numbers above the highest give -1 without indexing.
    if (waveNumber < 0 || waveNumber >= static_cast<int>(indexOf.size())) return -1;
    return indexOf[static_cast<size_t>(waveNumber)];
}

std::string QS300WaveName(int waveNumber) {
    const int index = QS300WaveIndex(waveNumber);
    // A wave number not in the list is shown in decimal, e.g. "999".
    if (index < 0) return std::to_string(waveNumber);
    return QS300Waves()[static_cast<size_t>(index)].Name;
}

// Returns the wave number, not the list index, unlike QS300WavesOfCategory.
int FindQS300Wave(std::string_view name) {
    for (const QS300WaveInfo& wave : QS300Waves())
        if (sameLetters(name, wave.Name)) return wave.Number;
    return -1;
}

std::span<const char* const, QS300WaveCategoryCount> QS300WaveCategories() {
    return waveCategories;
}

// Names come in list order, so position i matches index i of QS300Waves.
std::vector<std::string> QS300WaveNames() {
    std::vector<std::string> names;
    for (const QS300WaveInfo& wave : QS300Waves())
        names.emplace_back(wave.Name);
    return names;
}

// A linear scan; a category that no wave has gives an empty vector.
std::vector<int> QS300WavesOfCategory(int category) {
    std::vector<int> indexes;
    const auto waves = QS300Waves();
    for (size_t i = 0; i < waves.size(); ++i)
        if (waves[i].Category == category) indexes.push_back(static_cast<int>(i));
    return indexes;
}

// The names come in the same order as the indexes from QS300WavesOfCategory.
std::vector<std::string> QS300WaveNamesOfCategory(int category) {
    std::vector<std::string> names;
    for (int index : QS300WavesOfCategory(category))
        names.emplace_back(QS300Waves()[static_cast<size_t>(index)].Name);
    return names;
}

}  // namespace cadenzo
