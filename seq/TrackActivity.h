#pragma once
// Which tracks send while the song plays, for the activity lights of the track grid: the tracks
// with a channel message between two play positions. Each track is searched by time, so a look
// costs what lies between the positions, not the length of the song.

#include <cstdint>
#include <functional>
#include <vector>

namespace cadenzo {

class TMidiSeq;

// The indexes (1-based, as the track chooser counts) of the tracks heard that hold a channel
// message after tick after and up to tick upTo, in order; silenced(index) tells the tracks
// not heard (muted, or left out by solo play).
std::vector<int> TracksSendingBetween(const TMidiSeq& seq, int32_t after, int32_t upTo,
                                      const std::function<bool(int)>& silenced);

}  // namespace cadenzo
