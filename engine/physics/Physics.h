/*
 * Static shorthand for the PhysicsWorld service of whichever engine is current. Each call looks
 * the world up again and forwards its arguments, so no state is held here and results follow a
 * change of current engine. Validation, pose syncing and filtering happen in the world.
 */
#pragma once
// Physics queries on the current engine's world.
#include "engine/physics/CharacterController.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"

namespace engine {

struct Physics {
    static PhysicsWorld& World() { return Engine::Current().Service<PhysicsWorld>(); }

    static bool Raycast(const Vector3& origin, const Vector3& direction, RaycastHit& hit,
                        float maxDistance = std::numeric_limits<float>::infinity(),
                        int layerMask = kAllLayers,
                        QueryTriggerInteraction q = QueryTriggerInteraction::UseGlobal) {
        return World().Raycast(origin, direction, hit, maxDistance, layerMask, q);
    }
    // For callers that need only yes or no. A float as third argument lands here, so Raycast(o, d,
    // 5.0f) limits the ray to 5 units.
    static bool Raycast(const Vector3& origin, const Vector3& direction,
                        float maxDistance = std::numeric_limits<float>::infinity(),
                        int layerMask = kAllLayers,
                        QueryTriggerInteraction q = QueryTriggerInteraction::UseGlobal) {
        // Filled by the world and then dropped.
        RaycastHit hit;
        return World().Raycast(origin, direction, hit, maxDistance, layerMask, q);
    }
    // Any ray type with `origin` and `direction` (a camera's screen ray).
    template <typename R>
    requires requires(const R& r) {
        // The constraint takes this overload out when the first argument is a plain Vector3, which
        // has no origin or direction members.
        Vector3(r.origin);
        Vector3(r.direction);
    }
    static bool Raycast(const R& ray, RaycastHit& hit,
                        float maxDistance = std::numeric_limits<float>::infinity(),
                        int layerMask = kAllLayers,
                        QueryTriggerInteraction q = QueryTriggerInteraction::UseGlobal) {
        return World().Raycast(ray.origin, ray.direction, hit, maxDistance, layerMask, q);
    }

    static std::vector<Collider*> OverlapSphere(
        const Vector3& center, float radius, int layerMask = kAllLayers,
        QueryTriggerInteraction q = QueryTriggerInteraction::UseGlobal) {
        return World().OverlapSphere(center, radius, layerMask, q);
    }
    static bool CheckSphere(const Vector3& center, float radius, int layerMask = kAllLayers,
                            QueryTriggerInteraction q = QueryTriggerInteraction::UseGlobal) {
        return World().CheckSphere(center, radius, layerMask, q);
    }

    // Needed when something moved after the frame's first query and the next query must see it, as
    // queries sync once per frame.
    static void SyncTransforms() { World().SyncTransforms(); }
    static void IgnoreLayerCollision(int a, int b, bool ignore = true) {
        World().IgnoreLayerCollision(a, b, ignore);
    }
    static bool GetIgnoreLayerCollision(int a, int b) { return World().GetIgnoreLayerCollision(a, b); }
};

}  // namespace engine
