/*
 * Implements TParamBinding's mapping between bar positions and values, its gated stores and the
 * receive channel of a part. Every store goes through storesNow, so nothing is stored during a
 * refresh, for an input-only control, or while the source takes no stores.
 */
#include "apps/cadenzo/xg/ParamBinding.h"

#include <algorithm>

namespace cadenzo {

TParamBinding::TParamBinding(TValueSource& source, const TBoundParam& bound)
    : source_(source), bound_(bound) {}

// Choices clamp the position to a list index. Otherwise the position is clamped to the bar's range
// and, with Invert, position 100 stands for 27.
int TParamBinding::ValueAt(int position) const {
    if (!choices_.empty()) {
        position = std::clamp(position, 0, static_cast<int>(choices_.size()) - 1);
        return choices_[static_cast<size_t>(position)];
    }
    position = std::clamp(position, bound_.Min, bound_.Max);
    return bound_.Invert ? 127 - position : position;
}

// The inverse of ValueAt: with Invert, value 27 is position 100.
int TParamBinding::PositionOf(int value) const {
    if (!choices_.empty()) {
        const auto found = std::find(choices_.begin(), choices_.end(), value);
        return found == choices_.end() ? -1 : static_cast<int>(found - choices_.begin());
    }
    return std::clamp(bound_.Invert ? 127 - value : value, bound_.Min, bound_.Max);
}

TListenerSubscription TParamBinding::OnChange(std::function<void()> refresh) {
    return source_.Subscribe([this, refresh = std::move(refresh)](const TValueChange& change) {
        if (Touches(change)) refresh();
    });
}

// The flag is restored rather than cleared, so a refresh nested in another keeps Moved storing
// nothing until the outer one ends.
void TParamBinding::Refresh(const std::function<void(int position)>& show) {
    const bool was = refreshing_;
    refreshing_ = true;
    show(Position());
    refreshing_ = was;
}

bool TParamBinding::Moved(int position) {
    if (!storesNow()) return false;
    return source_.Store(bound_.Address, ValueAt(position));
}

bool TParamBinding::ResetToDefault() {
    if (!storesNow()) return false;
    const int value = Default();
    return value >= 0 && source_.Store(bound_.Address, value);
}

// Parts past the sixteenth are a second port's: they receive on their own channel there.
TReceiveChannel ReceiveChannelOf(int value, int part) {
    // Anything other than 0-15 shows as the part's own channel: part 17 gives 2.
    if (value >= 0 && value <= 15) return {true, value + 1};
    return {false, part % 16 + 1};
}

int ReceiveChannelEnabledValue(bool enabled, int part) {
    return enabled ? part % 16 : 127;
}

}  // namespace cadenzo
