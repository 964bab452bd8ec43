#pragma once
// A view's subscription to where the song plays. The transport reports the position at each
// pass of its players (every millisecond while a loop plays); a view that draws the position
// hears it at most 25 times a second. Each view follows the transport itself: no window passes
// the position on.

#include <cstdint>
#include <functional>

class QObject;

namespace cadenzo {

class TTransport;

// show runs with the tick to show for as long as owner lives.
void FollowPlayPosition(TTransport& transport, QObject* owner,
                        std::function<void(int32_t tick)> show);

}  // namespace cadenzo
