/*
 * Adapts the QS300 element parameters to the grid's row interface. params_ maps each visible row
 * to a parameter index, and every value read or stored goes through the shared value source.
 * ShowAll rebuilds that mapping and announces it, and any change in the source is announced to the
 * grid's listeners too.
 */
#include "apps/cadenzo/xg/ElementRows.h"

#include <cstdio>

#include "apps/cadenzo/xg/QS300ValueSource.h"
#include "xg/QS300Tables.h"

namespace cadenzo {

TElementRows::TElementRows(TQS300ValueSource& source) : source_(source) {
    // Starts with the short list: only parameters whose Control is 0.
    ShowAll(false);
    sourceChanges_ = source_.Subscribe([this](const TValueChange&) { listeners_.Announce(); });
}

void TElementRows::ShowAll(bool all) {
    all_ = all;
    params_.clear();
    for (int param = 0; param < QS300ElementParamCount; ++param)
        if (all || QS300ElementParam(param).Control == 0) params_.push_back(param);
    listeners_.Announce();
}

std::string TElementRows::Name(int row) const {
    return QS300ElementParam(Param(row)).Name;
}

int TElementRows::Min(int row) const {
    return QS300ElementParam(Param(row)).Min;
}

int TElementRows::Max(int row) const {
    return QS300ElementParam(Param(row)).Max;
}

int TElementRows::Value(int row) const {
    return source_.Value(QS300ElementAddress(Param(row)));
}

int TElementRows::Default(int row) const {
    return QS300ElementParam(Param(row)).Default;
}

std::string TElementRows::Text(int row) const {
    const int value = Value(row);
    std::string text = source_.Text(QS300ElementAddress(Param(row)), value, 0);
    if (all_) {
        char hex[8];
        // Appends the low byte in hexadecimal. A value of 200 adds " (C8)", and -1 would add "
        // (FF)".
        std::snprintf(hex, sizeof hex, " (%02X)", value & 0xFF);
        text += hex;
    }
    return text;
}

bool TElementRows::Store(int row, int value) {
    // Rows outside the list, and values outside the parameter's Min..Max range, are refused before
    // the source is asked.
    if (row < 0 || row >= Count() || value < Min(row) || value > Max(row)) return false;
    return source_.Store(QS300ElementAddress(Param(row)), value);
}

TListenerSubscription TElementRows::Subscribe(std::function<void()> changed) {
    return listeners_.Subscribe(std::move(changed));
}

}  // namespace cadenzo
