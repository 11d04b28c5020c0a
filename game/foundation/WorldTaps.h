#pragma once
// Taps on world objects: a tap that ends over a world object carrying a WorldSpaceRaycastTarget
// fires that object's handlers, so world objects act as buttons. Taps over the UI stay there.
#include <vector>

#include "engine/camera/Camera.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/ui/Selectable.h"

class WorldSpaceRaycastTarget : public engine::Component {
public:
    std::vector<engine::BoundCall> hit;  // scene bindings
    engine::Event<> OnHit;               // code listeners
    engine::Ref<engine::Button> button;  // its click handlers run on a hit too

    static void Describe(engine::TypeBuilder<WorldSpaceRaycastTarget>& t) {
        t.Field("hit", &WorldSpaceRaycastTarget::hit);
        t.Field("button", &WorldSpaceRaycastTarget::button);
        t.Method("Hit", &WorldSpaceRaycastTarget::Hit);
    }

    // A switched-off target, or one whose button is not interactable, ignores the tap.
    bool Accepts() const;
    void Hit();
};

class CameraRaycaster : public engine::Component {
public:
    static constexpr float kMaxDistance = 100;

    int layerMask = engine::kAllLayers;

    static void Describe(engine::TypeBuilder<CameraRaycaster>& t) {
        t.Field("layerMask", &CameraRaycaster::layerMask);
    }

    // A widget (not the joystick's catch area) is under the point.
    static bool OverUI(engine::Vector2 screen);
    static bool OverUI(engine::Camera* cam, const engine::Vector3& world);

    const engine::RaycastHit& LastHit() const { return hit; }
    const engine::Ray& LastRay() const { return ray; }

    void Awake() override;
    void Update() override;

private:
    void TapScripted(engine::GameObject* go);
    void Fire(engine::GameObject* go);

    engine::RaycastHit hit;
    engine::Ray ray;
    engine::Ref<WorldSpaceRaycastTarget> target;
    engine::Ref<engine::Camera> mainCam;
};
