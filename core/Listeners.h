#pragma once
// Notification by subscription for the models below the sequence: a model keeps a
// TListeners<...> and announces through it; whoever wants to hear subscribes with a callback
// and keeps the returned TListenerSubscription, which unsubscribes when it is destroyed or
// reset. Listeners are called in the order they subscribed; a listener may subscribe or
// unsubscribe others (or itself) while it is being called.

#include <algorithm>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace cadenzo {

namespace detail {

// What a subscription needs of its list, whatever the listeners take as arguments.
class TListenerRegistry {
public:
    virtual ~TListenerRegistry() = default;
    virtual void Remove(int id) = 0;
};

}  // namespace detail

// A listener's registration; the listener hears no more once this is destroyed or reset. It
// may outlive the list it came from.
class TListenerSubscription {
public:
    TListenerSubscription() = default;
    TListenerSubscription(TListenerSubscription&& other) noexcept
        : registry_(std::move(other.registry_)), id_(other.id_) {}
    TListenerSubscription& operator=(TListenerSubscription&& other) noexcept {
        if (this != &other) {
            Reset();
            registry_ = std::move(other.registry_);
            id_ = other.id_;
        }
        return *this;
    }
    TListenerSubscription(const TListenerSubscription&) = delete;
    TListenerSubscription& operator=(const TListenerSubscription&) = delete;
    ~TListenerSubscription() { Reset(); }

    void Reset() {
        if (auto registry = registry_.lock()) registry->Remove(id_);
        registry_.reset();
    }
    bool Active() const { return !registry_.expired(); }

private:
    template <class...>
    friend class TListeners;
    TListenerSubscription(std::weak_ptr<detail::TListenerRegistry> registry, int id)
        : registry_(std::move(registry)), id_(id) {}
    std::weak_ptr<detail::TListenerRegistry> registry_;
    int id_ = 0;
};

template <class... Args>
class TListeners {
public:
    using TListener = std::function<void(Args...)>;

    TListeners() : state_(std::make_shared<TState>()) {}
    TListeners(const TListeners&) = delete;
    TListeners& operator=(const TListeners&) = delete;

    [[nodiscard]] TListenerSubscription Subscribe(TListener listener) {
        const int id = state_->nextId++;
        state_->listeners.emplace_back(id, std::move(listener));
        return TListenerSubscription(state_, id);
    }

    void Announce(Args... args) const {
        // By id, so that a listener that unsubscribes another while being called is safe; the
        // state is held so that a listener that destroys the list does not pull it away.
        const std::shared_ptr<TState> state = state_;
        std::vector<int> ids;
        for (const auto& entry : state->listeners)
            ids.push_back(entry.first);
        for (int id : ids) {
            const auto& listeners = state->listeners;
            const auto found = std::find_if(listeners.begin(), listeners.end(),
                                            [id](const auto& entry) { return entry.first == id; });
            if (found == listeners.end()) continue;
            const TListener listener = found->second;  // the call may change the list
            listener(args...);
        }
    }

    bool Empty() const { return state_->listeners.empty(); }

private:
    struct TState final : detail::TListenerRegistry {
        std::vector<std::pair<int, TListener>> listeners;
        int nextId = 1;
        void Remove(int id) override {
            std::erase_if(listeners, [id](const auto& entry) { return entry.first == id; });
        }
    };
    std::shared_ptr<TState> state_;
};

}  // namespace cadenzo
