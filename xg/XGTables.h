#pragma once
// The constant XG tables: one parameter record per position of each parameter block, the effect
// type lists with their parameter sets and default values, the multi EQ presets, the drum kits
// and the rules that turn a stored value into the text a user reads. Everything here is
// read-only program data; the XG memory and the XG descriptions are driven by it.

#include <cstdint>
#include <span>
#include <string>

#include "core/ValueDisplay.h"
#include "xg/XGAddressMap.h"

namespace cadenzo {

// How a block position holds its value, and whether it is written back into the song.
enum TXGValueKind : uint8_t {
    xkNone = 0,           // not a parameter
    xkPlain = 1,          // one byte
    xkTwoByte = 2,        // two 7-bit bytes, high first
    xkNibbleTail = 3,     // second byte of xkNibblePair
    xkEffectType = 4,     // MSB then LSB
    xkEffectTypeLSB = 5,  // second byte of xkEffectType
    xkEffectParam = 6,    // one-byte effect parameter
    xkEffectParam2 = 7,   // two-byte effect parameter
    xkEffectParamLSB = 8,
    xkFourNibbles = 9,  // Master Tune
    xkPlain10 = 10,
    xkPlain11 = 11,
    xkReceiveChannel = 12,  // default: the part number
    xkPartDefault = 13,     // part 10 (index 9) has its own default
    xkDrumSetup = 14,       // default from the drum kit table
    xkEqType = 15,
    xkEqBand = 16,      // default from the preset of the EQ type
    xkProgram = 17,     // written with the bank select bytes before it
    xkNibblePair = 18,  // one byte sent as two nibbles (Detune)
    xkTrailOrReserved = 19,
};

// The size in bytes a value of the kind takes in memory and in a message.
int XGKindSize(uint8_t kind);

// Effects, in their fixed order.
enum TEffectType : uint8_t { e1reverb = 0, e1chorus = 1, e1variation = 2, e2insertion = 3 };

struct XGParamInfo {
    uint8_t Kind;           // TXGValueKind
    uint8_t Rule;           // TParameterMethod ordinal, see XGValueText
    uint8_t Default;        // for two-byte values the high byte; the next record holds the low byte
    uint8_t Part10Default;  // used by xkPartDefault for part index 9
    const char* Name;       // empty for positions that are no parameter
    uint32_t EffectRef;     // low byte: TEffectType; second byte: effect parameter 1-16
    uint8_t Level;          // the extension level a module needs for it
};

struct XGBlockInfo {
    uint32_t Level;
    int32_t First, Last;  // positions (address low bytes)
    uint8_t High, Mid;    // address bytes
    uint8_t Mode;  // 0 fixed address; 1 mid = instance; 2 low = instance; 3 high = 30 + setup
    const XGParamInfo* Params;  // one per position from First to Last
    const char* Name;
};

// block: xtsystem..xtdrumsetup; xtunknown has no positions (First > Last).
const XGBlockInfo& XGBlock(TXGParamTables block);
// The record of a block position, or nullptr outside the block.
const XGParamInfo* XGParam(TXGParamTables block, int position);

// --- effects ----------------------------------------------------------------------------------

struct XGEffectParamInfo {
    uint16_t Min, Max;  // Max 0: the type has no such parameter
    int32_t Rule;
    const char* Name;
};

struct XGEffectTypeInfo {
    uint8_t Extended;  // the type needs an extended module
    uint8_t TwoByte;   // insertion: parameters 1-10 at the two-byte positions
    uint8_t ControlParam;
    const char* Name;
    const XGEffectParamInfo* Params;  // 16, parameter 1 first
    uint32_t DefaultsRow;             // into the default values table
    uint8_t LSB, MSB;
};

struct XGEffectInfo {
    TXGParamTables Block;
    int LastType;  // number of types - 1
    const XGEffectTypeInfo* Types;
    uint8_t OneBytePositions[16];
    uint8_t TwoBytePositions[16];  // insertion only
    uint8_t TypePosition;
    uint8_t InitialType;  // index into Types
    const char* Name;
};

const XGEffectInfo& XGEffect(TEffectType effect);
// The 16 default values of a row of the default values table: 0..71 for the basic types, then
// the extended modules' types; anything else row 71 (no effect).
std::span<const int16_t, 16> XGEffectDefaults(int row);
// The index in the effect's list of the type with this MSB and LSB; when none matches and the
// LSB is at most 8, the last listed type with the MSB; else -1.
int FindXGEffectType(TEffectType effect, int msb, int lsb);

// --- multi EQ -----------------------------------------------------------------------------------

// The values of multi EQ positions 01-14 (hexadecimal) of EQ type 0-4; other types: row 0.
std::span<const uint8_t, 20> XGEqPreset(int type);

// --- drum kits
// ------------------------------------------------------------------------------------

constexpr int XGDrumKitCount = 37;
constexpr int XGFirstDrumNote = 13, XGLastDrumNote = 91;
constexpr int XGDrumNoteCount = XGLastDrumNote - XGFirstDrumNote + 1;

struct XGDrumKitInfo {
    uint8_t MSB, LSB, Program;  // program counted from 1
    const int16_t* Voices;      // per note from 13: drum voice name index, -1: the first kit's
    const char* Name;
    uint8_t SFX;
    const uint8_t (*Defaults)[16];  // per note from 13, or nullptr: a kit before it has them
};

const XGDrumKitInfo& XGDrumKit(int kit);
// The kit a bank (MSB, LSB) and program (from 0) select; -1 when they select none.
int FindXGDrumKit(int msb, int lsb, int program);
std::span<const char* const> XGDrumVoiceNames();
// The voice name of a note (13-91) in a kit (0-36); empty outside.
std::string XGDrumVoiceName(int kit, int note);
// The default of a drum setup position (0-15) for a note (13-91) in a kit; -1 outside.
int XGDrumDefault(int kit, int note, int position);

// --- value texts ------------------------------------------------------------------------------

// The table of a table-based rule (1-8), in the rule's integer unit; empty for other rules.
std::span<const int32_t> XGRuleTable(int rule);
constexpr int XGRuleCount = 58;
// The text of a value under a rule (0-57); "?" when the rule or the value has no text. Note
// names (rule 29) follow the display settings.
std::string XGValueText(int value, int rule, const TDisplaySettings& display = {});

}  // namespace cadenzo
