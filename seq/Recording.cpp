// Recording: a take merged into new tracks; a track played on the keyboard's channel takes the
// keyboard's bank and program.

#include <algorithm>
#include <map>

#include "seq/MidiSeq.h"

namespace cadenzo {

int TMidiSeq::MergeRecording(const std::vector<TRecordedMessage>& take) {
    TChangeScope scope(*this);
    // One new track for each port and channel, in the order they were first played.
    struct TTake {
        int Port, Channel;
        std::vector<std::unique_ptr<TTrackEvent>> Events;
    };
    std::vector<TTake> takes;
    std::map<std::pair<int, int>, size_t> byPlace;
    for (const TRecordedMessage& played : take) {
        const uint8_t status = played.Message & 0xFF;
        if (status < 0x80 || status > 0xEF) continue;
        const int port = int(played.Message >> 24);
        const int channel = status & 0x0F;
        const auto [where, isNew] = byPlace.emplace(std::pair{port, channel}, takes.size());
        if (isNew) takes.push_back({port, channel, {}});
        auto event = TTrackEvent::CreatePacked(std::max(0, played.Tick), played.Message & 0xFFFFFF);
        event->Port = static_cast<uint8_t>(port);
        takes[where->second].Events.push_back(std::move(event));
    }
    if (takes.empty()) return 0;
    auto edit = Edit(ukRecord);
    std::vector<std::pair<int, TTrack*>> made;  // channel, track
    for (TTake& t : takes) {
        auto created = std::make_unique<TTrack>(*env_, host());
        created->Port = t.Port;
        created->Channel = static_cast<uint8_t>(t.Channel);
        const std::string& player = keyboard_.Name;
        created->Name =
            (player.empty() ? "" : player + " ") + "Record " + std::to_string(++TakeCounter);
        TTrack& track = edit.AddTrack(TrackCount(), std::move(created));
        t.Events.insert(t.Events.begin(),
                        std::make_unique<TStringEvent>(mtTrackName, track.Name, 0));
        edit.InsertAll(track, std::move(t.Events));
        track.PlaceEndEvent(deferredKinds_ & KindBit(catEndOfTrack));
        made.emplace_back(t.Channel, &track);
    }
    ClassifyTracks();
    // What was played on the keyboard's channel keeps the keyboard's voice.
    if (keyboard_.ChannelOverride)
        for (auto& [channel, track] : made)
            if (channel == keyboard_.Channel && track->Reference == track && track->CanHoldSetup())
                SetPatch(*track, uint32_t(keyboard_.Program & 0x7F) << 8 |
                                     uint32_t(keyboard_.BankMsb & 0x7F) << 16 |
                                     uint32_t(keyboard_.BankLsb & 0x7F) << 24);
    return static_cast<int>(takes.size());
}

}  // namespace cadenzo
