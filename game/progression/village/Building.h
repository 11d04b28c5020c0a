#pragma once
// A house's construction site: planks from the loader and the resaw forklift raise its count,
// pop in the model's pieces and fill the bar on its floor; at the full count the finished
// model rises, gears fly and confetti plays.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/physics/Collider.h"
#include "engine/ui/Graphic.h"
#include "game/progression/village/BuildingSlot_Data.h"
#include "game/progression/village/BuildingStats.h"
#include "game/progression/village/FXController.h"
#include "game/world/items/InteractionController.h"
#include "game/world/items/TriggerBox.h"
#include "game/world/vehicles/VehicleLoader.h"

class BuildingPart : public engine::Component {
public:
    static void Describe(engine::TypeBuilder<BuildingPart>&) {}
    // Pops in (from scale 0) unless already shown.
    void Show();
    void Hide();
};

class BuildingPreview : public engine::Component {
public:
    static void Describe(engine::TypeBuilder<BuildingPreview>&) {}
    void Hide();
};

namespace BuildingSystem {

class BuildingAgent;

namespace UI {
// The bar on the site's floor.
class BuildingBottomUI : public engine::Component {
public:
    engine::Ref<engine::Image> fill;
    engine::Ref<engine::Text> amountText;

    static void Describe(engine::TypeBuilder<BuildingBottomUI>& t) {
        t.Field("fill", &BuildingBottomUI::fill).Field("amountText", &BuildingBottomUI::amountText);
    }
    void SetContent(int value, int maxValue);
};
}  // namespace UI

class Building : public engine::Component {
public:
    static constexpr const char* kCompletedSound = "HouseCompleted";

    engine::Event<> OnUpdated;
    // True when the forklift's plank finished the house.
    engine::Event<bool> OnCompleted;

    engine::Ref<engine::Transform> border;
    engine::Ref<engine::Transform> visual;
    engine::Ref<engine::Transform> combine;
    engine::Ref<engine::Transform> floor;
    engine::Ref<engine::Transform> hud;
    engine::Ref<engine::Transform> dropPoint;
    engine::Ref<InteractionController> interaction;
    engine::Ref<TriggerBox> triggerBox;
    engine::Ref<UI::BuildingBottomUI> bottomUI;
    std::shared_ptr<Building_Data> data;
    engine::Ref<VehicleEngine::VehicleLoader> vehicleLoader;
    engine::Ref<engine::Component> agent;  // a BuildingAgent
    BuildingStats stats;
    bool dropping = false;
    bool agentDropping = false;
    engine::Ref<FXController> _fxController;
    std::vector<engine::Ref<engine::Transform>> returnPath;
    std::vector<engine::Ref<BuildingPreview>> previews;
    std::vector<engine::Ref<BuildingPart>> parts;

    static void Describe(engine::TypeBuilder<Building>& t) {
        t.Field("border", &Building::border)
            .Field("visual", &Building::visual)
            .Field("combine", &Building::combine)
            .Field("floor", &Building::floor)
            .Field("hud", &Building::hud)
            .Field("dropPoint", &Building::dropPoint);
    }

    engine::Transform* TargetPoint() const { return floor.Get(); }
    int ProcessMax() const { return stats.ResourceAmount; }
    int ProcessValue() const { return data ? data->ItemAmount() : 0; }
    const std::string& Id() const { return stats.Id; }
    bool IsCompleted() const { return data && data->IsCompleted(); }
    // Enough planks in for the finish-now video.
    bool IsFinishProcess() const;

    virtual void Init(const std::string& id, const BuildingStats& buildingStats, bool generate,
                      const std::vector<engine::Ref<engine::Transform>>& path);
    virtual void FocusBuilding();
    virtual void DefocusBuilding();

    void TriggerEvent(bool enter, engine::Collider* other);
    void Dropping();
    void Complete();
    void SetStats(const BuildingStats& s) { stats = s; }
    // Sends the site away: up, smaller, a dust blast, then gone. A rented house also sends its
    // card to the village button (and a special one shows the village for a while).
    void Cancel(std::function<void()> callback, bool isForklift, bool rented = true);
    void Sell() {}
    void ArrangeModelChange(float ratio);

    void Awake() override;
    void Update() override;

private:
    BuildingAgent* Agent() const;
    // One plank given: counted, and the house finished at the full count.
    void Delivered(bool byAgent);
    void Landed(Resource* piece);
    void SendAgentBack();
    void ShowFinished(bool finished);

    bool completing_ = false;
};

}  // namespace BuildingSystem
