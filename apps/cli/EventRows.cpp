/*
 * Builds the Data column text of one event: system exclusive as each byte in lowercase two-digit
 * hex plus a space, meta events by their own DataText, all others as status and two data bytes in
 * uppercase hex.
 */
#include "apps/cli/EventRows.h"

#include <cstdio>

namespace cadenzo {

std::string EventDataText(const TTrackEvent& event, const TMidiEnvironment& env) {
    char buffer[32];
    if (event.IsSysEx()) {
        std::string text;
        for (uint8_t b : static_cast<const TSysExEvent&>(event).Bytes()) {
            std::snprintf(buffer, sizeof buffer, "%.2x ", b);
            text += buffer;
        }
        return text;
    }
    if (event.IsMeta()) return static_cast<const TMetaEvent&>(event).DataText(env);
    std::snprintf(buffer, sizeof buffer, "$%X $%X $%X", event.Status, event.Data1, event.Data2);
    return buffer;
}

}  // namespace cadenzo
