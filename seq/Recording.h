#pragma once
// What a take holds: each message played while the song recorded.

#include <cstdint>

namespace cadenzo {

// When the message was played, and the short message (status in the low byte) with its port in
// the top byte.
struct TRecordedMessage {
    int32_t Tick = 0;
    uint32_t Message = 0;
};

}  // namespace cadenzo
