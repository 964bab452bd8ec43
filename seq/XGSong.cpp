#include "seq/XGSong.h"

#include <algorithm>
#include <array>
#include <memory>
#include <optional>
#include <utility>

#include "core/TrackEvent.h"
#include "seq/MidiSeq.h"
#include "xg/QS300Edit.h"
#include "xg/XGMemory.h"

namespace cadenzo {
namespace {

// What writing replaces, what it brings up to date, and where the new messages go: after the
// port's resets (the last one's track and tick), else where the first replaced message stood,
// else the conductor's start.
struct TUpdate {
    TTrackEvent* Event;
    TTrack* Owner;
    std::vector<uint8_t> Bytes;
};
struct TWritePlan {
    std::vector<std::pair<TTrackEvent*, TTrack*>> Replaced;
    // Messages that stay since they also set what the memory does not hold: their values the
    // memory holds become the memory's, lest they undo an edit where they stand.
    std::vector<TUpdate> Updated;
    TTrack* Track = nullptr;
    int32_t Tick = 0;
};

// Without a memory only where new messages go.
TWritePlan planWrite(TMidiSeq& seq, int port, const TXGMemory* memory) {
    seq.Refresh(KindBit(catSysEx) | KindBit(catNotes));
    const TMidiEnvironment& env = seq.Environment();
    TWritePlan plan;
    for (TTrackEvent* e : seq.InitialSysEx(port)) {
        const auto& message = static_cast<const TSysExEvent&>(*e);
        if (SysExRank(message, env) < 4) {
            if (TTrack* owner = seq.TrackHolding(e)) {
                plan.Track = owner;
                plan.Tick = e->Time;
            }
            continue;
        }
        if (!memory) continue;
        TTrack* owner = seq.TrackHolding(e);
        if (!owner) continue;
        if (memory->Replaces(message))
            plan.Replaced.emplace_back(e, owner);
        else if (auto bytes = memory->Updated(message))
            plan.Updated.push_back({e, owner, std::move(*bytes)});
    }
    if (!plan.Track && !plan.Replaced.empty()) {
        plan.Track = plan.Replaced.front().second;
        plan.Tick = plan.Replaced.front().first->Time;
    }
    if (!plan.Track) plan.Track = &seq.Track(0);
    return plan;
}

// The port's device reset in force (GS Reset, XG System On or the port's own), or null.
TTrackEvent* modeReset(TMidiSeq& seq, int port) {
    seq.Refresh(KindBit(catSysEx) | KindBit(catNotes));
    const TMidiEnvironment& env = seq.Environment();
    for (TTrackEvent* e : seq.InitialSysEx(port)) {
        const int rank = SysExRank(static_cast<const TSysExEvent&>(*e), env);
        if (rank >= 1 && rank <= 3) return e;
    }
    return nullptr;
}

}  // namespace

std::vector<const TSysExEvent*> InitialSysExMessages(TMidiSeq& seq, int port) {
    seq.Refresh(KindBit(catSysEx) | KindBit(catNotes));
    std::vector<const TSysExEvent*> messages;
    for (const TTrackEvent* e : seq.InitialSysEx(port))
        messages.push_back(static_cast<const TSysExEvent*>(e));
    return messages;
}

TXGReadReport LoadXGFromSong(TMidiSeq& seq, TXGMemory& memory) {
    return memory.Load(InitialSysExMessages(seq, memory.Port()));
}

std::vector<std::vector<uint8_t>> XGSetupMessages(const TXGMemory& memory) {
    std::vector<std::vector<uint8_t>> messages = {std::vector<uint8_t>(
        TSysExEvent::XGSystemOn().Bytes().begin(), TSysExEvent::XGSystemOn().Bytes().end())};
    for (std::vector<uint8_t>& message : memory.Messages())
        messages.push_back(std::move(message));
    return messages;
}

void WriteXGToSong(TMidiSeq& seq, TXGMemory& memory) {
    auto edit = seq.Edit(ukXGChanges);
    const TWritePlan plan = planWrite(seq, memory.Port(), &memory);
    for (const auto& [event, owner] : plan.Replaced)
        edit.Remove(*owner, {event});
    for (const TUpdate& update : plan.Updated)
        edit.Modify(*update.Owner, {update.Event}, [&update](TTrackEvent& e) {
            auto& message = static_cast<TSysExEvent&>(e);
            const uint8_t keepPort = message.Port;
            message.SetData(update.Bytes);
            message.Port = keepPort;
        });
    std::vector<std::unique_ptr<TTrackEvent>> messages;
    for (const std::vector<uint8_t>& bytes : memory.Messages()) {
        auto event = std::make_unique<TSysExEvent>(bytes, plan.Tick);
        event->Port = static_cast<uint8_t>(memory.Port());
        messages.push_back(std::move(event));
    }
    edit.InsertAll(*plan.Track, std::move(messages));
    memory.ClearModified();
}

bool FlushXG(TMidiSeq& seq, TXGMemory& memory) {
    if (!memory.Modified()) return false;
    const int port = memory.Port();
    // A memory that was changed and changed back writes nothing and records no step.
    const TTrackEvent* reset = modeReset(seq, port);
    const TWritePlan plan = planWrite(seq, port, &memory);
    if (memory.Messages().empty() && plan.Replaced.empty() && plan.Updated.empty() && reset &&
        static_cast<const TSysExEvent&>(*reset).IsXGSystemOn()) {
        memory.ClearModified();
        return false;
    }
    auto edit = seq.Edit(ukXGChanges);
    TTrack* home = plan.Track;
    WriteXGToSong(seq, memory);
    // The device reset in force must be XG System On: put one in front, or turn the one there
    // into it.
    if (!reset) {
        auto xgOn = std::make_unique<TSysExEvent>(TSysExEvent::XGSystemOn().Bytes(), 0);
        xgOn->Port = static_cast<uint8_t>(port);
        edit.Insert(*home, std::move(xgOn));
    } else if (!static_cast<const TSysExEvent&>(*reset).IsXGSystemOn()) {
        if (TTrack* owner = seq.TrackHolding(reset)) {
            edit.Modify(*owner, {const_cast<TTrackEvent*>(reset)}, [](TTrackEvent& e) {
                auto& message = static_cast<TSysExEvent&>(e);
                const uint8_t keepPort = message.Port;
                message.SetData(TSysExEvent::XGSystemOn().Bytes());
                message.Port = keepPort;
            });
        }
    }
    seq.Refresh(KindBit(catSysEx));
    seq.ArrangeSysEx(port);
    return true;
}

void LoadQS300FromSong(TMidiSeq& seq, int port, TQS300Edit& voices) {
    voices.Reset();
    for (const TSysExEvent* message : InitialSysExMessages(seq, port)) {
        const std::span<const uint8_t> bytes = message->Bytes();
        if (IsQS300VoiceDump(bytes)) voices.AttachVoice(bytes[QS300VoiceNumberOffset], bytes);
    }
    voices.ClearModified();
}

bool FlushQS300(TMidiSeq& seq, int port, TQS300Edit& voices) {
    if (!voices.Modified()) return false;
    voices.ClearModified();
    // The song's dumps by voice number (the last one sent for a number is the voice).
    std::array<TTrackEvent*, QS300SlotCount> inSong{};
    for (const TSysExEvent* message : InitialSysExMessages(seq, port)) {
        const std::span<const uint8_t> bytes = message->Bytes();
        if (IsQS300VoiceDump(bytes))
            inSong[bytes[QS300VoiceNumberOffset] % QS300SlotCount] =
                const_cast<TSysExEvent*>(message);
    }
    const TWritePlan plan = planWrite(seq, port, nullptr);
    auto edit = seq.Edit(ukQS300Changes);
    bool changed = false;
    for (int slot = 0; slot < QS300SlotCount; ++slot) {
        const std::optional<TQS300Dump> dump = voices.VoiceDump(slot);
        TTrackEvent* event = inSong[static_cast<size_t>(slot)];
        TTrack* owner = event ? seq.TrackHolding(event) : nullptr;
        if (dump && !event) {
            auto added = std::make_unique<TSysExEvent>(*dump, plan.Tick);
            added->Port = static_cast<uint8_t>(port);
            edit.Insert(*plan.Track, std::move(added));
            changed = true;
        } else if (!dump && owner) {
            edit.Remove(*owner, {event});
            changed = true;
        } else if (dump && owner &&
                   !std::ranges::equal(*dump, static_cast<TSysExEvent*>(event)->Bytes())) {
            edit.Modify(*owner, {event}, [&](TTrackEvent& e) {
                auto& message = static_cast<TSysExEvent&>(e);
                const uint8_t keepPort = message.Port;
                message.SetData(*dump);
                message.Port = keepPort;
            });
            changed = true;
        }
    }
    if (!changed) return false;
    seq.Refresh(KindBit(catSysEx));
    seq.ArrangeSysEx(port);
    return true;
}

}  // namespace cadenzo
