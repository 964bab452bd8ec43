#include "seq/SequenceChange.h"

#include <algorithm>

namespace cadenzo {

TSequenceChange& TSequenceChange::operator|=(const TSequenceChange& other) {
    Song |= other.Song;
    Tracks |= other.Tracks;
    TrackTypes |= other.TrackTypes;
    Kinds |= other.Kinds;
    UndoHistory |= other.UndoHistory;
    PKPNote |= other.PKPNote;
    Selection |= other.Selection;
    return *this;
}

struct TSubscription::TState {
    std::vector<std::pair<int, TSequenceListeners::TListener>> listeners;
    int nextId = 1;
};

TSubscription& TSubscription::operator=(TSubscription&& other) noexcept {
    if (this != &other) {
        Reset();
        state_ = std::move(other.state_);
        id_ = other.id_;
    }
    return *this;
}

void TSubscription::Reset() {
    if (auto state = state_.lock()) {
        auto& listeners = state->listeners;
        listeners.erase(std::remove_if(listeners.begin(), listeners.end(),
                                       [this](const auto& entry) { return entry.first == id_; }),
                        listeners.end());
    }
    state_.reset();
}

TSequenceListeners::TSequenceListeners() : state_(std::make_shared<TSubscription::TState>()) {}

TSubscription TSequenceListeners::Subscribe(TListener listener) {
    const int id = state_->nextId++;
    state_->listeners.emplace_back(id, std::move(listener));
    return TSubscription(state_, id);
}

void TSequenceListeners::Announce(const TSequenceChange& change) const {
    // By id, so that a listener that unsubscribes another while being called is safe.
    std::vector<int> ids;
    for (const auto& entry : state_->listeners)
        ids.push_back(entry.first);
    for (int id : ids) {
        const auto& listeners = state_->listeners;
        const auto found = std::find_if(listeners.begin(), listeners.end(),
                                        [id](const auto& entry) { return entry.first == id; });
        if (found == listeners.end()) continue;
        const TListener listener = found->second;  // the call may change the list
        listener(change);
    }
}

}  // namespace cadenzo
