#pragma once
// Colliders: a shape on an object, solid or a trigger. Layer and tag come from the object.
//
// Trigger contacts are between a trigger and any other collider, when at least one of the two
// belongs to a body (a Rigidbody or CharacterController on its object or a parent). They are
// found after each fixed step and sent to every component of both objects (enabled or not).
// How a contact ends:
//  - the shapes separate, or a collider (or the controller) is disabled: OnTriggerExit at the
//    next physics step (nothing if it is enabled again before then and still overlaps);
//  - an object of the pair is deactivated or destroyed, or a collider is destroyed: the
//    contact is dropped silently, with no exit. A reactivated object inside a trigger enters
//    it again. So a vehicle parked in a zone, or a pooled object despawned there, never sends
//    an exit that didn't happen.
#include "engine/core/Engine.h"
#include "engine/core/FieldCodecs.h"
#include "engine/physics/Geometry.h"

namespace engine {
enum class CapsuleAxis { X = 0, Y = 1, Z = 2 };
}  // namespace engine

TY_ENUM(engine::CapsuleAxis, {engine::CapsuleAxis::X, "X"}, {engine::CapsuleAxis::Y, "Y"},
        {engine::CapsuleAxis::Z, "Z"});

namespace engine {

// Moves on every change of a collider's shape parameters (any collider, any kind).
inline uint64_t& ShapeClockRef() {
    static uint64_t clock = 1;
    return clock;
}
inline uint64_t ShapeClock() { return ShapeClockRef(); }

// A collider's shape parameter: reads as its value; a write of a new value moves one
// process-wide clock, so the physics sync notices shape edits without reading every shape.
template <typename T>
class ShapeParam {
public:
    ShapeParam(const T& v = T{}) : v_(v) {}  // NOLINT: plain values convert
    ShapeParam(const ShapeParam&) = default;
    ShapeParam& operator=(const ShapeParam& o) { return *this = o.v_; }
    ShapeParam& operator=(const T& v) {
        if (!(v == v_)) {
            v_ = v;
            ++ShapeClockRef();
        }
        return *this;
    }
    operator const T&() const { return v_; }
    const T& get() const { return v_; }
    const T* operator->() const { return &v_; }

private:
    T v_;
};

template <typename T>
struct FieldCodec<ShapeParam<T>> {
    static bool Read(ShapeParam<T>& p, const Json& j, LoadContext& ctx) {
        T v = p.get();
        if (!FieldCodec<T>::Read(v, j, ctx)) return false;
        p = v;
        return true;
    }
    static Json Write(const ShapeParam<T>& p, WriteContext& ctx) { return FieldCodec<T>::Write(p.get(), ctx); }
};

class PhysicsWorld;
class Rigidbody;
struct RaycastHit;

class Collider : public Component {
public:
    ShapeParam<Vector3> center{Vector3(0, 0, 0)};
    ShapeParam<bool> isTrigger{false};

    // World-space shape for an object pose (world position, rotation, lossy scale).
    virtual geom::Shape ShapeAt(const Vector3& pos, const Quaternion& rot, const Vector3& scale) const = 0;
    // The shape's own parameters, so a change of them is noticed without a notification.
    virtual void ShapeKey(Vector3& a, Vector3& b) const = 0;
    // World-space shape from the object's current pose.
    geom::Shape WorldShape() const;
    Bounds bounds() const { return geom::BoundsOf(WorldShape()); }
    Vector3 ClosestPoint(const Vector3& p) const { return geom::ClosestPoint(WorldShape(), p); }
    // Ray against this collider alone (ignores layers and enabled state).
    bool Raycast(const Vector3& origin, const Vector3& direction, RaycastHit& hit, float maxDistance) const;

    // The body this collider moves with: a Rigidbody or CharacterController on its object or
    // the nearest parent that has one; null for a static collider.
    Component* attachedBody() const;
    Rigidbody* attachedRigidbody() const;
    int layer() const;

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

protected:
    template <typename T>
    static void DescribeCommon(TypeBuilder<T>& t) {
        t.Field("center", &Collider::center);
        t.Field("isTrigger", &Collider::isTrigger);
    }

private:
    friend class PhysicsWorld;
    PhysicsWorld* world_ = nullptr;
    int proxy_ = -1;
};

class BoxCollider : public Collider {
public:
    ShapeParam<Vector3> size{Vector3(1, 1, 1)};
    geom::Shape ShapeAt(const Vector3& pos, const Quaternion& rot, const Vector3& scale) const override;
    void ShapeKey(Vector3& a, Vector3& b) const override;
    static void Describe(TypeBuilder<BoxCollider>& t) {
        DescribeCommon(t);
        t.Field("size", &BoxCollider::size);
    }
};

class SphereCollider : public Collider {
public:
    ShapeParam<float> radius{0.5f};
    geom::Shape ShapeAt(const Vector3& pos, const Quaternion& rot, const Vector3& scale) const override;
    void ShapeKey(Vector3& a, Vector3& b) const override;
    static void Describe(TypeBuilder<SphereCollider>& t) {
        DescribeCommon(t);
        t.Field("radius", &SphereCollider::radius);
    }
};

class CapsuleCollider : public Collider {
public:
    ShapeParam<float> radius{0.5f};
    ShapeParam<float> height{2.0f};  // end to end, caps included
    ShapeParam<CapsuleAxis> axis{CapsuleAxis::Y};
    geom::Shape ShapeAt(const Vector3& pos, const Quaternion& rot, const Vector3& scale) const override;
    void ShapeKey(Vector3& a, Vector3& b) const override;
    static void Describe(TypeBuilder<CapsuleCollider>& t) {
        DescribeCommon(t);
        t.Field("radius", &CapsuleCollider::radius);
        t.Field("height", &CapsuleCollider::height);
        t.Field("axis", &CapsuleCollider::axis);
    }
};

}  // namespace engine
