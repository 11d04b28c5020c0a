#include "game/foundation/LookAtCamera.h"

TY_REGISTER(LookAtCamera);

void LookAtCamera::Start() { cam = engine::Camera::main(); }

void LookAtCamera::LateUpdate() {
    if (!cam) cam = engine::Camera::main();
    engine::Camera* c = cam.Get();
    if (!c) return;
    engine::Transform* t = transform();
    t->LookAt(c->transform()->position(), engine::math::Up());
    t->Rotate({0, 180, 0});
}
