#pragma once
// The rent register: the houses rented so far (every map), each map's income per period and
// the rent waiting to be collected. While the game runs, every income period adds one period's
// income to every map's waiting rent.
#include <memory>
#include <string>
#include <vector>

#include "game/foundation/Singleton.h"
#include "game/progression/tutorial/TutorialManager.h"
#include "game/progression/village/BuildingStats.h"
#include "game/progression/village/RentManager_Data.h"

class VillageBuilding;

namespace BuildingSystem::Office {

class RentManager : public Singleton<RentManager> {
public:
    static constexpr const char* kAccrualStep = "ReturnToFactory";
    // Before the village, which reads the waiting rent when it wakes.
    static constexpr int kExecutionOrder = -1;

    // The rent now waiting on the current map: at each period, after "ReturnToFactory", 0 after
    // a collection.
    engine::Event<int> OnRenting;
    // "AddRent" after a house is rented, "AddSlot" after a rent slot is added.
    engine::Event<const std::string&> OnUpdated;
    // Every frame of accrual: the elapsed share of the period.
    engine::Event<float> OnUpdateRentManager;

    std::string id = "RentManager";
    std::shared_ptr<RentManager_Data> data;
    float targetTime = 60;
    std::vector<std::shared_ptr<BuildingStats>> Buildings;
    bool initialized = false;

    static void Describe(engine::TypeBuilder<RentManager>& t) { t.Field("id", &RentManager::id); }

    int Slot() const;
    float Timer() const { return data ? data->Timer() : 0.0f; }

    bool AddRent(const std::string& buildingId);
    int CollectRent(int mapIndex);
    // -1 (logged) for a map outside the list.
    int GetRent(int mapIndex) const;
    int GetSpecialRent(int mapIndex) const;
    // 0 for a map outside the list.
    int GetIncome(int mapIndex) const;
    int GetSpecialIncome(int mapIndex) const;
    void AddSlot();
    bool CheckBuildingIsRent(const std::string& buildingId) const;

    void TutorialHandler(TutorialManager::TutorialStep& step);
    void IncomeUpdatedHandler(VillageBuilding* building);

    void Awake() override;
    void Start() override;
    void Update() override;

private:
    bool Accrues() const;
    // One period's income of every map added to its waiting rent.
    void PayPeriod();
    int MapCount() const;
    int CurrentRent() const;
    void ListenToVillage();
};

}  // namespace BuildingSystem::Office
