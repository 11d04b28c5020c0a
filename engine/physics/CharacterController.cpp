/*
 * Moves an upright capsule through static geometry by taking short steps and pushing it out of
 * whatever it overlaps after each one. Move gathers the nearby static shapes once, works in
 * coordinates relative to the starting position, then writes the result to the transform. It also
 * stores the resolved velocity, contact flags and grounded state that the getters report until the
 * next Move. The velocity getter needs the same clock Move recorded, physics steps or frames, to
 * tell when that result has gone stale.
 */
#include "engine/physics/CharacterController.h"

#include <cmath>
#include <limits>

#include "engine/physics/PhysicsWorld.h"

TY_REGISTER(engine::CharacterController);

namespace engine {
namespace {

constexpr float kMinPenetration = 1e-6f;
// Leftovers of a push-out below this are rounding, not motion: a blocked move is exactly zero.
constexpr float kNoise = 1e-5f;
constexpr float kFloorNormal = 0.7f;  // about 45 degrees

// The normal points from the obstacle towards the controller, so a floor has n.y near 1. A floor
// tilted 30 degrees gives about 0.87 and is Below; one tilted 60 degrees gives 0.5 and is Sides.
CollisionFlags Classify(const Vector3& n) {
    if (n.y > kFloorNormal) return CollisionFlags::Below;
    if (n.y < -kFloorNormal) return CollisionFlags::Above;
    return CollisionFlags::Sides;
}

}  // namespace

void CharacterController::Core(const Vector3& pos, const Quaternion& rot, const Vector3& scale, Vector3& a,
                               Vector3& b, float& r) const {
    Vector3 s = glm::abs(scale);
    r = radius * std::max(s.x, s.z);
    // Half the core segment, without the caps. Radius 0.5 and height 2 at scale 1 give 0.5; with y
    // scale 0.25 the result would be negative, so the clamp leaves a sphere.
    float half = std::max(0.0f, height * s.y * 0.5f - r);
    Vector3 c = pos + rot * (scale * center.get());
    a = c - Vector3(0, half, 0);
    b = c + Vector3(0, half, 0);
}

geom::Shape CharacterController::ShapeAt(const Vector3& pos, const Quaternion& rot,
                                         const Vector3& scale) const {
    Vector3 a, b;
    float r;
    Core(pos, rot, scale, a, b, r);
    return geom::Shape::Capsule(a, b, r);
}

void CharacterController::ShapeKey(Vector3& a, Vector3& b) const {
    a = center;
    b = Vector3(radius, height, 0);
}

void CharacterController::OnEnable() {
    Collider::OnEnable();
    Engine::Current().Service<PhysicsWorld>().BodyChanged(this);
}

void CharacterController::OnDisable() {
    Collider::OnDisable();
    // Without this, velocity() could report the last move for one more tick after the disable.
    velocity_ = Vector3(0);
}

void CharacterController::OnDestroy() {
    Collider::OnDestroy();
    if (Engine* e = Engine::TryCurrent())
        if (auto* w = e->TryService<PhysicsWorld>()) w->BodyChanged(this);
}

Vector3 CharacterController::velocity() const {
    Engine* e = Engine::TryCurrent();
    if (!e) return velocity_;
    long long now = e->time().frameCount;
    if (movedInFixedStep_) {
        auto* w = e->TryService<PhysicsWorld>();
        // With no world to ask, the difference below is zero and the stored velocity stands.
        now = w ? w->stepCount() : lastMoveTick_;
    }
    // A Move in frame 10 is still reported in frame 11 and reads as zero from frame 12.
    return now - lastMoveTick_ <= 1 ? velocity_ : Vector3(0);
}

CollisionFlags CharacterController::Move(const Vector3& displacement) {
    velocity_ = Vector3(0);
    flags_ = CollisionFlags::None;
    Transform* t = transform();
    if (!IsAlive() || !t || !isActiveAndEnabled()) {
        if (!warnedInactive_)
            Log::Warning("CharacterController.Move on '{}': the controller is disabled or inactive", name());
        warnedInactive_ = true;
        return flags_;
    }
    Engine& eng = Engine::Current();
    PhysicsWorld& world = eng.Service<PhysicsWorld>();
    const TimeState& ts = eng.time();
    movedInFixedStep_ = ts.inFixedStep;
    lastMoveTick_ = ts.inFixedStep ? world.stepCount() : ts.frameCount;
    float dt = ts.inFixedStep ? ts.fixedDeltaTime : ts.deltaTime;

    Vector3 disp = displacement;
    if (!std::isfinite(disp.x) || !std::isfinite(disp.y) || !std::isfinite(disp.z)) {
        Log::Warning("CharacterController.Move on '{}': displacement is not finite; not moved", name());
        disp = Vector3(0);
    }
    world.SyncIfStale();

    // Everything below is relative to the start, so large map coordinates don't add rounding.
    const Vector3 start = t->position();
    Vector3 ca, cb;
    float r;
    Core(Vector3(0), t->rotation(), t->lossyScale(), ca, cb, r);
    const float bottom0 = std::min(ca.y, cb.y) - r;
    const float groundRel = world.groundHeight - start.y;
    // The floor never lifts a controller that already stands below it; it only stops sinking.
    const float floorY =
        world.groundEnabled ? std::min(groundRel, bottom0) : -std::numeric_limits<float>::infinity();

    Bounds area = geom::BoundsOf(geom::Shape::Capsule(ca, cb, r));
    area.Encapsulate(geom::BoundsOf(geom::Shape::Capsule(ca + disp, cb + disp, r)));
    // The margin covers the downward ground probe at the end, which reuses these shapes.
    area = area.Expanded(skinWidth + 0.01f);
    std::vector<geom::Shape> shapes;
    world.CollectStatic({area.min + start, area.max + start}, layer(), shapes);
    for (auto& s : shapes) s = s.Translated(-start);

    Vector3 p(0);
    // Each push removes only the depth along the normal, so motion along the surface survives as a
    // slide. Leaving one shape can enter another, hence the repeated passes, ending early once no
    // shape pushes.
    auto resolve = [&] {
        for (int iter = 0; iter < 6; ++iter) {
            bool pushed = false;
            for (const auto& s : shapes) {
                Vector3 n;
                float depth;
                if (geom::CapsulePushOut(ca + p, cb + p, r, s, n, depth) && depth > kMinPenetration) {
                    p += n * depth;
                    flags_ = flags_ | Classify(n);
                    pushed = true;
                }
            }
            float bottom = bottom0 + p.y;
            if (bottom < floorY) {
                p.y += floorY - bottom;
                flags_ = flags_ | CollisionFlags::Below;
            }
            if (!pushed) break;
        }
    };
    float len = glm::length(disp);
    if (len >= minMoveDistance && len > 0) {
        // Steps no longer than half the radius, so a thin wall can't be passed through.
        int steps = static_cast<int>(std::ceil(len / std::max(r * 0.5f, 1e-3f)));
        steps = std::clamp(steps, 1, 64);
        Vector3 step = disp / static_cast<float>(steps);
        for (int i = 0; i < steps; ++i) {
            p += step;
            resolve();
        }
    }
    for (int i = 0; i < 3; ++i)
        if (std::abs(p[i]) < kNoise) p[i] = 0;
    // Exact comparison works because noise was zeroed above; a fully blocked move leaves the
    // transform untouched.
    if (p != Vector3(0)) t->SetPosition(start + p);
    velocity_ = dt > 0 ? p / dt : Vector3(0);

    grounded_ = HasFlag(flags_, CollisionFlags::Below);
    if (!grounded_ && world.groundEnabled && bottom0 + p.y <= groundRel + skinWidth) grounded_ = true;
    if (!grounded_) {
        // Probes just below the final position without moving or adding flags, so isGrounded() can
        // be true while collisionFlags() lacks Below. The minimum keeps the probe working when
        // skinWidth is zero.
        Vector3 down(0, -std::max(skinWidth, 1e-4f), 0);
        for (const auto& s : shapes) {
            Vector3 n;
            float depth;
            if (geom::CapsulePushOut(ca + p + down, cb + p + down, r, s, n, depth) && n.y > kFloorNormal) {
                grounded_ = true;
                break;
            }
        }
    }
    world.Refresh(this);
    return flags_;
}

}  // namespace engine
