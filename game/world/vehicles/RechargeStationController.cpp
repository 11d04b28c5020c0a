/*
 * Hands a forklift battery to a loader that stops at the station. Entering the trigger remembers
 * the loader and starts the interaction zone, whose OnInteracted event calls GenerateBattery. That
 * spawns the battery, parents it to the loader's slot and animates it there; the loader receives
 * it when the jump completes. The taking flag covers the flight and keeps the remembered loader
 * from being dropped meanwhile.
 */
#include "game/world/vehicles/RechargeStationController.h"

#include "engine/core/Serialization.h"
#include "engine/tween/Tween.h"
#include "game/foundation/AudioItem.h"
#include "game/foundation/AudioManager.h"
#include "game/foundation/Vibration.h"
#include "game/foundation/ui/FloatingUI.h"
#include "game/progression/tutorial/TutorialManager.h"

TY_REGISTER(RechargeStationController);

using engine::Tween;
using engine::Vector3;

namespace {
void Toast(const char* text) {
    if (FloatingUI* f = FloatingUI::Instance()) f->Show(text, 150, 0);
}
}  // namespace

void RechargeStationController::Awake() {
    interactionController = GetComponentInChildren<InteractionController>(true);
    if (InteractionController* zone = interactionController.Get())
        zone->OnInteracted.Subscribe(this, &RechargeStationController::GenerateBattery);
    else
        engine::Log::Error("RechargeStationController on '{}': no InteractionController among its children",
                           gameObject()->name());
}

void RechargeStationController::OnTriggerEnter(engine::Collider* other) {
    if (!other || !other->CompareTag("Vehicle")) return;
    auto* loader = other->GetComponentInParent<VehicleEngine::VehicleLoader>(true);
    if (!loader) return;
    vehicle = loader;
    // A loader that already holds a battery gets the message and the zone is not started for it.
    if (loader->TakeBattery()) {
        Toast(kSlotTaken);
        return;
    }
    if (InteractionController* zone = interactionController.Get()) zone->OnEnter(loader);
}

void RechargeStationController::OnTriggerExit(engine::Collider* other) {
    if (!other || !other->CompareTag("Vehicle")) return;
    // During a flight the loader stays remembered even if it drives off, because the jump's
    // completion still needs it for AddBattery.
    if (!taking) vehicle = {};
    if (InteractionController* zone = interactionController.Get()) zone->OnExit();
}

void RechargeStationController::GenerateBattery() {
    TutorialManager* tutorial = TutorialManager::Instance();
    // Batteries are given out once the tutorial event is active or completed; before that, or
    // without a TutorialManager, the player just sees the message.
    if (!tutorial || (!tutorial->EventIsActive("ResawForkliftBought") && !tutorial->EventIsCompleted("ResawForkliftBought"))) {
        Toast(kNotReady);
        return;
    }
    VehicleEngine::VehicleLoader* loader = vehicle.Get();
    // A battery on its way counts as held: a second zone firing must not send another.
    if (!loader || loader->TakeBattery() || taking) return;
    engine::Transform* slot = loader->Slot();
    if (!slot) {
        engine::Log::Error("RechargeStationController: the loader has no attachment slot");
        return;
    }
    engine::Transform* at = spawnPoint ? spawnPoint.Get() : transform();
    engine::GameObject* battery =
        engine::Instantiate(std::string_view(kBatteryTemplate), at->position(), engine::math::Identity());
    if (!battery) {
        engine::Log::Error("RechargeStationController: no battery template '{}'", kBatteryTemplate);
        return;
    }
    // Set after the early returns above, so a missing slot or template cannot leave the station
    // blocked.
    taking = true;
    engine::Transform* t = battery->transform();
    t->SetParent(slot, true);
    // Turn and jump both last 0.4 s, so the battery is upright in the slot as it lands.
    Tween::LocalRotate(t, Vector3(0, 0, 0), 0.4f);
    // Station and battery may each be destroyed during the flight, so the completion looks both up
    // again through Refs.
    engine::Ref<RechargeStationController> self(this);
    engine::Ref<engine::GameObject> ref(battery);
    Tween::LocalJump(t, Vector3(0, 0, -0.4f), 4, 0, 0.4f).OnComplete([self, ref] {
        RechargeStationController* s = self.Get();
        engine::GameObject* b = ref.Get();
        if (!s) return;
        if (AudioManager* audio = AudioManager::Instance())
            if (AudioItem* item = audio->GetItem("BatteryTake")) item->Play();
        if (Vibration* v = Vibration::Instance()) v->Haptic(engine::HapticPreset::LightImpact, s);
        s->taking = false;
        if (VehicleEngine::VehicleLoader* l = s->vehicle.Get(); l && b) l->AddBattery(b);
        // Forgetting the loader means the next battery needs a new trigger entry.
        s->vehicle = {};
        // Raised at the end of the flight even if the loader or the battery has gone by then.
        s->OnTakeBattery.Raise();
    });
    // The tutorial event completes when the battery sets off, not when it lands.
    tutorial->CompleteEvent("ResawForkliftBought");
}
