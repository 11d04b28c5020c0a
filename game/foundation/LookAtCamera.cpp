#include "game/foundation/LookAtCamera.h"

TY_REGISTER(LookAtCamera);

void LookAtCamera::Start() { cam = engine::Camera::main(); }

void LookAtCamera::LateUpdate() {
    if (!cam) cam = engine::Camera::main();
    engine::Camera* c = cam.Get();
    if (!c) return;
    engine::Transform* t = transform();
    // The turn it would make, in the same sums as LookAt and Rotate: a still camera is no
    // change, so the label's canvas stays laid out.
    const engine::Vector3 d = c->transform()->position() - t->position();
    if (glm::length(d) >= 1e-6f) {
        const engine::Transform* p = t->parent();
        const engine::Quaternion world = engine::math::LookRotation(d, engine::math::Up());
        const engine::Quaternion local = glm::normalize(p ? glm::inverse(p->rotation()) * world : world);
        if (glm::normalize(local * engine::math::Euler({0, 180, 0})) == t->localRotation()) return;
    }
    t->LookAt(c->transform()->position(), engine::math::Up());
    t->Rotate({0, 180, 0});
}
