/*
 * Reads and writes the body's pose straight through its transform, and reports to the physics
 * world when the body is enabled or destroyed.
 */
#include "engine/physics/Rigidbody.h"

#include "engine/physics/PhysicsWorld.h"

TY_REGISTER(engine::Rigidbody);

namespace engine {

Vector3 Rigidbody::position() const { return transform() ? transform()->position() : Vector3(0); }
Quaternion Rigidbody::rotation() const { return transform() ? transform()->rotation() : math::Identity(); }

void Rigidbody::MovePosition(const Vector3& p) {
    if (transform()) transform()->SetPosition(p);
}
void Rigidbody::MoveRotation(const Quaternion& q) {
    if (transform()) transform()->SetRotation(q);
}

void Rigidbody::OnEnable() { Engine::Current().Service<PhysicsWorld>().BodyChanged(this); }

// The Try lookups let a body be destroyed when no engine or physics world exists any more.
void Rigidbody::OnDestroy() {
    if (Engine* e = Engine::TryCurrent())
        if (auto* w = e->TryService<PhysicsWorld>()) w->BodyChanged(this);
}

}  // namespace engine
