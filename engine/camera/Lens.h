#pragma once
// Lens of a camera or virtual camera: vertical field of view, clip planes and the sensor
// height that turns a focal length into a field of view.
#include <cmath>

#include "engine/core/FieldCodecs.h"
#include "engine/core/Math.h"

namespace engine {

// Field of view (degrees) <-> focal length, for a sensor of the given height (same units).
// Non-positive inputs are refused (logged) and give the other argument's neutral value.
float FocalLengthFromFieldOfView(float fieldOfViewDeg, float sensorHeight);
float FieldOfViewFromFocalLength(float focalLength, float sensorHeight);

struct LensSettings {
    float fieldOfView = 60;  // vertical, degrees
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000;
    float sensorHeight = 24;  // millimetres of a full-frame sensor

    static void Describe(TypeBuilder<LensSettings>& t) {
        t.Field("fieldOfView", &LensSettings::fieldOfView);
        t.Field("nearClipPlane", &LensSettings::nearClipPlane);
        t.Field("farClipPlane", &LensSettings::farClipPlane);
        t.Field("sensorHeight", &LensSettings::sensorHeight);
    }

    float FocalLength() const { return FocalLengthFromFieldOfView(fieldOfView, sensorHeight); }
    void SetFocalLength(float f);

    static LensSettings Lerp(const LensSettings& a, const LensSettings& b, float t) {
        return {math::Lerp(a.fieldOfView, b.fieldOfView, t), math::Lerp(a.nearClipPlane, b.nearClipPlane, t),
                math::Lerp(a.farClipPlane, b.farClipPlane, t), math::Lerp(a.sensorHeight, b.sensorHeight, t)};
    }
};

}  // namespace engine
