// Recording: a take merged into new tracks; a track played on the keyboard's channel takes the
// keyboard's bank and program.

#include <algorithm>
#include <map>

#include "seq/MidiSeq.h"

namespace cadenzo {

int TMidiSeq::MergeRecording(const std::vector<TRecordedMessage>& take) {
    TChangeScope scope(*this);
    std::map<std::pair<int, int>, TTrack*> targets;  // by port and channel
    for (const TRecordedMessage& played : take) {
        const uint8_t status = played.Message & 0xFF;
        if (status < 0x80 || status > 0xEF) continue;
        const int port = int(played.Message >> 24);
        const int channel = status & 0x0F;
        TTrack*& target = targets[{port, channel}];
        if (!target) {
            if (targets.size() == 1) BeginCommand(ukRecord);
            auto track = std::make_unique<TTrack>(*env_, host());
            target = track.get();
            AddTrackRecord(ukRecord, amPending, TrackCount(), target);
            tracks_.push_back(std::move(track));
            target->Port = port;
            target->Channel = static_cast<uint8_t>(channel);
            const std::string& player = keyboard_.Name;
            target->Name =
                (player.empty() ? "" : player + " ") + "Record " + std::to_string(++TakeCounter);
            target->InsertSorted(new TStringEvent(mtTrackName, target->Name, 0));
        }
        auto event = TTrackEvent::CreatePacked(std::max(0, played.Tick), played.Message & 0xFFFFFF);
        event->Port = static_cast<uint8_t>(port);
        target->InsertSorted(event.release());
        markDirty(*target, AllKinds);
    }
    if (targets.empty()) return 0;
    for (auto& [where, track] : targets)
        track->PlaceEndEvent(deferredKinds_ & KindBit(catEndOfTrack));
    ClassifyTracks();
    // What was played on the keyboard's channel keeps the keyboard's voice.
    if (keyboard_.ChannelOverride)
        for (auto& [where, track] : targets)
            if (where.second == keyboard_.Channel && track->Reference == track &&
                track->CanHoldSetup())
                SetPatch(*track, uint32_t(keyboard_.Program & 0x7F) << 8 |
                                     uint32_t(keyboard_.BankMsb & 0x7F) << 16 |
                                     uint32_t(keyboard_.BankLsb & 0x7F) << 24);
    EndCommand();
    Modified = true;
    noteChange({.Tracks = true});
    return static_cast<int>(targets.size());
}

}  // namespace cadenzo
