#pragma once
// The QS300 voice format: the layout of the 392-byte voice bulk dump, the 80 parameters of an
// element block with their ranges, defaults and value texts, the new-voice template and the
// list of the module's 205 waves in their 26 categories. Read-only program data and small
// readers over dump bytes; the voice store (QS300Edit.h) and the voice library build on it.

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/ValueDisplay.h"

namespace cadenzo {

// --- the dump ----------------------------------------------------------------------------------

constexpr int QS300DumpSize = 392;
constexpr int QS300SlotCount = 32;
constexpr int QS300ElementCount = 4;
constexpr int QS300ElementSize = 80;
constexpr int QS300ModelID = 0x4B;
constexpr int QS300VoiceNumberOffset = 7;
constexpr int QS300NameOffset = 9;
constexpr int QS300NameLength = 10;       // characters of the name
constexpr int QS300NameFieldLength = 11;  // bytes written when a name is set
constexpr int QS300SwitchesOffset = 20;   // bit n-1: element n is on
constexpr int QS300LevelOffset = 21;
constexpr int QS300ChecksumOffset = 390;
// The bank a module plays user voices from; the program number is the voice number.
constexpr int QS300BankMSB = 63;
constexpr int QS300BankLSB = 0;

using TQS300Dump = std::array<uint8_t, QS300DumpSize>;

// Where element n (1-4) begins.
constexpr int QS300ElementOffset(int element) {
    return 80 * element - 10;
}

// Exactly 392 bytes with the QS300 model in byte 3: how a voice dump is told among the
// system-exclusive messages of a song.
bool IsQS300VoiceDump(std::span<const uint8_t> message);
// Why the bytes (of a file, say) cannot be taken as a voice dump, or empty when they can: 392
// bytes, F0 first and F7 last, the maker and model of a QS300 voice dump, and only data bytes
// (below 80 hex) between.
std::string QS300DumpProblem(std::span<const uint8_t> bytes);

// The 7-bit two's complement of the sum of bytes 4-389, as for every XG bulk dump.
uint8_t QS300Checksum(std::span<const uint8_t, QS300DumpSize> dump);
void StampQS300Checksum(TQS300Dump& dump);
bool HasValidQS300Checksum(std::span<const uint8_t, QS300DumpSize> dump);

// The dump a voice starts as: header F0 43 00 4B 02 7D 11 00 00, name and common bytes zero but
// the voice level 80, each element holding the element defaults, a correct checksum, F7.
const TQS300Dump& QS300Template();

// The first 10 characters of the name field (up to a NUL byte), as stored.
std::string QS300VoiceName(std::span<const uint8_t> dump);
// Element n (1-8 read from the switch byte; false outside).
bool QS300ElementEnabled(std::span<const uint8_t, QS300DumpSize> dump, int element);
int QS300VoiceLevel(std::span<const uint8_t, QS300DumpSize> dump);
// The 80 bytes of element n (1-4).
std::span<const uint8_t, QS300ElementSize> QS300Element(
    std::span<const uint8_t, QS300DumpSize> dump, int element);
// The wave number an element block holds in its first two bytes (high 7 bits first).
int QS300ElementWave(std::span<const uint8_t, QS300ElementSize> element);

// --- the element block -------------------------------------------------------------------------

// Byte i of an element block is parameter i.
enum tqs300elementparams : uint8_t {
    qeWaveNumberHigh,
    qeWaveNumberLow,
    qeNoteLimitLow,
    qeNoteLimitHigh,
    qeVelocityLimitLow,
    qeVelocityLimitHigh,
    qeFEGVelocityCurve,
    qeLFOWaveSelect,
    qeLFOPhaseInitialize,
    qeLFOSpeed,
    qeLFODelay,
    qeLFOFadeTime,
    qeLFOPMDDepth,
    qeLFOCMDDepth,
    qeLFOAMDDepth,
    qeNoteShift,
    qeDetune,
    qePitchScaling,
    qePitchScalingCenterNote,
    qePitchEGDepth,
    qePEGVelocityLevelSensitivity,
    qePEGVelocityRateSensitivity,
    qePEGRateScaling,
    qePEGRateScalingCenterNote,
    qePEGRate1Attack,
    qePEGRate2,
    qePEGRate3,
    qePEGRate4Release,
    qePEGLevel0,
    qePEGLevel1,
    qePEGLevel2,
    qePEGLevel3,
    qePEGReleaseLevel,
    qeFilterResonance,
    qeVelocitySensitivity,
    qeFilterCutoffFrequency,
    qeFilterScalingBreakPoint1,
    qeFilterScalingBreakPoint2,
    qeFilterScalingBreakPoint3,
    qeFilterScalingBreakPoint4,
    qeFilterScalingOffset1,
    qeFilterScalingOffset2,
    qeFilterScalingOffset3,
    qeFilterScalingOffset4,
    qeFEGVelocityLevelSensitivity,
    qeFEGVelocityRateSensitivity,
    qeFEGRateScaling,
    qeFEGRateScalingCenterNote,
    qeFEGRate1Attack,
    qeFEGRate2,
    qeFEGRate3,
    qeFEGRate4Release,
    qeFEGLevel0,
    qeFEGLevel1,
    qeFEGLevel2,
    qeFEGLevel3,
    qeFEGLevel4Release,
    qeElementLevel,
    qeLevelScalingBreakPoint1,
    qeLevelScalingBreakPoint2,
    qeLevelScalingBreakPoint3,
    qeLevelScalingBreakPoint4,
    qeLevelScalingOffset1,
    qeLevelScalingOffset2,
    qeLevelScalingOffset3,
    qeLevelScalingOffset4,
    qeVelocityCurve,
    qePan,
    qeAEGRateScaling,
    qeAEGScalingCenterNote,
    qeAEGKeyOnDelay,
    qeAEGAttackRate,
    qeAEGDecay1Rate,
    qeAEGDecay2Rate,
    qeAEGReleaseRate,
    qeAEGDecay1Level,
    qeAEGDecay2Level,
    qeAddressOffsetHigh,
    qeAddressOffsetLow,
    qeResonanceSensitivity,
};
constexpr int QS300ElementParamCount = qeResonanceSensitivity + 1;
static_assert(QS300ElementParamCount == QS300ElementSize);

struct QS300ElementParamInfo {
    uint8_t Default;
    uint8_t Control;  // 1: the parameter has a control of its own on the element pages
    uint8_t Min, Max;
    uint8_t Rule;  // value-text rule (XGValueText)
    const char* Name;
};

std::span<const QS300ElementParamInfo, QS300ElementParamCount> QS300ElementParams();
// param 0-79.
const QS300ElementParamInfo& QS300ElementParam(int param);
// The 80 default bytes of an element.
std::span<const uint8_t, QS300ElementSize> QS300ElementDefaults();
// The parameter of that name (letter case ignored), or -1.
int FindQS300ElementParam(std::string_view name);
// The value as the element grid reads it, by the parameter's rule; note names follow the
// display settings.
std::string QS300ElementValueText(int param, int value, const TDisplaySettings& display = {});

// --- waves -----------------------------------------------------------------------------------

constexpr int QS300WaveCount = 205;
constexpr int QS300WaveCategoryCount = 26;

struct QS300WaveInfo {
    const char* Name;
    uint8_t Category;  // 0-25
    uint16_t Number;   // the wave number an element stores
};

// The wave list in the module's order.
std::span<const QS300WaveInfo> QS300Waves();
// The list index of a wave number, or -1 when the list has no such wave.
int QS300WaveIndex(int waveNumber);
// The list's name of a wave number, or the number itself when the list has none.
std::string QS300WaveName(int waveNumber);
// The wave number of a list name (letter case ignored), or -1.
int FindQS300Wave(std::string_view name);
// The 26 category names, category 0 first.
std::span<const char* const, QS300WaveCategoryCount> QS300WaveCategories();
// For the wave chooser: every wave name in list order; the list indexes and the names of the
// waves of one category (nothing for a category outside 0-25).
std::vector<std::string> QS300WaveNames();
std::vector<int> QS300WavesOfCategory(int category);
std::vector<std::string> QS300WaveNamesOfCategory(int category);

}  // namespace cadenzo
