// The tempo page's drags: one command per drag, however many steps it takes. The conductor
// track owns the tempo events; after each step the tempo track lists them anew (settling).

#include <algorithm>

#include "seq/MidiSeq.h"

namespace cadenzo {

bool TMidiSeq::inTempoDrag() const {
    return static_cast<bool>(tempoDrag_) && CommandPending();
}

TTempoEvent* TMidiSeq::DragTempoValue(TTempoEvent* event, uint32_t microsecondsPerQuarter) {
    TChangeScope scope(*this);
    // A tempo that repeats its neighbour's value for a moment leaves the tempo track but stays
    // the drag's event.
    const bool known =
        event && (tempo_.IndexOf(event) >= 0 || (inTempoDrag() && conductor_->IndexOf(event) >= 0));
    if (!known) return nullptr;
    microsecondsPerQuarter = std::clamp<uint32_t>(microsecondsPerQuarter, 1, 0xFFFFFF);
    if (event->MicrosecondsPerQuarter() == microsecondsPerQuarter && !tempo_.IsDefault(event))
        return event;
    if (tempo_.IsDefault(event)) {
        // The song has no tempo of its own at the start: the drag makes one there.
        EndTempoDrag();
        if (CommandPending()) return nullptr;
        tempo_.Remove(event);
        auto created = std::make_unique<TTempoEvent>();
        created->Time = 0;
        created->SetMicrosecondsPerQuarter(microsecondsPerQuarter);
        created->SetTempoScale(Division * 1000.0);
        tempoDrag_ = HoldCommand(ukNewTempo);
        auto* made =
            static_cast<TTempoEvent*>(Edit(ukNewTempo).Insert(*conductor_, std::move(created)));
        tempoChanged();
        return made;
    }
    if (!inTempoDrag()) {
        if (CommandPending()) return nullptr;
        tempoDrag_ = HoldCommand(ukTempoChange);
    }
    Edit(ukTempoChange).Modify(*conductor_, {event}, [&](TTrackEvent& e) {
        auto& tempo = static_cast<TTempoEvent&>(e);
        tempo.SetMicrosecondsPerQuarter(microsecondsPerQuarter);
        tempo.SetTempoScale(Division * 1000.0);
    });
    markDirty(*conductor_, KindBit(catTempo));
    return event;
}

TTempoEvent* TMidiSeq::DragTempoTime(TTempoEvent* event, int32_t tick) {
    TChangeScope scope(*this);
    const int index = tempo_.IndexOf(event);
    if (!event || index < 0) return nullptr;
    if (index == 0 || tempo_.IsDefault(event)) return event;
    const int32_t earliest = tempo_[index - 1]->Time + 1;
    const int32_t latest = index + 1 < tempo_.Count() ? tempo_[index + 1]->Time - 1 : LastEditTick;
    if (earliest > latest) return event;
    tick = std::clamp(tick, earliest, latest);
    if (tick == event->Time) return event;
    if (!inTempoDrag()) {
        if (CommandPending()) return nullptr;
        tempoDrag_ = HoldCommand(ukTempoTime);
    }
    Edit(ukTempoTime).Modify(*conductor_, {event}, [tick](TTrackEvent& e) { e.Time = tick; });
    markDirty(*conductor_, KindBit(catTempo));
    return event;
}

void TMidiSeq::EndTempoDrag() {
    tempoDrag_.Release();
}

}  // namespace cadenzo
