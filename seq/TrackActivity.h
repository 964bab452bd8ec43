#pragma once
// Which tracks send while the song plays, for the activity lights of the track grid: the tracks
// with a channel message between two play positions. Each track is searched by time, so a look
// costs what lies between the positions, not the length of the song.

#include <cstdint>
#include <vector>

namespace cadenzo {

class TMidiSeq;

// The indexes (1-based, as the track chooser counts) of the tracks not muted that hold a
// channel message after tick after and up to tick upTo, in order.
std::vector<int> TracksSendingBetween(const TMidiSeq& seq, int32_t after, int32_t upTo);

}  // namespace cadenzo
