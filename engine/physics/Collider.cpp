/*
 * Turns collider parameters and an object's pose into world-space shapes, and ties each collider
 * to the physics world as it is enabled, disabled or destroyed. Queries on a single collider build
 * the shape afresh from the current transform and hand it to the geometry functions. The link to
 * the world decides how a collider leaves: a registered one is unregistered, while one already out
 * only has its remaining contacts dropped.
 */
#include "engine/physics/Collider.h"

#include "engine/physics/CharacterController.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"

TY_REGISTER(engine::BoxCollider);
TY_REGISTER(engine::SphereCollider);
TY_REGISTER(engine::CapsuleCollider);

namespace engine {
namespace {
float MaxAbs(float a, float b) { return std::max(std::abs(a), std::abs(b)); }
}  // namespace

geom::Shape Collider::WorldShape() const {
    const Transform* t = transform();
    // Without a transform there is no pose, so the shape shrinks to a point at the local center.
    if (!t) return geom::Shape::Sphere(center.get(), 0);
    return ShapeAt(t->position(), t->rotation(), t->lossyScale());
}

bool Collider::Raycast(const Vector3& origin, const Vector3& direction, RaycastHit& hit,
                       float maxDistance) const {
    float len = glm::length(direction);
    // The negated comparisons also reject NaN. The direction is normalized next, so distances are
    // in world units whatever its length; on a miss hit is left unchanged.
    if (!(len > 1e-12f) || !(maxDistance > 0)) return false;
    Vector3 d = direction / len;
    float t;
    Vector3 n;
    if (!geom::Raycast(WorldShape(), origin, d, maxDistance, t, n)) return false;
    hit.point = origin + d * t;
    hit.normal = n;
    hit.distance = t;
    hit.collider = const_cast<Collider*>(this);
    return true;
}

Component* Collider::attachedBody() const {
    // The search starts at the collider's own object, so the nearest body wins. Bodies awaiting
    // destruction are passed over, but disabled ones still count.
    for (const Transform* t = transform(); t; t = t->parent()) {
        for (auto& c : t->gameObject()->components()) {
            Component* comp = c.get();
            if (!comp->IsAlive() || comp->IsDestroyPending()) continue;
            if (detail::IsA<Rigidbody>(comp) || detail::IsA<CharacterController>(comp)) return comp;
        }
    }
    return nullptr;
}

Rigidbody* Collider::attachedRigidbody() const { return detail::As<Rigidbody>(attachedBody()); }

int Collider::layer() const { return gameObject() ? gameObject()->layer() : 0; }

void Collider::OnEnable() { Engine::Current().Service<PhysicsWorld>().Register(this); }

void Collider::OnDisable() {
    if (!world_) return;
    GameObject* go = gameObject();
    // Deactivation and destruction end contacts silently; a plain disable sends exits.
    bool silent = !go || !go->activeInHierarchy() || go->IsDestroyPending() || IsDestroyPending();
    world_->Unregister(this, silent);
}

void Collider::OnDestroy() {
    if (world_) {
        world_->Unregister(this, true);
    } else if (Engine* e = Engine::TryCurrent()) {
        // A collider disabled earlier is no longer registered but may still have a contact waiting
        // for its exit, which destruction must end silently.
        if (auto* w = e->TryService<PhysicsWorld>()) w->DropContacts(this);
    }
}

geom::Shape BoxCollider::ShapeAt(const Vector3& pos, const Quaternion& rot, const Vector3& scale) const {
    return geom::Shape::Box(pos + rot * (scale * center.get()), rot, glm::abs(scale * size.get()) * 0.5f);
}
void BoxCollider::ShapeKey(Vector3& a, Vector3& b) const {
    a = center;
    b = size;
}

geom::Shape SphereCollider::ShapeAt(const Vector3& pos, const Quaternion& rot, const Vector3& scale) const {
    // A sphere can't become an ellipsoid, so the largest scale wins: radius 0.5 at scale (1, 2, 3)
    // becomes 1.5.
    float s = std::max(MaxAbs(scale.x, scale.y), std::abs(scale.z));
    return geom::Shape::Sphere(pos + rot * (scale * center.get()), radius * s);
}
void SphereCollider::ShapeKey(Vector3& a, Vector3& b) const {
    a = center;
    b = Vector3(radius, 0, 0);
}

geom::Shape CapsuleCollider::ShapeAt(const Vector3& pos, const Quaternion& rot, const Vector3& scale) const {
    // The axis is used as an index into the scale, so an out-of-range enum value must be brought
    // back to 0..2.
    int ax = std::clamp(static_cast<int>(axis.get()), 0, 2);
    float r = radius * MaxAbs(scale[(ax + 1) % 3], scale[(ax + 2) % 3]);
    float h = height * std::abs(scale[ax]);
    // With the Y axis, radius 0.5, height 2 and scale (2, 1, 1), the radius grows to 1 and half
    // becomes 0: the capsule turns into a sphere.
    float half = std::max(0.0f, h * 0.5f - r);
    Vector3 dirLocal(0);
    dirLocal[ax] = 1;
    Vector3 dir = rot * dirLocal;
    Vector3 c = pos + rot * (scale * center.get());
    return geom::Shape::Capsule(c - dir * half, c + dir * half, r);
}
void CapsuleCollider::ShapeKey(Vector3& a, Vector3& b) const {
    a = center;
    b = Vector3(radius, height, static_cast<float>(axis.get()));
}

}  // namespace engine
