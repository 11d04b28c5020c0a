#pragma once
// The game's one scheduler of delayed callbacks, on the game clock or the real clock, with an
// optional tag to withdraw a pending call. Due events run in the order they were added.
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Engine.h"

class Timer : public engine::Component {
public:
    using Callback = std::function<void()>;

    struct TimedEvent {
        std::string Tag;
        double TimeToExecute = 0;
        bool UnscaledTime = false;
        Callback Method;
        // Set when the callback belongs to an object: it doesn't run once that object is gone.
        engine::Ref<engine::Object> Owner;
        bool HasOwner = false;
        std::string MethodKey;  // for Dismiss by method
        uint64_t Id = 0;        // identity, to find the event again after its callback ran
    };

    void Add(Callback method, float inSeconds, bool unscaledTime = false, std::string tag = "");
    // Bound to `owner`: skipped (and dropped) once the owner is destroyed.
    void Add(engine::Object* owner, Callback method, float inSeconds, bool unscaledTime = false, std::string tag = "");
    template <typename T>
    void Add(T* target, void (T::*method)(), float inSeconds, bool unscaledTime = false, std::string tag = "") {
        AddKeyed(target, [target, method] { (target->*method)(); }, engine::detail::MemberKey(method), inSeconds,
                 unscaledTime, std::move(tag));
    }
    // Withdraws the first pending event with this tag; an empty tag withdraws nothing.
    void Dismiss(const std::string& tag);
    // Withdraws the first pending event of this object's method.
    template <typename T>
    void Dismiss(T* target, void (T::*method)()) {
        DismissKeyed(target, engine::detail::MemberKey(method));
    }

    void Update() override;
    const std::vector<TimedEvent>& events() const { return events_; }

private:
    void AddKeyed(engine::Object* owner, Callback method, std::string key, float inSeconds, bool unscaled, std::string tag);
    void DismissKeyed(engine::Object* owner, const std::string& key);
    double Now(bool unscaled) const;

    std::vector<TimedEvent> events_;
    uint64_t nextId_ = 1;
};
