/*
 * Gives the engine short names for GLM types, a colour type and small helpers for angles,
 * rotations and interpolation. Angles are degrees at the interface and radians inside. Euler and
 * ToEuler must agree on one rotation order, and LookRotation builds its basis with the same axes,
 * Y up and Z forward.
 */
#pragma once
// Vector, quaternion and colour types used across the engine and the game.
#ifndef GLM_ENABLE_EXPERIMENTAL
#define GLM_ENABLE_EXPERIMENTAL
#endif
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtx/quaternion.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <cmath>

namespace engine {

using Vector2 = glm::vec2;
using Vector3 = glm::vec3;
using Vector4 = glm::vec4;
using Quaternion = glm::quat;
using Matrix4 = glm::mat4;

struct Color {
    float r = 1, g = 1, b = 1, a = 1;
    constexpr Color() = default;
    constexpr Color(float r_, float g_, float b_, float a_ = 1.0f) : r(r_), g(g_), b(b_), a(a_) {}
    bool operator==(const Color&) const = default;
    static constexpr Color White() { return {1, 1, 1, 1}; }
    static constexpr Color Black() { return {0, 0, 0, 1}; }
    static constexpr Color Clear() { return {0, 0, 0, 0}; }
    // t is not clamped, so values outside 0 to 1 overshoot the end colours. Alpha is blended like
    // the other channels.
    static Color Lerp(const Color& a, const Color& b, float t) {
        return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
    }
};

namespace math {

constexpr float kPi = 3.14159265358979323846f;
constexpr float kDeg2Rad = kPi / 180.0f;
constexpr float kRad2Deg = 180.0f / kPi;

inline Vector3 Zero() { return {0, 0, 0}; }
inline Vector3 One() { return {1, 1, 1}; }
inline Vector3 Up() { return {0, 1, 0}; }
inline Vector3 Forward() { return {0, 0, 1}; }
inline Vector3 Right() { return {1, 0, 0}; }
// GLM's constructor takes w first, so this is w = 1 with a zero vector part.
inline Quaternion Identity() { return Quaternion(1, 0, 0, 0); }

// Euler angles in degrees, applied Z, then X, then Y (the usual convention of game engines
// with Y up and Z forward).
inline Quaternion Euler(const Vector3& deg) {
    Quaternion qx = glm::angleAxis(deg.x * kDeg2Rad, Vector3(1, 0, 0));
    Quaternion qy = glm::angleAxis(deg.y * kDeg2Rad, Vector3(0, 1, 0));
    Quaternion qz = glm::angleAxis(deg.z * kDeg2Rad, Vector3(0, 0, 1));
    // Quaternion products act from right to left, so qz comes last in order to be applied first.
    return glm::normalize(qy * qx * qz);
}
inline Quaternion Euler(float x, float y, float z) { return Euler(Vector3(x, y, z)); }

inline float Repeat360(float a) {
    a = std::fmod(a, 360.0f);
    // fmod keeps the sign of its input: -30 stays -30 and becomes 330 here.
    if (a < 0) a += 360.0f;
    // Values just under a full turn snap to 0, so rounding noise around zero doesn't show as
    // nearly 360.
    if (a >= 360.0f - 1e-4f) a = 0.0f;
    return a;
}

// Inverse of Euler(): degrees in [0, 360).
inline Vector3 ToEuler(const Quaternion& qIn) {
    Quaternion q = glm::normalize(qIn);
    // Rotation matrix R = Ry * Rx * Rz; read back the angles.
    glm::mat3 m = glm::mat3_cast(q);
    // m[col][row]
    float sx = -m[2][1];
    // Rounding can push the sine slightly past 1, where asin would give NaN.
    sx = std::clamp(sx, -1.0f, 1.0f);
    float x = std::asin(sx);
    float y, z;
    if (std::abs(sx) < 0.9999f) {
        y = std::atan2(m[2][0], m[2][2]);
        z = std::atan2(m[0][1], m[1][1]);
    } else {
        // Gimbal lock: put everything into Y.
        y = std::atan2(-m[0][2], m[0][0]);
        z = 0;
    }
    return {Repeat360(x * kRad2Deg), Repeat360(y * kRad2Deg), Repeat360(z * kRad2Deg)};
}

inline Quaternion LookRotation(Vector3 forward, Vector3 up = Vector3(0, 1, 0)) {
    // A zero direction can't be normalised, so it yields no rotation.
    if (glm::length(forward) < 1e-6f) return Identity();
    forward = glm::normalize(forward);
    Vector3 right = glm::cross(up, forward);
    if (glm::length(right) < 1e-6f) {
        // Looking straight up or down: pick any right.
        right = glm::cross(Vector3(0, 0, 1), forward);
        // Reached when forward lies along Z as well, for example if up was also given along Z.
        if (glm::length(right) < 1e-6f) right = Vector3(1, 0, 0);
    }
    right = glm::normalize(right);
    Vector3 newUp = glm::cross(forward, right);
    // The columns are the images of X, Y and Z, so forward (0,0,1) with the default up gives the
    // identity.
    glm::mat3 m(right, newUp, forward);
    return glm::normalize(glm::quat_cast(m));
}

inline float Lerp(float a, float b, float t) { return a + (b - a) * t; }
inline float Clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }
// Equal ends return 0 instead of dividing by zero. Reversed ends work: (20, 10, 15) gives -5 / -10
// = 0.5.
inline float InverseLerp(float a, float b, float v) { return a == b ? 0.0f : Clamp01((v - a) / (b - a)); }
inline float MoveTowards(float cur, float target, float maxDelta) {
    // Landing exactly on the target prevents overshoot: with a step of 2 towards 10, 7 goes to 9
    // and then 10.
    if (std::abs(target - cur) <= maxDelta) return target;
    return cur + (target > cur ? maxDelta : -maxDelta);
}
inline Vector3 MoveTowards(const Vector3& cur, const Vector3& target, float maxDelta) {
    Vector3 d = target - cur;
    float len = glm::length(d);
    // The second test keeps the division below away from a zero length when maxDelta is negative.
    if (len <= maxDelta || len < 1e-9f) return target;
    return cur + d / len * maxDelta;
}
inline float Distance(const Vector3& a, const Vector3& b) { return glm::length(a - b); }
// The tolerance is 1e-6 for small values and grows with magnitude above 1: near 1000 it is about
// 0.001.
inline bool Approximately(float a, float b) { return std::abs(a - b) < std::max(1e-6f * std::max(std::abs(a), std::abs(b)), 1e-6f); }

}  // namespace math
}  // namespace engine
