// Recording: a take merged into new tracks; a track played on the keyboard's channel takes the
// keyboard's sound: its bank and program, its controls and its registered and non-registered
// parameters.

#include <algorithm>
#include <map>

#include "core/MidiFile.h"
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
    // A song near the most tracks a file holds keeps the whole take all the same: the channels
    // that find no track of their own go into the last new track, or with no room at all into
    // the song's last track.
    const size_t room = static_cast<size_t>(std::max(0, MaxFileTracks - TrackCount()));
    if (takes.size() > room) {
        std::vector<std::unique_ptr<TTrackEvent>> rest;
        for (size_t i = room == 0 ? 0 : room - 1; i < takes.size(); ++i)
            for (auto& event : takes[i].Events)
                rest.push_back(std::move(event));
        std::stable_sort(rest.begin(), rest.end(),
                         [](const auto& a, const auto& b) { return a->Time < b->Time; });
        if (room == 0) {
            edit.InsertAll(Track(TrackCount() - 1), std::move(rest));
            return 0;
        }
        takes.resize(room);
        takes.back().Events = std::move(rest);
    }
    std::vector<std::pair<int, TTrack*>> made;  // channel, track
    for (TTake& t : takes) {
        auto created = std::make_unique<TTrack>(*env_, host());
        created->Port = t.Port;
        created->Channel = static_cast<uint8_t>(t.Channel);
        const std::string& player = keyboard_.Name;
        created->Name =
            (player.empty() ? "" : player + " ") + "Record " + std::to_string(++TakeCounter);
        TTrack& track = edit.AddTrack(TrackCount(), std::move(created));
        // A take on another port than the first says so, as every track does, with a port
        // event before its first message.
        if (t.Port != 0) {
            auto port = std::make_unique<TMetaEvent>(mtPort, 0);
            port->MetaLength = 1;
            port->SetPort(t.Port);
            t.Events.insert(t.Events.begin(), std::move(port));
        }
        // The keyboard's parameters, as its take heard them, from the start one tick apart (the
        // messages of a parameter must keep their order); the setup's layout moves them.
        if (keyboard_.ChannelOverride && t.Channel == keyboard_.Channel) {
            std::vector<std::unique_ptr<TTrackEvent>> parameters;
            keyboard_.Params.Send(t.Channel, [&](uint32_t message) {
                const auto tick = static_cast<int32_t>(parameters.size());
                auto event = TTrackEvent::CreatePacked(tick, message & 0xFFFFFF);
                event->Port = static_cast<uint8_t>(t.Port);
                parameters.push_back(std::move(event));
            });
            t.Events.insert(t.Events.begin(), std::make_move_iterator(parameters.begin()),
                            std::make_move_iterator(parameters.end()));
        }
        t.Events.insert(t.Events.begin(),
                        std::make_unique<TStringEvent>(mtTrackName, track.Name, 0));
        edit.InsertAll(track, std::move(t.Events));
        track.PlaceEndEvent(deferredKinds_ & KindBit(catEndOfTrack));
        made.emplace_back(t.Channel, &track);
    }
    ClassifyTracks();
    // What was played on the keyboard's channel keeps the keyboard's sound, its setup laid out
    // before the take's first note at once.
    bool sounded = false;
    if (keyboard_.ChannelOverride)
        for (auto& [channel, track] : made)
            if (channel == keyboard_.Channel && track->Reference == track &&
                track->CanHoldSetup()) {
                takeKeyboardSound(*track);
                sounded = true;
            }
    if (sounded) ReplaceSetups(false);
    return static_cast<int>(takes.size());
}

namespace {

// Controls a take does not take over as values: the voice (set as the patch), the controllers
// that make up the parameters (set as the parameter lists), the channel mode messages, and the
// second bytes of key pressure and pitch bend.
bool isKeyboardSoundControl(int kind) {
    switch (kind) {
        case 0:
        case 32:
        case 6:
        case 38:
        case ckProgramChange:
        case ckKeyPressure:
        case ckKeyPressureValue:
        case ckPitchBendValue:
            return false;
        default:
            return !(kind >= 96 && kind <= 101) && !(kind >= 120 && kind <= 127);
    }
}

}  // namespace

// The voice, then volume and pan (a track's setup always says them) and every other control the
// keyboard set away from its default. The parameters came with the take's events.
void TMidiSeq::takeKeyboardSound(TTrack& track) {
    SetPatch(track, uint32_t(keyboard_.Program & 0x7F) << 8 |
                        uint32_t(keyboard_.BankMsb & 0x7F) << 16 |
                        uint32_t(keyboard_.BankLsb & 0x7F) << 24);
    for (int kind = 0; kind < ControlKindCount; ++kind) {
        if (!isKeyboardSoundControl(kind)) continue;
        const int value = keyboard_.Values[size_t(kind)];
        if (value != ControlKindInfo(kind).Default || kind == 7 || kind == 10)
            SetSetupValue(track, kind, value);
    }
}

}  // namespace cadenzo
