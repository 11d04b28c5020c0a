/*
 * Converts between vertical field of view and focal length using half the sensor height over the
 * focal length as the tangent of the half angle.
 */
#include "engine/camera/Lens.h"

#include "engine/core/Log.h"

namespace engine {

float FocalLengthFromFieldOfView(float fieldOfViewDeg, float sensorHeight) {
    // Written as negated tests so that NaN is refused too.
    if (!(fieldOfViewDeg > 0 && fieldOfViewDeg < 180) || !(sensorHeight > 0)) {
        Log::Error("Lens: no focal length for a field of view of {} and a sensor height of {}", fieldOfViewDeg,
                   sensorHeight);
        return 0;
    }
    return sensorHeight / (2.0f * std::tan(fieldOfViewDeg * math::kDeg2Rad * 0.5f));
}

float FieldOfViewFromFocalLength(float focalLength, float sensorHeight) {
    if (!(focalLength > 0) || !(sensorHeight > 0)) {
        Log::Error("Lens: no field of view for a focal length of {} and a sensor height of {}", focalLength,
                   sensorHeight);
        return 60;
    }
    // A sensor of 24 and a focal length of 12 give 2 * atan(1), which is 90 degrees.
    return 2.0f * std::atan(sensorHeight / (2.0f * focalLength)) * math::kRad2Deg;
}

void LensSettings::SetFocalLength(float f) {
    if (!(f > 0) || !std::isfinite(f)) {
        Log::Error("Lens: focal length {} refused", f);
        return;
    }
    // Only the angle is stored; FocalLength() recomputes the length, so changing sensorHeight
    // later changes it.
    fieldOfView = FieldOfViewFromFocalLength(f, sensorHeight);
}

}  // namespace engine
