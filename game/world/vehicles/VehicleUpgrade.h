#pragma once
// The upgrade lines of one vehicle: one per configuration row of its type, each with a saved
// level starting at 1. Buying a level raises it, bounces the vehicle and raises OnUpgraded, on
// which the vehicle's parts recompute their values.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/render/ParticleSystem.h"
#include "game/world/vehicles/BaseUpgradeEvent.h"
#include "game/world/vehicles/UpgradeEvent_Data.h"
#include "game/world/vehicles/VehiclePawn.h"

namespace VehicleEngine {

class VehicleUpgrade : public engine::Component {
public:
    // A vehicle line: the row and its saved level (save id "<Vehicle>_<UpgradeType>").
    class UpgradeEvent : public BaseUpgradeEvent {
    public:
        UpgradeEvent(std::shared_ptr<UpgradeStats> row, std::string id);

        std::shared_ptr<UpgradeEvent_Data> data;
        const std::string& Id() const { return id_; }

        // The row as a vehicle row; null for a row of another kind.
        UpgradeStats* Stat() const { return dynamic_cast<UpgradeStats*>(stats.get()); }
        int CurrentLevel() const override;
        bool IsMax() const override;
        bool Upgrade() override;
        int VisualLevel() const { return data ? data->VisualLevel() : 0; }
        // The step of the last leveled entry the current level has reached, else the row's step.
        float LeveledAmountOfIncresase() const;
        // True exactly at a milestone's level (and stores which milestone it is).
        bool IsVisualUpgradeTime();
        // The last milestone at or below the current level, or null.
        const VisualUpgradeData* GetLastVisualUpgrade() const;

        // What the next level costs: a flat price for gear rows and the repair, otherwise the
        // price times the level held now.
        int NextPrice() const;
        bool UseMoney() const { return Stat() && Stat()->UseMoney; }

    private:
        std::string id_;
    };

    // A line whose purchases since the last day change are counted apart ("Resetable_" + id):
    // its bought level keeps rising (up to 999) while the resetable level returns to 1 each day.
    class ResetableUpgradeEvent : public UpgradeEvent {
    public:
        ResetableUpgradeEvent(std::shared_ptr<UpgradeStats> row, std::string id);

        std::shared_ptr<ResetableUpgradeEvent_Data> _resetableData;

        int ResetableLevel() const { return _resetableData ? _resetableData->ResetableLevel() : 1; }
        bool Upgrade() override;
        void ResetUpgrade();
        void HandleNextDay() { ResetUpgrade(); }

    private:
        engine::Subscription nextDay_;
    };

    engine::Event<UpgradeEvent*> OnUpgraded;

    engine::Ref<engine::Transform> visual;  // scaled by the bounce
    engine::Ref<engine::Transform> root;    // shaken by the bounce
    engine::Ref<engine::ParticleSystem> upgradeEffect;
    VehicleType type = VehicleType::Loader;  // used only without a pawn
    engine::Ref<VehiclePawn> pawn;
    std::vector<std::shared_ptr<UpgradeEvent>> Events;
    ResetableUpgradeEvent* _resetableUpgrade = nullptr;

    static void Describe(engine::TypeBuilder<VehicleUpgrade>& t) {
        t.Field("visual", &VehicleUpgrade::visual)
            .Field("root", &VehicleUpgrade::root)
            .Field("upgradeEffect", &VehicleUpgrade::upgradeEffect)
            .Field("vehicleType", &VehicleUpgrade::type);  // "type" names the component
    }

    // The pawn's type when there is one, else the editor value.
    VehicleType Type() const;
    UpgradeEvent* FindEvent(UpgradeType upgradeType) const;
    // Raises one level of that line: false, with nothing else happening, for a type this
    // vehicle has no row of or a line at its maximum. Charges nothing.
    bool Upgrade(UpgradeType upgradeType);
    // Buys one level: charges the line's price first (nothing when isFree) and raises the level
    // only when the charge went through; a refused charge changes nothing.
    bool Purchase(UpgradeType upgradeType, bool isFree = false);
    // Some money-priced line is affordable (maximum level not considered).
    bool CheckUpgrade() const;

    // Builds the lines from the configuration (done at creation).
    void BuildEvents();

    void Awake() override;

private:
    void Bounce();
};

}  // namespace VehicleEngine

using VehicleEngine::VehicleUpgrade;
