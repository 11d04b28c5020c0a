/*
 * Fills the tuning object from JSON and answers lookups on its tables. Load finds the resource and
 * hands the parsed document to LoadFromJson, which reads the fields, lets GameConfigValidator
 * judge the result, and returns either a complete config or null with an error text. Lookups walk
 * their table from the front and mostly share FindFirst; the exceptions are rows held by value,
 * whole tables, and the building list, where several rows can match.
 */
#include "game/foundation/GameConfig.h"

#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "game/foundation/GameConfigValidator.h"

namespace {

// Returns the stored pointer, so the caller shares the row with the table. Null rows are stepped
// over, since a config loaded without validation can hold them, and pred is not called for one. If
// two rows match, the earlier wins.
template <typename T, typename Pred>
std::shared_ptr<T> FindFirst(const GameConfig::Table<T>& table, Pred pred) {
    for (auto& row : table)
        if (row && pred(*row)) return row;
    return nullptr;
}

}  // namespace

// Ties each JSON field name to its member. The strings are the names used in the content file, so
// renaming a member alone changes nothing there. A new tuning value needs a line here as well as
// its member in the class.
void GameConfig::Describe(engine::TypeBuilder<GameConfig>& t) {
    using G = GameConfig;
    t.Field("SaveLocation", &G::SaveLocation)
        .Field("IsDebugMode", &G::IsDebugMode)
        .Field("DataClose", &G::DataClose)
        .Field("TutorialClose", &G::TutorialClose)
        .Field("MapStats", &G::MapStats)
        .Field("DefaultDay", &G::DefaultDay)
        .Field("RefreshDay", &G::RefreshDay)
        .Field("RewardMoney", &G::RewardMoney)
        .Field("DefaultMoney", &G::DefaultMoney)
        .Field("DefaultGear", &G::DefaultGear)
        .Field("DefaultLevel", &G::DefaultLevel)
        .Field("DefaultTaskIndex", &G::DefaultTaskIndex)
        .Field("BaseRequiredExperience", &G::BaseRequiredExperience)
        .Field("BaseRewardMoney", &G::BaseRewardMoney)
        .Field("BaseRewardGear", &G::BaseRewardGear)
        .Field("PowerUpMethod", &G::PowerUpMethod)
        .Field("PowerupGenerateTime", &G::PowerupGenerateTime)
        .Field("Seeds", &G::Seeds)
        .Field("ResourceStats", &G::ResourceStats)
        .Field("FurnitureStats", &G::FurnitureStats)
        .Field("DefaultLoaderSpeed", &G::DefaultLoaderSpeed)
        .Field("TakeTrailer", &G::TakeTrailer)
        .Field("TrailerRVTime", &G::TrailerRVTime)
        .Field("TrailerRVTimeExtension", &G::TrailerRVTimeExtension)
        .Field("MaxCapacityRVTimeExtension", &G::MaxCapacityRVTimeExtension)
        .Field("LoaderCapacityUnlimited", &G::LoaderCapacityUnlimited)
        .Field("LoaderCapacity", &G::LoaderCapacity)
        .Field("LoaderUpgradeStats", &G::LoaderUpgradeStats)
        .Field("DefaultDurability", &G::DefaultDurability)
        .Field("DefaultBladePower", &G::DefaultBladePower)
        .Field("DefaultBladeStrength", &G::DefaultBladeStrength)
        .Field("MovementSpeed", &G::MovementSpeed)
        .Field("CooldownResetTime", &G::CooldownResetTime)
        .Field("CooldownPercent", &G::CooldownPercent)
        .Field("HarvesterLimitAngle", &G::HarvesterLimitAngle)
        .Field("CuttingTime", &G::CuttingTime)
        .Field("BigTreePowerMultiplier", &G::BigTreePowerMultiplier)
        .Field("ReplaceBladeOff", &G::ReplaceBladeOff)
        .Field("HarvesterUpgradeStats", &G::HarvesterUpgradeStats)
        .Field("DefaultAutoHarvesterSpeed", &G::DefaultAutoHarvesterSpeed)
        .Field("AutoCutTime", &G::AutoCutTime)
        .Field("AutoCutTimeRewarded", &G::AutoCutTimeRewarded)
        .Field("PermanentCutTime", &G::PermanentCutTime)
        .Field("AutoHarvesterUpgradeStats", &G::AutoHarvesterUpgradeStats)
        .Field("DefaultPlanterSpeed", &G::DefaultPlanterSpeed)
        .Field("TruckCapacityUnlimited", &G::TruckCapacityUnlimited)
        .Field("TruckCapacity", &G::TruckCapacity)
        .Field("ForkliftMaxEnergy", &G::ForkliftMaxEnergy)
        .Field("ForkliftBaseSpeed", &G::ForkliftBaseSpeed)
        .Field("ForkliftCapacity", &G::ForkliftCapacity)
        .Field("ForkliftEnergyUsage", &G::ForkliftEnergyUsage)
        .Field("ForkliftUpgradeStats", &G::ForkliftUpgradeStats)
        .Field("DailyTaskStats", &G::DailyTaskStats)
        .Field("LevelTaskStats", &G::LevelTaskStats)
        .Field("ShipMovementAnimationDuration", &G::ShipMovementAnimationDuration)
        .Field("OrderResourcePriceMoneyMultiplier", &G::OrderResourcePriceMoneyMultiplier)
        .Field("OrderResourceGearRewardRate", &G::OrderResourceGearRewardRate)
        .Field("MinOrderSize", &G::MinOrderSize)
        .Field("MaxOrderSize", &G::MaxOrderSize)
        .Field("OrderPanelDatas", &G::OrderPanelDatas)
        .Field("DeliveryDetailsDatas", &G::DeliveryDetailsDatas)
        .Field("ChooseSkin", &G::ChooseSkin)
        .Field("BucketSkin", &G::BucketSkin)
        .Field("BodySkin", &G::BodySkin)
        .Field("TireSkin", &G::TireSkin)
        .Field("TrailerSkin", &G::TrailerSkin)
        .Field("CustomizableStats", &G::CustomizableStats)
        .Field("PowerupRVTime", &G::PowerupRVTime)
        .Field("PowerupEvents", &G::PowerupEvents)
        .Field("Villages", &G::Villages)
        .Field("DefaultRentSlot", &G::DefaultRentSlot)
        .Field("RentMaxSlot", &G::RentMaxSlot)
        .Field("IncomePeriod", &G::IncomePeriod)
        .Field("BuildingCompletionRate", &G::BuildingCompletionRate)
        .Field("Buildings", &G::Buildings)
        .Field("UseAllUpgrades", &G::UseAllUpgrades)
        .Field("DebarkerUpgradeStats", &G::DebarkerUpgradeStats)
        .Field("CantingUpgradeStats", &G::CantingUpgradeStats)
        .Field("ResawUpgradeStats", &G::ResawUpgradeStats)
        .Field("CarpenterUpgradeStats", &G::CarpenterUpgradeStats);
}

::ResourceStats GameConfig::GetResourceStats(ResourceType type, ResourceTier tier) const {
    // Rows are values in this table, so there is no null to test and FindFirst does not fit. The
    // caller gets a copy and cannot change the table through it.
    for (auto& row : ResourceStats)
        if (row.Type == type && row.Tier == tier) return row;
    return {};
}

// The index is compared with the row's MapIndex and is not a position in the table: in a validated
// config map 1 sits in row 0.
std::shared_ptr<MapSystem::MapStats> GameConfig::GetMapStats(int index) const {
    return FindFirst(MapStats, [&](const MapSystem::MapStats& r) { return r.MapIndex == index; });
}

std::shared_ptr<SeedStats> GameConfig::GetSeedStats(ResourceTier tier) const {
    return FindFirst(Seeds, [&](const SeedStats& r) { return r.Tier == tier; });
}

std::shared_ptr<DailyTaskData> GameConfig::GetDailyTaskStats(int day) const {
    return FindFirst(DailyTaskStats, [&](const DailyTaskData& r) { return r.Day == day; });
}

// The reference points into this config, so a caller must not keep it longer than the config
// lives. Ids are compared exactly, so "harvester" in lower case gets the loader's table, just as
// "Loader" does.
const GameConfig::Table<UpgradeStats>& GameConfig::GetUpgradeStats(const std::string& id) const {
    if (id == "Harvester") return HarvesterUpgradeStats;
    if (id == "Forklift") return ForkliftUpgradeStats;
    if (id == "AutoHarvester") return AutoHarvesterUpgradeStats;
    return LoaderUpgradeStats;
}

const GameConfig::Table<VehicleEngine::MachineStats>* GameConfig::GetMachineUpgradeStats(
    MachineType machineType) const {
    // There is no default label, so a compiler that warns about unhandled enumerators points here
    // when a MachineType is added. A number outside the enum matches no case and reaches the null
    // below.
    switch (machineType) {
        case MachineType::Debarker:
            return &DebarkerUpgradeStats;
        case MachineType::Canting:
            return &CantingUpgradeStats;
        case MachineType::Resaw:
            return &ResawUpgradeStats;
        case MachineType::Carpenter:
            return &CarpenterUpgradeStats;
    }
    return nullptr;
}

// Copies the pointers, not the rows: the caller may sort or shorten the list freely, but a change
// made to a row shows in the table too.
std::vector<std::shared_ptr<BuildingStats>> GameConfig::GetBuildings(int mapIndex) const {
    std::vector<std::shared_ptr<BuildingStats>> list;
    for (auto& row : Buildings)
        if (row && row->MapIndex == mapIndex) list.push_back(row);
    return list;
}

std::shared_ptr<BuildingStats> GameConfig::GetBuildingStats(const std::string& id) const {
    return FindFirst(Buildings, [&](const BuildingStats& r) { return r.Id == id; });
}

std::shared_ptr<VillageStats> GameConfig::GetVillageStats(int mapIndex) const {
    return FindFirst(Villages, [&](const VillageStats& r) { return r.MapIndex == mapIndex; });
}

std::shared_ptr<::CustomizableStats> GameConfig::GetCustomizableStats(
    Customization::CustomizablePartType type, CustomizablePartSet colorSet) const {
    // The leading :: is needed because inside a member function the plain name CustomizableStats
    // means the table, not the row type.
    return FindFirst(CustomizableStats, [&](const ::CustomizableStats& r) {
        return r.PartType == type && r.ColorSet == colorSet;
    });
}

std::shared_ptr<CarpenterSystem::FurnitureStats> GameConfig::GetFurnitureStats(
    ResourceType resourceType) const {
    return FindFirst(FurnitureStats, [&](const CarpenterSystem::FurnitureStats& r) {
        return r.furnitureType == resourceType;
    });
}

// Searches by id, not by row number. The validator holds the ids to the range 0 to row count minus
// 1, each used once, so in a validated config every row number is also the id of some destination.
std::shared_ptr<DeliveryDetailsData> GameConfig::GetCountryData(int id) const {
    return FindFirst(DeliveryDetailsDatas, [&](const DeliveryDetailsData& r) { return r.id == id; });
}

void GameConfig::NextDay() {
    // The day manager picks this up once it exists; until then the command only reports.
    engine::Log::Warning("GameConfig::NextDay: no day manager in this scene");
}

// Works in two stages, field types first and rules second, and hands out no half-filled config: on
// failure the object is dropped and null comes back. The error pointer may be null and is written
// only on failure.
std::shared_ptr<GameConfig> GameConfig::LoadFromJson(const engine::Json& json, const std::string& source,
                                                     std::string* error, bool validate) {
    auto config = std::make_shared<GameConfig>();
    engine::LoadContext ctx;
    ctx.file = source;
    // A document whose fields cannot be read ends here, because the rules would only add
    // misleading messages about fields that were not filled. ctx takes the source name in and
    // brings the error text out.
    if (!engine::ReadRecordFields(config.get(), engine::TypeOf<GameConfig>(), json, ctx)) {
        if (error) *error = ctx.error;
        return nullptr;
    }
    if (validate) {
        auto problems = GameConfigValidator::Validate(*config);
        if (!problems.empty()) {
            if (error) {
                // Cleared first, because the loop appends and uses emptiness to recognise the
                // first problem, which gets no line break before it. Two problems thus give two
                // lines, each starting with the source name.
                error->clear();
                for (auto& p : problems) *error += (error->empty() ? "" : "\n") + source + ": " + p;
            }
            return nullptr;
        }
    }
    return config;
}

std::shared_ptr<GameConfig> GameConfig::Load(std::string* error) {
    static constexpr const char* kPath = "config/GameConfig";
    std::string err;
    auto json = engine::Resources::LoadJson(kPath, &err);
    if (!json) {
        // The loader's own text is passed on when there is one; with no text the resource is
        // reported as missing.
        if (error) *error = err.empty() ? std::string("missing resource '") + kPath + "'" : err;
        return nullptr;
    }
    // Needed only for the messages, which name the real file when it is found and the resource
    // path otherwise. kPath has no extension, so Find gets it separately.
    auto file = engine::Resources::Find(kPath, ".json");
    return LoadFromJson(*json, file ? file->string() : std::string(kPath), error);
}
