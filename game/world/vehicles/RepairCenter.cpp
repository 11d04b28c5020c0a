/*
 * Gives a spare blade to a loader that stops at the repair center. Entering the trigger remembers
 * the loader and starts the interaction zone, whose event calls GenerateBlade; that spawns the
 * blade and animates it into the loader's slot. The loader gets it when the jump completes, and
 * taking guards the flight in between.
 */
#include "game/world/vehicles/RepairCenter.h"

#include "engine/core/Serialization.h"
#include "engine/tween/Tween.h"
#include "game/foundation/AudioManager.h"
#include "game/foundation/Vibration.h"
#include "game/foundation/ui/FloatingUI.h"

TY_REGISTER(RepairCenter);

void RepairCenter::Awake() {
    interaction = GetComponentInChildren<InteractionController>(true);
    if (InteractionController* zone = interaction.Get()) zone->OnInteracted.Subscribe(this, &RepairCenter::GenerateBlade);
}

void RepairCenter::OnTriggerEnter(engine::Collider* other) {
    // isReady gates entry alone; OnTriggerExit still clears up after a vehicle when it is false.
    if (!isReady || !other || !other->gameObject()->CompareTag("Vehicle")) return;
    auto* loader = other->gameObject()->GetComponentInParent<VehicleEngine::VehicleLoader>();
    if (!loader) return;
    vehicle = loader;
    if (loader->TakeBlade()) {
        if (FloatingUI* toast = FloatingUI::Instance()) toast->Show(kSlotTaken, 150, 0);
        return;
    }
    if (InteractionController* zone = interaction.Get()) zone->OnEnter(loader);
}

void RepairCenter::OnTriggerExit(engine::Collider* other) {
    if (!other || !other->gameObject()->CompareTag("Vehicle")) return;
    // A blade in flight still needs its loader at the landing, so the reference outlives the exit
    // until then.
    if (!taking) vehicle.Reset();
    if (InteractionController* zone = interaction.Get()) zone->OnExit();
}

void RepairCenter::GenerateBlade() {
    VehicleEngine::VehicleLoader* loader = vehicle.Get();
    // Checked again here because the loader may have left or gained a blade since it entered, and
    // a blade under way must not be followed by another.
    if (!loader || loader->TakeBlade() || taking) return;
    engine::Transform* slotTransform = loader->Slot();
    if (!slotTransform) {
        engine::Log::Warning("RepairCenter: the loader has no attachment slot");
        return;
    }
    if (AudioManager* audio = AudioManager::Instance())
        if (AudioItem* item = audio->GetItem("Repair")) item->Play();
    const engine::Vector3 from = spawnPoint ? spawnPoint->position() : transform()->position();
    engine::GameObject* blade = engine::Instantiate(kBladeModel, from, engine::math::Identity());
    if (!blade) {
        engine::Log::Error("RepairCenter: {} does not load", kBladeModel);
        return;
    }
    // Set after the blade has loaded; earlier, a failed load would block later blades.
    taking = true;
    engine::Transform* t = blade->transform();
    t->SetParent(slotTransform, true);
    engine::Tween::LocalRotate(t, engine::Vector3(-90, 0, 0), 0.4f).SetTarget(t);
    engine::Ref<engine::GameObject> bladeRef(blade);
    // The jump runs as long as the turn, 0.4 s. Its completion uses a plain this, hence the link
    // to this component, while the blade is held by Ref because it can disappear on its own.
    engine::Tween::LocalJump(t, engine::Vector3(0, 0, 0), 4, 1, 0.4f)
        .SetTarget(t)
        .SetLink(this)
        .OnComplete([this, bladeRef] {
            if (Vibration* v = Vibration::Instance()) v->Haptic(engine::HapticPreset::LightImpact, this);
            taking = false;
            VehicleEngine::VehicleLoader* l = vehicle.Get();
            engine::GameObject* model = bladeRef.Get();
            // The slot is tested once more on landing, as 0.4 s have passed since the first check.
            if (l && model && !l->TakeBlade()) {
                l->AddBlade(model);
            } else if (model) {
                // The loader went away (or got a blade meanwhile): the spare isn't left floating.
                engine::Destroy(model);
            }
            vehicle.Reset();
            // Raised for a spare that was destroyed too, so listeners learn that the flight ended,
            // not that the loader holds a blade.
            OnTakeBlade.Raise();
        });
}
