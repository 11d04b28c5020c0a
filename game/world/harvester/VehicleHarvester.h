#pragma once
// The saw crane in the dock: drives along its track to the tree area, turns and pushes its saw
// carrier under the cockpit joystick, keeps the blade's heat, wear and broken state, and relays
// the harvester powers to the trees, the blades and the cockpit.
#include <functional>
#include <memory>

#include "engine/render/ParticleSystem.h"
#include "engine/ui/Joystick.h"
#include "game/ads/AdManager.h"
#include "game/progression/tutorial/TutorialManager.h"
#include "game/world/harvester/HarvesterVisual.h"
#include "game/world/vehicles/PowerEvent.h"
#include "game/world/vehicles/VehicleHarvester_Data.h"
#include "game/world/vehicles/VehiclePawn.h"
#include "game/world/vehicles/VehicleUpgrade.h"

namespace TreeSystem {
class Forest;
}

namespace VehicleEngine {
class VehicleBlade;
class VehiclePowerUp;

class VehicleHarvester : public VehiclePawn {
public:
    static constexpr float kRestReach = 6.025f;
    static constexpr float kParkZ = 6.5f;

    engine::Event<float, float> OnCooldown;            // heat, durability
    engine::Event<bool> OnRepaired;                    // true: broke, false: repaired
    engine::Event<> OnUsed;                            // overheated without breaking
    engine::Event<PowerEvent&, bool, bool> OnPowerUp;  // event, isExtended, isPermanent

    engine::Ref<engine::Transform> target;  // the saw carrier; its local z is the reach
    engine::Ref<engine::Transform> pivot;   // shakes while a tree resists
    engine::Ref<engine::Transform> cameraTarget;
    engine::Ref<HarvesterVisual> normalVisual;
    engine::Ref<HarvesterVisual> powerUpMegaBladeVisual;
    engine::Ref<HarvesterVisual> powerUpNoCooldownVisual;
    engine::Ref<HarvesterVisual> powerUpBoomerangVisual;
    engine::Ref<engine::ParticleSystem> repairEffect;
    engine::Ref<engine::DynamicJoystick> joystick;
    std::shared_ptr<VehicleHarvester_Data> data;
    engine::Ref<VehicleUpgrade> upgrade;
    engine::Ref<VehiclePowerUp> powerUp;
    engine::Vector2 limitAngle{-60, 60};
    float durability = 1;
    float strength = 0;
    float power = 1;
    float speed = 1;
    float cooldownResetTime = 1;
    float cooldownPercent = 0.5f;
    bool used = false;
    bool moving = false;
    bool isRewarded = false;
    bool notUsed = true;
    bool IsPowerBoomerang = false;
    bool IsPowerNoCooldown = false;
    bool IsPowerMegaBlade = false;
    bool isFirstUse = false;
    float secondCounter = 0;

    static void Describe(engine::TypeBuilder<VehicleHarvester>& t) {
        DescribePawn(t);
        t.Field("target", &VehicleHarvester::target)
            .Field("pivot", &VehicleHarvester::pivot)
            .Field("cameraTarget", &VehicleHarvester::cameraTarget)
            .Field("normalVisual", &VehicleHarvester::normalVisual)
            .Field("powerUpMegaBladeVisual", &VehicleHarvester::powerUpMegaBladeVisual)
            .Field("powerUpNoCooldownVisual", &VehicleHarvester::powerUpNoCooldownVisual)
            .Field("powerUpBoomerangVisual", &VehicleHarvester::powerUpBoomerangVisual)
            .Field("repairEffect", &VehicleHarvester::repairEffect)
            .Method("Cooldown", &VehicleHarvester::Cooldown);
    }

    bool IsUsed() const { return used; }
    bool NotUsed() const { return notUsed; }
    bool IsMoving() const { return moving; }
    engine::Transform* CameraTarget() const { return cameraTarget.Get(); }
    engine::Transform* Target() const { return target.Get(); }
    float Durability() const { return durability; }
    bool IsRepairNeed() const { return data && data->BeRepaired(); }
    VehiclePowerUp* HarvesterPowerUp() const;
    float CurrentCooldown() const { return data ? data->Cooldown() : 0.0f; }
    bool IsPower() const { return IsPowerBoomerang || IsPowerNoCooldown || IsPowerMegaBlade; }
    float Power() const;
    // The durability bonus of the cooldown reward, kept apart from the upgraded value.
    float RewardBonus() const { return rewardBonus_; }

    void Move(engine::Vector2 move) override;
    void MoveTarget(float targetZ, float duration);
    void MoveStart(float duration, std::function<void()> callback);
    void ResetCooldown();
    void Repair();
    void Break();
    void Shake(float power);
    void CancelShake();
    void Cooldown();

    // Handlers.
    void InitUpgrades();
    void UpgradeEvent(VehicleUpgrade::UpgradeEvent* event);
    void PowerUpEvent(PowerEvent& event, bool isActive, bool isExtended, bool isPermanent);
    void CuttingEvent(bool enter, bool treeCompleted);
    void UsedEvent(float amount);
    void AreaEvent(float z);
    void NextDay();
    void BladeChangedEvent(VehicleBlade* blade);
    void VehicleChangedEvent(VehiclePawn* pawn, float delay);
    void TutorialEvent(TutorialManager::TutorialStep& step);
    void OnCooldownReward(AdType type, const Monetization::AdValues& values);
    void OnCooldownRewardReset(AdType type, const Monetization::AdValues& values);

    // Every blade the four heads carry now (missing ones skipped).
    std::vector<VehicleBlade*> Blades() const;
    // The player drives the harvester this frame (the cockpit feeds its joystick).
    bool IsPlayerPawn() const;

    void Awake() override;
    void Start() override;
    void Update() override;
    void LateUpdate() override;
    void OnDestroy() override;

private:
    void OverheatCheck();
    void SetHeat(float heat);
    void SetSawSpeedAll(float halfTurn);
    void FullCooldown();
    void ClearJoystick();
    void RaiseMoving(bool value);
    void BindForest();
    VehicleBlade* NormalBlade() const;

    float rewardBonus_ = 0;
    long lastMoveFrame_ = -1;
    engine::Ref<TreeSystem::Forest> areaForest_;
    engine::SubscriptionId areaSub_ = 0;
    engine::Ref<VehicleBlade> boundBlade_;
};

}  // namespace VehicleEngine
