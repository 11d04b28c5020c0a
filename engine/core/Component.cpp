/*
 * Connects a component to its game object and forwards its timed work to the current Engine.
 * Routines are owned here in routines_, but the Engine resumes them after the first run. Delayed
 * calls are stored only in the Engine, with this component as their owner. Hooks fire through
 * SetEnabled only once the object is built and alive, and onEnableCalled_ pairs each OnDisable
 * with an earlier OnEnable.
 */
#include "engine/core/Component.h"

#include "engine/core/Engine.h"

namespace engine {

Component::~Component() {
    // Frames of routines die with their owner.
    for (auto& r : routines_) r->stopped = true;
    // Engine::RunRoutines may still hold shared copies of these states, so the stopped flag has to
    // be set before the list lets go.
    routines_.clear();
}

Transform* Component::transform() const { return go_ ? go_->transform() : nullptr; }

const std::string& Component::tag() const {
    // Static, so the returned reference stays valid when there is no object.
    static const std::string none;
    return go_ ? go_->tag() : none;
}

bool Component::CompareTag(std::string_view t) const { return go_ && go_->CompareTag(t); }

bool Component::isActiveAndEnabled() const { return enabled_ && go_ && go_->activeInHierarchy() && awoken_; }

void Component::SetEnabled(bool e) {
    if (enabled_ == e) return;
    enabled_ = e;
    // A canvas, group or layout switched on or off changes what the UI lays out.
    if (go_ && go_->transform() && go_->transform()->isRect()) ++Transform::LayoutClock();
    // While the object is being built only the flag changes; Engine::CommitBuilt reads it later
    // when it wakes the component.
    if (!go_ || go_->building_ || !IsAlive()) return;
    Engine& eng = Engine::Current();
    if (e) {
        eng.WakeComponent(this);
    } else if (onEnableCalled_) {
        // Cleared before the hook, so disabling again from inside OnDisable can't run it twice.
        onEnableCalled_ = false;
        OnDisable();
    }
}

RoutineHandle Component::StartRoutine(Routine r) {
    if (!r.Valid()) return {};
    if (!go_ || !go_->activeInHierarchy() || !IsAlive()) {
        Log::Warning("Routine couldn't be started on '{}' ({}): the object is inactive", name(), Type().name);
        return {};
    }
    auto st = std::make_shared<RoutineState>();
    static uint64_t nextId = 1;
    st->id = nextId++;
    st->handle = r.Release();
    st->handle.promise().owner = this;
    // Listed and tracked before the first resume, so a body that calls StopAllRoutines at once
    // finds its own state.
    routines_.push_back(st);
    Engine::Current().TrackRoutines(this);
    // Run to the first wait now.
    st->running = true;
    st->handle.resume();
    st->running = false;
    if (st->handle.promise().done) st->finished = true;
    if (st->finished || st->stopped) std::erase(routines_, st);
    return RoutineHandle(st);
}

// The stopped flag is set only if the routine belongs to this component; a handle from another
// component changes nothing.
void Component::StopRoutine(const RoutineHandle& h) {
    auto st = h.Lock();
    if (!st) return;
    for (auto& r : routines_)
        if (r == st) {
            r->stopped = true;
            break;
        }
    // Running ones are freed once they yield (the scheduler drops stopped states).
    if (!st->running) std::erase(routines_, st);
}

void Component::StopAllRoutines() {
    std::vector<std::shared_ptr<RoutineState>> keep;
    for (auto& r : routines_) {
        r->stopped = true;
        // A running routine is still executing its frame, so its state stays listed until it
        // yields and the scheduler drops it.
        if (r->running) keep.push_back(r);
    }
    routines_ = std::move(keep);
}

size_t Component::RoutineCount() const {
    size_t n = 0;
    for (auto& r : routines_)
        if (!r->stopped && !r->finished) ++n;
    return n;
}

void Component::Invoke(std::string_view method, float delay) {
    const MethodInfo* m = type_ ? type_->FindMethod(method) : nullptr;
    if (!m) {
        Log::Error("Invoke: '{}' has no method '{}'", type_ ? type_->name : std::string("?"), method);
        return;
    }
    // The callback captures a raw this; Engine::RunInvokes skips the entry once its owner is gone.
    auto call = m->call;
    Engine::Current().AddInvoke(this, std::string(method), [this, call] { call(this); }, delay, 0, false);
}

void Component::InvokeRepeating(std::string_view method, float firstDelay, float interval) {
    const MethodInfo* m = type_ ? type_->FindMethod(method) : nullptr;
    if (!m) {
        Log::Error("InvokeRepeating: '{}' has no method '{}'", type_ ? type_->name : std::string("?"), method);
        return;
    }
    auto call = m->call;
    Engine::Current().AddInvoke(this, std::string(method), [this, call] { call(this); }, firstDelay, interval, true);
}

void Component::Invoke(std::string key, std::function<void()> fn, float delay) {
    Engine::Current().AddInvoke(this, std::move(key), std::move(fn), delay, 0, false);
}

void Component::InvokeRepeating(std::string key, std::function<void()> fn, float firstDelay, float interval) {
    // An interval that isn't above 0 is reported by AddInvoke and the call then happens once.
    Engine::Current().AddInvoke(this, std::move(key), std::move(fn), firstDelay, interval, true);
}

void Component::CancelInvoke(std::string_view key) { Engine::Current().CancelInvoke(this, key, false); }
void Component::CancelInvoke() { Engine::Current().CancelInvoke(this, "", true); }
bool Component::IsInvoking(std::string_view key) const { return Engine::Current().IsInvoking(this, key, false); }
bool Component::IsInvoking() const { return Engine::Current().IsInvoking(this, "", true); }

}  // namespace engine
