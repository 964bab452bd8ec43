/*
 * For each heard track after track 0, a binary search by time finds the window's first event, and
 * a scan stops at the first channel message or the first event after upTo.
 */
#include "seq/TrackActivity.h"

#include <algorithm>

#include "seq/MidiSeq.h"

namespace cadenzo {

std::vector<int> TracksSendingBetween(const TMidiSeq& seq, int32_t after, int32_t upTo,
                                      const std::function<bool(int)>& silenced) {
    std::vector<int> sending;
    // An empty or reversed window sends nothing.
    if (upTo <= after) return sending;
    for (int index = 1; index < seq.TrackCount(); ++index) {
        if (silenced(index)) continue;
        const TTrack& track = seq.Track(index);
        auto it = std::upper_bound(track.begin(), track.end(), after,
                                   [](int32_t t, const TTrackEvent* e) { return t < e->Time; });
        for (; it != track.end() && (*it)->Time <= upTo; ++it)
            if ((*it)->IsChannelMessage()) {
                sending.push_back(index);
                break;
            }
    }
    return sending;
}

}  // namespace cadenzo
