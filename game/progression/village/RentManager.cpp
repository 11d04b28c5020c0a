/*
 * Turns rented houses into waiting rent, keeping the amounts in a saved record and the matching
 * building rows in memory. Awake loads the record and must come first, since the later steps read
 * it; Start then hooks the tutorial and joins the village's upgrade event once loading is idle.
 * Update advances the timer and pays every map at the end of a period. AddRent and
 * IncomeUpdatedHandler change what a period pays, and CollectRent empties what has gathered. Map
 * indexes count from 1 throughout.
 */
#include "game/progression/village/RentManager.h"

#include <cmath>

#include "engine/core/Time.h"
#include "game/foundation/AddressableManager.h"
#include "game/foundation/DataManager.h"
#include "game/foundation/GameConfig.h"
#include "game/progression/maps/MapManager.h"
#include "game/progression/maps/MapTransition.h"
#include "game/progression/village/VillageManager.h"

TY_REGISTER(BuildingSystem::Office::RentManager);

namespace BuildingSystem::Office {

namespace {
int CurrentMap() { return MapSystem::MapTransition::Current(); }

// Element map - 1, or `fallback` outside the list.
int At(const std::vector<int>& list, int mapIndex, int fallback) {
    // With three entries, map 3 reads element 2, while maps 0 and 4 get the fallback. The test
    // below 1 matters for map 0, which would pass the size test and then index before the start.
    if (mapIndex < 1 || static_cast<size_t>(mapIndex) > list.size()) return fallback;
    return list[static_cast<size_t>(mapIndex - 1)];
}
}  // namespace

void RentManager::Awake() {
    if (DataManager* dm = DataManager::Instance()) data = dm->GetData<RentManager_Data>(id);
    // Without a data manager or a stored record, a new record is used, so data is set once Awake
    // has run.
    if (!data) data = std::make_shared<RentManager_Data>(id);
    targetTime = RecordConfig().IncomePeriod;
    Buildings.clear();
    // Buildings is rebuilt from the saved ids. An id without a row is left in the record but takes
    // no part in income recounts or CheckBuildingIsRent.
    for (const std::string& buildingId : data->Buildings()) {
        if (auto row = RecordConfig().GetBuildingStats(buildingId)) Buildings.push_back(row);
        else engine::Log::Warning("RentManager '{}': rented house '{}' has no building row; skipped", id, buildingId);
    }
}

void RentManager::Start() {
    if (TutorialManager* tutorial = TutorialManager::Instance()) {
        tutorial->OnStepStarted.Subscribe(this, &RentManager::TutorialHandler);
        tutorial->OnStepCompleted.Subscribe(this, &RentManager::TutorialHandler);
    }
    AddressableManager* delivery = AddressableManager::Instance();
    if (!delivery || delivery->IsIdle()) {
        ListenToVillage();
        return;
    }
    // Only the end of loading matters here. The initialized test prevents a second village
    // subscription if Update has already seen the idle state.
    delivery->OnAddressableLoading.Subscribe(this, [this](bool loading) {
        if (loading || initialized) return;
        ListenToVillage();
        if (AddressableManager* d = AddressableManager::Instance()) d->OnAddressableLoading.UnsubscribeAll(this);
    });
}

void RentManager::ListenToVillage() {
    initialized = true;
    if (VillageManager* village = VillageManager::Instance())
        village->OnVillageBuildingUpgraded.Subscribe(this, &RentManager::IncomeUpdatedHandler);
}

// The record holds only the slots added to the configured default: 2 saved with a default of 3
// gives 5.
int RentManager::Slot() const { return (data ? data->Slot() : 0) + RecordConfig().DefaultRentSlot; }

int RentManager::MapCount() const {
    if (MapSystem::MapManager* maps = MapSystem::MapManager::Instance())
        if (maps->GetMapCount() > 0) return maps->GetMapCount();
    return data ? data->MapCount() : 0;
}

int RentManager::CurrentRent() const { return data ? At(data->Rents(), CurrentMap(), 0) : 0; }

// Accrual is judged by map 1's regular income whichever map is current; a missing entry counts as
// 0 and holds the timer still.
bool RentManager::Accrues() const {
    const TutorialManager* tutorial = TutorialManager::Instance();
    const bool stepDone = !tutorial || tutorial->EventIsCompleted(kAccrualStep);
    return stepDone && data && At(data->Incomes(), 1, 0) >= 1;
}

void RentManager::PayPeriod() {
    const int maps = MapCount();
    for (int m = 1; m <= maps; ++m) {
        // A map with no income entry adds 0, and AddMapRent lengthens the rent list where needed.
        data->AddMapRent(m, At(data->Incomes(), m, 0), false);
        data->AddMapRent(m, At(data->SpecialIncomes(), m, 0), true);
    }
}

void RentManager::Update() {
    // A map whose loads are all uncounted never announces their end: idle is enough.
    if (!initialized)
        if (AddressableManager* d = AddressableManager::Instance(); !d || d->IsIdle()) {
            if (d) d->OnAddressableLoading.UnsubscribeAll(this);
            ListenToVillage();
        }
    if (!Accrues()) return;
    data->SetTimer(data->Timer() + engine::Time::deltaTime());
    if (data->Timer() >= targetTime) {
        // The excess is dropped: with a period of 60, a timer at 60.3 restarts from 0, not 0.3,
        // and one frame pays at most one period.
        data->SetTimer(0);
        PayPeriod();
        OnRenting.Raise(CurrentRent());
    }
    OnUpdateRentManager.Raise(targetTime > 0 ? data->Timer() / targetTime : 0.0f);
}

// Subscribed to both the start and the completion of steps, so Completed() filters out the start.
// The payment is an extra one: the timer keeps its value and the running period goes on.
void RentManager::TutorialHandler(TutorialManager::TutorialStep& step) {
    if (step.Action != kAccrualStep || !step.Completed() || !data) return;
    PayPeriod();
    OnRenting.Raise(CurrentRent());
    OnUpdateRentManager.Raise(targetTime > 0 ? data->Timer() / targetTime : 0.0f);
}

bool RentManager::AddRent(const std::string& buildingId) {
    VillageManager* village = VillageManager::Instance();
    // The village must accept the house first; on refusal neither the incomes nor the rented list
    // change.
    if (!village || !village->AddVillageBuilding(buildingId)) return false;
    VillageBuilding* house = village->FindVillageBuilding(buildingId);
    // Fractions are cut per house, so 12.9 counts as 12, in step with the recount in
    // IncomeUpdatedHandler.
    const int income = house ? static_cast<int>(std::trunc(house->IncomeAmount())) : 0;
    if (!data) return false;
    data->AddMapIncome(CurrentMap(), income, false, house && house->IsSpecial());
    data->AddBuilding(buildingId);
    if (auto row = RecordConfig().GetBuildingStats(buildingId)) Buildings.push_back(row);
    // Raised last, so listeners already find the house in Buildings and its income in the record.
    OnUpdated.Raise("AddRent");
    return true;
}

// Ignores which house changed and recounts the current map from scratch, so repeated calls cannot
// add an income twice. Houses earning 12.9 and 7.6 give 12 + 7 = 19. Other maps keep their saved
// incomes.
void RentManager::IncomeUpdatedHandler(VillageBuilding*) {
    VillageManager* village = VillageManager::Instance();
    if (!village || !data) return;
    const int map = CurrentMap();
    int regular = 0, special = 0;
    for (const auto& row : Buildings) {
        if (!row || row->MapIndex != map) continue;
        VillageBuilding* house = village->FindVillageBuilding(row->Id);
        if (!house) continue;
        const int income = static_cast<int>(std::trunc(house->IncomeAmount()));
        (house->IsSpecial() ? special : regular) += income;
    }
    // The third argument makes this a replacement of the stored total, not an addition.
    data->AddMapIncome(map, regular, true, false);
    data->AddMapIncome(map, special, true, true);
}

int RentManager::CollectRent(int mapIndex) {
    if (!data || GetRent(mapIndex) <= 0) return 0;
    // Read before the removals below wipe it. The clamp stops the -1 of a missing special entry
    // from lowering the sum: 40 regular and 15 special return 55, 40 and -1 return 40. The caller
    // must credit the result, as the record no longer holds it.
    const int amount = GetRent(mapIndex) + std::max(0, GetSpecialRent(mapIndex));
    data->RemoveMapRent(mapIndex, false);
    data->RemoveMapRent(mapIndex, true);
    OnRenting.Raise(0);
    return amount;
}

int RentManager::GetRent(int mapIndex) const {
    if (!data) return 0;
    const auto& list = data->Rents();
    if (mapIndex < 1 || static_cast<size_t>(mapIndex) > list.size()) {
        engine::Log::Error("!!!!!!!!!!!!!map index: {} _-_ data rent count: {}", mapIndex, list.size());
        return -1;
    }
    return list[static_cast<size_t>(mapIndex - 1)];
}

int RentManager::GetSpecialRent(int mapIndex) const {
    if (!data) return 0;
    const auto& list = data->SpecialRents();
    if (mapIndex < 1 || static_cast<size_t>(mapIndex) > list.size()) {
        engine::Log::Error("!!!!!!!!!!!!!map index: {} _-_ data special rent count: {}", mapIndex, list.size());
        return -1;
    }
    return list[static_cast<size_t>(mapIndex - 1)];
}

int RentManager::GetIncome(int mapIndex) const { return data ? At(data->Incomes(), mapIndex, 0) : 0; }

int RentManager::GetSpecialIncome(int mapIndex) const { return data ? At(data->SpecialIncomes(), mapIndex, 0) : 0; }

void RentManager::AddSlot() {
    if (!data) return;
    data->SetSlot(data->Slot() + 1);
    OnUpdated.Raise("AddSlot");
}

bool RentManager::CheckBuildingIsRent(const std::string& buildingId) const {
    for (const auto& row : Buildings)
        if (row && row->Id == buildingId) return true;
    return false;
}

}  // namespace BuildingSystem::Office
