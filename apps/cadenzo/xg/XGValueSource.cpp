/*
 * Routes one editor window's control reads, writes and texts to the XG memory held by the editor
 * state, taking the instance from the state's selection or from a fixed part. Memory changes are
 * filtered to the shown instance and drum note before listeners hear them. Port or selection
 * changes announce everything, since every control's instance may then differ. Stores pass only
 * while the state accepts this window's form.
 */
#include "apps/cadenzo/xg/XGValueSource.h"

#include "core/ValueDisplay.h"

namespace cadenzo {

TXGValueSource::TXGValueSource(TXGEditorState& state, TXGEditorKind form,
                               const TDisplaySettings* display, int part)
    : state_(state), form_(form), display_(display), part_(part) {
    memoryChanges_ =
        state_.Memory().Subscribe([this](const TXGChange& change) { memoryChanged(change); });
    // A port or selection change can move every control to another instance or port, so it is
    // announced as a change of everything.
    stateChanges_ = state_.Subscribe([this](const TXGStateChange& change) {
        if (change.Port || change.Selection) listeners_.Announce(TValueChange::Everything());
    });
}

int TXGValueSource::instanceOf(TXGParamTables block) const {
    // A fixed part applies only to blocks whose selection is the part: with part_ 3, a part block
    // reads instance 3, while a drum-setup block still follows the state's selection.
    return part_ >= 0 && TXGEditorState::SelectionOf(block) == xsPart ? part_
                                                                      : state_.InstanceOf(block);
}

TXGParamRef TXGValueSource::Ref(const TParamAddress& address) const {
    const auto block = static_cast<TXGParamTables>(address.Table);
    return {block, instanceOf(block), state_.DrumNote(), address.Offset};
}

// Only changes of the instance the window shows concern its controls.
void TXGValueSource::memoryChanged(const TXGChange& change) {
    if (change.Everything()) {
        listeners_.Announce(TValueChange::Everything());
        return;
    }
    // A negative instance is not filtered here, so such a change always passes on.
    if (change.Instance >= 0 && change.Instance != instanceOf(change.Block)) return;
    // Drum setup changes also carry a note; only the note the state shows concerns these controls,
    // and a negative note passes.
    if (change.Block == xtdrumsetup && change.Note >= 0 && change.Note != state_.DrumNote()) return;
    listeners_.Announce({false, change.Block, change.Position, change.Size});
}

bool TXGValueSource::IsAvailable(const TParamAddress& address) const {
    const auto block = static_cast<TXGParamTables>(address.Table);
    // With no instance of the block's kind to edit (count 0), every address of the block is
    // unavailable before the memory is asked.
    if (state_.Count(TXGEditorState::SelectionOf(block)) <= 0) return false;
    return state_.Memory().IsAvailable(block, address.Offset);
}

int TXGValueSource::Value(const TParamAddress& address) const {
    const TXGParamRef at = Ref(address);
    return state_.Memory().GetValue(at.Block, at.Position, at.Note, at.Instance);
}

int TXGValueSource::Default(const TParamAddress& address) const {
    const TXGParamRef at = Ref(address);
    return state_.Memory().GetDefault(at.Block, at.Position, at.Note, at.Instance);
}

bool TXGValueSource::Store(const TParamAddress& address, int value) {
    if (!Accepts()) return false;
    const TXGParamRef at = Ref(address);
    // A new effect type also gives the effect's parameters their defaults.
    const XGParamInfo* param = XGParam(at.Block, at.Position);
    if (param && param->Kind == xkEffectType) return state_.Memory().EditValue(at, value);
    // Other parameters are written with the address's size, at the instance and drum note the
    // selection gives.
    return state_.Memory().SetValue(value, at.Block, at.Note, at.Instance, address.Size,
                                    at.Position);
}

std::string TXGValueSource::Text(const TParamAddress& address, int value, int rule) const {
    // Master Tune's rule reads the four nibble bytes as a message carries them.
    if (address.Size == 4)
        value = (value >> 12 & 0x0F) << 24 | (value >> 8 & 0x0F) << 16 | (value >> 4 & 0x0F) << 8 |
                (value & 0x0F);
    // Without display settings, the rule formats with default settings.
    return XGValueText(value, rule, display_ ? *display_ : TDisplaySettings{});
}

}  // namespace cadenzo
