#pragma once
// Drives the main camera from the virtual cameras: the enabled one of highest priority is live
// (the latest enabled or re-prioritised wins a tie); a change of live camera blends over the
// time of the pair's blend. Runs in Phase::Camera, after LateUpdate.
#include <string>
#include <string_view>
#include <vector>

#include "engine/camera/Camera.h"
#include "engine/camera/VirtualCamera.h"

namespace engine {

enum class CameraBlendStyle { Cut, Linear, EaseInOut, EaseIn, EaseOut };

struct CameraBlend {
    CameraBlendStyle style = CameraBlendStyle::EaseInOut;
    float time = 2;  // seconds

    static void Describe(TypeBuilder<CameraBlend>& t) {
        t.Field("style", &CameraBlend::style);
        t.Field("time", &CameraBlend::time);
    }
};

// A blend for one pair of cameras by name; "*" stands for any camera.
struct CameraBlendOverride {
    std::string from = "*";
    std::string to = "*";
    CameraBlend blend;

    static void Describe(TypeBuilder<CameraBlendOverride>& t) {
        t.Field("from", &CameraBlendOverride::from);
        t.Field("to", &CameraBlendOverride::to);
        t.Field("blend", &CameraBlendOverride::blend);
    }
};

// Eased share 0..1 of a blend at raw progress t (clamped).
float EvaluateBlend(CameraBlendStyle style, float t);

class CameraBrain {
public:
    explicit CameraBrain(Engine& e);
    ~CameraBrain();
    CameraBrain(const CameraBrain&) = delete;
    CameraBrain& operator=(const CameraBrain&) = delete;
    static CameraBrain& Get() { return Engine::Current().Service<CameraBrain>(); }

    // Off: the main camera is left alone (a touch camera may drive it). Back on, the brain cuts
    // to its live camera without a blend.
    bool enabled() const { return enabled_; }
    void SetEnabled(bool on);

    CameraBlend defaultBlend;
    std::vector<CameraBlendOverride> customBlends;
    bool ignoreTimeScale = false;
    // Exact pair first, then "from -> *", then "* -> to", else the default.
    CameraBlend BlendBetween(std::string_view from, std::string_view to) const;

    // The camera written to; Camera::main() unless set.
    void SetOutputCamera(Camera* c) { output_ = c; }
    Camera* OutputCamera() const;

    VirtualCamera* ActiveCamera() const { return live_.Get(); }
    // The camera being blended away from (null when it is gone or no blend runs).
    VirtualCamera* BlendingFrom() const { return blending_ ? from_.Get() : nullptr; }
    bool IsBlending() const { return blending_; }
    float BlendProgress() const;  // raw 0..1; 1 when not blending
    VirtualCamera* Find(std::string_view name) const;
    std::vector<VirtualCamera*> cameras() const;

    // (incoming, outgoing) on every change of live camera; outgoing may be null.
    Event<VirtualCamera*, VirtualCamera*> cameraActivated;

    void Add(VirtualCamera* v);
    void Remove(VirtualCamera* v);
    // One step of `dt` seconds; the frame system calls it with the (scaled or real) delta.
    void Step(float dt);

private:
    struct Pose {
        Vector3 position{0, 0, 0};
        Quaternion rotation{1, 0, 0, 0};
        LensSettings lens;
    };
    static Pose PoseOf(const VirtualCamera* v);
    VirtualCamera* PickBest();

    Engine& engine_;
    int system_ = 0;
    bool enabled_ = true;
    bool cutNext_ = true;
    uint64_t seq_ = 0;
    mutable std::vector<Ref<VirtualCamera>> cams_;
    Ref<Camera> output_;
    Ref<VirtualCamera> live_;
    Ref<VirtualCamera> from_;
    bool blending_ = false;
    Pose fromPose_;  // frozen start, used when the outgoing camera is gone or was mid-blend
    bool fromFrozen_ = false;
    float elapsed_ = 0;
    CameraBlend blend_;
    Pose lastOutput_;
    bool hasOutput_ = false;
};

// Scene-side settings of the brain, usually on the main camera: blends, time base, and its
// enabled flag switches the brain off and on.
class CameraBrainSettings : public Component {
public:
    CameraBlend defaultBlend;
    std::vector<CameraBlendOverride> customBlends;
    bool ignoreTimeScale = false;

    static void Describe(TypeBuilder<CameraBrainSettings>& t) {
        t.Field("defaultBlend", &CameraBrainSettings::defaultBlend);
        t.Field("customBlends", &CameraBrainSettings::customBlends);
        t.Field("ignoreTimeScale", &CameraBrainSettings::ignoreTimeScale);
    }
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
};

}  // namespace engine

TY_ENUM(engine::CameraBlendStyle, {engine::CameraBlendStyle::Cut, "Cut"}, {engine::CameraBlendStyle::Linear, "Linear"},
        {engine::CameraBlendStyle::EaseInOut, "EaseInOut"}, {engine::CameraBlendStyle::EaseIn, "EaseIn"},
        {engine::CameraBlendStyle::EaseOut, "EaseOut"});
