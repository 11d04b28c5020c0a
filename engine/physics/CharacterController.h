#pragma once
// An upright capsule moved by Move(): the move is stopped and slid along static solid
// colliders and the ground plane. It is a collider and a body at once, so it takes part in
// trigger contacts.
#include "engine/physics/Collider.h"

namespace engine {

enum class CollisionFlags { None = 0, Sides = 1, Above = 2, Below = 4 };
inline CollisionFlags operator|(CollisionFlags a, CollisionFlags b) {
    return static_cast<CollisionFlags>(static_cast<int>(a) | static_cast<int>(b));
}
inline bool HasFlag(CollisionFlags f, CollisionFlags bit) {
    return (static_cast<int>(f) & static_cast<int>(bit)) != 0;
}

class CharacterController : public Collider {
public:
    ShapeParam<float> radius{0.5f};
    ShapeParam<float> height{2.0f};  // end to end, caps included; the axis is always world up
    float skinWidth = 0.02f;         // how close to a floor still counts as grounded
    float minMoveDistance = 0.001f;  // shorter moves are ignored

    // Moves by `displacement` (world units), resolved against static solid colliders and the
    // ground. A disabled or inactive controller doesn't move (logged once).
    CollisionFlags Move(const Vector3& displacement);

    // Resolved displacement of the last Move over that frame's (or fixed step's) time. It is
    // exactly zero when the move was blocked or too short, when time stood still, and once a
    // whole frame (or fixed step) has passed without a Move.
    Vector3 velocity() const;
    bool isGrounded() const { return grounded_; }
    CollisionFlags collisionFlags() const { return flags_; }

    geom::Shape ShapeAt(const Vector3& pos, const Quaternion& rot, const Vector3& scale) const override;
    void ShapeKey(Vector3& a, Vector3& b) const override;

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    static void Describe(TypeBuilder<CharacterController>& t) {
        DescribeCommon(t);
        t.Field("radius", &CharacterController::radius);
        t.Field("height", &CharacterController::height);
        t.Field("skinWidth", &CharacterController::skinWidth);
        t.Field("minMoveDistance", &CharacterController::minMoveDistance);
    }

private:
    // Capsule core segment for an object pose, and the scaled radius.
    void Core(const Vector3& pos, const Quaternion& rot, const Vector3& scale, Vector3& a, Vector3& b,
              float& r) const;

    Vector3 velocity_{0, 0, 0};
    bool grounded_ = false;
    CollisionFlags flags_ = CollisionFlags::None;
    bool movedInFixedStep_ = false;
    long long lastMoveTick_ = -1000;
    bool warnedInactive_ = false;
};

}  // namespace engine
