/*
 * Runs one offer spot from spawn to teardown. Awake instantiates the offer, numbers it and
 * subscribes to the events its flags call for; Start applies the first visibility and any reward
 * override. From then on events reach handlers, most of which run a rule, and the answer goes
 * through SetIsVisible, which does the showing and hiding. After use, RVUsed schedules ResetRV,
 * which re-arms the offer and may decide its visibility again.
 */
#include "game/ads/WorldRVController.h"

#include <limits>

#include "engine/core/Serialization.h"
#include "game/foundation/GameManager.h"
#include "game/foundation/PlayerStats.h"
#include "game/foundation/Timer.h"
#include "game/mill/economy/InventoryManager.h"
#include "game/progression/days/DayManager.h"
#include "game/progression/tasks/LevelTaskManager.h"
#include "game/world/forest/Forest.h"
#include "game/world/forest/TreeArea.h"
#include "game/world/harvester/VehicleChangerPoint.h"
#include "game/world/vehicles/VehicleCollector.h"
#include "game/world/vehicles/VehicleLoader.h"
#include "game/world/vehicles/VehiclePlanterChangerPoint.h"

TY_REGISTER(WorldRVController);

namespace {
// Null while there is no GameManager; the rules then skip their delayed hide.
Timer* SharedTimer() {
    GameManager* gm = GameManager::Instance();
    return gm ? gm->Timer() : nullptr;
}
}  // namespace

// Returns the first component, in list order, that implements the interface. A null object or one
// without an offer gives null, so callers must check.
IEditableWorldRV* FindEditableWorldRV(engine::GameObject* go) {
    if (!go) return nullptr;
    for (const auto& c : go->components())
        if (auto* offer = dynamic_cast<IEditableWorldRV*>(c.get())) return offer;
    return nullptr;
}

// Between the bounds the last answer stands. With bounds 100 and 500, a wallet of 90 shows, 300
// keeps showing, 500 hides, and 300 on the way down stays hidden until 100 is reached.
bool MoneyInterval::ShouldBeVisible(int v) {
    if (v <= _minMoney) {
        _keepVisible = true;
        return true;
    }
    if (v >= _maxMoney) {
        _keepVisible = false;
        return false;
    }
    return _keepVisible;
}

void WorldRVController::Describe(engine::TypeBuilder<WorldRVController>& t) {
    t.Field("_type", &WorldRVController::_type)
        .Field("_startVisible", &WorldRVController::_startVisible)
        .Field("_resetTime", &WorldRVController::_resetTime)
        .Field("_resetOnDay", &WorldRVController::_resetOnDay)
        .Field("_appearLevelTreshold", &WorldRVController::_appearLevelTreshold)
        .Field("_setRewardAmount", &WorldRVController::_setRewardAmount)
        .Field("_rewardAmount", &WorldRVController::_rewardAmount)
        .Field("_setRewardSeconds", &WorldRVController::_setRewardSeconds)
        .Field("_rewardSeconds", &WorldRVController::_rewardSeconds)
        .Field("_setRewardPercent", &WorldRVController::_setRewardPercent)
        .Field("_rewardPercent", &WorldRVController::_rewardPercent)
        .Field("_notAlwaysVisible", &WorldRVController::_notAlwaysVisible)
        .Field("_visibleInterval", &WorldRVController::_visibleInterval)
        .Field("_hiddenInterval", &WorldRVController::_hiddenInterval)
        .Field("_taskVisible", &WorldRVController::_taskVisible)
        .Field("_levelIntervals", &WorldRVController::_levelIntervals)
        .Field("_dayVisible", &WorldRVController::_dayVisible)
        .Field("_dayIntervals", &WorldRVController::_dayIntervals)
        .Field("_forestVisible", &WorldRVController::_forestVisible)
        .Field("_forest", &WorldRVController::_forest)
        .Field("_treeAreaVisible", &WorldRVController::_treeAreaVisible)
        .Field("_treeArea", &WorldRVController::_treeArea)
        .Field("_moneyVisible", &WorldRVController::_moneyVisible)
        .Field("_moneyIntervals", &WorldRVController::_moneyIntervals)
        .Field("_loaderCapactyVisible", &WorldRVController::_loaderCapactyVisible)
        .Field("_planterVisible", &WorldRVController::_planterVisible)
        .Field("_inventoryVisible", &WorldRVController::_inventoryVisible)
        .Field("_targetResource", &WorldRVController::_targetResource)
        .Field("_inventoryIntervals", &WorldRVController::_inventoryIntervals)
        .Field("_harvesterScaleVisibility", &WorldRVController::_harvesterScaleVisibility);
    t.Method("ResetRV", &WorldRVController::ResetRV)
        .Method("SetVisible", &WorldRVController::SetVisible)
        .Method("SetHidden", &WorldRVController::SetHidden);
}

IEditableWorldRV* WorldRVController::Offer() const { return FindEditableWorldRV(_RVObject.Get()); }

// The level threshold blocks only showing; hiding passes at every level. With a threshold of 5, a
// show at level 4 is dropped and leaves both the flag and the object as they were. Without
// PlayerStats the threshold isn't applied.
void WorldRVController::SetIsVisible(bool value) {
    if (disabled_) return;
    PlayerStats* stats = PlayerStats::Instance();
    if (value && stats && stats->Level() < _appearLevelTreshold) return;
    _isVisible = value;
    if (engine::GameObject* go = _RVObject.Get()) go->SetActive(value);
}

void WorldRVController::Awake() {
    // The template is found by the enum's registered text, so Trailer loads
    // "Prefabs/Monetization/Trailer". Changing that text means renaming the template too.
    const std::string path = kTemplateFolder + std::string(engine::EnumName(_type));
    engine::GameObject* go = engine::Instantiate(std::string_view(path), transform());
    if (!go) {
        // Without its offer the spot would only count ids and listen: it stays out of play.
        engine::Log::Error("WorldRVController on '{}': no offer template '{}', spot disabled", gameObject()->name(),
                           path);
        disabled_ = true;
        return;
    }
    go->transform()->SetLocalPosition({0, 0, 0});
    go->transform()->SetLocalRotation(engine::math::Identity());
    _RVObject = go;
    if (IEditableWorldRV* offer = Offer()) {
        // The counter is static, so spots share one sequence starting at 0 and are numbered in the
        // order their Awake runs. It stops at 999999, which keeps these ids below the ones scene
        // data hands out.
        offerId_ = _RV_Counter;
        if (_RV_Counter < kSceneIdFloor - 1)
            ++_RV_Counter;
        else
            engine::Log::Error("WorldRVController: offer ids reached the scene-data range ({})", kSceneIdFloor);
        offer->SetRVController(this, offerId_);
    }

    // Subscribed in every mode, because a level-up can lift the threshold that refused an earlier
    // show.
    if (PlayerStats* stats = PlayerStats::Instance())
        stats->OnLevelUpdated.Subscribe(this, &WorldRVController::HandleLevelUpdate);
    if (_taskVisible)
        if (auto* tasks = TaskSystem::LevelTaskManager::Instance())
            tasks->OnLevelTaskChanged.Subscribe(this, &WorldRVController::HandleLevelTaskChanged);
    // The forest and tree-area modes need the day as well: finishing the area shows the offer, and
    // the next day hides it again.
    if (_resetOnDay || _dayVisible || _forestVisible || _treeAreaVisible)
        if (auto* days = DaySystem::DayManager::Instance())
            days->OnNextDay.Subscribe(this, &WorldRVController::HandleNextDay);
    if (_forestVisible)
        if (TreeSystem::Forest* f = _forest.Get()) f->OnFinished.Subscribe(this, &WorldRVController::HandleForestFinished);
    if (_treeAreaVisible)
        if (TreeSystem::TreeArea* a = _treeArea.Get())
            a->OnCleared.Subscribe(this, &WorldRVController::HandleTreeAreaCleared);
    if (_moneyVisible)
        if (PlayerStats* stats = PlayerStats::Instance())
            stats->OnMoneyUpdated.Subscribe(this, &WorldRVController::HandleMoneyUpdate);
    if (_loaderCapactyVisible) {
        auto* e = engine::Engine::TryCurrent();
        auto* loader = e ? e->FindObjectOfType<VehicleEngine::VehicleLoader>(true) : nullptr;
        if (loader)
            if (auto* collector = loader->GetComponentInChildren<VehicleEngine::VehicleCollector>(true)) {
                _loaderCollector = collector;
                WatchCollector(true);
            }
    }
    if (_inventoryVisible)
        if (auto* inventory = InventorySystem::InventoryManager::Instance())
            inventory->OnUpdated.Subscribe(this, &WorldRVController::HandleInventoryUpdate);
    if (_planterVisible)
        if (auto* planter = VehiclePlanterChangerPoint::Instance())
            planter->OnVehicleChanged.Subscribe(this, &WorldRVController::HandleVehicleUpdate);
    if (_harvesterScaleVisibility)
        if (auto* dock = VehicleChangerPoint::Instance())
            dock->OnVehicleChanged.Subscribe(this, &WorldRVController::HandleVehicleScaleVisibility);
}

// The order of the branches is a priority: rhythm, stock, day, then the plain start flag. The
// remaining modes begin from _startVisible and wait for their first event.
void WorldRVController::Start() {
    if (disabled_) return;
    if (_notAlwaysVisible) {
        if (_startVisible)
            SetVisible();
        else
            SetHidden();
    } else if (_inventoryVisible) {
        InventoryRule();
    } else if (_dayVisible) {
        // Goes through the day handler rather than DayRule, so a spot that also has _resetOnDay
        // re-arms its offer here; ResetRV then ends in DayRule.
        HandleNextDay();
    } else {
        SetIsVisible(_startVisible);
    }
    if (IEditableWorldRV* offer = Offer()) {
        // The three overrides share one UpdateReward call, and the offer isn't told which kind it
        // gets. OnSetRewardValueChanged keeps at most one flag set, so normally one call is made.
        if (_setRewardAmount) offer->UpdateReward(_rewardAmount);
        if (_setRewardSeconds) offer->UpdateReward(_rewardSeconds);
        if (_setRewardPercent) offer->UpdateReward(_rewardPercent);
    }
}

// Unsubscribes without looking at the mode flags, so a flag changed after Awake can't leave a
// handler bound to a destroyed spot.
void WorldRVController::OnDestroy() {
    if (PlayerStats* stats = PlayerStats::Instance()) {
        stats->OnLevelUpdated.UnsubscribeAll(this);
        stats->OnMoneyUpdated.UnsubscribeAll(this);
    }
    if (auto* tasks = TaskSystem::LevelTaskManager::Instance()) tasks->OnLevelTaskChanged.UnsubscribeAll(this);
    if (auto* days = DaySystem::DayManager::Instance()) days->OnNextDay.UnsubscribeAll(this);
    if (TreeSystem::Forest* f = _forest.Get()) f->OnFinished.UnsubscribeAll(this);
    if (TreeSystem::TreeArea* a = _treeArea.Get()) a->OnCleared.UnsubscribeAll(this);
    WatchCollector(false);
    if (auto* inventory = InventorySystem::InventoryManager::Instance()) inventory->OnUpdated.UnsubscribeAll(this);
    if (auto* planter = VehiclePlanterChangerPoint::Instance()) planter->OnVehicleChanged.UnsubscribeAll(this);
    if (auto* dock = VehicleChangerPoint::Instance()) dock->OnVehicleChanged.UnsubscribeAll(this);
}

// SetVisible and SetHidden schedule each other, which makes the rhythm endless: intervals of 30
// and 60 give 30 shown, then 60 hidden. The next step is scheduled even when the level threshold
// refuses the show, so the offer can still appear in a later round.
void WorldRVController::SetVisible() {
    SetIsVisible(true);
    Invoke(&WorldRVController::SetHidden, _visibleInterval);
}

void WorldRVController::SetHidden() {
    SetIsVisible(false);
    Invoke(&WorldRVController::SetVisible, _hiddenInterval);
}

// One matching interval is enough. The upper bound is excluded, so show 3 and hide 5 cover indexes
// 3 and 4. An empty list hides the offer, and a missing task manager counts as index 0.
void WorldRVController::TaskRule() {
    auto* tasks = TaskSystem::LevelTaskManager::Instance();
    const int index = tasks ? tasks->TaskStatIndex : 0;
    for (LevelInterval& i : _levelIntervals)
        if (i.ShouldBeVisible(index)) {
            SetIsVisible(true);
            return;
        }
    SetIsVisible(false);
}

void WorldRVController::DayRule() {
    auto* days = DaySystem::DayManager::Instance();
    // A missing day manager counts as day 1, so a window of 1 to 3 would show and one of 2 to 4
    // would not.
    const int day = days ? days->CurrentDay() : 1;
    for (DayInterval& i : _dayIntervals)
        if (i.ShouldBeVisible(day)) {
            SetIsVisible(true);
            return;
        }
    SetIsVisible(false);
}

// Shows at once, but leaving the windows hides only after kMoneyHideDelay.
void WorldRVController::MoneyRule(int money) {
    for (MoneyInterval& i : _moneyIntervals)
        if (i.ShouldBeVisible(money)) {
            SetIsVisible(true);
            return;
        }
    // Untagged on purpose: a show in between doesn't withdraw it; the next wallet change decides again.
    if (Timer* timer = SharedTimer()) timer->Add(this, [this] { SetIsVisible(false); }, kMoneyHideDelay);
}

// A loader that isn't full hides the offer at once; a full one shows it for kLoaderHideDelay. The
// pending hide is dismissed before a new one is added, so each update while full restarts the
// wait: full at 0 and updated at 40, the offer hides at 100, not at 60.
void WorldRVController::LoaderRule() {
    VehicleEngine::VehicleCollector* collector = _loaderCollector.Get();
    if (!collector) return;
    if (!collector->IsFull()) {
        SetIsVisible(false);
        return;
    }
    SetIsVisible(true);
    if (Timer* timer = SharedTimer()) {
        timer->Dismiss(LoaderHideTag());
        timer->Add(this, [this] { SetIsVisible(false); }, kLoaderHideDelay, false, LoaderHideTag());
    }
}

void WorldRVController::InventoryRule() {
    auto* inventory = InventorySystem::InventoryManager::Instance();
    if (!inventory) return;
    const int count = inventory->GetResourceCount(_targetResource);
    // This value leaves the visibility as it is instead of being tested against the intervals.
    if (count == std::numeric_limits<int>::max()) return;
    for (AmountInterval& i : _inventoryIntervals)
        if (i.ShouldBeVisible(count)) {
            SetIsVisible(true);
            return;
        }
    SetIsVisible(false);
}

// Unsubscribes even when about to subscribe. ResetRV can ask for watching while it is already on,
// and a second subscription would run the rule twice per update.
void WorldRVController::WatchCollector(bool watch) {
    VehicleEngine::VehicleCollector* collector = _loaderCollector.Get();
    if (!collector) return;
    collector->OnUpdated.UnsubscribeAll(this);
    if (watch) collector->OnUpdated.Subscribe(this, &WorldRVController::HandleLoaderCollectorUpdate);
}

// Runs the current mode's rule again, since a show refused earlier may now pass the threshold.
// Modes not listed here wait for their own next event.
void WorldRVController::HandleLevelUpdate() {
    if (_taskVisible) {
        TaskRule();
    } else if (_dayVisible) {
        DayRule();
    } else if (_moneyVisible) {
        PlayerStats* stats = PlayerStats::Instance();
        MoneyRule(stats ? stats->CurrentMoney() : 0);
    } else if (_loaderCapactyVisible) {
        LoaderRule();
    }
}

void WorldRVController::HandleLevelTaskChanged(TaskSystem::LevelTaskStatEvent*) { TaskRule(); }

// The first match wins: in the forest and tree-area modes a new day only hides, even with
// _resetOnDay set. The reset branch needs no DayRule of its own, because ResetRV runs it when
// _dayVisible is set.
void WorldRVController::HandleNextDay() {
    if (_forestVisible || _treeAreaVisible) {
        SetIsVisible(false);
    } else if (_resetOnDay) {
        ResetRV();
    } else if (_dayVisible) {
        DayRule();
    }
}

void WorldRVController::HandleForestFinished(float) { SetIsVisible(true); }
void WorldRVController::HandleTreeAreaCleared() { SetIsVisible(true); }
void WorldRVController::HandleMoneyUpdate(int money) { MoneyRule(money); }
void WorldRVController::HandleLoaderCollectorUpdate() { LoaderRule(); }

// A null piece passes the filter and has the stock counted again.
void WorldRVController::HandleInventoryUpdate(Resource* piece) {
    // The register raises for every type; only ours can change the rule's answer.
    if (piece && piece->Type() != _targetResource) return;
    InventoryRule();
}

void WorldRVController::HandleVehicleUpdate(VehiclePawn* pawn, float) {
    SetIsVisible(pawn && pawn->type == VehicleType::Planter);
}

// Scales the spot itself, and with it the offer spawned as its child, instead of calling
// SetIsVisible. This lets it combine with any mode without touching _isVisible.
void WorldRVController::HandleVehicleScaleVisibility(VehiclePawn* pawn, float) {
    const bool harvester = pawn && pawn->type == VehicleType::Harvester;
    transform()->SetLocalScale(harvester ? engine::Vector3(0, 0, 0) : engine::Vector3(1, 1, 1));
}

// A reset time of 0 means no timed re-arm. Otherwise the collector goes unwatched until ResetRV,
// so its updates can't show the used offer during the wait.
void WorldRVController::RVUsed() {
    if (_resetTime == 0) return;
    if (_loaderCapactyVisible) WatchCollector(false);
    Invoke(&WorldRVController::ResetRV, _resetTime);
}

// The offer is re-armed before its visibility is decided. Loader mode reads IsFull directly and
// starts no hide timer; task and day modes run their rules. The other modes keep the visibility
// they had.
void WorldRVController::ResetRV() {
    if (disabled_) return;
    if (IEditableWorldRV* offer = Offer()) offer->ResetRV();
    if (_loaderCapactyVisible)
        if (VehicleEngine::VehicleCollector* collector = _loaderCollector.Get()) {
            WatchCollector(true);
            SetIsVisible(collector->IsFull());
        }
    if (_taskVisible) TaskRule();
    if (_dayVisible) DayRule();
}

// The array order decides which flag survives: with _dayVisible and _moneyVisible both set, the
// day stays and the money flag is cleared. _resetOnDay and _harvesterScaleVisibility are left out
// because they work alongside a mode.
void WorldRVController::OnSetVisibilityValueChanged() {
    bool* flags[] = {&_notAlwaysVisible, &_taskVisible,          &_dayVisible,
                     &_forestVisible,    &_treeAreaVisible,      &_moneyVisible,
                     &_loaderCapactyVisible, &_inventoryVisible, &_planterVisible};
    bool kept = false;
    for (bool* f : flags) {
        if (*f && !kept)
            kept = true;
        else
            *f = false;
    }
}

// Amount goes before seconds, and seconds before percent.
void WorldRVController::OnSetRewardValueChanged() {
    bool* flags[] = {&_setRewardAmount, &_setRewardSeconds, &_setRewardPercent};
    bool kept = false;
    for (bool* f : flags) {
        if (*f && !kept)
            kept = true;
        else
            *f = false;
    }
}
