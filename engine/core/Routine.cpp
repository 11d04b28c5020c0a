/*
 * Supplies the engine-facing half of the routine types: starting a nested routine on its parent's
 * owner, freeing coroutine frames, and reading the engine's frame counter and clocks.
 */
#include "engine/core/Routine.h"

#include "engine/core/Component.h"
#include "engine/core/Engine.h"

namespace engine {

void Routine::promise_type::unhandled_exception() {
    // Swallowing the exception lets the coroutine run on to its final suspend point instead of
    // unwinding into whoever resumed it.
    Log::Error("Routine on '{}' ended by an exception", owner ? owner->name() : std::string("?"));
    done = true;
}

bool Routine::Awaiter::await_suspend(Handle h) {
    Component* owner = h.promise().owner;
    if (!owner) return false;
    auto child = owner->StartRoutine(std::move(*r)).Lock();
    if (!child || child->finished || child->stopped) return false;  // done already: carry on
    h.promise().wait = WaitKind::Routine;
    h.promise().child = child;
    h.promise().frame = detail::CurrentFrame();
    return true;
}

RoutineState::~RoutineState() {
    if (handle) handle.destroy();
}

// A null operation counts as done, so awaiting it doesn't suspend.
bool WaitAsync::await_ready() const noexcept { return !op || op->isDone(); }

namespace detail {
int CurrentFrame() { return Engine::Current().time().frameCount; }
double ScaledClock() { return Engine::Current().time().time; }
double RealClock() { return Engine::Current().time().unscaledTime; }
}  // namespace detail

}  // namespace engine
