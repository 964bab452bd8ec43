/*
 * Serves the QS300 voice editor's controls from a TQS300Edit. Element-table addresses read a byte
 * of the current element's bytes, and the one common-table address reads the voice level; defaults
 * and ranges come from the QS300 parameter tables. Store clamps the value, writes it through the
 * edit and flushes pending sends unless HoldSends has held them. A subscription to the edit turns
 * every voice change into a single Everything announcement to the controls' listeners.
 */
#include "apps/cadenzo/xg/QS300ValueSource.h"

#include <algorithm>

#include "core/ValueDisplay.h"
#include "xg/XGTables.h"

namespace cadenzo {
namespace {

// Only offsets from 0 up to, but not including, QS300ElementParamCount count as element addresses;
// any other offset in that table is unavailable.
bool isElementParam(const TParamAddress& address) {
    return address.Table == QS300ElementTable && address.Offset >= 0 &&
           address.Offset < QS300ElementParamCount;
}

bool isLevel(const TParamAddress& address) {
    return address.Table == QS300CommonTable && address.Offset == QS300LevelOffset;
}

}  // namespace

TQS300ValueSource::TQS300ValueSource(TXGEditorState& state, TQS300Edit& voices,
                                     const TDisplaySettings* display)
    : state_(state), voices_(voices), display_(display) {
    // Any change of the voices may show another voice or element: every control reads anew.
    voiceChanges_ = voices_.Subscribe([this](const TQS300Edit&, const TQS300Change&) {
        listeners_.Announce(TValueChange::Everything());
    });
}

bool TQS300ValueSource::IsAvailable(const TParamAddress& address) const {
    return isElementParam(address) || isLevel(address);
}

int TQS300ValueSource::Value(const TParamAddress& address) const {
    if (isElementParam(address)) return voices_.ElementBytes()[static_cast<size_t>(address.Offset)];
    if (isLevel(address)) return voices_.VoiceLevel();
    return 0;
}

int TQS300ValueSource::Default(const TParamAddress& address) const {
    if (isElementParam(address)) return QS300ElementParam(address.Offset).Default;
    if (isLevel(address)) return QS300Template()[QS300LevelOffset];
    return -1;
}

// Only element parameters have a range of their own. The level, and any other address, gets
// 0..127.
int TQS300ValueSource::Min(const TParamAddress& address) {
    return isElementParam(address) ? QS300ElementParam(address.Offset).Min : 0;
}

int TQS300ValueSource::Max(const TParamAddress& address) {
    return isElementParam(address) ? QS300ElementParam(address.Offset).Max : 127;
}

bool TQS300ValueSource::Store(const TParamAddress& address, int value) {
    if (!Accepts() || !IsAvailable(address)) return false;
    // For the level, 200 becomes 127 and -5 becomes 0.
    value = std::clamp(value, Min(address), Max(address));
    bool stored = false;
    if (isLevel(address))
        stored = voices_.SetVoiceLevel(value);
    else if (voices_.CurrentElement() >= 1)
        stored = voices_.SetElementParam(voices_.CurrentElement(), address.Offset, value);
    if (!held_) voices_.SendPending();
    // Storing the value already held still counts as success, so the control does not treat it as
    // refused.
    return stored || Value(address) == value;
}

void TQS300ValueSource::HoldSends(bool hold) {
    held_ = hold;
    if (!hold && Accepts()) voices_.SendPending();
}

std::string TQS300ValueSource::Text(const TParamAddress& address, int value, int rule) const {
    // Without display settings, the default settings are used.
    const TDisplaySettings display = display_ ? *display_ : TDisplaySettings{};
    if (isElementParam(address)) return QS300ElementValueText(address.Offset, value, display);
    return XGValueText(value, rule, display);
}

}  // namespace cadenzo
