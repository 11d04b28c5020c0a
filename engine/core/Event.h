#pragma once
// Ordered multicast event. A raise calls the subscribers present when it began, in
// subscription order; removing (or adding) during a raise is safe. Subscriptions bound to
// an owner die with it and are never called after the owner is destroyed.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace engine {

using SubscriptionId = uint64_t;

namespace detail {
struct EventStateBase {
    virtual ~EventStateBase() = default;
    virtual void Remove(SubscriptionId id) = 0;
};
}  // namespace detail

// Move-only token: unsubscribes when it dies (unless Release()d).
class [[nodiscard]] Subscription {
public:
    Subscription() = default;
    Subscription(std::weak_ptr<detail::EventStateBase> s, SubscriptionId id) : state_(std::move(s)), id_(id) {}
    Subscription(Subscription&& o) noexcept : state_(std::move(o.state_)), id_(o.id_) { o.id_ = 0; }
    Subscription& operator=(Subscription&& o) noexcept {
        if (this != &o) {
            Reset();
            state_ = std::move(o.state_);
            id_ = o.id_;
            o.id_ = 0;
        }
        return *this;
    }
    Subscription(const Subscription&) = delete;
    Subscription& operator=(const Subscription&) = delete;
    ~Subscription() { Reset(); }

    void Reset() {
        if (id_ != 0) {
            if (auto s = state_.lock()) s->Remove(id_);
        }
        id_ = 0;
        state_.reset();
    }
    // Keeps the subscription for the event's whole life.
    SubscriptionId Release() {
        auto id = id_;
        id_ = 0;
        state_.reset();
        return id;
    }
    bool Active() const { return id_ != 0 && !state_.expired(); }

private:
    std::weak_ptr<detail::EventStateBase> state_;
    SubscriptionId id_ = 0;
};

// Anything with a `Lifetime()` returning std::weak_ptr<void> can own subscriptions.
template <typename T>
concept LifetimeOwner = requires(const T& t) {
    { t.Lifetime() } -> std::convertible_to<std::weak_ptr<void>>;
};

template <typename... Args>
class Event {
public:
    using Handler = std::function<void(Args...)>;

    Event() : state_(std::make_shared<State>()) {}
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;

    // Unbound: lives until the token dies.
    Subscription Subscribe(Handler fn) {
        return Subscription(state_, state_->Add(std::move(fn), {}, false));
    }

    // Bound to an owner's lifetime; returns an id for Unsubscribe.
    template <LifetimeOwner O>
    SubscriptionId Subscribe(const O* owner, Handler fn) {
        return state_->Add(std::move(fn), owner->Lifetime(), true);
    }

    template <typename O, typename R, typename... P>
    SubscriptionId Subscribe(O* owner, R (O::*method)(P...)) {
        return Subscribe(owner, Handler([owner, method](Args... a) { (owner->*method)(a...); }));
    }

    // Process-wide listener that stays for the event's life.
    SubscriptionId SubscribeForever(Handler fn) { return state_->Add(std::move(fn), {}, false); }

    void Unsubscribe(SubscriptionId id) { state_->Remove(id); }

    template <LifetimeOwner O>
    void UnsubscribeAll(const O* owner) {
        auto target = owner->Lifetime();
        for (auto& e : state_->entries)
            if (e->bound && !e->owner.owner_before(target) && !target.owner_before(e->owner)) state_->MarkRemoved(*e);
        state_->Compact();
    }

    void Clear() {
        for (auto& e : state_->entries) state_->MarkRemoved(*e);
        state_->Compact();
    }

    void Raise(Args... args) const {
        auto keep = state_;  // the event may die inside a handler
        State& s = *keep;
        ++s.depth;
        const size_t n = s.entries.size();
        for (size_t i = 0; i < n; ++i) {
            Entry* e = s.entries[i].get();
            if (e->removed) continue;
            if (e->bound && e->owner.expired()) {
                s.MarkRemoved(*e);
                continue;
            }
            e->fn(args...);
        }
        --s.depth;
        s.Compact();
    }
    void operator()(Args... args) const { Raise(args...); }

    size_t Count() const {
        size_t n = 0;
        for (auto& e : state_->entries)
            if (!e->removed && !(e->bound && e->owner.expired())) ++n;
        return n;
    }
    bool Empty() const { return Count() == 0; }

private:
    struct Entry {
        SubscriptionId id;
        Handler fn;
        std::weak_ptr<void> owner;
        bool bound;
        bool removed = false;
    };
    struct State : detail::EventStateBase {
        std::vector<std::unique_ptr<Entry>> entries;
        SubscriptionId next = 1;
        int depth = 0;
        bool dirty = false;

        SubscriptionId Add(Handler fn, std::weak_ptr<void> owner, bool bound) {
            auto id = next++;
            entries.push_back(std::make_unique<Entry>(Entry{id, std::move(fn), std::move(owner), bound}));
            return id;
        }
        void MarkRemoved(Entry& e) {
            e.removed = true;
            dirty = true;
        }
        void Remove(SubscriptionId id) override {
            for (auto& e : entries)
                if (e->id == id && !e->removed) {
                    MarkRemoved(*e);
                    break;
                }
            Compact();
        }
        void Compact() {
            if (depth > 0 || !dirty) return;
            std::erase_if(entries, [](const std::unique_ptr<Entry>& e) { return e->removed; });
            dirty = false;
        }
    };
    std::shared_ptr<State> state_;
};

}  // namespace engine
