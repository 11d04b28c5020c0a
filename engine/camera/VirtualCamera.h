#pragma once
// A named camera placement the brain can hand to the engine camera: priority, a follow
// target with a damped body offset, a look-at target and a lens. Its name is its object's.
#include <cstdint>

#include "engine/camera/Lens.h"
#include "engine/core/Engine.h"

namespace engine {

// Axes of the body offset: the world's, or the follow target's own.
enum class FollowSpace { World, Target };

class VirtualCamera : public Component {
public:
    int priority = 10;
    Ref<Transform> follow;
    Ref<Transform> lookAt;
    Vector3 followOffset{0, 5, -10};
    FollowSpace followSpace = FollowSpace::World;
    // Seconds to close nearly all of the gap to the wanted place, per world axis; 0 = rigid.
    Vector3 damping{0, 0, 0};
    Vector3 lookAtOffset{0, 0, 0};
    float aimDamping = 0;  // seconds, as above, for turning towards the look-at target
    LensSettings lens;

    static void Describe(TypeBuilder<VirtualCamera>& t) {
        t.Field("priority", &VirtualCamera::priority);
        t.Field("follow", &VirtualCamera::follow);
        t.Field("lookAt", &VirtualCamera::lookAt);
        t.Field("followOffset", &VirtualCamera::followOffset);
        t.Field("followSpace", &VirtualCamera::followSpace);
        t.Field("damping", &VirtualCamera::damping);
        t.Field("lookAtOffset", &VirtualCamera::lookAtOffset);
        t.Field("aimDamping", &VirtualCamera::aimDamping);
        t.Field("lens", &VirtualCamera::lens);
    }

    void SetFollow(Transform* t) { follow = t; }
    void SetLookAt(Transform* t) { lookAt = t; }
    // The next update places the camera at once, without damping.
    void SnapNextUpdate() { snap_ = true; }

    // The brain's camera and not blending away from it.
    bool IsLive() const;

    // Moves the object to where its targets want it (damped). Called by the brain each frame.
    void UpdateState(float dt);
    Vector3 statePosition() const;
    Quaternion stateRotation() const;

    void OnEnable() override;
    void OnDisable() override;

    // Brain bookkeeping: bumped whenever the priority changes or the camera is enabled, so the
    // latest of equal priorities wins.
    uint64_t activationSeq = 0;
    int seenPriority = 0;

private:
    bool snap_ = true;
};

}  // namespace engine

TY_ENUM(engine::FollowSpace, {engine::FollowSpace::World, "World"}, {engine::FollowSpace::Target, "Target"});
