/*
 * Gives static access to the TimeState that the current engine returns, so the values follow
 * whichever engine is current. Nothing here advances a clock, and a setter that refuses a value
 * logs it and leaves the old one in place.
 */
#include "engine/core/Time.h"

#include <cmath>

#include "engine/core/Engine.h"

namespace engine {

TimeState& Time::State() { return Engine::Current().time(); }
float Time::deltaTime() {
    auto& s = State();
    return s.inFixedStep ? s.fixedDeltaTime : s.deltaTime;
}
float Time::unscaledDeltaTime() { return State().unscaledDeltaTime; }
// A float loses fine steps as the clock grows: past 131072 seconds neighbouring values are 1/64 s
// apart, while timeAsDouble keeps the full precision.
float Time::time() { return static_cast<float>(State().time); }
double Time::timeAsDouble() { return State().time; }
float Time::unscaledTime() { return static_cast<float>(State().unscaledTime); }
double Time::unscaledTimeAsDouble() { return State().unscaledTime; }
float Time::fixedDeltaTime() { return State().fixedDeltaTime; }
void Time::SetFixedDeltaTime(float s) {
    // Zero is refused here, though a time scale of zero is accepted. NaN fails the comparison and
    // infinity fails isfinite.
    if (!(s > 0) || !std::isfinite(s)) {
        Log::Error("Time: fixed step {} refused", s);
        return;
    }
    State().fixedDeltaTime = s;
}
float Time::timeScale() { return State().timeScale; }
void Time::SetTimeScale(float s) {
    if (!(s >= 0) || !std::isfinite(s)) {
        Log::Error("Time: time scale {} refused", s);
        return;
    }
    State().timeScale = s;
}
int Time::frameCount() { return State().frameCount; }
double Time::realtimeSinceStartup() { return State().realtimeSinceStartup; }
int Time::targetFrameRate() { return State().targetFrameRate; }
void Time::SetTargetFrameRate(int fps) { State().targetFrameRate = fps; }

}  // namespace engine
