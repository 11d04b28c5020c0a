#pragma once
// The upgrade centre: a stand-still zone in the yard. The loader is parked on its slot, a
// camera frames the chosen vehicle and the upgrade screen opens; the centre charges, applies
// and reports each bought level, grants a level per rewarded video, and lights its badge
// while a harvester or loader upgrade is affordable.
#include "engine/physics/Collider.h"
#include "game/ads/AdManager.h"
#include "game/world/items/InteractionController.h"
#include "game/world/vehicles/VehicleUpgrade.h"
#include "game/world/vehicles/ui/UpgradeUI.h"

class UpgradeCenter : public engine::Component {
public:
    using Line = VehicleEngine::VehicleUpgrade::UpgradeEvent;

    engine::Event<Line*> OnUpgraded;

    engine::Ref<engine::GameObject> notification;
    engine::Ref<engine::Transform> slot;
    engine::Ref<InteractionController> interaction;
    engine::Ref<UpgradeUI> ui;
    engine::Ref<VehicleEngine::VehicleUpgrade> harvesterVehicle, loaderVehicle, forkliftVehicle, autoHarvesterVehicle;
    engine::Ref<VehicleEngine::VehicleUpgrade> currentVehicle;
    bool isOpen = false;

    static void Describe(engine::TypeBuilder<UpgradeCenter>& t) {
        t.Field("notification", &UpgradeCenter::notification)
            .Field("slot", &UpgradeCenter::slot)
            .Field("forkliftVehicle", &UpgradeCenter::forkliftVehicle)
            .Field("autoHarvesterVehicle", &UpgradeCenter::autoHarvesterVehicle);
    }

    void Open();
    void Close();
    void SelectVehicle(int index);
    void UpgradeEvent(Line* line, bool isFree);
    void HandleRewardedAd(AdType adType, const Monetization::AdValues& values);
    void CheckUpgrade(int = 0);
    void InitVehicle();
    engine::Transform* GetVehicleTranform(VehicleType type) const;
    void ProcessUpgradeTask(VehicleEngine::UpgradeType type);
    void SetForkliftVehicleUpgrade(VehicleEngine::VehicleUpgrade* upgrade);
    void SetAutoHarvesterVehicleUpgrade(VehicleEngine::VehicleUpgrade* upgrade);

    void Awake() override;
    void Start() override;
    void OnDestroy() override;
    void OnTriggerEnter(engine::Collider* other) override;
    void OnTriggerExit(engine::Collider* other) override;

private:
    // The vehicle of a tab, or null when the scene has none (its tab is not offered).
    VehicleEngine::VehicleUpgrade* TabVehicle(int index);
    VehicleEngine::VehicleUpgrade* FindVehicle(VehicleType type) const;
    void RefreshTabs();
    void ShowVehicleCamera();
    // Sound, analytics, tasks and the screen after a level rose on `line`.
    void AfterUpgrade(Line* line, const std::string& designPrefix);
    void ListenToScreen(bool on);
};
