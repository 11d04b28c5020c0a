#pragma once
// The map's one construction plot. The office places a house on it; planks build it; a
// second after it is finished the rent manager rents it out and the plot is free again.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "game/progression/village/Building.h"
#include "game/progression/village/BuildingSlot_Data.h"
#include "game/progression/village/BuildingStats.h"

namespace BuildingSystem {

class BuildingSlot : public engine::Component {
public:
    static constexpr const char* kNoRentSlots = "No Rent Slots!";
    static constexpr const char* kDustBlast = "Prefabs/Effects/WhiteDustBlast";

    // What the slot shows changed: placed, a plank, finished, rented, cancelled, sold.
    engine::Event<> OnUpdated;
    // A departing house finished its departure and is gone.
    engine::Event<> OnAnimationsUpdated;

    std::string id;
    int requiredLevel = 0;
    int price = 0;
    engine::Ref<engine::Transform> emptyView;
    engine::Ref<engine::Transform> targetPoint;
    // The resaw forklift's route: first point at the resaw, last at the slot.
    std::vector<engine::Ref<engine::Transform>> path;
    engine::Ref<engine::GameObject> emptyRegular;
    engine::Ref<engine::GameObject> emptySpecial;
    std::shared_ptr<BuildingSlot_Data> data;
    engine::Ref<BuildingSystem::Building> Building;
    std::shared_ptr<BuildingStats> Stats;
    bool initialized = false;

    static void Describe(engine::TypeBuilder<BuildingSlot>& t) {
        t.Field("id", &BuildingSlot::id)
            .Field("requiredLevel", &BuildingSlot::requiredLevel)
            .Field("price", &BuildingSlot::price)
            .Field("emptyView", &BuildingSlot::emptyView)
            .Field("targetPoint", &BuildingSlot::targetPoint)
            .Field("path", &BuildingSlot::path)
            .Field("emptyRegular", &BuildingSlot::emptyRegular)
            .Field("emptySpecial", &BuildingSlot::emptySpecial);
        t.Method("Get", &BuildingSlot::Get);
    }

    const std::string& Id() const { return id; }
    int RequiredLevel() const { return requiredLevel; }
    int Price() const { return price; }
    bool NotEmpty() const { return data && data->NotEmpty(); }
    bool IsCompleted() const { return data && data->IsCompleted(); }
    engine::Transform* TargetPoint() const { return targetPoint.Get(); }
    const std::vector<engine::Ref<engine::Transform>>& GetPath() const { return path; }
    BuildingSystem::Building* Site() const { return Building.Get(); }

    void Init();
    void GenerateBuilding(const BuildingStats& stats);
    void Complete(bool isForklift);
    bool Rent(bool isForklift);
    void Cancel(bool isForklift);
    void Get();
    void Sell();
    void OnUpdate() { OnUpdated.Raise(); }

    void Awake() override;
    void Update() override;

private:
    // Sends the house away; `rented` houses fly their card to the village.
    void Depart(bool isForklift, bool rented);
    void ShowGround(bool special);
    void Listen(BuildingSystem::Building* site);
    void Unlisten();
    void RentLater(bool isForklift);
    BuildingSystem::Building* Place(bool generate);

    engine::SubscriptionId completedSub_ = 0;
    engine::SubscriptionId updatedSub_ = 0;
};

}  // namespace BuildingSystem
