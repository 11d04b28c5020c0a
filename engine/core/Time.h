#pragma once
// Frame timing: scaled and unscaled clocks, time scale, fixed step, target frame rate.

namespace engine {

struct TimeState {
    double time = 0;           // scaled clock
    double unscaledTime = 0;
    double fixedTime = 0;
    double realtimeSinceStartup = 0;
    float deltaTime = 0;
    float unscaledDeltaTime = 0;
    float timeScale = 1;
    float fixedDeltaTime = 0.02f;
    float maximumDeltaTime = 1.0f / 3.0f;
    int frameCount = 0;
    int targetFrameRate = -1;
    bool inFixedStep = false;
    double fixedAccumulator = 0;
};

struct Time {
    // Inside FixedUpdate this is the fixed step, as game code expects.
    static float deltaTime();
    static float unscaledDeltaTime();
    static float time();
    static double timeAsDouble();
    static float unscaledTime();
    static double unscaledTimeAsDouble();
    static float fixedDeltaTime();
    static void SetFixedDeltaTime(float s);
    static float timeScale();
    // Negative or non-finite values are refused with a log line.
    static void SetTimeScale(float s);
    static int frameCount();
    static double realtimeSinceStartup();
    static int targetFrameRate();
    static void SetTargetFrameRate(int fps);
    static TimeState& State();
};

}  // namespace engine
