#pragma once
// The 134 control kinds: every message with status A0-EF hex maps to one of them (controllers
// 0-127 by number, then key pressure, program change, channel pressure and pitch bend). This
// table tells the editors, the controller initialisation and the kits how each kind is shown,
// defaulted, paired and ordered. Built once; read-only afterwards.

#include <cstdint>

namespace cadenzo {

constexpr int ControlKindCount = 134;

// Control kinds beyond the 128 controller numbers. 129 and 133 are never produced by a
// message; they stand for the second data byte of key pressure and pitch bend.
constexpr int ckKeyPressure = 128;
constexpr int ckKeyPressureValue = 129;
constexpr int ckProgramChange = 130;
constexpr int ckChannelPressure = 131;
constexpr int ckPitchBend = 132;
constexpr int ckPitchBendValue = 133;

// Number display kinds: which of the six value styles of the display settings applies.
enum TDisplayKind : uint8_t {
    dkOther = 0,
    dkChannel = 1,
    dkProgramChange = 2,
    dkBankSelect = 3,
    dkControlChange = 4,
    dkNoteNumbers = 5,
};

// How a value changes; the same numbers as the change type of a kit row.
enum TChangeType : uint8_t {
    ctContinuous = 0,
    ctDiscrete = 1,
    ctOnOff = 2,
    ctNote = 3,
    ctOneShot = 4,
    ctOneShotAndValue = 5,
    ctNoteAndValue = 6,
    ctOnOffHalf = 7,
};

// Bits of TControlKind::Flags.
enum : uint8_t {
    cfCentred = 1,      // shown and edited centred (pan, balance, pitch bend)
    cfNoDefault = 8,    // no default value; controller initialisation never sends it
    cfPairedPedal = 16  // a pedal that note linking pairs with its release
};

// Width classes.
enum : uint8_t {
    wcNone = 0,
    wcMsb = 1,
    wcLsb = 2,
    wcSingle = 3,
    wcTwoBytes = 4,
};

struct TControlKind {
    uint8_t DisplayKind;
    uint8_t Flags;
    uint16_t Default;
    uint8_t ChangeType;
    uint8_t WidthClass;
    uint8_t ValueByte;     // 1: Data1 holds the value, 2: Data2
    uint8_t PairedKind;    // 255: none
    uint8_t SortPriority;  // place among the controls at one tick, 0 first
};

// kind must lie in 0..133.
const TControlKind& ControlKindInfo(int kind);

// The packed short message (status in the low byte, data 1 next) used to send a value of
// this kind: B0 with the controller number for 0-127, else (kind - 118) * 16.
uint32_t ControlTemplate(int kind);

// "Bank Select MSB", "Undefined", ...; controller in 0..127.
const char* ControllerName(int controller);

// "Continuous", "Discrete", ...; an unknown type gives "".
const char* ChangeTypeName(int changeType);

}  // namespace cadenzo
