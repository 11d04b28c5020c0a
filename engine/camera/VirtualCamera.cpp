/*
 * Moves a virtual camera's own object towards its follow target, then turns it towards its look-at
 * target. The brain calls UpdateState before reading the resulting pose through statePosition()
 * and stateRotation(). Enabling registers the camera with the brain and requests a snap.
 */
#include "engine/camera/VirtualCamera.h"

#include "engine/camera/CameraBrain.h"

namespace engine {

TY_REGISTER(VirtualCamera);

namespace {
// Share of the remaining gap closed this frame so that about 99% is closed after `seconds`.
float DampShare(float seconds, float dt) {
    if (!(seconds > 0)) return 1;
    if (!(dt > 0)) return 0;
    // Exponential, so the result does not depend on frame rate: one step of the full time leaves
    // about 1% of the gap, and two half steps leave 10% of 10%.
    return 1 - std::exp(-4.6f * dt / seconds);
}
}  // namespace

bool VirtualCamera::IsLive() const {
    Engine* e = Engine::TryCurrent();
    CameraBrain* b = e ? e->TryService<CameraBrain>() : nullptr;
    // False for both cameras of a running blend, the incoming one included.
    return b && b->ActiveCamera() == this && !b->IsBlending();
}

void VirtualCamera::UpdateState(float dt) {
    Transform* self = transform();
    if (Transform* f = follow.Get()) {
        Vector3 offset = followSpace == FollowSpace::Target ? f->rotation() * followOffset : followOffset;
        Vector3 wanted = f->position() + offset;
        Vector3 cur = self->position();
        if (snap_) cur = wanted;
        else
            cur = {math::Lerp(cur.x, wanted.x, DampShare(damping.x, dt)), math::Lerp(cur.y, wanted.y, DampShare(damping.y, dt)),
                   math::Lerp(cur.z, wanted.z, DampShare(damping.z, dt))};
        self->SetPosition(cur);
    }
    if (Transform* a = lookAt.Get()) {
        // Uses the position just set by the follow step, so the aim matches where the camera now
        // stands.
        Vector3 dir = a->position() + lookAtOffset - self->position();
        // A target at the camera's own position gives no direction, so the rotation is kept.
        if (glm::length(dir) > 1e-5f) {
            Quaternion wanted = math::LookRotation(dir);
            Quaternion cur = snap_ ? wanted : glm::slerp(self->rotation(), wanted, DampShare(aimDamping, dt));
            self->SetRotation(cur);
        }
    }
    snap_ = false;
}

Vector3 VirtualCamera::statePosition() const { return transform()->position(); }
Quaternion VirtualCamera::stateRotation() const { return transform()->rotation(); }

void VirtualCamera::OnEnable() {
    snap_ = true;
    CameraBrain::Get().Add(this);
}

void VirtualCamera::OnDisable() {
    if (Engine* e = Engine::TryCurrent())
        if (auto* b = e->TryService<CameraBrain>()) b->Remove(this);
}

}  // namespace engine
