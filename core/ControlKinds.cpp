#include "core/ControlKinds.h"

#include <array>
#include <cassert>

namespace cadenzo {
namespace {

// The order in which controls of one channel stand at the same tick, first to last. Resets
// come before everything; bank select before program change so the new patch is chosen whole;
// volume, pan and expression before the performance controllers; the parameter-number
// selectors before their data entry; the kinds no message produces last of all.
std::array<uint8_t, ControlKindCount> buildPriorities() {
    std::array<int, ControlKindCount> order{};
    int n = 0;
    auto add = [&](int kind) { order[n++] = kind; };
    auto addRange = [&](int first, int last) {
        for (int k = first; k <= last; ++k)
            add(k);
    };
    for (int k : {121, 120, 122, 123, 124, 125, 126, 127, 0,  32, ckProgramChange,
                  7,   39,  10,  42,  11,  43,  1,   33,  2,  34, 4,
                  36,  5,   37,  8,   40,  12,  44,  13,  45, 16, 48,
                  17,  49,  18,  50,  19,  51})
        add(k);
    addRange(64, 84);
    addRange(91, 95);
    for (int k : {98, 99, 100, 101, 6, 38, 96, 97, ckKeyPressure, ckChannelPressure, ckPitchBend,
                  35, 41, 9})
        add(k);
    addRange(20, 31);
    addRange(85, 90);
    addRange(102, 119);
    addRange(52, 63);
    for (int k : {14, 15, 46, 47, 3, ckPitchBendValue, ckKeyPressureValue})
        add(k);
    assert(n == ControlKindCount);

    std::array<uint8_t, ControlKindCount> priority{};
    priority.fill(255);
    for (int i = 0; i < n; ++i) {
        assert(priority[order[i]] == 255);
        priority[order[i]] = static_cast<uint8_t>(i);
    }
    return priority;
}

struct FixedRow {
    uint8_t flags;
    uint16_t defaultValue;
    uint8_t changeType;
    uint8_t widthClass;
};

FixedRow fixedRow(int kind) {
    auto in = [kind](int first, int last) { return kind >= first && kind <= last; };
    if (kind == 0) return {0, 0, ctDiscrete, wcMsb};
    if (kind == 6) return {0, 0, ctDiscrete, wcMsb};
    if (kind == 7) return {0, 100, ctContinuous, wcMsb};
    if (kind == 8 || kind == 10) return {cfCentred, 64, ctContinuous, wcMsb};
    if (kind == 11) return {0, 127, ctContinuous, wcMsb};
    if (in(1, 31)) return {0, 0, ctContinuous, wcMsb};
    if (kind == 32 || kind == 38) return {0, 0, ctDiscrete, wcLsb};
    if (in(33, 63)) return {0, 0, ctContinuous, wcLsb};
    if (kind == 64 || kind == 66 || kind == 69) return {cfPairedPedal, 0, ctOnOff, wcSingle};
    if (kind == 65 || kind == 67 || kind == 68) return {0, 0, ctOnOff, wcSingle};
    if (kind == 84) return {cfNoDefault, 0, ctNote, wcSingle};
    if (in(70, 95)) return {0, 0, ctContinuous, wcSingle};
    if (kind == 96 || kind == 97) return {cfNoDefault, 0, ctOneShot, wcSingle};
    if (kind == 98 || kind == 100) return {cfNoDefault, 0, ctDiscrete, wcLsb};
    if (kind == 99 || kind == 101) return {cfNoDefault, 0, ctDiscrete, wcMsb};
    if (in(102, 119)) return {0, 0, ctContinuous, wcNone};
    if (kind == 126) return {0, 0, ctOneShotAndValue, wcSingle};
    if (in(120, 127)) return {0, 0, ctOneShot, wcSingle};
    if (kind == ckKeyPressure) return {cfNoDefault, 0, ctContinuous, wcTwoBytes};
    if (kind == ckKeyPressureValue || kind == ckPitchBendValue)
        return {cfNoDefault, 0, ctContinuous, wcNone};
    if (kind == ckProgramChange) return {0, 0, ctDiscrete, wcSingle};
    if (kind == ckChannelPressure) return {0, 0, ctContinuous, wcSingle};
    return {cfCentred, 8192, ctContinuous, wcTwoBytes};  // pitch bend
}

std::array<TControlKind, ControlKindCount> buildTable() {
    const auto priorities = buildPriorities();
    std::array<TControlKind, ControlKindCount> table{};
    for (int kind = 0; kind < ControlKindCount; ++kind) {
        const FixedRow row = fixedRow(kind);
        TControlKind& k = table[kind];
        k.Flags = row.flags;
        k.Default = row.defaultValue;
        k.ChangeType = row.changeType;
        k.WidthClass = row.widthClass;
        if (kind < 128)
            k.DisplayKind = (kind == 0 || kind == 32) ? dkBankSelect : dkControlChange;
        else
            k.DisplayKind = kind == ckProgramChange ? dkProgramChange : dkOther;
        k.ValueByte = (kind < 128 || kind == ckKeyPressure || kind == ckPitchBend) ? 2 : 1;
        if (kind < 32)
            k.PairedKind = static_cast<uint8_t>(kind + 32);
        else if (kind < 64)
            k.PairedKind = static_cast<uint8_t>(kind - 32);
        else if (kind == ckKeyPressure)
            k.PairedKind = ckKeyPressureValue;
        else if (kind == ckPitchBend)
            k.PairedKind = ckPitchBendValue;
        else
            k.PairedKind = 255;
        k.SortPriority = priorities[kind];
    }
    return table;
}

const std::array<const char*, 128> controllerNames = [] {
    std::array<const char*, 128> names{};
    names.fill("Undefined");
    const char* msb[20] = {"Bank Select MSB", "Modulation Wheel MSB",
                           "Breath MSB",      nullptr,
                           "Foot  MSB",       "Portamento Time MSB",
                           "Data Entry MSB",  "Channel Volume MSB",
                           "Balance MSB",     nullptr,
                           "Pan MSB",         "Expression  MSB",
                           "Effect 1 MSB",    "Effect 2 MSB",
                           nullptr,           nullptr,
                           "General 1 MSB",   "General 2 MSB",
                           "General 3 MSB",   "General 4 MSB"};
    const char* lsb[20] = {"Bank Select LSB", "Modulation Wheel LSB",
                           "Breath LSB",      nullptr,
                           "Foot  LSB",       "Portamento Time LSB",
                           "Data Entry LSB",  "Channel Volume LSB",
                           "Balance LSB",     nullptr,
                           "Pan LSB",         "Expression  LSB",
                           "Effect 1 LSB",    "Effect 2 LSB",
                           nullptr,           nullptr,
                           "General 1 LSB",   "General 2 LSB",
                           "General 3 LSB",   "General 4 LSB"};
    for (int i = 0; i < 20; ++i) {
        if (msb[i]) names[i] = msb[i];
        if (lsb[i]) names[32 + i] = lsb[i];
    }
    const char* high[] = {"Damper Pedal On/Off",
                          "Portamento On/Off",
                          "Sustenuto On/Off",
                          "Soft Pedal On/Off",
                          "Legato Footswitch",
                          "Hold 2",
                          "Sound Variation",
                          "Timbre",
                          "Release Time",
                          "Attack Time",
                          "Brightness",
                          "Sound 6",
                          "Sound 7",
                          "Sound 8",
                          "Sound 9",
                          "Sound 10",
                          "General 5",
                          "General 6",
                          "General 7",
                          "General 8",
                          "Portamento Control"};
    for (int i = 0; i < 21; ++i)
        names[64 + i] = high[i];
    const char* effects[] = {"Effects 1 Depth", "Effects 2 Depth", "Effects 3 Depth",
                             "Effects 4 Depth", "Effects 5 Depth", "Data Entry +1",
                             "Data Entry -1",   "NRPN LSB",        "NRPN MSB",
                             "RPN LSB",         "RPN MSB"};
    for (int i = 0; i < 11; ++i)
        names[91 + i] = effects[i];
    const char* modes[] = {"All Sound Off", "Reset All Controllers", "Local Control On/Off",
                           "All Notes Off", "Omni Mode Off",         "Omni Mode On",
                           "Mono Mode On",  "Poly Mode On"};
    for (int i = 0; i < 8; ++i)
        names[120 + i] = modes[i];
    return names;
}();

}  // namespace

const TControlKind& ControlKindInfo(int kind) {
    static const std::array<TControlKind, ControlKindCount> table = buildTable();
    assert(kind >= 0 && kind < ControlKindCount);
    return table[kind];
}

uint32_t ControlTemplate(int kind) {
    if (kind < 128) return 0xB0u | (static_cast<uint32_t>(kind) << 8);
    return static_cast<uint32_t>(kind - 118) * 16u;
}

const char* ControllerName(int controller) {
    if (controller < 0 || controller > 127) return "Undefined";
    return controllerNames[controller];
}

const char* ChangeTypeName(int changeType) {
    static const char* const names[] = {"Continuous",     "Discrete",   "On/Off",
                                        "Note",           "One Shot",   "One Shot and Value",
                                        "Note and Value", "On/Off/Half"};
    if (changeType < 0 || changeType > 7) return "";
    return names[changeType];
}

}  // namespace cadenzo
