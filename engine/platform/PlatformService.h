#pragma once
// Base of the services the platform hub owns and advances once per frame.

namespace engine {

class PlatformService {
public:
    virtual ~PlatformService() = default;
    // Runs at the start of every frame, before Update. `unscaledDt` is the real time since the
    // previous tick, so a result asked for during frame N arrives at the start of frame N+1.
    virtual void Tick(float unscaledDt) { (void)unscaledDt; }
};

}  // namespace engine
