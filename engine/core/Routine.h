/*
 * Defines the coroutine type behind stepwise routines and the awaitables they can wait on. A
 * routine is created suspended; each wait then records in the promise a WaitKind, the data for
 * that kind and the current frame number, so the wait can be judged from the promise alone.
 * Routine owns the coroutine frame until Release gives it up. A RoutineState destroys the frame it
 * holds, and a RoutineHandle merely watches that state through a weak pointer.
 */
#pragma once
// Stepwise routines as C++20 coroutines, started on a component. They resume after the
// frame's Update (or at the end of the frame) once their wait is over, and stop when their
// object is deactivated or destroyed.
#include <coroutine>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>

namespace engine {

class Component;
class AsyncOperation;

enum class WaitKind { None, NextFrame, ScaledSeconds, RealSeconds, Until, While, EndOfFrame, Async, Routine };

struct RoutineState;

class Routine {
public:
    // Lives inside the coroutine frame and dies with it. An awaitable sets the fields of its own
    // kind and leaves the rest as they were, so read them by way of `wait`.
    struct promise_type {
        WaitKind wait = WaitKind::None;
        double until = 0;       // seconds waits: clock value to reach
        int frame = 0;          // next-frame waits: frame it was set in
        std::function<bool()> condition;
        std::shared_ptr<AsyncOperation> async;
        std::shared_ptr<RoutineState> child;
        Component* owner = nullptr;
        bool done = false;

        Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
        // Starting suspended leaves time to set `owner` before the body runs; awaiting a
        // sub-routine depends on it.
        std::suspend_always initial_suspend() noexcept { return {}; }
        // Suspending at the end keeps the frame alive after the body finishes, so `done` can still
        // be read and the frame has to be destroyed explicitly.
        std::suspend_always final_suspend() noexcept {
            done = true;
            return {};
        }
        void return_void() {}
        void unhandled_exception();
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : h_(h) {}
    // The source is left empty, so two objects never destroy the same frame.
    Routine(Routine&& o) noexcept : h_(std::exchange(o.h_, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            if (h_) h_.destroy();
            h_ = std::exchange(o.h_, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() {
        if (h_) h_.destroy();
    }
    // After this the caller must see to it that the frame is destroyed; Valid returns false.
    Handle Release() { return std::exchange(h_, {}); }
    bool Valid() const { return static_cast<bool>(h_); }

    // `co_await SubRoutine()` runs it on the same owner and waits until it ends.
    struct Awaiter {
        Routine* r;
        // Suspending first gives await_suspend the chance to start the child. If the child ends at
        // once, that returns false and the parent goes on without a pause.
        bool await_ready() const noexcept { return false; }
        bool await_suspend(Handle h);
        void await_resume() const noexcept {}
    };
    // Restricted to temporaries because the await moves the routine out. The pointer stays good,
    // since the temporary lives until the end of the full expression.
    Awaiter operator co_await() && { return Awaiter{this}; }

private:
    Handle h_;
};

// One running routine. Owned by its component; handles to it are weak.
struct RoutineState {
    Routine::Handle handle;
    uint64_t id = 0;
    bool running = false;   // inside resume: stopping must wait until it yields
    bool stopped = false;
    bool finished = false;
    ~RoutineState();
};

// Weak handle returned by StartRoutine, for StopRoutine and "is it still running".
class RoutineHandle {
public:
    RoutineHandle() = default;
    explicit RoutineHandle(std::weak_ptr<RoutineState> s) : s_(std::move(s)) {}
    bool Running() const {
        // The state may be gone already, so an expired or empty handle reports that nothing is
        // running.
        auto s = s_.lock();
        return s && !s->finished && !s->stopped;
    }
    std::shared_ptr<RoutineState> Lock() const { return s_.lock(); }
    explicit operator bool() const { return Running(); }

private:
    std::weak_ptr<RoutineState> s_;
};

namespace detail {
template <typename P>
inline P& PromiseOf(std::coroutine_handle<P> h) {
    return h.promise();
}
int CurrentFrame();
double ScaledClock();
double RealClock();
}  // namespace detail

// Awaitables.
struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const {
        h.promise().wait = WaitKind::NextFrame;
        h.promise().frame = detail::CurrentFrame();
    }
    void await_resume() const noexcept {}
};

struct WaitForSeconds {
    double seconds;
    explicit WaitForSeconds(double s) : seconds(s) {}
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const {
        h.promise().wait = WaitKind::ScaledSeconds;
        // The target is absolute: at clock 12.5, a wait of 2 seconds stores 14.5.
        h.promise().until = detail::ScaledClock() + seconds;
        h.promise().frame = detail::CurrentFrame();
    }
    void await_resume() const noexcept {}
};

struct WaitForSecondsRealtime {
    double seconds;
    explicit WaitForSecondsRealtime(double s) : seconds(s) {}
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const {
        h.promise().wait = WaitKind::RealSeconds;
        // Taken from the unscaled clock, so this target can't be compared with ScaledClock.
        h.promise().until = detail::RealClock() + seconds;
        h.promise().frame = detail::CurrentFrame();
    }
    void await_resume() const noexcept {}
};

struct WaitUntil {
    std::function<bool()> cond;
    explicit WaitUntil(std::function<bool()> c) : cond(std::move(c)) {}
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) {
        h.promise().wait = WaitKind::Until;
        // Moving empties `cond`, so each await needs a new WaitUntil.
        h.promise().condition = std::move(cond);
        h.promise().frame = detail::CurrentFrame();
    }
    void await_resume() const noexcept {}
};

struct WaitWhile {
    std::function<bool()> cond;
    explicit WaitWhile(std::function<bool()> c) : cond(std::move(c)) {}
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) {
        // The condition goes into the same promise field as WaitUntil's; the wait kind alone tells
        // which result means "go on".
        h.promise().wait = WaitKind::While;
        h.promise().condition = std::move(cond);
        h.promise().frame = detail::CurrentFrame();
    }
    void await_resume() const noexcept {}
};

struct WaitForEndOfFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const {
        h.promise().wait = WaitKind::EndOfFrame;
        h.promise().frame = detail::CurrentFrame();
    }
    void await_resume() const noexcept {}
};

struct WaitAsync {
    std::shared_ptr<AsyncOperation> op;
    explicit WaitAsync(std::shared_ptr<AsyncOperation> o) : op(std::move(o)) {}
    // Defined in the source file because AsyncOperation is only forward-declared here.
    bool await_ready() const noexcept;
    void await_suspend(Routine::Handle h) {
        h.promise().wait = WaitKind::Async;
        // The promise's shared pointer keeps the operation alive while the routine waits.
        h.promise().async = op;
        h.promise().frame = detail::CurrentFrame();
    }
    void await_resume() const noexcept {}
};

}  // namespace engine
