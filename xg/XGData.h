#pragma once
// The XG tables generated from the reference data (tools/gen-xg-data.py writes XGData.cpp);
// reached through XGTables.h.

#include <span>

#include "xg/QS300Tables.h"
#include "xg/XGTables.h"

namespace cadenzo::xgdata {

// Rules 1-8, in the rule's integer unit; empty for other rules.
std::span<const int32_t> RuleTable(int rule);
// Rows 0-71 for the basic types (71: no effect), then one for each extended type.
int EffectDefaultRows();
// row 0..EffectDefaultRows()-1.
std::span<const int16_t, 16> EffectDefaults(int row);

// An effect type of the extended modules: its name, MSB and LSB and its default-values row.
struct ExtendedEffectType {
    const char* Name;
    uint8_t MSB, LSB;
    uint32_t DefaultsRow;
};
// In the order of the reference list.
std::span<const ExtendedEffectType> ExtendedEffectTypes();
// Sorted by name, "No Sound" last.
std::span<const char* const> DrumVoiceNames();
std::span<const XGDrumKitInfo> DrumKits();
// The QS300 wave list in the module's order.
std::span<const QS300WaveInfo> QS300Waves();

}  // namespace cadenzo::xgdata
