#include "game/progression/village/VillageManager.h"

#include <algorithm>
#include <cmath>

#include "game/foundation/DataManager.h"
#include "game/foundation/GameConfig.h"
#include "game/progression/maps/MapTransition.h"
#include "game/progression/tasks/LevelTaskManager.h"

TY_REGISTER(VillageBuilding);
TY_REGISTER(VillageManager);

float VillageBuilding::IncomeAmount() const {
    const float rent = stats ? static_cast<float>(stats->RentPrice) : 0.0f;
    const int level = UpgradeLevel();
    if (level <= 0) return rent;
    return (static_cast<float>(level) * 0.05f) * rent + rent;
}

float VillageBuilding::IncomeAmountDifference() const {
    const float rent = stats ? static_cast<float>(stats->RentPrice) : 0.0f;
    const int level = UpgradeLevel();
    return level <= 0 ? 0.0f : (static_cast<float>(level) * 0.05f) * rent;
}

void VillageBuilding::Init(const std::string& villageId) {
    stats = RecordConfig().GetBuildingStats(targetStatsId);
    if (!stats) engine::Log::Error("VillageBuilding '{}': no building row '{}'", gameObject()->name(), targetStatsId);
    const std::string record = villageId + "_VillageBuilding_" + targetStatsId;
    if (DataManager* dm = DataManager::Instance()) data = dm->GetData<VillageBuilding_Data>(record);
    if (!data) data = std::make_shared<VillageBuilding_Data>(record);
    SetVisual(data->IsVisible());
    if (engine::Text* t = incomeText.Get())
        t->text = "$" + std::to_string(static_cast<int>(std::trunc(IncomeAmount())));
}

void VillageBuilding::AddToVillage() {
    if (data) data->SetIsVisible(true);
    SetVisual(true);
}

void VillageBuilding::SetVisual(bool value) {
    if (engine::GameObject* v = visual.Get()) v->SetActive(value);
}

void VillageManager::Awake() { InitData(); }

void VillageManager::InitData() {
    if (isInitilized) return;
    if (DataManager* dm = DataManager::Instance()) data = dm->GetData<VillageManager_Data>(id);
    if (!data) data = std::make_shared<VillageManager_Data>(id);
    villageStats = RecordConfig().GetVillageStats(MapSystem::MapTransition::Current());
    villageBuildings.clear();
    activeBuildings.clear();
    for (VillageBuilding* house : gameObject()->GetComponentsInChildren<VillageBuilding>(false)) villageBuildings.emplace_back(house);
    for (auto& h : villageBuildings)
        if (VillageBuilding* house = h.Get()) house->Init(id);
    for (auto& h : villageBuildings)
        if (VillageBuilding* house = h.Get(); house && house->IsVisible()) activeBuildings.push_back(h);
    isInitilized = true;
}

VillageBuilding* VillageManager::FindVillageBuilding(const std::string& buildingId) const {
    for (const auto& h : villageBuildings)
        if (VillageBuilding* house = h.Get(); house && house->targetStatsId == buildingId) return house;
    return nullptr;
}

bool VillageManager::AddVillageBuilding(const std::string& buildingId) {
    VillageBuilding* house = FindVillageBuilding(buildingId);
    if (!house || house->IsVisible()) return false;
    if (auto* tasks = TaskSystem::LevelTaskManager::Instance())
        tasks->Process(TaskType::FINISH_HOUSE, house->stats ? house->stats->Id : buildingId);
    house->AddToVillage();
    latestVillageBuilding = house;
    const bool listed = std::any_of(activeBuildings.begin(), activeBuildings.end(),
                                    [house](const engine::Ref<VillageBuilding>& r) { return r.Get() == house; });
    if (!listed) activeBuildings.emplace_back(house);
    return true;
}

std::vector<VillageBuilding*> VillageManager::GetAvailableBuildings() {
    InitData();
    std::vector<VillageBuilding*> result;
    for (const auto& h : villageBuildings) {
        VillageBuilding* house = h.Get();
        if (!house || std::find(result.begin(), result.end(), house) != result.end()) continue;
        const bool active = std::any_of(activeBuildings.begin(), activeBuildings.end(),
                                        [house](const engine::Ref<VillageBuilding>& r) { return r.Get() == house; });
        if (!active) result.push_back(house);
    }
    return result;
}

bool VillageManager::CheckSpecialIsLocked() const {
    for (const auto& h : villageBuildings)
        if (VillageBuilding* house = h.Get(); house && house->stats && !house->stats->IsSpecial && !house->IsVisible())
            return true;
    return false;
}

bool VillageManager::CheckSpecialCompleted(int mapIndex) const {
    for (const auto& h : villageBuildings)
        if (VillageBuilding* house = h.Get(); house && house->stats && house->stats->IsSpecial &&
                                              house->stats->MapIndex == mapIndex)
            return house->IsVisible();
    return false;
}
