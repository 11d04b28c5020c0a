/*
 * Each frame, updates the virtual cameras, picks the live one and writes its pose and lens,
 * blended if a change is under way, to the output camera. Virtual cameras register through Add and
 * Remove; PickBest ranks them and Step owns the blend state. live_ is the camera blended towards,
 * from_ and fromPose_ are where the blend starts, and lastOutput_ is what was last shown, so an
 * interrupted blend can continue from it. CameraBrainSettings copies a scene's values into this
 * shared brain.
 */
#include "engine/camera/CameraBrain.h"

#include <algorithm>

namespace engine {

TY_REGISTER(CameraBrainSettings);

float EvaluateBlend(CameraBlendStyle style, float t) {
    t = math::Clamp01(t);
    switch (style) {
        case CameraBlendStyle::Cut: return 1;
        case CameraBlendStyle::Linear: return t;
        case CameraBlendStyle::EaseIn: return t * t;
        case CameraBlendStyle::EaseOut: return 1 - (1 - t) * (1 - t);
        // At t = 0.25 EaseIn gives 0.0625, EaseOut 0.4375 and this curve about 0.156; it starts
        // and ends with zero slope.
        case CameraBlendStyle::EaseInOut: return t * t * (3 - 2 * t);
    }
    return t;
}

CameraBrain::CameraBrain(Engine& e) : engine_(e) {
    // The system captures this, so the destructor has to remove it. The time base is read on each
    // run, so a changed ignoreTimeScale applies from the next frame.
    system_ = e.AddSystem(Phase::Camera, [this] {
        const TimeState& ts = engine_.time();
        Step(ignoreTimeScale ? ts.unscaledDeltaTime : ts.deltaTime);
    });
}

CameraBrain::~CameraBrain() { engine_.RemoveSystem(system_); }

void CameraBrain::SetEnabled(bool on) {
    // Only a switch from off to on asks for a cut; enabling a brain that is already on leaves a
    // running blend alone.
    if (on && !enabled_) cutNext_ = true;
    enabled_ = on;
}

CameraBlend CameraBrain::BlendBetween(std::string_view from, std::string_view to) const {
    // One pass per level of precision, so list order matters only between entries of the same
    // level.
    for (auto& o : customBlends)
        if (o.from == from && o.to == to) return o.blend;
    for (auto& o : customBlends)
        if (o.from == from && o.to == "*") return o.blend;
    for (auto& o : customBlends)
        if (o.from == "*" && o.to == to) return o.blend;
    return defaultBlend;
}

Camera* CameraBrain::OutputCamera() const {
    if (Camera* c = output_.Get()) return c;
    return Camera::main();
}

float CameraBrain::BlendProgress() const {
    if (!blending_) return 1;
    return blend_.time > 0 ? math::Clamp01(elapsed_ / blend_.time) : 1;
}

VirtualCamera* CameraBrain::Find(std::string_view name) const {
    for (VirtualCamera* v : cameras())
        if (v->gameObject()->name() == name) return v;
    return nullptr;
}

std::vector<VirtualCamera*> CameraBrain::cameras() const {
    std::erase_if(cams_, [](const Ref<VirtualCamera>& r) { return !r; });
    std::vector<VirtualCamera*> out;
    for (auto& r : cams_)
        if (VirtualCamera* v = r.Get(); v && v->isActiveAndEnabled()) out.push_back(v);
    return out;
}

void CameraBrain::Add(VirtualCamera* v) {
    // Set before the duplicate check, so adding a camera already in the list still makes it the
    // latest. Syncing seenPriority keeps PickBest from counting the same activation twice.
    v->activationSeq = ++seq_;
    v->seenPriority = v->priority;
    for (auto& r : cams_)
        if (r.Get() == v) return;
    cams_.emplace_back(v);
}

void CameraBrain::Remove(VirtualCamera* v) {
    std::erase_if(cams_, [v](const Ref<VirtualCamera>& r) { return !r || r.Get() == v; });
}

CameraBrain::Pose CameraBrain::PoseOf(const VirtualCamera* v) {
    return {v->statePosition(), v->stateRotation(), v->lens};
}

VirtualCamera* CameraBrain::PickBest() {
    VirtualCamera* best = nullptr;
    for (VirtualCamera* v : cameras()) {
        // Priority is a plain field, so changes are found by comparing with the value last seen.
        // One changed and restored between two steps goes unnoticed.
        if (v->priority != v->seenPriority) {
            v->seenPriority = v->priority;
            v->activationSeq = ++seq_;
        }
        if (!best || v->priority > best->priority ||
            (v->priority == best->priority && v->activationSeq > best->activationSeq))
            best = v;
    }
    return best;
}

void CameraBrain::Step(float dt) {
    if (!std::isfinite(dt) || dt < 0) dt = 0;
    for (VirtualCamera* v : cameras()) v->UpdateState(dt);
    // Runs even while the brain is off, so priority changes are still ranked in the order they
    // occur.
    VirtualCamera* best = PickBest();
    if (!enabled_) return;
    if (!best) {
        // Nothing to show: the camera keeps its last placement.
        live_.Reset();
        blending_ = false;
        return;
    }
    // Ends a running blend even when the live camera stays the same, so the output jumps straight
    // to its pose.
    if (cutNext_) {
        blending_ = false;
        from_.Reset();
    }
    VirtualCamera* live = live_.Get();
    if (best != live) {
        CameraBlend b = live ? BlendBetween(live->gameObject()->name(), best->gameObject()->name()) : CameraBlend{};
        // A blend needs an outgoing camera, a pose already shown and a positive time; otherwise
        // the change is a cut.
        bool cut = cutNext_ || !live || !hasOutput_ || b.style == CameraBlendStyle::Cut || !(b.time > 0);
        if (cut) {
            blending_ = false;
            from_.Reset();
        } else {
            // Interrupting a blend starts from where the view is now, frozen.
            fromFrozen_ = blending_ || !live->isActiveAndEnabled();
            fromPose_ = fromFrozen_ ? lastOutput_ : PoseOf(live);
            from_ = live;
            blend_ = b;
            // Time is not advanced on this frame, so the blend's first output is exactly the
            // starting pose.
            elapsed_ = 0;
            blending_ = true;
        }
        live_ = best;
        // Raised after live_ is set but before the output camera moves: handlers see the new
        // ActiveCamera() and the old view.
        cameraActivated.Raise(best, live);
        best = live_.Get();
        if (!best) return;  // a handler disabled it; next frame picks again
    } else if (blending_) {
        elapsed_ += dt;
    }
    cutNext_ = false;

    Pose to = PoseOf(best);
    Pose out = to;
    if (blending_) {
        VirtualCamera* from = from_.Get();
        // An outgoing camera that is still enabled keeps moving during the blend. Once it is gone,
        // fromPose_ holds its last pose.
        if (!fromFrozen_ && from && from->isActiveAndEnabled()) fromPose_ = PoseOf(from);
        float raw = blend_.time > 0 ? elapsed_ / blend_.time : 1;
        if (raw >= 1) {
            blending_ = false;
            from_.Reset();
        } else {
            // With a time of 2 and 0.5 seconds elapsed, raw is 0.25 and EaseInOut moves the view
            // about 16% of the way.
            float k = EvaluateBlend(blend_.style, raw);
            out.position = glm::mix(fromPose_.position, to.position, k);
            out.rotation = glm::slerp(fromPose_.rotation, to.rotation, k);
            out.lens = LensSettings::Lerp(fromPose_.lens, to.lens, k);
        }
    }
    lastOutput_ = out;
    hasOutput_ = true;
    if (Camera* cam = OutputCamera()) {
        cam->transform()->SetPositionAndRotation(out.position, out.rotation);
        cam->ApplyLens(out.lens);
    }
}

void CameraBrainSettings::OnEnable() {
    // The values are copied, so later edits to this component reach the brain only when it is
    // enabled again.
    CameraBrain& b = CameraBrain::Get();
    b.defaultBlend = defaultBlend;
    b.customBlends = customBlends;
    b.ignoreTimeScale = ignoreTimeScale;
    b.SetEnabled(true);
}

void CameraBrainSettings::OnDisable() {
    if (Engine* e = Engine::TryCurrent())
        if (auto* b = e->TryService<CameraBrain>()) b->SetEnabled(false);
}

void CameraBrainSettings::OnDestroy() {
    // Leaving the scene must not leave the next one without a brain.
    if (Engine* e = Engine::TryCurrent())
        if (auto* b = e->TryService<CameraBrain>()) b->SetEnabled(true);
}

}  // namespace engine
