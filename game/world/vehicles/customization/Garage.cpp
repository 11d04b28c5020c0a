/*
 * Runs a visit to the garage: it parks the loader, opens the customization screen and tracks which
 * part of each type is worn and which is previewed. The trigger stores the vehicle and informs the
 * interaction zone, whose OnInteracted event leads to Open; the screen's OnExit event ends the
 * visit. In between, the panels report previews and choices, so the worn and previewed slots may
 * differ until leaving makes them equal again. Events subscribed in Start drive the video quota,
 * the tutorial and the free-skin task.
 */
#include "game/world/vehicles/customization/Garage.h"

#include "engine/core/Serialization.h"
#include "engine/tween/Tween.h"
#include "game/foundation/PlayerStats.h"
#include "game/foundation/ui/HUD.h"
#include "game/progression/maps/UnlockGates.h"
#include "game/progression/rewards/RewardElement.h"
#include "game/progression/tasks/LevelTaskManager.h"
#include "game/progression/tutorial/TutorialManager.h"
#include "game/world/harvester/VehicleHarvester.h"
#include "game/world/vehicles/PlayerController.h"
#include "game/world/vehicles/VehicleLoader.h"
#include "game/world/vehicles/customization/CustomizationUI.h"

TY_REGISTER(Customization::Garage);

namespace Customization {

void Garage::Awake() {
    auto* e = engine::Engine::TryCurrent();
    ui_ = e ? e->FindObjectOfType<CustomizationUI>(true) : nullptr;
    // Only a warning: OnEnable, OnDisable and Open each check for a missing screen.
    if (!ui_) engine::Log::Warning("Garage: no CustomizationUI in the scene");
    interaction = GetComponentInChildren<InteractionController>(true);
    visibleController = GetComponent<UnlockSystem::VisibleController>();
    dayAdRewardCount = 1;
}

CustomizationUI* Garage::UI() const { return ui_.Get(); }

// Without a VisibleController the answer is 0, so the level doesn't hold back the tutorial.
int Garage::RequiredLevel() const {
    const UnlockSystem::VisibleController* v = visibleController.Get();
    return v ? v->RequiredLevel() : 0;
}

void Garage::Start() {
    if (InteractionController* zone = interaction.Get()) zone->OnInteracted.Subscribe(this, &Garage::Open);
    // A level update is what refills the video offer, through OnNextDay.
    if (PlayerStats* stats = PlayerStats::Instance())
        stats->OnLevelUpdated.Subscribe(this, [this] { OnNextDay(); });
    if (HUD* hud = HUD::Instance()) startedSubscription_ = hud->OnStarted.Subscribe(this, &Garage::CheckTutorial);
    if (auto* reward = RewardSystem::UI::RewardUI::Instance())
        reward->OnRewardClaimed.Subscribe(this, &Garage::CheckLevelUpTutorial);
    if (auto* tasks = TaskSystem::LevelTaskManager::Instance())
        tasks->OnLevelTaskChanged.Subscribe(this, [this](TaskSystem::LevelTaskStatEvent*) { CheckFreeSkinTask(); });
    // Run once directly, because a task that was already current before the subscription may bring
    // no change event.
    CheckFreeSkinTask();
}

// Covers a free skin taken before the task asked for one. That part can't be bought again, so the
// task gets its progress from the ownership instead of a click.
void Garage::CheckFreeSkinTask() {
    auto* tasks = TaskSystem::LevelTaskManager::Instance();
    const TaskSystem::LevelTaskStatEvent* task = tasks ? tasks->currentLevelTaskStatEvent.get() : nullptr;
    if (!task || !task->Stat || task->Stat->Type != TaskType::GARAGE_PURCHASE_FREE_SKIN || task->IsCompleted()) return;
    for (const auto& ref : parts) {
        const CustomizablePart* p = ref.Get();
        // Parts of the original set don't count, even at a price of 0. The first match is enough,
        // and returning at once gives progress a single time per check.
        if (p && p->stat && !p->stat->IsOriginal() && p->stat->Price <= 0 && p->IsPurchased()) {
            tasks->Process(TaskType::GARAGE_PURCHASE_FREE_SKIN);
            return;
        }
    }
}

void Garage::OnEnable() {
    // Added once per enable and removed on disable, so one close runs the handler once.
    CustomizationUI* screen = UI();
    if (!screen || exitSubscription_) return;
    exitSubscription_ = screen->OnExit.Subscribe(this, &Garage::OnExit);
}

// The id goes back to 0, which OnEnable reads as not subscribed; otherwise a garage enabled again
// would miss the closing of the screen.
void Garage::OnDisable() {
    if (CustomizationUI* screen = UI(); screen && exitSubscription_) screen->OnExit.Unsubscribe(exitSubscription_);
    exitSubscription_ = 0;
}

void Garage::OnDestroy() {
    if (PlayerStats* stats = PlayerStats::Instance()) stats->OnLevelUpdated.UnsubscribeAll(this);
    if (HUD* hud = HUD::Instance()) hud->OnStarted.UnsubscribeAll(this);
    if (auto* reward = RewardSystem::UI::RewardUI::Instance()) reward->OnRewardClaimed.UnsubscribeAll(this);
    if (auto* tasks = TaskSystem::LevelTaskManager::Instance()) tasks->OnLevelTaskChanged.UnsubscribeAll(this);
}

void Garage::OnTriggerEnter(engine::Collider* other) {
    if (!other || !other->gameObject()->CompareTag("Vehicle")) return;
    // Searched upwards, since the collider that touches the trigger may sit on a child of the
    // loader.
    auto* loader = other->gameObject()->GetComponentInParent<VehicleEngine::VehicleLoader>();
    if (!loader) return;
    vehicle = loader;
    if (InteractionController* zone = interaction.Get()) zone->OnEnter(loader);
}

void Garage::OnTriggerExit(engine::Collider* other) {
    if (!other || !other->gameObject()->CompareTag("Vehicle")) return;
    vehicle.Reset();
    if (InteractionController* zone = interaction.Get()) zone->OnExit();
}

void Garage::Open() {
    // isOpen stays set until OnExit, so further interactions during a visit don't start the
    // parking again.
    if (isOpen) return;
    isOpen = true;
    if (PlayerController* player = PlayerController::Instance()) player->Move(false);
    VehicleEngine::VehicleLoader* loader = vehicle.Get();
    // If no vehicle is stored from the trigger, a loader found in the scene is parked instead.
    // With none at all, the screen still opens.
    if (!loader) {
        auto* e = engine::Engine::TryCurrent();
        loader = e ? e->FindObjectOfType<VehicleEngine::VehicleLoader>(false) : nullptr;
    }
    if (loader)
        if (engine::Transform* s = slot.Get()) {
            engine::Transform* t = loader->transform();
            // Move, turn and trailer rotation start together and share kParkTime, so loader and
            // trailer arrive at the same moment.
            engine::Tween::Move(t, s->position(), kParkTime).SetTarget(t);
            engine::Tween::Rotate(t, s->rotation(), kParkTime).SetTarget(t);
            loader->TrailerRotation(engine::Vector3(0, -90, 0), kParkTime);
        }
    TutorialManager* tutorial = TutorialManager::Instance();
    // Completed before the check below, so that if this makes the screen's step active, the
    // tutorial panel is shown on this same visit.
    if (tutorial) tutorial->CompleteEvent("OpenGarage");
    CustomizationUI* screen = UI();
    if (screen) {
        if (tutorial && tutorial->EventIsActive(CustomizationUI::kTutorialStep))
            screen->ShowTutorialPanel();
        else
            screen->HideTutorialPanel();
        screen->Open();
    }
    OnOpened.Raise(true);
}

// Hides all parts first and then shows the worn ones, since the worn parts are in the same list.
// If a TITAN tire was previewed over a worn ORIGINAL one, both are hidden, the preview slot goes
// back to the ORIGINAL tire and that one is shown.
void Garage::OnExit() {
    if (PlayerController* player = PlayerController::Instance()) player->Move(true);
    const auto snapshot = parts;
    for (auto& ref : snapshot)
        if (CustomizablePart* p = ref.Get()) p->Hide();
    for (CustomizablePartType type : {CustomizablePartType::TIRE, CustomizablePartType::BUCKET,
                                      CustomizablePartType::BODY, CustomizablePartType::TRAILER}) {
        Slot(false, type) = Slot(true, type);
        if (CustomizablePart* worn = Slot(true, type).Get()) worn->Show();
    }
    isOpen = false;
    OnOpened.Raise(false);
}

// Returns a reference, so callers can assign the slot as well as read it. BODY uses the default
// branch, and a new part type without its own case would share the body slots.
engine::Ref<CustomizablePart>& Garage::Slot(bool worn, CustomizablePartType type) {
    switch (type) {
        case CustomizablePartType::TIRE:
            return worn ? activeTire : previewTire;
        case CustomizablePartType::BUCKET:
            return worn ? activeBucket : previewBucket;
        case CustomizablePartType::TRAILER:
            return worn ? activeTrailer : previewTrailer;
        default:
            return worn ? activeBody : previewBody;
    }
}

CustomizablePart* Garage::ActivePart(CustomizablePartType type) const {
    // The cast is needed because Slot isn't const; the slot is just read here.
    return const_cast<Garage*>(this)->Slot(true, type).Get();
}

CustomizablePart* Garage::PreviewPart(CustomizablePartType type) const {
    return const_cast<Garage*>(this)->Slot(false, type).Get();
}

void Garage::OnPreviewPartChanged(CustomizablePart* newPart) {
    if (!newPart) return;
    engine::Ref<CustomizablePart>& shown = Slot(false, newPart->Type());
    // The old preview is hidden before the new part shows, so two models of one type don't
    // overlap. Previewing the same part again skips this.
    if (CustomizablePart* old = shown.Get(); old && old != newPart) {
        old->Hide();
        old->RefreshPanel();
    }
    shown = newPart;
    newPart->Show();
}

void Garage::OnActivePartChanged(CustomizablePart* newPart) {
    // A part without a record can't store that it is worn, so it is refused before a slot changes.
    if (!newPart || !newPart->data) return;
    engine::Ref<CustomizablePart>& worn = Slot(true, newPart->Type());
    // The old record is cleared before the new one is set, which keeps one active part per type.
    // Choosing the worn part again skips this and leaves it active.
    if (CustomizablePart* old = worn.Get(); old && old != newPart) {
        old->data->SetIsActive(false);
        old->RefreshPanel();
    }
    worn = newPart;
    newPart->data->SetIsActive(true);
    // Wearing a part also makes it the preview, which hides whatever was being tried on, even if
    // that wasn't the part worn before.
    OnPreviewPartChanged(newPart);
    newPart->RefreshPanel();
}

// Fills both slots without showing the part, touching its record or hiding the part that was
// there.
void Garage::Arrange(CustomizablePart* part) {
    if (!part) return;
    Slot(true, part->Type()) = part;
    Slot(false, part->Type()) = part;
}

void Garage::AddPart(CustomizablePart* part) {
    if (!part) return;
    for (auto& p : parts)
        if (p.Get() == part) return;
    parts.emplace_back(part);
}

// ORIGINAL and any set without a case of its own get the original template.
const engine::AssetPath& Garage::SetTemplate(CustomizablePartSet set) const {
    switch (set) {
        case CustomizablePartSet::ULTIMATE:
            return ultimateSetPrefab;
        case CustomizablePartSet::SUPREME:
            return supremeSetPrefab;
        case CustomizablePartSet::TITAN:
            return titanSetPrefab;
        case CustomizablePartSet::INVINCIBLE:
            return invincibleSetPrefab;
        case CustomizablePartSet::THUNDERBOLT:
            return thunderboltSetPrefab;
        default:
            return originalSetPrefab;
    }
}

// Creates the set's panel on first request and reuses it afterwards. Returns null if the template
// path is empty or the template lacks the component, so callers must check.
ColorSetPanel* Garage::FindSet(CustomizablePartSet set) {
    for (auto& ref : colorSetPanels)
        if (ColorSetPanel* p = ref.Get(); p && p->partSet == set) return p;
    const engine::AssetPath& templ = SetTemplate(set);
    if (templ.path.empty()) {
        engine::Log::Error("Garage: no set panel template for {}", engine::EnumName(set));
        return nullptr;
    }
    engine::GameObject* go = engine::Instantiate(std::string_view(templ.path));
    auto* panel = go ? go->GetComponent<ColorSetPanel>() : nullptr;
    if (!panel) {
        engine::Log::Error("Garage: set panel template '{}' has no ColorSetPanel", templ.path);
        // Removes the useless instance, so a failed attempt leaves no stray object behind.
        if (go) engine::Destroy(go);
        return nullptr;
    }
    // Recorded here just for reuse; attaching the panel to the screen is a separate step, done by
    // AddPanelToContent.
    colorSetPanels.emplace_back(panel);
    return panel;
}

// Only parts of the TITAN set are checked, and with none in the list the answer is true.
bool Garage::CheckDailyRewardAssetComplete() const {
    for (auto& ref : parts) {
        const CustomizablePart* p = ref.Get();
        if (p && p->ColorSet() == CustomizablePartSet::TITAN && !p->IsPurchased()) return false;
    }
    return true;
}

void Garage::CheckTutorial() {
    const PlayerStats* stats = PlayerStats::Instance();
    const int level = stats ? stats->Level() : 1;
    // Below the required level the HUD subscription is kept, so a later OnStarted event can try
    // again.
    if (level < RequiredLevel()) return;
    if (TutorialManager* tutorial = TutorialManager::Instance()) tutorial->StartEvent("OpenGarage");
    // Once the level is reached, the HUD event no longer leads here; claimed rewards still do,
    // through CheckLevelUpTutorial.
    if (HUD* hud = HUD::Instance()) hud->OnStarted.UnsubscribeAll(this);
}

// Skipped while the player drives a harvester; a missing player doesn't block the check.
void Garage::CheckLevelUpTutorial() {
    const PlayerController* player = PlayerController::Instance();
    if (player && dynamic_cast<const VehicleEngine::VehicleHarvester*>(player->Pawn())) return;
    CheckTutorial();
}

// Sets the quota to 1 instead of adding to it, so unused offers don't pile up.
void Garage::OnNextDay() { dayAdRewardCount = 1; }

}  // namespace Customization
