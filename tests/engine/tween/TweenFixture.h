#pragma once
// Small helpers shared by the tween tests: a fresh engine per test and frame stepping.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/tween/Tween.h"

namespace tweentest {

constexpr float kTol = 1e-4f;

struct TweenTest : ::testing::Test {
    engine::Engine engine;

    engine::Transform* Make(const std::string& name = "Box", engine::Transform* parent = nullptr) {
        return engine::GameObject::Create(name, parent)->transform();
    }
    // Steps whole frames of `dt` covering `seconds`.
    void Run(float seconds, float dt = 0.1f) {
        const int n = static_cast<int>(std::lround(seconds / dt));
        for (int i = 0; i < n; ++i) engine.Step(dt);
    }
};

inline void ExpectNear(const engine::Vector3& a, const engine::Vector3& b, float tol = kTol) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

// Angles in degrees, compared round the circle.
inline void ExpectAngle(float actual, float expected, float tol = 1e-2f) {
    const float d = std::fmod(std::fabs(actual - expected), 360.0f);
    EXPECT_LE(std::min(d, 360.0f - d), tol) << actual << " vs " << expected;
}

}  // namespace tweentest
