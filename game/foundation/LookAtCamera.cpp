#include "game/foundation/LookAtCamera.h"

TY_REGISTER(LookAtCamera);

void LookAtCamera::Start() { cam = engine::Camera::main(); }

void LookAtCamera::LateUpdate() {
    if (!cam) cam = engine::Camera::main();
    engine::Camera* c = cam.Get();
    if (!c) return;
    engine::Transform* t = transform();
    // Faces away from the camera, so its text reads the right way round.
    const engine::Vector3 d = c->transform()->position() - t->position();
    if (glm::length(d) < 1e-6f) return;
    t->SetRotation(engine::math::LookRotation(d, engine::math::Up()) * engine::math::Euler({0, 180, 0}));
}
