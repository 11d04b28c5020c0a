/*
 * Keeps pending calls in one list, in the order they were added, and sweeps it on every Update. An
 * event holds an absolute due time on its own clock, so Add and Update both read the time through
 * Now with the same flag.
 */
#include "game/foundation/Timer.h"

#include "engine/core/FieldCodecs.h"

TY_REGISTER(Timer);

double Timer::Now(bool unscaled) const {
    auto& t = engine::Engine::Current().time();
    return unscaled ? t.unscaledTime : t.time;
}

void Timer::Add(Callback method, float inSeconds, bool unscaledTime, std::string tag) {
    TimedEvent e;
    e.Tag = std::move(tag);
    e.UnscaledTime = unscaledTime;
    // With the clock at 12.0 and a delay of 1.5, the event is due from 13.5 on.
    e.TimeToExecute = Now(unscaledTime) + inSeconds;
    e.Method = std::move(method);
    e.Id = nextId_++;
    events_.push_back(std::move(e));
}

void Timer::Add(engine::Object* owner, Callback method, float inSeconds, bool unscaledTime, std::string tag) {
    AddKeyed(owner, std::move(method), "", inSeconds, unscaledTime, std::move(tag));
}

void Timer::AddKeyed(engine::Object* owner, Callback method, std::string key, float inSeconds, bool unscaled,
                     std::string tag) {
    TimedEvent e;
    e.Tag = std::move(tag);
    e.UnscaledTime = unscaled;
    e.TimeToExecute = Now(unscaled) + inSeconds;
    e.Method = std::move(method);
    e.Owner = engine::Ref<engine::Object>(owner);
    // Kept apart from Owner because an empty reference alone can't tell an event without an owner
    // from one whose owner is gone.
    e.HasOwner = true;
    e.MethodKey = std::move(key);
    e.Id = nextId_++;
    events_.push_back(std::move(e));
}

void Timer::Dismiss(const std::string& tag) {
    if (tag.empty()) return;
    for (auto it = events_.begin(); it != events_.end(); ++it)
        if (it->Tag == tag) {
            events_.erase(it);
            return;
        }
}

void Timer::DismissKeyed(engine::Object* owner, const std::string& key) {
    for (auto it = events_.begin(); it != events_.end(); ++it)
        if (it->HasOwner && it->Owner.Get() == owner && it->MethodKey == key) {
            events_.erase(it);
            return;
        }
}

void Timer::Update() {
    // The length is read afresh at every step: a callback may append events (reached in this
    // same sweep) or withdraw some (the later ones shift down).
    size_t i = 0;
    while (i < events_.size()) {
        TimedEvent& e = events_[i];
        // The index stays put after the erase, as the next event has moved into it.
        if (e.HasOwner && !e.Owner) {
            events_.erase(events_.begin() + static_cast<long>(i));
            continue;
        }
        if (e.TimeToExecute > Now(e.UnscaledTime)) {
            ++i;
            continue;
        }
        // Copied out before the call: the callback may add or dismiss events, which can move or
        // destroy what e refers to.
        uint64_t id = e.Id;
        Callback cb = e.Method;
        cb();
        // Remove this event (wherever it is now); the next one then sits at its index.
        for (size_t k = 0; k < events_.size(); ++k)
            if (events_[k].Id == id) {
                events_.erase(events_.begin() + static_cast<long>(k));
                // If the event ran at index 3 and its callback dismissed the one at 1, it is found
                // at 2 and the sweep resumes there.
                i = k;
                break;
            }
    }
}
