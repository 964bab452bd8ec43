#pragma once
// The event list as text rows, the way the event views show each event.

#include <string>

#include "core/TrackEvent.h"

namespace cadenzo {

// The "Data" column: channel messages "$%X $%X $%X", system exclusive every byte "%.2x ",
// meta events their DataText.
std::string EventDataText(const TTrackEvent& event, const TMidiEnvironment& env);

}  // namespace cadenzo
