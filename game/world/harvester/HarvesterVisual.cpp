/*
 * Fits saw blades to a harvester head and tells listeners which blade is current. The controller
 * picks a prefab from the upgrade data, swaps it in and raises OnBladeChanged; the head subscribes
 * to that, keeps its own reference and raises its own event of the same name. Bind works in
 * whichever order the harvester, the head and the controller start, because it fits the first
 * blade itself if none is there yet. A head without a controller simply uses the blade found among
 * its children.
 */
#include "game/world/harvester/HarvesterVisual.h"

#include "engine/core/Log.h"
#include "engine/core/Pool.h"
#include "engine/core/Resources.h"
#include "engine/core/Serialization.h"
#include "engine/tween/Tween.h"
#include "game/foundation/ui/HUD.h"
#include "game/world/harvester/VehicleBlade.h"

TY_REGISTER(VehicleEngine::VehicleBladeController);
TY_REGISTER(VehicleEngine::HarvesterVisual);

namespace VehicleEngine {

// ---- controller

VehicleBlade* VehicleBladeController::CurrentBlade() const { return currentBlade.Get(); }
VehicleBlade* HarvesterVisual::CurrentBlade() const { return currentBlade.Get(); }

void VehicleBladeController::Start() {
    if (VehicleUpgrade* u = upgrade.Get())
        u->OnUpgraded.Subscribe(this, &VehicleBladeController::UpgradeEvent);
    // Bind may already have called Init before this start; fitting again would replace the fresh
    // blade with a copy of itself.
    if (!initialised_) Init();
}

void VehicleBladeController::Init() {
    initialised_ = true;
    const VisualUpgradeData* row = nullptr;
    if (VehicleUpgrade* u = upgrade.Get())
        if (auto* line = u->FindEvent(UpgradeType::BladePower)) row = line->GetLastVisualUpgrade();
    // Without a visual upgrade, or with one that has no path, the first blade is used. Passing
    // true for init keeps the effect, the pop and the new-blade card away while the scene loads.
    SetBlade(row && !row->ResourcePath.empty() ? row->ResourcePath : std::string(kFirstBlade), true);
}

void VehicleBladeController::SetBlade(const std::string& path, bool init) {
    // Checked before the old blade is touched, so a wrong path leaves the head with the blade it
    // had.
    if (!engine::Resources::Exists(path, ".prefab.json")) {
        engine::Log::Error("VehicleBladeController: no blade template at '{}'", path);
        return;
    }
    if (VehicleBlade* old = currentBlade.Get()) {
        // Disable comes first so that trunks still in contact get their leave before the blade
        // shrinks away. The old object lives on for the 0.2 s of the tween, beside the new one,
        // and the callback holds a Ref because it may be gone by then.
        old->Disable();
        engine::Ref<engine::GameObject> go(old->gameObject());
        engine::Tween::Scale(old->transform(), 0.0f, 0.2f).SetLink(old).OnComplete([go] {
            if (engine::GameObject* g = go.Get()) engine::Destroy(g);
        });
        currentBlade.Reset();
    }
    engine::GameObject* made = engine::Instantiate(std::string_view(path), transform());
    VehicleBlade* blade = made ? made->GetComponent<VehicleBlade>() : nullptr;
    if (!blade) {
        engine::Log::Error("VehicleBladeController: '{}' is not a blade", path);
        if (made) engine::Destroy(made);
        return;
    }
    currentBlade = blade;
    blade->Enable();
    if (!init) {
        engine::Transform* at = blade->Soket() ? blade->Soket() : blade->transform();
        if (engine::Resources::Exists(kFitEffect, ".prefab.json"))
            if (engine::GameObject* fx = engine::Pool::Spawn(kFitEffect, at->position(), at->rotation()))
                engine::Pool::Despawn(fx, 1.0f);
        // Grows from nothing to full size; OutBack overshoots 1 a little before settling.
        blade->transform()->SetLocalScale(engine::Vector3(0.0f));
        engine::Tween::Scale(blade->transform(), 1.0f, 0.3f).SetEase(engine::Ease::OutBack).SetLink(blade);
        if (HUD* hud = HUD::Instance()) hud->ShowBladePanel(engine::AssetPath{blade->Render()}, 3);
    }
    // Raised last, so listeners receive a blade that is already current and enabled.
    OnBladeChanged.Raise(blade);
}

void VehicleBladeController::UpgradeEvent(VehicleUpgrade::UpgradeEvent* event) {
    if (!event || !event->stats || event->stats->Type != UpgradeType::BladeRepair) return;
    if (!event->IsVisualUpgradeTime()) return;
    if (const VisualUpgradeData* row = event->GetLastVisualUpgrade()) SetBlade(row->ResourcePath, false);
}

// ---- head

void HarvesterVisual::Awake() {
    if (!bladeController) bladeController = GetComponentInChildren<VehicleBladeController>(true);
    if (!bladeController && !currentBlade) currentBlade = GetComponentInChildren<VehicleBlade>(true);
}

void HarvesterVisual::Start() { Bind(); }

void HarvesterVisual::Bind() {
    if (bound_) return;
    // Asked by the harvester before this head's own start: find the parts first.
    if (!bladeController && !currentBlade) Awake();
    VehicleBladeController* c = bladeController.Get();
    if (!c) return;
    // Set only once a controller is found, so an earlier call without one can be repeated later.
    bound_ = true;
    c->OnBladeChanged.Subscribe(this, &HarvesterVisual::HandleBladeChanged);
    if (!c->CurrentBlade()) c->Init();
    // Init raises OnBladeChanged, which has already updated currentBlade through the subscription
    // above. This line catches the other case, a blade fitted before the head subscribed, and the
    // comparison stops the same blade from being announced twice.
    if (VehicleBlade* b = c->CurrentBlade(); b && currentBlade.Get() != b) HandleBladeChanged(b);
}

void HarvesterVisual::HandleBladeChanged(VehicleBlade* blade) {
    currentBlade = blade;
    OnBladeChanged.Raise(blade);
}

void HarvesterVisual::OnDestroy() {
    if (VehicleBladeController* c = bladeController.Get()) c->OnBladeChanged.UnsubscribeAll(this);
}

void HarvesterVisual::PlayEffect() {
    if (engine::ParticleSystem* fx = bladeEffect.Get()) fx->Play();
}

void HarvesterVisual::StopEffect() {
    if (engine::ParticleSystem* fx = bladeEffect.Get()) fx->Stop();
}

}  // namespace VehicleEngine
