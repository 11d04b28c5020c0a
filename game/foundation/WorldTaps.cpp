#include "game/foundation/WorldTaps.h"

#include "engine/physics/Physics.h"
#include "engine/ui/EventSystem.h"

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

void CameraRaycaster::Awake() {
    mainCam = engine::Camera::main();
    // The UI must see every pointer before this does, from the first frame on.
    engine::EventSystem::Get();
}

bool CameraRaycaster::OverUI(engine::Camera* cam, const engine::Vector3& world) {
    if (!cam) return false;
    const engine::Vector3 screen = cam->WorldToScreenPoint(world);
    if (screen.z <= 0) return false;
    return engine::EventSystem::Get().IsPointOverUI({screen.x, screen.y});
}

void CameraRaycaster::Update() {
    // Taps named by the input script: as if the player tapped that object where it shows.
    for (const engine::Ref<engine::GameObject>& tapped : engine::Input::State().TakeTaps())
        if (engine::GameObject* go = tapped.Get()) TapScripted(go);

    if (engine::Input::touchCount() == 0) return;
    const engine::Touch touch = engine::Input::GetTouch(0);
    if (touch.phase != engine::TouchPhase::Ended) return;
    if (engine::EventSystem::Get().IsPointerOverUI()) return;  // the UI took it
    engine::Camera* cam = engine::Camera::main();
    if (!cam) return;
    ray = cam->ScreenPointToRay(touch.position);
    if (!engine::Physics::Raycast(ray, hit, kMaxDistance, layerMask)) return;
    if (hit.collider) Fire(hit.collider->gameObject());
}

void CameraRaycaster::TapScripted(engine::GameObject* go) {
    if (!go->activeInHierarchy()) return;
    const int layer = go->layer();
    if (layer < 0 || layer > 31 || (layerMask & (1 << layer)) == 0) {
        engine::Log::Debug("World tap on '{}' ignored: its layer is not tappable", go->name());
        return;
    }
    if (OverUI(engine::Camera::main(), go->transform()->position())) {
        engine::Log::Debug("World tap on '{}' ignored: the UI covers it", go->name());
        return;
    }
    Fire(go);
}

void CameraRaycaster::Fire(engine::GameObject* go) {
    target = go->GetComponent<WorldSpaceRaycastTarget>();
    if (WorldSpaceRaycastTarget* t = target.Get()) {
        t->Hit();
        target.Reset();
    }
}
