/*
 * Decides when the auto harvester works and which tree comes next, leaving the driving and cutting
 * to AutoHarvesterAI. A repeating CheckShouldWork call starts InitTrees when the vehicle is idle
 * and its form allows work; UpdateTarget sends the driver off, and OnTreeCutted comes back to
 * choose between another tree and rest. The flag isWorking keeps the poll from restarting a round
 * in progress. The permanent form is limited by logs lying in the forest, the rented one by a
 * countdown kept in its reward data.
 */
#include "game/world/vehicles/AutoHarvesterController.h"

#include <cstdio>

#include "game/ads/AdTimerManager.h"
#include "game/foundation/ABParameters.h"
#include "game/foundation/DataManager.h"
#include "game/foundation/GameManager.h"
#include "game/foundation/PlayerStats.h"
#include "game/foundation/SavedProperty.h"
#include "game/foundation/Timer.h"
#include "game/foundation/ui/HUD.h"
#include "game/mill/orders/DeliveryReady.h"
#include "game/progression/days/DayManager.h"
#include "game/progression/tutorial/TutorialManager.h"
#include "game/world/forest/Forest.h"
#include "game/world/forest/ForestManager.h"
#include "game/world/forest/TreeArea.h"
#include "game/world/forest/TreeController.h"
#include "game/world/harvester/VehicleChangerPoint.h"
#include "game/world/harvester/VehicleHarvester.h"
#include "game/world/vehicles/AutoHarvesterAI.h"
#include "game/world/vehicles/AutoHarvesterUI.h"
#include "game/world/vehicles/PlayerController.h"
#include "game/world/vehicles/UpgradeCenter.h"
#include "game/world/vehicles/VehicleCollector.h"
#include "game/world/vehicles/VehicleLoader.h"

TY_REGISTER(AutoHarvesterController);
TY_REGISTER(AutoHarvesterPermanent);
TY_REGISTER(AutoHarvesterRewarded);

namespace {
// Gives null when there is no manager yet; callers treat that as nothing to cut or count.
TreeSystem::Forest* CurrentForest() {
    ForestManager* manager = ForestManager::Instance();
    return manager ? manager->CurrentForest() : nullptr;
}
template <typename T>
T* Find() {
    engine::Engine* e = engine::Engine::TryCurrent();
    return e ? e->FindObjectOfType<T>(true) : nullptr;
}
}  // namespace

// ---- work loop

void AutoHarvesterController::Awake() {
    harvester = Find<VehicleEngine::VehicleHarvester>();
    autoHarvesterAI = GetComponentInChildren<AutoHarvesterAI>(true);
    interaction = GetComponentInChildren<InteractionController>(true);
    if (!autoHarvesterAI) engine::Log::Error("{} '{}': no AutoHarvesterAI among its children", Type().name, id);
}

void AutoHarvesterController::ListenToPlayer() {
    if (auto* changer = VehicleChangerPoint::Instance())
        changer->OnVehicleChanged.Subscribe(this, &AutoHarvesterController::OnPlayerVehicleChanged);
    if (auto* days = DaySystem::DayManager::Instance())
        days->OnNextDay.Subscribe(this, &AutoHarvesterController::OnNextDay);
}

bool AutoHarvesterController::PlayerInHarvester() const {
    const PlayerController* player = PlayerController::Instance();
    const VehicleEngine::VehiclePawn* pawn = player ? player->Pawn() : nullptr;
    // Either source is enough: the pawn the player holds now, or the type last reported by a
    // vehicle change.
    return (pawn && pawn->type == VehicleType::Harvester) || currentPlayerVehicle == VehicleType::Harvester;
}

void AutoHarvesterController::InitTrees() {
    TreeSystem::Forest* forest = CurrentForest();
    TreeSystem::TreeArea* area = forest ? forest->GetTreeArea(false) : nullptr;
    if (!area) {
        Rest();
        return;
    }
    targetTrees.clear();
    for (const auto& tree : area->Trees)
        if (tree && !tree->Completed) targetTrees.push_back(tree);
    const VehicleEngine::VehicleHarvester* h = harvester.Get();
    // Work needs an uncut tree, a player outside the harvester and a harvester that is not in use.
    // Otherwise the vehicle rests, and a later poll tries again.
    if (!targetTrees.empty() && !PlayerInHarvester() && (!h || h->NotUsed())) UpdateTarget(true);
    else Rest();
}

void AutoHarvesterController::UpdateTarget(bool isFirst) {
    isWorking = true;
    // The front entry is dropped after a cut, and the loop skips trees completed by other means.
    // With A, B and C listed, finishing A when B is already completed leads straight to C.
    if (!isFirst && !targetTrees.empty()) targetTrees.erase(targetTrees.begin());
    for (const auto& ref : targetTrees)
        if (TreeSystem::TreeController* tree = ref.Get(); tree && !tree->Completed) {
            if (AutoHarvesterAI* ai = autoHarvesterAI.Get()) ai->MoveToTarget(tree->transform(), true);
            return;
        }
    // The list is used up, so the area is read again. This can't go round endlessly: InitTrees
    // calls back only with at least one uncompleted tree in the list, which the loop then finds.
    InitTrees();
}

void AutoHarvesterController::Rest(bool) {
    // Passing false also clears the driver's tree flag, so a cut that is still winding down won't
    // request another tree.
    if (AutoHarvesterAI* ai = autoHarvesterAI.Get()) ai->MoveToTarget(restPoint.Get(), false);
    // With the flag cleared, the next CheckShouldWork poll may start a new round.
    isWorking = false;
}

void AutoHarvesterController::OnPlayerVehicleChanged(VehicleEngine::VehiclePawn* pawn, float) {
    if (!pawn) return;
    currentPlayerVehicle = pawn->type;
    // Only taking the harvester interrupts the work; after a change to another vehicle, the poll
    // resumes it.
    if (currentPlayerVehicle == VehicleType::Harvester) Rest();
}

void AutoHarvesterController::OnNextDay() {
    GameManager* gm = GameManager::Instance();
    ::Timer* timer = gm ? gm->Timer() : nullptr;
    if (!timer) return;
    // Both delayed steps hold a weak reference, since the controller may be destroyed before they
    // run. The vehicle rests 0.5 s after the day changes and looks for work 5 s after that.
    engine::Ref<AutoHarvesterController> self(this);
    timer->Add(this, [self] {
        AutoHarvesterController* c = self.Get();
        if (!c) return;
        c->Rest();
        GameManager* g = GameManager::Instance();
        if (::Timer* t = g ? g->Timer() : nullptr)
            t->Add(c, [self] {
                if (AutoHarvesterController* cc = self.Get()) cc->CheckShouldWork();
            }, 5.0f);
    }, 0.5f);
}

// Stores the values without acting on them. The rented form reads id and triggerBox in Start, so
// this must be called before then.
void AutoHarvesterController::InitParams(std::string newId, int level, engine::TextMesh* timeText,
                                         engine::Transform* rest, TriggerBox* box, int newPrice) {
    id = std::move(newId);
    requiredLevel = level;
    remainingTimeText = timeText;
    restPoint = rest;
    triggerBox = box;
    price = newPrice;
}

// ---- permanent form

float AutoHarvesterPermanent::CutTimeFor(float permanentCutTime, float step, int level) {
    return permanentCutTime + step * static_cast<float>(level - 1);
}

// Only the upgrade share is truncated: base 20, step 2.5, level 4 and extra 10 give 20 + 7 + 10 =
// 37.
int AutoHarvesterPermanent::CapacityFor(int baseAmount, float step, int level, int extra) {
    return baseAmount + static_cast<int>(static_cast<float>(level - 1) * step) + extra;
}

void AutoHarvesterPermanent::Awake() {
    // The base Awake comes first because it finds the driver that CheckVisibilty later hands to
    // the camera.
    AutoHarvesterController::Awake();
    vehicleUpgrade = GetComponentInChildren<VehicleUpgrade>(true);
    if (auto* loader = Find<VehicleEngine::VehicleLoader>()) loaderCollector = loader->Collector();
    if (VehicleCollector* cab = loaderCollector.Get())
        cab->OnUpdated.Subscribe(this, &AutoHarvesterPermanent::StartWorkInvoke);
    if (PlayerStats* stats = PlayerStats::Instance())
        stats->OnLevelUpdated.Subscribe(this, &AutoHarvesterPermanent::CheckVisibilty);
}

void AutoHarvesterPermanent::Start() {
    cutTime_ = RecordConfig().PermanentCutTime;
    // Step 0 at level 1 leaves just the base amount and the extra room, which stands if no
    // capacity upgrade exists.
    logCapacity = CapacityFor(ABParameters::AUTO_HARVESTER_DEFAULT_AMOUNT, 0, 1, extraCapacity);
    if (VehicleUpgrade* upgrade = vehicleUpgrade.Get()) {
        upgrade->OnUpgraded.Subscribe(this, &AutoHarvesterPermanent::UpgradeEvent);
        for (const auto& line : upgrade->Events) ApplyUpgrade(line.get());
    }
    ListenToPlayer();
    // The first regular check waits for the delivery, although level, collector and upgrade events
    // can trigger their own checks earlier.
    orders::WhenDeliveryDone(this, [this] { HandleAssetLoaded(false); });
}

// Works from the configured base and the current level rather than the previous result, so
// applying the same event twice changes nothing.
void AutoHarvesterPermanent::ApplyUpgrade(VehicleUpgrade::UpgradeEvent* event) {
    if (!event || !event->stats) return;
    const float step = event->stats->AmountOfIncrease;
    const int level = event->CurrentLevel();
    if (event->stats->Type == VehicleEngine::UpgradeType::AutoHarvesterSpeed)
        cutTime_ = CutTimeFor(RecordConfig().PermanentCutTime, step, level);
    else if (event->stats->Type == VehicleEngine::UpgradeType::AutoHarvesterCapacity)
        logCapacity = CapacityFor(ABParameters::AUTO_HARVESTER_DEFAULT_AMOUNT, step, level, extraCapacity);
}

void AutoHarvesterPermanent::HandleAssetLoaded(bool loading) {
    if (initialized || loading) return;
    initialized = true;
    CheckVisibilty();
    CheckCapacity();
}

void AutoHarvesterPermanent::CheckVisibilty() {
    if (isVisibilityChecked) return;
    const PlayerStats* stats = PlayerStats::Instance();
    // The flag is still false here, so each later level-up tries again until the required level is
    // reached. After that, the unlocking steps below run just once.
    if (!stats || stats->Level() < requiredLevel) return;
    isVisibilityChecked = true;
    if (AutoHarvesterButton* button = AutoHarvesterButton::Instance()) button->ToggleButtonVisibility(true);
    if (AutoHarvesterCameraController* cam = AutoHarvesterCameraController::Instance())
        // The moving vehicle, not the spot it was placed from.
        cam->SetFollowTarget(autoHarvesterAI ? autoHarvesterAI->transform() : transform());
    if (HUD* hud = HUD::Instance()) hud->SetPermanentAutoHarvesterUI(true);
    if (TutorialManager* tutorial = TutorialManager::Instance()) tutorial->StartEvent("AutoHarvesterPopup");
    if (UpgradeCenter* center = Find<UpgradeCenter>()) center->SetAutoHarvesterVehicleUpgrade(vehicleUpgrade.Get());
}

int AutoHarvesterPermanent::AutoCutCount() const {
    const TreeSystem::Forest* forest = CurrentForest();
    return forest ? forest->AutoCuttedLogsInForestCount() : 0;
}

// With a capacity of 37 and 12 auto-cut logs lying in the forest, 25 are left. The result isn't
// clamped at zero.
int AutoHarvesterPermanent::LogsLeft() const { return logCapacity - AutoCutCount(); }

void AutoHarvesterPermanent::UpdateHud() {
    if (HUD* hud = HUD::Instance()) hud->HandlePermanentAutoHarvester(logCapacity, LogsLeft());
}

void AutoHarvesterPermanent::SetCapText(bool value) {
    if (engine::GameObject* label = capText.Get()) label->SetActive(value);
}

void AutoHarvesterPermanent::CheckCapacity() {
    if (!CurrentForest()) return;
    if (AutoCutCount() < logCapacity) {
        // Cancelling first keeps repeated checks from stacking several polls.
        CancelInvoke("CheckShouldWork");
        InvokeRepeating("CheckShouldWork", 1.0f, 5.0f);
        SetCapText(false);
    } else {
        SetCapText(true);
        // At the cap the poll stops altogether; a collector update or an upgrade brings it back
        // through this method.
        CancelInvoke("CheckShouldWork");
    }
    UpdateHud();
}

void AutoHarvesterPermanent::CheckShouldWork() {
    // The capacity is tested here too, because OnTreeCutted can reach the cap while the poll is
    // still running.
    if (AutoCutCount() < logCapacity && !isWorking) InitTrees();
    UpdateHud();
}

// The cap is looked at between trees, so a tree already begun is finished even if its logs exceed
// it.
void AutoHarvesterPermanent::OnTreeCutted() {
    if (AutoCutCount() < logCapacity) {
        SetCapText(false);
        UpdateTarget(false);
    } else {
        SetCapText(true);
        Rest();
    }
    UpdateHud();
}

void AutoHarvesterPermanent::StartWorkInvoke() { CheckCapacity(); }

void AutoHarvesterPermanent::UpgradeEvent(VehicleUpgrade::UpgradeEvent* event) {
    ApplyUpgrade(event);
    CheckCapacity();
}

// ---- rented form

std::string AutoHarvesterRewarded::TimeText(float remaining) {
    // Written as a negation so that NaN also yields an empty text.
    if (!(remaining > 0)) return "";
    // Fractions are dropped: 125.9 becomes 125 s and shows as 02:05, and the last part of a second
    // shows as 00:00.
    const int s = static_cast<int>(remaining);
    const int m = s / 60;
    char text[16];
    std::snprintf(text, sizeof text, "%02d:%02d", m > 0 ? m : 0, s - 60 * m);
    return text;
}

void AutoHarvesterRewarded::Awake() {
    AutoHarvesterController::Awake();
    if (AutoHarvesterUI* ui = AutoHarvesterUI::Instance())
        ui->OnTaked.Subscribe(this, &AutoHarvesterRewarded::AutoHarvesterTaken);
    else engine::Log::Warning("AutoHarvesterRewarded '{}': no AutoHarvesterUI in the scene; it can't be rented", id);
    if (InteractionController* zone = interaction.Get()) zone->OnInteracted.Subscribe(this, [this] { Open(); });
}

void AutoHarvesterRewarded::Start() {
    if (TriggerBox* box = triggerBox.Get()) box->OnTrigger.Subscribe(this, &AutoHarvesterRewarded::TriggerEvent);
    if (DataManager* dm = DataManager::Instance()) data = dm->GetData<Reward_Data>(id);
    // Without stored data a new record is used, so the methods below have something to count down.
    if (!data) data = std::make_shared<Reward_Data>(id);
    ApplyCutTime();
    ListenToPlayer();
    // A rental still running from the stored data gets its timer back, partly elapsed: 120 s left
    // of 300 gives a fraction of 0.4.
    if (RemainingTime() > 0)
        if (AdTimerManager* timers = AdTimerManager::Instance())
            timers->ActivateTimer(AdType::AUTO_HARVESTER_AD, RemainingTime(), RemainingTime() / kRentalSeconds, 10,
                                  {});
    CheckTime();
}

void AutoHarvesterRewarded::ApplyCutTime() {
    const GameConfig& config = RecordConfig();
    // Depends on the record's rewarded flag, so it has to run after data is loaded and again
    // whenever that flag changes.
    cutTime_ = IsRewarded() ? config.AutoCutTimeRewarded : config.AutoCutTime;
}

void AutoHarvesterRewarded::CheckTime() {
    CancelInvoke("CheckShouldWork");
    if (RemainingTime() > 0) InvokeRepeating("CheckShouldWork", 1.0f, 5.0f);
}

void AutoHarvesterRewarded::Update() {
    // The countdown passes slightly below zero and then stops, since a negative value fails the
    // test.
    if (data && data->RemainingTime() >= 0) data->SetRemainingTime(data->RemainingTime() - engine::Time::deltaTime());
    UpdateTimeText();
}

void AutoHarvesterRewarded::UpdateTimeText() {
    if (engine::TextMesh* label = remainingTimeText.Get()) label->text = TimeText(RemainingTime());
}

void AutoHarvesterRewarded::CheckShouldWork() {
    if (RemainingTime() > 0 && !isWorking) InitTrees();
}

// Time is checked between trees: one begun before the rental ran out is still finished, and only
// then does the vehicle rest.
void AutoHarvesterRewarded::OnTreeCutted() {
    if (RemainingTime() <= 0) {
        if (data) data->SetRemainingTime(0);
        Rest();
    } else {
        UpdateTarget(false);
    }
}

void AutoHarvesterRewarded::TriggerEvent(bool enter, engine::Collider* other) {
    // While rental time remains, contacts don't reach the interaction zone.
    if (!other || !other->CompareTag("Vehicle") || RemainingTime() > 0) return;
    InteractionController* zone = interaction.Get();
    if (!zone) return;
    if (!enter) {
        zone->OnExit();
        return;
    }
    // Tagged vehicles without a loader among their parents are ignored.
    if (auto* loader = other->GetComponentInParent<VehicleEngine::VehicleLoader>(true)) zone->OnEnter(loader);
}

void AutoHarvesterRewarded::Open() {
    if (AutoHarvesterUI* ui = AutoHarvesterUI::Instance()) ui->Show();
}

void AutoHarvesterRewarded::AutoHarvesterTaken(bool isRewarded) {
    if (!data) return;
    if (!isRewarded) {
        // Payment applies only when no ad was watched, and it comes before any change to the data,
        // so a refusal leaves the rental state as it was.
        PlayerStats* stats = PlayerStats::Instance();
        // Nothing is rented unless the price was actually taken.
        if (!stats || !stats->RemoveMoney(price)) {
            engine::Log::Warning("AutoHarvesterRewarded '{}': the rental price {} couldn't be paid", id, price);
            return;
        }
    }
    // The flag must be set before ApplyCutTime reads it, and the time before CheckTime, which
    // starts the poll only when time is left. The time is set to 300 s, not added to what remains.
    data->SetIsRewarded(isRewarded);
    ApplyCutTime();
    data->SetRemainingTime(kRentalSeconds);
    CheckTime();
    if (AdTimerManager* timers = AdTimerManager::Instance())
        timers->ActivateTimer(AdType::AUTO_HARVESTER_AD, kRentalSeconds, 1, 10, {});
}
