/*
 * Implements the slider, spin and reset helpers shared by every kind of grid rows, and the effect
 * parameter rows. The helpers work only through the virtual Min, Max, Value, Default and Store.
 * The effect rows keep nothing but the source and the effect. Each call looks up the current
 * instance and type index again through the source's editor state and memory, so the rows follow a
 * change of selection or type without being rebuilt. A row's value is read from and written to the
 * effect's block, at the slot the memory gives for the row's parameter number.
 */
#include "apps/cadenzo/xg/GridRows.h"

#include <algorithm>
#include <cmath>

#include "apps/cadenzo/xg/XGValueSource.h"
#include "core/ValueDisplay.h"

namespace cadenzo {

// The fraction is clamped to 0-1, scaled over the range and rounded to nearest. For a range of
// 0-127 and a fraction of 0.5, 63.5 rounds to 64. The last clamp holds the result to the row's
// bounds.
int TGridRows::ValueAtFraction(int row, double fraction) const {
    const int low = Min(row), high = Max(row);
    const int value = low + static_cast<int>(std::lround(std::clamp(fraction, 0.0, 1.0) *
                                                         static_cast<double>(high - low)));
    return std::clamp(value, low, high);
}

// A row with an empty or reversed range stands at 0, which also avoids a division by zero. A value
// outside the range is clamped: -1 (a row without a parameter) stands at 0.
double TGridRows::FractionOf(int row) const {
    const int low = Min(row), high = Max(row);
    if (high <= low) return 0;
    return std::clamp(static_cast<double>(Value(row) - low) / (high - low), 0.0, 1.0);
}

// Nothing is stored when the clamped value equals the current one, so stepping past an end returns
// false. For example, 127 with a maximum of 127, stepped by +1, stays 127.
bool TGridRows::Step(int row, int steps) {
    const int value = std::clamp(Value(row) + steps, Min(row), Max(row));
    return value != Value(row) && Store(row, value);
}

// Default gives -1 for a row without one, so the reset is refused rather than storing -1.
bool TGridRows::Reset(int row) {
    const int value = Default(row);
    return value >= 0 && Store(row, value);
}

// --- effect parameters ------------------------------------------------------------------------

TEffectParamRows::TEffectParamRows(TXGValueSource& source, TEffectType effect)
    : source_(source), effect_(effect) {}

// Which instance of the effect's block, as the editor state's current selection has it.
int TEffectParamRows::instance() const {
    return source_.State().InstanceOf(XGEffect(effect_).Block);
}

// While the block's selection counts no instances there is no type to show. Otherwise the memory
// gives the list index of the type stored for the instance.
int TEffectParamRows::TypeIndex() const {
    if (source_.State().Count(TXGEditorState::SelectionOf(XGEffect(effect_).Block)) <= 0) return -1;
    return source_.Memory().FindEffectType(effect_, instance());
}

// Rows skip parameters whose Max is 0: row is counted down at each parameter that has a range. If
// parameters 1 and 3 have a range and 2 does not, row 1 gives 3. Returns 0 for no type, a negative
// row or a row past the last.
int TEffectParamRows::ParamNumber(int row) const {
    const int type = TypeIndex();
    if (type < 0 || row < 0) return 0;
    const XGEffectParamInfo* params = XGEffect(effect_).Types[type].Params;
    for (int n = 1; n <= 16; ++n)
        if (params[n - 1].Max != 0 && row-- == 0) return n;
    return 0;
}

// A parameter number of 0 yields null, and Name, Min, Max and Text then fall back to empty or zero
// values.
const XGEffectParamInfo* TEffectParamRows::info(int row) const {
    const int n = ParamNumber(row);
    return n ? &XGEffect(effect_).Types[TypeIndex()].Params[n - 1] : nullptr;
}

// Counts the same nonzero-Max parameters that ParamNumber walks, so each row from 0 to Count()-1
// has a parameter.
int TEffectParamRows::Count() const {
    const int type = TypeIndex();
    if (type < 0) return 0;
    const XGEffectParamInfo* params = XGEffect(effect_).Types[type].Params;
    return static_cast<int>(
        std::count_if(params, params + 16, [](const XGEffectParamInfo& p) { return p.Max != 0; }));
}

std::string TEffectParamRows::Name(int row) const {
    const XGEffectParamInfo* param = info(row);
    return param ? param->Name : "";
}

int TEffectParamRows::Min(int row) const {
    const XGEffectParamInfo* param = info(row);
    return param ? param->Min : 0;
}

int TEffectParamRows::Max(int row) const {
    const XGEffectParamInfo* param = info(row);
    return param ? param->Max : 0;
}

int TEffectParamRows::Value(int row) const {
    const int n = ParamNumber(row);
    if (!n) return -1;
    const TXGMemory::TSlot slot = source_.Memory().EffectParamSlot(effect_, instance(), n);
    return source_.Memory().GetValue(XGEffect(effect_).Block, slot.Position, 0, instance());
}

// The type's defaults row is indexed by the parameter number minus one.
int TEffectParamRows::Default(int row) const {
    const int n = ParamNumber(row);
    if (!n) return -1;
    const XGEffectTypeInfo& type = XGEffect(effect_).Types[TypeIndex()];
    return XGEffectDefaults(static_cast<int>(type.DefaultsRow))[static_cast<size_t>(n - 1)];
}

std::string TEffectParamRows::Text(int row) const {
    const XGEffectParamInfo* param = info(row);
    if (!param) return "";
    const TDisplaySettings* display = source_.Display();
    return XGValueText(Value(row), param->Rule, display ? *display : TDisplaySettings{});
}

// Refused for a row without a parameter, while the source takes no edits, or for a value outside
// the row's range. The slot gives both the position and the size written.
bool TEffectParamRows::Store(int row, int value) {
    const int n = ParamNumber(row);
    if (!n || !source_.Accepts() || value < Min(row) || value > Max(row)) return false;
    const TXGMemory::TSlot slot = source_.Memory().EffectParamSlot(effect_, instance(), n);
    return source_.Memory().SetValue(value, XGEffect(effect_).Block, 0, instance(), slot.Size,
                                     slot.Position);
}

// Any change marked All, or any change in the effect's block, calls changed, whichever parameter
// it touched.
TListenerSubscription TEffectParamRows::Subscribe(std::function<void()> changed) {
    const int block = XGEffect(effect_).Block;
    return source_.Subscribe([block, changed = std::move(changed)](const TValueChange& change) {
        if (change.All || change.Table == block) changed();
    });
}

}  // namespace cadenzo
