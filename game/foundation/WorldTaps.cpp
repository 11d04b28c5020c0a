/*
 * Each frame CameraRaycaster first serves the taps queued by the input script, then the first
 * touch if it has just ended. A real touch finds its object with a physics ray; a scripted one
 * already names it and is checked for its layer instead. Both must be clear of the UI before they
 * meet in Fire, which hands the tap to the object's WorldSpaceRaycastTarget or, without one, hides
 * the village building panel. The target decides whether it accepts, then runs its button, its
 * code listeners and its scene bindings in that order.
 */
#include "game/foundation/WorldTaps.h"

#include "engine/physics/Physics.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Joystick.h"
#include "engine/ui/UISystem.h"
#include "game/foundation/ui/GameplayLinks.h"

TY_REGISTER(WorldSpaceRaycastTarget);
TY_REGISTER(CameraRaycaster);

// --- target

bool WorldSpaceRaycastTarget::Accepts() const {
    if (!isActiveAndEnabled()) return false;
    if (engine::Button* b = button.Get()) return b->IsInteractable();
    return true;
}

void WorldSpaceRaycastTarget::Hit() {
    if (!Accepts()) {
        engine::Log::Debug("World tap on '{}' ignored: switched off", gameObject()->name());
        return;
    }
    if (engine::Button* b = button.Get()) b->Press();
    OnHit.Raise();
    for (const engine::BoundCall& call : hit) call.Invoke();
}

// --- raycaster

void CameraRaycaster::Awake() { mainCam = engine::Camera::main(); }

bool CameraRaycaster::OverUI(engine::Vector2 screen) {
    engine::UIHit hit;
    if (!engine::UISystem::Get().Raycast(screen, hit)) return false;
    engine::GameObject* go = hit.graphic ? hit.graphic->gameObject() : hit.object;
    // The joystick's catch area spans the screen: the world under it stays tappable.
    return !(go && go->GetComponent<engine::Joystick>());
}

bool CameraRaycaster::OverUI(engine::Camera* cam, const engine::Vector3& world) {
    if (!cam) return false;
    const engine::Vector3 screen = cam->WorldToScreenPoint(world);
    // A point behind the camera has no place on the screen, and its x and y would test an
    // unrelated spot, so it counts as uncovered.
    if (screen.z <= 0) return false;
    return OverUI(engine::Vector2(screen.x, screen.y));
}

void CameraRaycaster::Update() {
    // Taps named by the input script: as if the player tapped that object where it shows.
    for (const engine::Ref<engine::GameObject>& tapped : engine::Input::State().TakeTaps())
        if (engine::GameObject* go = tapped.Get()) TapScripted(go);

    if (engine::Input::touchCount() == 0) return;
    const engine::Touch touch = engine::Input::GetTouch(0);
    // Only the release counts, so a held finger fires once, and what matters is where it lifts,
    // not where it went down.
    if (touch.phase != engine::TouchPhase::Ended) return;
    if (OverUI(touch.position)) return;  // the UI took it
    engine::Camera* cam = engine::Camera::main();
    if (!cam) return;
    ray = cam->ScreenPointToRay(touch.position);
    if (!engine::Physics::Raycast(ray, hit, kMaxDistance, layerMask) || !hit.collider) {
        // Empty ground closes the village's house panel.
        GameplayLinks::Get().VillageBuildingPanelHide();
        return;
    }
    Fire(hit.collider->gameObject());
}

void CameraRaycaster::TapScripted(engine::GameObject* go) {
    if (!go->activeInHierarchy()) return;
    const int layer = go->layer();
    // The range test comes before the shift because shifting a 32-bit int by a negative count or
    // by 32 is undefined. Layer 3, for example, tests bit value 8 of the mask.
    if (layer < 0 || layer > 31 || (layerMask & (1 << layer)) == 0) {
        engine::Log::Debug("World tap on '{}' ignored: its layer is not tappable", go->name());
        return;
    }
    if (OverUI(engine::Camera::main(), go->transform()->position())) {
        // The tap is already refused here; this second raycast only finds the covering widget's
        // name for the log.
        std::string cover;
        if (engine::Camera* cam = engine::Camera::main()) {
            const engine::Vector3 p = cam->WorldToScreenPoint(go->transform()->position());
            engine::UIHit uiHit;
            if (engine::UISystem::Get().Raycast(engine::Vector2(p.x, p.y), uiHit)) {
                engine::GameObject* top = uiHit.graphic ? uiHit.graphic->gameObject() : uiHit.object;
                if (top) cover = top->name();
            }
        }
        engine::Log::Debug("World tap on '{}' ignored: the UI covers it ('{}')", go->name(), cover);
        return;
    }
    Fire(go);
}

void CameraRaycaster::Fire(engine::GameObject* go) {
    target = go->GetComponent<WorldSpaceRaycastTarget>();
    // A target that refuses the tap still counts as found, so the panel is hidden only when the
    // object carries no target at all.
    if (WorldSpaceRaycastTarget* t = target.Get()) {
        t->Hit();
        target.Reset();
    } else {
        GameplayLinks::Get().VillageBuildingPanelHide();
    }
}
