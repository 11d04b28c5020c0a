#pragma once
// The game's one tuning asset: starting values of the player, the day cycle, the vehicles,
// the forests, the mill, the ship orders, the village and the skins, and the tables from which
// maps, resources, seeds, tasks, upgrades, buildings, villages, orders and skins are built.
// Carried as content/config/GameConfig.json, read field by field and validated at load.
//
// Rows are shared: every table except ResourceStats holds its rows behind shared pointers and
// the lookups hand out those same objects, so a component that keeps a row (a power-up timer,
// an upgrade row whose step a remote value overrides) shares it with every other reader, and
// the row stays alive as long as anyone keeps it. ResourceStats rows are values, copied on read.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/FieldCodecs.h"
#include "game/mill/machines/FurnitureStats.h"
#include "game/mill/machines/MachineStats.h"
#include "game/mill/orders/OrderData.h"
#include "game/progression/maps/MapStats.h"
#include "game/progression/tasks/TaskData.h"
#include "game/progression/village/BuildingStats.h"
#include "game/progression/village/VillageStats.h"
#include "game/world/forest/SeedStats.h"
#include "game/world/items/ResourceStats.h"
#include "game/world/vehicles/CustomizableStats.h"
#include "game/world/vehicles/PowerEvent.h"
#include "game/world/vehicles/UpgradeStats.h"

// How forest power-up drops are timed.
enum class PowerUpMethod : int { Rule_1 = 0, Rule_2 = 1, Rule_3 = 2 };

TY_ENUM(PowerUpMethod, {PowerUpMethod::Rule_1, "Rule_1"}, {PowerUpMethod::Rule_2, "Rule_2"},
        {PowerUpMethod::Rule_3, "Rule_3"});

class GameConfig {
public:
    template <typename T>
    using Table = std::vector<std::shared_ptr<T>>;

    // Data Settings
    std::string SaveLocation;  // save file name, without ".es3"
    bool IsDebugMode = false;
    bool DataClose = false;  // nothing is written to disk
    // Onboarding Settings
    bool TutorialClose = false;
    // Map Settings
    Table<MapSystem::MapStats> MapStats;
    // Day Settings
    int DefaultDay = 1;
    int RefreshDay = 3;  // the cycle day runs 1 .. RefreshDay, then wraps to RefreshDay - 2
    int RewardMoney = 0;
    // Player Stats
    int DefaultMoney = 0;
    int DefaultGear = 0;
    int DefaultLevel = 1;
    int DefaultTaskIndex = 0;
    int BaseRequiredExperience = 0;  // the next level needs this times the level
    int BaseRewardMoney = 0;
    int BaseRewardGear = 0;
    // Forest Settings
    ::PowerUpMethod PowerUpMethod = ::PowerUpMethod::Rule_1;
    float PowerupGenerateTime = 0;
    Table<SeedStats> Seeds;
    // Resource Settings
    std::vector<::ResourceStats> ResourceStats;
    // Furniture Settings
    Table<CarpenterSystem::FurnitureStats> FurnitureStats;
    // Loader Vehicle
    float DefaultLoaderSpeed = 0;
    bool TakeTrailer = false;
    float TrailerRVTime = 0;
    float TrailerRVTimeExtension = 0;
    float MaxCapacityRVTimeExtension = 0;
    bool LoaderCapacityUnlimited = false;
    int LoaderCapacity = 0;
    Table<UpgradeStats> LoaderUpgradeStats;
    // Harvester Vehicle
    float DefaultDurability = 0;
    float DefaultBladePower = 0;
    int DefaultBladeStrength = 0;
    float MovementSpeed = 0;
    float CooldownResetTime = 0;
    float CooldownPercent = 0;
    engine::Vector2 HarvesterLimitAngle{0, 0};  // yaw limits in degrees: x lowest, y highest
    float CuttingTime = 0;
    float BigTreePowerMultiplier = 0;
    bool ReplaceBladeOff = false;
    Table<UpgradeStats> HarvesterUpgradeStats;
    // AutoHarvester Vehicle
    float DefaultAutoHarvesterSpeed = 0;
    float AutoCutTime = 0;
    float AutoCutTimeRewarded = 0;
    float PermanentCutTime = 0;
    Table<UpgradeStats> AutoHarvesterUpgradeStats;
    // Planter Vehicle
    float DefaultPlanterSpeed = 0;
    // Truck Vehicle
    bool TruckCapacityUnlimited = false;
    int TruckCapacity = 0;
    // Forklift Vehicle
    float ForkliftMaxEnergy = 0;
    float ForkliftBaseSpeed = 0;
    int ForkliftCapacity = 0;
    float ForkliftEnergyUsage = 0;
    Table<UpgradeStats> ForkliftUpgradeStats;
    // Task Settings
    Table<DailyTaskData> DailyTaskStats;
    Table<LevelTaskData> LevelTaskStats;
    // Ship Delivery
    float ShipMovementAnimationDuration = 0;
    int OrderResourcePriceMoneyMultiplier = 0;
    int OrderResourceGearRewardRate = 0;
    int MinOrderSize = 0;
    int MaxOrderSize = 0;
    Table<OrderPanelData> OrderPanelDatas;
    Table<DeliveryDetailsData> DeliveryDetailsDatas;
    // Customizable Settings
    bool ChooseSkin = false;
    CustomizablePartSet BucketSkin = CustomizablePartSet::ORIGINAL;
    CustomizablePartSet BodySkin = CustomizablePartSet::ORIGINAL;
    CustomizablePartSet TireSkin = CustomizablePartSet::ORIGINAL;
    CustomizablePartSet TrailerSkin = CustomizablePartSet::ORIGINAL;
    Table<::CustomizableStats> CustomizableStats;
    // Powerup Settings
    int PowerupRVTime = 0;
    Table<VehicleEngine::PowerEvent> PowerupEvents;  // one array shared by harvester and loader
    // Village Settings
    Table<VillageStats> Villages;
    // Building Settings
    int DefaultRentSlot = 0;
    int RentMaxSlot = 0;
    float IncomePeriod = 0;
    float BuildingCompletionRate = 0;
    Table<BuildingStats> Buildings;
    // Machine Upgrade
    bool UseAllUpgrades = false;
    Table<VehicleEngine::MachineStats> DebarkerUpgradeStats;
    Table<VehicleEngine::MachineStats> CantingUpgradeStats;
    Table<VehicleEngine::MachineStats> ResawUpgradeStats;
    Table<VehicleEngine::MachineStats> CarpenterUpgradeStats;

    // Lookups walk their table from the first row and return the first match; none is null.
    // The row of that type and tier, or a row of zeros (no name, 0 money, no icon, LOG, COMMON).
    ::ResourceStats GetResourceStats(ResourceType type, ResourceTier tier) const;
    std::shared_ptr<MapSystem::MapStats> GetMapStats(int index) const;
    std::shared_ptr<SeedStats> GetSeedStats(ResourceTier tier) const;
    std::shared_ptr<DailyTaskData> GetDailyTaskStats(int day) const;
    // "Harvester", "Forklift" and "AutoHarvester" pick their tables; any other id the loader's.
    const Table<UpgradeStats>& GetUpgradeStats(const std::string& id) const;
    // The table of that machine; null for a value that names none.
    const Table<VehicleEngine::MachineStats>* GetMachineUpgradeStats(MachineType machineType) const;
    // Every house of that map, in table order; a new list, empty when the map has none.
    std::vector<std::shared_ptr<BuildingStats>> GetBuildings(int mapIndex) const;
    std::shared_ptr<BuildingStats> GetBuildingStats(const std::string& id) const;
    std::shared_ptr<VillageStats> GetVillageStats(int mapIndex) const;
    std::shared_ptr<::CustomizableStats> GetCustomizableStats(Customization::CustomizablePartType type,
                                                              CustomizablePartSet colorSet) const;
    std::shared_ptr<CarpenterSystem::FurnitureStats> GetFurnitureStats(ResourceType resourceType) const;
    std::shared_ptr<DeliveryDetailsData> GetCountryData(int id) const;

    // Whether PowerupGenerateTime applies (only under Rule_1).
    bool IsUsingSeconds() const { return PowerUpMethod == ::PowerUpMethod::Rule_1; }
    // Developer command: pay the day's money and move on to the next day.
    void NextDay();

    static void Describe(engine::TypeBuilder<GameConfig>& t);

    // Loads "config/GameConfig" from the content folder and validates it. Null on failure, with
    // every problem in *error, each naming the file and the field.
    static std::shared_ptr<GameConfig> Load(std::string* error);
    // The same from an already parsed document; `source` names it in messages. Without
    // `validate` only the field types are checked (tests of raw lookups).
    static std::shared_ptr<GameConfig> LoadFromJson(const engine::Json& json, const std::string& source,
                                                    std::string* error, bool validate = true);
};
