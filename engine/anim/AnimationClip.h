#pragma once
// Clips as content: a length, looping, events at given times that call a named method on the
// object, and optional keyframed transform curves (so machines visibly work).
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/FieldCodecs.h"

namespace engine {
enum class CurveProperty { Position, Rotation, Scale };
}  // namespace engine

TY_ENUM(engine::CurveProperty, {engine::CurveProperty::Position, "Position"},
        {engine::CurveProperty::Rotation, "Rotation"}, {engine::CurveProperty::Scale, "Scale"});

namespace engine {

struct Keyframe {
    float time = 0;
    Vector3 value{0, 0, 0};  // rotation keys are Euler degrees, so a key may pass 360
    static void Describe(TypeBuilder<Keyframe>& t) {
        t.Field("time", &Keyframe::time);
        t.Field("value", &Keyframe::value);
    }
};

// Drives one local property of the object or of a child found by path ("Arm/Saw").
struct TransformCurve {
    std::string path;
    CurveProperty property = CurveProperty::Position;
    std::vector<Keyframe> keys;  // by time; linear in between, held outside
    Vector3 Sample(float time) const;
    static void Describe(TypeBuilder<TransformCurve>& t) {
        t.Field("path", &TransformCurve::path);
        t.Field("property", &TransformCurve::property);
        t.Field("keys", &TransformCurve::keys);
    }
};

// At `time` seconds into the clip, calls the method registered as `function` on every
// component of the object that has one.
struct AnimationEvent {
    float time = 0;
    std::string function;
    static void Describe(TypeBuilder<AnimationEvent>& t) {
        t.Field("time", &AnimationEvent::time);
        t.Field("function", &AnimationEvent::function);
    }
};

struct AnimationClip {
    std::string name;
    float length = 1;
    bool loop = false;
    std::vector<AnimationEvent> events;
    std::vector<TransformCurve> curves;
    static void Describe(TypeBuilder<AnimationClip>& t) {
        t.Field("name", &AnimationClip::name);
        t.FieldAbove("length", &AnimationClip::length, 0.0f);
        t.Field("loop", &AnimationClip::loop);
        t.Field("events", &AnimationClip::events);
        t.Field("curves", &AnimationClip::curves);
    }
};

// Playback of one clip on one object, shared by the Animator and the single-clip Animation.
class ClipPlayer {
public:
    void Start(const AnimationClip* clip, double time = 0);
    void Clear() { clip_ = nullptr; }
    const AnimationClip* clip() const { return clip_; }
    double time() const;
    // Whole passes through the clip so far plus the fraction of the current one.
    float normalizedTime() const;
    bool finished() const { return finished_; }

    // Advances by dt seconds: fires the events passed in time order (each once per pass),
    // raises `passEnded` at the end of each pass, then poses the curves. Stops early when
    // `stillMine` turns false (a callback destroyed the object or switched the clip).
    template <typename PassEnded, typename StillMine>
    void Advance(Component& owner, double dt, PassEnded&& passEnded, StillMine&& stillMine);

    void Pose(GameObject& go);

private:
    bool Fire(Component& owner, double from, double to, bool includeEnd,
              const std::function<bool()>& stillMine);
    void Call(Component& owner, const std::string& function);

    const AnimationClip* clip_ = nullptr;
    long long pass_ = 0;
    double local_ = 0;  // seconds into the current pass
    bool finished_ = false;
    std::vector<Ref<Transform>> bound_;  // per curve, resolved on first pose
    const AnimationClip* boundFor_ = nullptr;
    std::vector<std::string> warned_;  // events without a receiver, said once each
};

template <typename PassEnded, typename StillMine>
void ClipPlayer::Advance(Component& owner, double dt, PassEnded&& passEnded, StillMine&& stillMine) {
    if (!clip_ || finished_ || !(dt > 0)) return;
    const AnimationClip* clip = clip_;
    std::function<bool()> mine = [&] { return stillMine() && clip_ == clip; };
    const double len = clip->length;
    if (!(len > 0)) {
        // Nothing to wait for: every event once, then the end.
        if (!Fire(owner, 0, 0, true, mine)) return;
        finished_ = true;
        passEnded();
        return;
    }
    // A huge step (or a tiny looping clip) plays at most this many passes at once.
    constexpr int kMaxPasses = 64;
    double remaining = dt;
    for (int i = 0; i < kMaxPasses; ++i) {
        double to = local_ + remaining;
        if (to < len) {
            if (!Fire(owner, local_, to, false, mine)) return;
            local_ = to;
            break;
        }
        remaining = to - len;
        if (!Fire(owner, local_, len, true, mine)) return;
        if (!clip->loop) {
            local_ = len;
            finished_ = true;
            Pose(*owner.gameObject());
            passEnded();
            return;
        }
        ++pass_;
        local_ = 0;
        passEnded();
        if (!mine()) return;
        if (i + 1 == kMaxPasses) local_ = std::fmod(remaining, len);
    }
    Pose(*owner.gameObject());
}

}  // namespace engine
