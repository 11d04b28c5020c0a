// Every save property of every record kind: its exact key, its stored type, its default.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>
#include <type_traits>
#include <vector>

#include "engine/core/Application.h"
#include "game/ads/AdManager_Data.h"
#include "game/foundation/PlayerStats_Data.h"
#include "game/foundation/RatingManager_Data.h"
#include "game/foundation/Settings_Data.h"
#include "game/mill/economy/AutoSellPoint_Data.h"
#include "game/mill/economy/MoneyPoint_Data.h"
#include "game/mill/machines/Carpenter_Data.h"
#include "game/mill/machines/MachineUpgradeEvent_Data.h"
#include "game/mill/machines/Machine_Data.h"
#include "game/mill/orders/OrderManager_Data.h"
#include "game/mill/orders/OrderPanelController_Data.h"
#include "game/mill/orders/OrderUIController_Data.h"
#include "game/mill/orders/ShipMovementController_Data.h"
#include "game/mill/orders/ShipSlotContainerController_Data.h"
#include "game/mill/orders/Warehouse_Data.h"
#include "game/progression/days/DayManager_Data.h"
#include "game/progression/maps/Map_Data.h"
#include "game/progression/maps/UnlockController_Data.h"
#include "game/progression/tasks/LevelTaskManager_Data.h"
#include "game/progression/tasks/TaskEvent_Data.h"
#include "game/progression/tasks/TaskManager_Data.h"
#include "game/progression/tutorial/TutorialManager_Data.h"
#include "game/progression/village/BuildingSlot_Data.h"
#include "game/progression/village/RentManager_Data.h"
#include "game/progression/village/VillageBuilding_Data.h"
#include "game/world/forest/ForestManager_Data.h"
#include "game/world/forest/Forest_Data.h"
#include "game/world/forest/LogsPickController_Data.h"
#include "game/world/forest/PlantArea_Data.h"
#include "game/world/forest/TreeArea_Data.h"
#include "game/world/forest/TreeController_Data.h"
#include "game/world/items/MagnetStackPosition_Data.h"
#include "game/world/vehicles/CustomizablePart_Data.h"
#include "game/world/vehicles/EngineerDrone_Data.h"
#include "game/world/vehicles/ForkliftEnergy_Data.h"
#include "game/world/vehicles/Reward_Data.h"
#include "game/world/vehicles/UpgradeEvent_Data.h"
#include "game/world/vehicles/VehicleHarvester_Data.h"
#include "game/world/vehicles/VehicleLoader_Data.h"
#include "tests/game/records/RecordTestUtil.h"

using records_test::kAllKinds;
using records_test::RecordTest;
using DateTime = ShipMovementController_Data::DateTime;

namespace {

// The type the store keeps a value as: enums (and lists of them) as integers.
template <class T>
struct StoredOf {
    using type = T;
};
// Chosen when T is itself an enum: ResourceTier is stored as int, while bool, float and
// std::string fail the constraint and keep their own type through the general template.
template <class T>
requires std::is_enum_v<T>
struct StoredOf<T> {
    using type = int;
};
// Lists need their own case because a std::vector is no enum. With E = ResourceTier the stored
// type is std::vector<int>; a std::vector<int> or a list of strings fails the constraint on E and
// stays as it is.
template <class E>
requires std::is_enum_v<E>
struct StoredOf<std::vector<E>> {
    using type = std::vector<int>;
};

// Turns an expected value into what the store should hold for it. Prop and Op use it to derive the
// stored sample and default from the typed ones, and Reads uses it so that failure messages show
// an enum as a number.
template <class T>
typename StoredOf<T>::type ToStored(const T& v) {
    // The branches have to be resolved at compile time: a bool has no elements to loop over and a
    // list can't be cast to int, so with a plain if the function would not compile for every T in
    // the table.
    if constexpr (std::is_enum_v<T>) {
        return static_cast<int>(v);
    } else if constexpr (!std::is_same_v<typename StoredOf<T>::type, T>) {
        // Reached for a list of enums. Order and duplicates are kept and an empty list stays
        // empty: {RARE, COMMON} becomes {1, 0}.
        typename StoredOf<T>::type out;
        for (auto e : v) out.push_back(static_cast<int>(e));
        return out;
    } else {
        // The stored type equals T here, so the value passes through unchanged. Lists of int, bool
        // or text also end up here.
        return v;
    }
}

// One row of the table. The record class and the value type differ from row to row, so they are
// hidden inside the std::function members; that lets a single vector and a single loop handle all
// the rows through DataStruct and SaveStore.
struct PropertyCase {
    std::string label;  // Kind.Property
    // The name that Make looks the record up by. It also ties the row to kAllKinds in the coverage
    // test.
    std::string kind;
    std::string id;
    std::string key;  // the full key in the store
    // True when loading from an empty store already creates the key. The test compares it with
    // HasKey in both directions, so a key that appears unasked fails just as a missing one does.
    bool writtenAtLoad = false;
    // Brings the record from its default to the sample value, through a setter or through another
    // operation of the record.
    std::function<void(DataStruct&)> change;
    // These two ask the record through its getter. They can't tell whether anything reached the
    // store, which is why the next pair exists.
    std::function<::testing::AssertionResult(const DataStruct&)> readsDefault, readsSample;
    // These two ask the store directly, without the record, so a record that reads and writes the
    // same wrong key or type is still caught.
    std::function<::testing::AssertionResult(const engine::SaveStore&)> holdsDefault, holdsSample;
};

// V and R are named by the caller and Get is deduced from the member pointer. The returned check
// keeps its own copies of the getter and the wanted value, since it runs long after this function
// has returned.
template <class V, class R, class Get>
std::function<::testing::AssertionResult(const DataStruct&)> Reads(Get get, V want) {
    // The return type is spelled out because the paths below return different types: a plain
    // AssertionResult on success and the result of a streamed message on failure.
    return [get, want](const DataStruct& d) -> ::testing::AssertionResult {
        // The pointer form of the cast gives null for a record of another class, which becomes a
        // readable failure instead of an exception.
        const auto* r = dynamic_cast<const R*>(&d);
        if (!r) return ::testing::AssertionFailure() << "not a " << typeid(R).name();
        // Declaring the result as V takes a copy, so the check works alike for getters that return
        // a value and for getters that return a reference.
        const V got = std::invoke(get, *r);
        // Floats are compared exactly too. That works because the float samples in the table, such
        // as 42.75f or 0.5f, have exact binary forms.
        if (got == want) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "reads " << ::testing::PrintToString(ToStored(got))
                                             << ", expected " << ::testing::PrintToString(ToStored(want));
    };
}

// The key is present and holds `want` as type S, read without a type complaint.
template <class S>
std::function<::testing::AssertionResult(const engine::SaveStore&)> Holds(std::string key, S want) {
    // Both captures are copies, so the check stays valid after the row's strings have been moved
    // or destroyed.
    return [key, want](const engine::SaveStore& s) -> ::testing::AssertionResult {
        // Presence has to be tested before the value. Load takes a fallback, so for an expected 0
        // or false a missing key would return S{} and look like a match.
        if (!s.HasKey(key)) return ::testing::AssertionFailure() << "no key '" << key << "'";
        // Created right before the read, so that a line it captures belongs to this Load and not
        // to earlier work on the store.
        engine::LogCapture log;
        // S is named explicitly to fix the type asked for: int for an enum property,
        // std::vector<int> for a list of enums.
        const S got = s.Load<S>(key, S{});
        // A log line counts as a type mismatch even if the value returned happens to be equal.
        // Without this, a fallback of 0 could hide a key that holds something else where 0 is
        // expected.
        if (!log.Lines().empty())
            return ::testing::AssertionFailure() << "'" << key << "' holds another type";
        if (got == want) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "'" << key << "' holds " << ::testing::PrintToString(got)
                                             << ", expected " << ::testing::PrintToString(want);
    };
}

// The plain value type behind a getter: std::decay_t removes const and the reference, so a getter
// returning a const reference to a list yields the list type itself. Calling it on const R& also
// means that the getter must be const.
template <class R, class Get>
using ValueOf = std::decay_t<std::invoke_result_t<Get, const R&>>;

// Where Prop and Op meet, and where a row is built by hand if neither fits. V is the type in the
// record and S the type in the store; they are separate because the two can differ by more than an
// enum cast, as with the ship's departure time, a DateTime in the record and a std::string in the
// store.
template <class R, class Get, class V = ValueOf<R, Get>, class S = typename StoredOf<V>::type>
PropertyCase Case(const std::string& name, std::string id, std::string key, Get get,
                  std::function<void(R&)> change, V sample, V def, S storedSample, S storedDefault,
                  bool writtenAtLoad) {
    PropertyCase c;
    // The kind comes from a temporary record of class R, so no row spells it out and it can't
    // disagree with the class. The id is copied here and moved two lines below; swapping the two
    // would build this record from a moved-from string.
    c.kind = std::make_shared<R>(id)->Kind();
    // Two rows can test the same property, so the name passed in may be an operation instead, as
    // in Machine_Data.AddRecipe.
    c.label = c.kind + "." + name;
    c.id = std::move(id);
    c.key = key;
    c.writtenAtLoad = writtenAtLoad;
    // Adapts the typed operation to the DataStruct& that the loop has. The reference form of the
    // cast throws std::bad_cast if the record made for this kind is not an R, so the operation
    // can't run on a wrong object.
    c.change = [change](DataStruct& d) { change(dynamic_cast<R&>(d)); };
    c.readsDefault = Reads<V, R>(get, def);
    c.readsSample = Reads<V, R>(get, sample);
    // Takes a copy of the key because the next line still needs it.
    c.holdsDefault = Holds<S>(key, storedDefault);
    // The last use of the key, hence the move. A new use of it has to go above this line.
    c.holdsSample = Holds<S>(std::move(key), storedSample);
    return c;
}

// A property with a setter.
template <class R, class Get, class Set>
PropertyCase Prop(const std::string& name, std::string id, std::string key, Get get, Set set,
                  std::type_identity_t<ValueOf<R, Get>> sample, std::type_identity_t<ValueOf<R, Get>> def,
                  bool writtenAtLoad = false) {
    // The type of sample and def comes from the getter alone, since std::type_identity_t keeps
    // both out of deduction. A literal such as 0 or a braced list then converts to the property's
    // type instead of clashing with it. The setter and the sample are copied into the closure,
    // which runs later in the test.
    std::function<void(R&)> change = [set, sample](R& r) { std::invoke(set, r, sample); };
    // The stored sample and default are derived here, so a row names each value once.
    // ResourceTier::RARE, for example, is passed on both as the enum and as 1.
    return Case<R>(name, std::move(id), std::move(key), get, change, sample, def, ToStored(sample),
                   ToStored(def), writtenAtLoad);
}

// A read-only property, changed by one of the record's operations to `after`.
template <class R, class Get>
PropertyCase Op(const std::string& name, std::string id, std::string key, Get get, std::function<void(R&)> op,
                std::type_identity_t<ValueOf<R, Get>> after, std::type_identity_t<ValueOf<R, Get>> def,
                bool writtenAtLoad = false) {
    // The caller states the whole value expected after the operation, not the amount it adds. For
    // a list that starts empty, AddRecipe(RARE) leads to {RARE}.
    return Case<R>(name, std::move(id), std::move(key), get, op, after, def, ToStored(after), ToStored(def),
                   writtenAtLoad);
}

// Derives the getter, the setter and the label from one name: NAME = Money gives &R::Money,
// &R::SetMoney and "Money", so the record must follow this naming. The trailing argument is the
// optional writtenAtLoad, and __VA_OPT__ drops the comma when it is left out. A braced list with
// commas needs parentheses around it, as in (Ints{1, 2}), because the preprocessor splits
// arguments at commas inside braces.
#define P(R, ID, NAME, KEY, SAMPLE, DEF, ...) \
    Prop<R>(#NAME, ID, KEY, &R::NAME, &R::Set##NAME, SAMPLE, DEF __VA_OPT__(, ) __VA_ARGS__)

using Tiers = std::vector<ResourceTier>;
using Ints = std::vector<int>;
using Texts = std::vector<std::string>;

// A local time without a zone. Month, day and second have one digit, so the expected text
// 2024-03-05T14:07:09 also proves that they are padded with zeros.
const DateTime kDeparture = std::chrono::local_days{std::chrono::year{2024} / 3 / 5} +
                            std::chrono::hours{14} + std::chrono::minutes{7} + std::chrono::seconds{9};

// Builds the table anew at each call. The row for ShipDepartTime reads LocalNow() while the table
// is being built, so the clock must already be fixed by then. In a new row the sample must differ
// from the default, or the test can't see whether the change did anything.
std::vector<PropertyCase> Cases() {
    // The keys of these rows are written out as Tasks_DailyTaskEvent_3_1_... and not built from
    // this id, so a change in the format that DailyId produces makes the rows fail.
    const std::string daily = TaskEvent_Data::DailyId("Tasks", 3, 1);
    // Same idea: the id comes from LevelId, while its row expects the literal key
    // LevelTasks_LevelTaskEvent_4_Counter.
    const std::string level = TaskEvent_Data::LevelId("LevelTasks", 4);
    // The full prefix as it appears in the store. The rows pass just "Panel_3_1" as the id, so
    // they also check that the record adds the first part itself.
    const std::string panel = "OrderPanelController-Panel_3_1";
    // Key strings are literals on purpose: existing saves are found by them, so a changed key
    // loses the player's value. In the map rows the map number counts from 1 and gaps are filled
    // with 0, so AddMapRent(2, 50, false) on an empty list gives {0, 50}. The stored default of a
    // row is checked just where the key is written at load; for the others the key has to be
    // absent.
    return {
        // The wallet: plain keys for money and gears; the defaults of the built-in configuration.
        P(PlayerStats_Data, "PlayerStats", Money, "Money", 1500, 0),
        P(PlayerStats_Data, "PlayerStats", Gear, "Gear", 25, 0),
        P(PlayerStats_Data, "PlayerStats", Experience, "PlayerStats_Experience", 40, 0),
        P(PlayerStats_Data, "PlayerStats", Level, "PlayerStats_Level", 3, 1),
        P(Settings_Data, "Settings_Data", IsVibration, "Settings_Data_Vibration", false, true),
        P(Settings_Data, "Settings_Data", IsSound, "Settings_Data_Sound", false, true),
        P(Settings_Data, "Settings_Data", IsGdprProtectedRegion, "Settings_Data_IsGdprProtectedRegion", true,
          false),
        P(Settings_Data, "Settings_Data", IsGdprProtectedRegionFetched,
          "Settings_Data_IsGdprProtectedRegionFetched", true, false),
        P(RatingManager_Data, "RatingManager", RatingPopupShown, "RatingManager_RatingPopupShown", true,
          false),
        // Upgrades.
        P(BaseUpgradeEvent_Data, "Loader_Speed", CurrentLevel, "Loader_Speed_Level", 4, 1),
        P(BaseUpgradeEvent_Data, "Loader_Speed", VisualLevel, "Loader_Speed_VisualLevel", 2, 0),
        P(UpgradeEvent_Data, "Harvester_BladeDurability", CurrentLevel, "Harvester_BladeDurability_Level", 5,
          1),
        P(UpgradeEvent_Data, "Harvester_BladeDurability", VisualLevel,
          "Harvester_BladeDurability_VisualLevel", 1, 0),
        P(ResetableUpgradeEvent_Data, "Resetable_Harvester_BladePower", ResetableLevel,
          "Resetable_Harvester_BladePower_Resetable_Level", 3, 1),
        P(MachineUpgradeEvent_Data, "Debarker_1_Speed", CurrentLevel, "Debarker_1_Speed_Level", 6, 1),
        P(MachineUpgradeEvent_Data, "Debarker_1_Speed", VisualLevel, "Debarker_1_Speed_VisualLevel", 2, 0),
        P(MachineUpgradeEvent_Data, "Debarker_1_Speed", UpgradeCount, "Debarker_1_Speed_UpgradeCount", 3, 0),
        P(MachineUpgradeEvent_Data, "Debarker_1_Speed", TotalUpgradeCount,
          "Debarker_1_Speed_TotalUpgradeCount", 13, 0),
        // Vehicles and rewards.
        P(Reward_Data, "AutoHarvester", RemainingTime, "AutoHarvester_RemainingTime", 42.75f, 0.0f),
        P(Reward_Data, "AutoHarvester", IsRewarded, "AutoHarvester_IsRewarded", true, false),
        P(CustomizablePart_Data, "CustomizablePart_Wheel_Red", IsPurchased,
          "CustomizablePart_Wheel_Red_IsPurchased", true, false),
        P(CustomizablePart_Data, "CustomizablePart_Wheel_Red", IsActive,
          "CustomizablePart_Wheel_Red_IsActive", true, false, true),
        P(EngineerDrone_Data, "EngineerDrone", RemainingTime, "EngineerDrone_RemainingTime", 90.5f, 0.0f),
        P(ForkliftEnergy_Data, "Forklift_1Energy", EnergyAmount, "Forklift_1Energy_CurrentEnergy", 12.5f,
          0.0f),
        P(VehicleHarvester_Data, "Harvester", UseCount, "Harvester_UseCount", 5, 0),
        P(VehicleHarvester_Data, "Harvester", Cooldown, "Harvester_Cooldown", 0.75f, 0.0f),
        P(VehicleHarvester_Data, "Harvester", BeRepaired, "Harvester_BeRepaired", true, false),
        P(VehicleLoader_Data, "Loader", TakeBlade, "Loader_TakeBlade", true, false),
        P(VehicleLoader_Data, "Loader", TakeBattery, "Loader_TakeBattery", true, false),
        // Forests.
        P(ForestManager_Data, "ForestManager", Counter, "ForestManager_ForestCounter", 3.25f, 0.0f),
        P(ForestManager_Data, "ForestManager", FertilisedForestIndex, "ForestManager_FertilisedForestIndex",
          2, -1),
        P(Forest_Data, "Forest_1", NumberOfCuts, "Forest_1_NumberOfCuts", 7, 0),
        P(Forest_Data, "Forest_1", TierSelected, "Forest_1_TierSelected", true, false),
        P(Forest_Data, "Forest_1", Tier, "Forest_1_Tier", ResourceTier::RARE, ResourceTier::COMMON),
        P(LogsPickController_Data, "LOG_LogPickController", Collected,
          "LOG_LogPickController_LogPickCollected", true, false),
        P(LogsPickController_Data, "LOG_LogPickController", Completed,
          "LOG_LogPickController_LogPickCompleted", true, false),
        P(MagnetStackPosition_Data, "MagnetStackPositionController_1", LogCount,
          "MagnetStackPositionController_1_log_count", 3, 0),
        P(MagnetStackPosition_Data, "MagnetStackPositionController_1", DebarkedLogCount,
          "MagnetStackPositionController_1_debarked_log_count", 4, 0),
        P(MagnetStackPosition_Data, "MagnetStackPositionController_1", CantCount,
          "MagnetStackPositionController_1_cant_count", 5, 0),
        P(MagnetStackPosition_Data, "MagnetStackPositionController_1", PlankCount,
          "MagnetStackPositionController_1_plank_count", 6, 0),
        P(PlantableForest_Data, "PlantableForest_Forest_1", IsCompleted,
          "PlantableForest_Forest_1_IsCompleted", true, false),
        P(PlantArea_Data, "PlantArea_Forest_1_2", IsPlanted, "PlantArea_Forest_1_2_IsPlanted", true, false),
        P(TreeArea_Data, "Forest_1_0", GearIndex, "Forest_1_0_GearIndex",
          (std::vector<bool>{true, false, true}), std::vector<bool>()),
        P(SpawnPoint_Data, "SpawnPoint_Forest_1_0_3", Completed, "SpawnPoint_Forest_1_0_3_Completed", true,
          false),
        P(SpawnPoint_Data, "SpawnPoint_Forest_1_0_3", LogCompleted, "SpawnPoint_Forest_1_0_3_LogCompleted",
          true, false),
        P(SpawnPoint_Data, "SpawnPoint_Forest_1_0_3", GearCollected, "SpawnPoint_Forest_1_0_3_GearCollected",
          true, false),
        P(SpawnPoint_Data, "SpawnPoint_Forest_1_0_3", CutDirection, "SpawnPoint_Forest_1_0_3_CutDirection",
          engine::Vector3(0.5f, 0.0f, -1.0f), engine::Vector3(0.0f)),
        P(TreeController_Data, "TreeController", CutTreeCounter, "TreeController_CutTreeCounter", 11, 0),
        // Mill and economy. Machine lists are written at the first load.
        P(Machine_Data, "Machine_Debarker", Recipes, "Machine_Debarker_Recipes",
          (Tiers{ResourceTier::RARE, ResourceTier::COMMON}), Tiers(), true),
        P(Machine_Data, "Machine_Debarker", Resources, "Machine_Debarker_Resources",
          Tiers{ResourceTier::RARE}, Tiers(), true),
        Op<Machine_Data>(
            "AddRecipe", "Machine_Resaw", "Machine_Resaw_Recipes", &Machine_Data::Recipes,
            [](Machine_Data& m) { m.AddRecipe(ResourceTier::RARE); }, Tiers{ResourceTier::RARE}, Tiers(),
            true),
        Op<Machine_Data>(
            "AddResource", "Machine_Resaw", "Machine_Resaw_Resources", &Machine_Data::Resources,
            [](Machine_Data& m) { m.AddResource(ResourceTier::COMMON); }, Tiers{ResourceTier::COMMON},
            Tiers(), true),
        P(MoneyPoint_Data, "MoneyPoint_1", ItemCount, "MoneyPoint_1_ItemCount", 17, 0),
        P(AutoSellPoint_Data, "AutoSell", AutoSellEnabled, "AutoSell_Enabled", true, false),
        // Orders: the panel's keys carry the prefix; the ship slot's key has no separator.
        P(OrderManager_Data, "OrderManager", OrderCounter, "OrderManager_order_count", 8, 0),
        P(OrderPanelController_Data, "Panel_3_1", LoadedResourceAmount, panel + "_loaded_resource_amount", 12,
          0),
        P(OrderPanelController_Data, "Panel_3_1", State, panel + "_state", OrderPanelState::ProgressView,
          OrderPanelState::DayView),
        P(OrderPanelController_Data, "Panel_3_1", IsCompleted, panel + "_is_completed", true, false),
        P(OrderPanelController_Data, "Panel_3_1", AdWatched, panel + "_ad_watched", true, false),
        P(OrderUIController_Data, "OrderUIController_1", BonusRewardClaimed,
          "OrderUIController_1_bonus_reward_claimed", false, true),
        P(OrderUIController_Data, "OrderUIController_1", RewardTypes, "OrderUIController_1_reward_types",
          (Ints{1, 2}), Ints(), true),
        P(OrderUIController_Data, "OrderUIController_1", RewardAmounts, "OrderUIController_1_reward_amounts",
          (Ints{50, 3}), Ints(), true),
        Op<OrderUIController_Data>(
            "AddReward", "OrderUIController_2", "OrderUIController_2_reward_amounts",
            &OrderUIController_Data::RewardAmounts, [](OrderUIController_Data& o) { o.AddReward(2, 75); },
            Ints{75}, Ints(), true),
        P(OrderUIController_Data, "OrderUIController_1", DeliveryTime, "OrderUIController_1_delivery_time",
          30.5f, 0.0f),
        P(OrderUIController_Data, "OrderUIController_1", MoneyReward, "OrderUIController_1_money_reward", 900,
          0),
        P(OrderUIController_Data, "OrderUIController_1", GearReward, "OrderUIController_1_gear_reward", 4, 0),
        P(ShipMovementController_Data, "Ship", IsInHarbour, "Ship_is_in_harbour", false, true),
        P(ShipMovementController_Data, "Ship", AdWatched, "Ship_ad_watched", true, false),
        P(ShipMovementController_Data, "Ship", TimeReduction, "Ship_time_reduction", 0.5f, 0.0f),
        // Stored as text; absent, it reads as the (fixed) time now.
        Case<ShipMovementController_Data>(
            "ShipDepartTime", "Ship", "Ship_depart_time", &ShipMovementController_Data::ShipDepartTime,
            [](ShipMovementController_Data& s) { s.SetShipDepartTime(kDeparture); }, kDeparture,
            ShipMovementController_Data::LocalNow(), std::string("2024-03-05T14:07:09"), std::string(),
            false),
        P(ShipSlotContainerController_Data, "ShipSlotsLOG", ResourceCount, "ShipSlotsLOGresource_count", 9,
          0),
        P(Warehouse_Data, "Warehouse_1", LogCount, "Warehouse_1_log_count", 1, 0),
        P(Warehouse_Data, "Warehouse_1", DebarkedLogCount, "Warehouse_1_debarked_log_count", 2, 0),
        P(Warehouse_Data, "Warehouse_1", CantCount, "Warehouse_1_cant_count", 3, 0),
        P(Warehouse_Data, "Warehouse_1", PlankCount, "Warehouse_1_plank_count", 4, 0),
        // Days and tasks: the daily task id carries the day slot.
        P(DayManager_Data, "DayManager", Day, "DayManager_Day", 4, 1),
        P(DayManager_Data, "DayManager", TempDay, "DayManager_TempDay", 2, 1),
        P(DayManager_Data, "DayManager", IsCompleted, "DayManager_DayCompleted", true, false),
        P(DayManager_Data, "DayManager", IsFirstDay, "DayManager_FirstDay", false, true),
        P(LevelTaskManager_Data, "LevelTasks", CurrentLevelTaskStatIndex,
          "LevelTasks_CurrentLevelTaskStatIndex", 6, 0),
        P(LevelTaskManager_Data, "LevelTasks", TaskCounter, "LevelTasks_TaskCounter", 2, 0),
        P(LevelTaskManager_Data, "LevelTasks", IsCurrentTaskStatClaimed,
          "LevelTasks_IsCurrentLevelTaskStatClaimed", true, false),
        P(LevelTaskManager_Data, "LevelTasks", IsLoopingTasks, "LevelTasks_IsLoopingTasks", true, false),
        P(TaskEvent_Data, daily, Counter, "Tasks_DailyTaskEvent_3_1_Counter", 5, 0),
        P(TaskEvent_Data, daily, IsClaim, "Tasks_DailyTaskEvent_3_1_IsClaim", true, false),
        P(TaskEvent_Data, daily, IsCompleted, "Tasks_DailyTaskEvent_3_1_IsCompleted", true, false, true),
        P(TaskEvent_Data, level, Counter, "LevelTasks_LevelTaskEvent_4_Counter", 2, 0),
        P(TaskManager_Data, "Tasks", ProcessCount, "Tasks_ProcessCount", 3, 0),
        P(TaskManager_Data, "Tasks", NumberOfProcess, "Tasks_NumberOfProcess", 5, 0),
        P(TaskManager_Data, "Tasks", NumberOfOptionalProcess, "Tasks_NumberOfOptionalProcess", 2, 0),
        P(TutorialManager_Data, "TutorialManager", TutorialIndex, "TutorialManager_TutorialIndex", 4, 1),
        P(TutorialStep_Data, "TutorialStep_OpenGarage", IsCompleted, "TutorialStep_OpenGarage_IsCompleted",
          true, false),
        P(TutorialStep_Data, "TutorialStep_OpenGarage", IsStarted, "TutorialStep_OpenGarage_IsStarted", true,
          false),
        // Maps, unlock spots, buildings, rent, village.
        P(Map_Data, "Map_2", IsOpen, "Map_2_IsOpen", true, false),
        P(Map_Data, "Map_2", IsUnlock, "Map_2_IsUnlock", true, false),
        P(UnlockController_Data, "UnlockController_Canting", PriceAmount,
          "UnlockController_Canting_UnlockObject_Price", 250, 0),
        P(UnlockController_Data, "UnlockController_Canting", Unlocked,
          "UnlockController_Canting_UnlockObject_Unlocked", true, false),
        P(BuildingSlot_Data, "Slot_1", NotEmpty, "Slot_1_NotEmpty", true, false),
        P(BuildingSlot_Data, "Slot_1", IsCompleted, "Slot_1_Completed", true, false),
        P(BuildingSlot_Data, "Slot_1", BuildingId, "Slot_1_BuildingId", std::string("House_A"),
          std::string()),
        P(Building_Data, "Slot_1_Building_House_A", ItemAmount, "Slot_1_Building_House_A_ItemAmount", 30, 0),
        P(Building_Data, "Slot_1_Building_House_A", IsCompleted, "Slot_1_Building_House_A_Completed", true,
          false),
        P(RentManager_Data, "Office", Slot, "Office_Slot", 2, 0),
        P(RentManager_Data, "Office", Timer, "Office_Timer", 15.5f, 0.0f),
        // Without a DataManager the configuration has no maps, so the map lists start empty.
        Op<RentManager_Data>(
            "AddBuilding", "Office", "Office_Buildings", &RentManager_Data::Buildings,
            [](RentManager_Data& r) { r.AddBuilding("Slot_1"); }, Texts{"Slot_1"}, Texts()),
        Op<RentManager_Data>(
            "AddMapRent", "Office", "Office_MapRents", &RentManager_Data::Rents,
            [](RentManager_Data& r) { r.AddMapRent(2, 50, false); }, (Ints{0, 50}), Ints()),
        Op<RentManager_Data>(
            "AddMapIncome", "Office", "Office_MapIncomes", &RentManager_Data::Incomes,
            [](RentManager_Data& r) { r.AddMapIncome(1, 30, false, false); }, Ints{30}, Ints()),
        Op<RentManager_Data>(
            "AddMapRent special", "Office", "Office_MapSpecialRents", &RentManager_Data::SpecialRents,
            [](RentManager_Data& r) { r.AddMapRent(1, 20, true); }, Ints{20}, Ints()),
        Op<RentManager_Data>(
            "AddMapIncome special", "Office", "Office_MapSpecialIncomes", &RentManager_Data::SpecialIncomes,
            [](RentManager_Data& r) { r.AddMapIncome(2, 10, false, true); }, (Ints{0, 10}), Ints()),
        P(VillageBuilding_Data, "Village_VillageBuilding_House_A", IsVisible,
          "Village_VillageBuilding_House_A_IsVisible", true, false),
        P(VillageBuilding_Data, "Village_VillageBuilding_House_A", UpgradeLevel,
          "Village_VillageBuilding_House_A_UpgradeLevel", 2, 0),
        Op<VillageManager_Data>(
            "AddBuilding", "Village", "Village_VillageBuildings", &VillageManager_Data::VillageBuildings,
            [](VillageManager_Data& v) { v.AddBuilding("House_A"); }, Texts{"House_A"}, Texts()),
        P(SpecialBuildingManager_Data, "Special", CurrentSpecialBuildingId, "Special_current_build",
          std::string("Tower"), std::string()),
        P(SpecialBuildingManager_Data, "Special", UnlockIndex, "Special_unlock_Index", 2, 0),
        Op<SpecialBuildingManager_Data>(
            "AddBuilding", "Special", "Special_build_buildings",
            &SpecialBuildingManager_Data::BuildSpecialBuildingIds,
            [](SpecialBuildingManager_Data& s) { s.AddBuilding("Tower"); }, Texts{"Tower"}, Texts()),
        // Ads.
        P(AdManager_Data, "AdManager", BannerTimer, "AdManager_BannerTimer", 12.25f, 0.0f),
        P(AdManager_Data, "AdManager", FirstISShown, "AdManager_FirstISShown", true, false),
    };
}

// Fixes the time for its tests, because one default in the table is the current time. With a
// running clock, the value taken while building the table and the one read from the record later
// could differ.
struct RecordKeysTest : RecordTest {
    void SetUp() override {
        // The date itself doesn't matter; it just has to stay the same from building the table to
        // the last check.
        const auto now = std::chrono::sys_days{std::chrono::year{2026} / 5 / 17} + std::chrono::hours{9};
        // The time is captured by value, as the function is called after SetUp has returned. It is
        // held in whole hours and converted to the finer time_point on each call.
        engine::Application::SetClock([now] { return std::chrono::system_clock::time_point(now); });
    }
    // The clock is set on the class and not on an object of the fixture, so it would stay fixed
    // for tests that follow. TearDown also runs after a failed ASSERT in the test body.
    void TearDown() override { engine::Application::ResetClock(); }
};

// Takes each row through three stages on one store: load with nothing stored, change the property,
// then load a second record. The order matters, because the first stage needs an empty store and
// the last one reads what the second wrote.
TEST_F(RecordKeysTest, EveryPropertyKeepsItsExactKeyTypeAndDefault) {
    // Numbers the store files. The label would not do as a file name, since some labels contain
    // spaces.
    int n = 0;
    // The table is built here, after SetUp has fixed the clock, and stays alive for the whole
    // loop.
    for (const PropertyCase& c : Cases()) {
        // The rows share the same assertions, so this label is what tells which property failed.
        SCOPED_TRACE(c.label);
        // A store for each row keeps the rows apart. With a shared one, the Money row would leave
        // its key behind and the check for absent keys could no longer be made.
        auto s = std::make_shared<engine::SaveStore>(dir / ("case" + std::to_string(n++) + ".es3"));
        auto record = Make(c.kind, c.id);
        // Everything below uses the record, so a kind that can't be made ends the test here,
        // including the rows still to come.
        ASSERT_TRUE(record);
        EXPECT_EQ(record->Kind(), c.kind);

        // Absent key: the default, and no key appears unless the kind writes it at load.
        record->Load(s);
        // Nothing is stored yet, so this value can come just from the record's own default.
        EXPECT_TRUE(c.readsDefault(*record));
        // An equality instead of a plain EXPECT_TRUE, so that both answers are checked: Money must
        // be absent after the load, and the Recipes of a machine must be present.
        EXPECT_EQ(s->HasKey(c.key), c.writtenAtLoad);
        // Has to be conditional, because the check fails for an absent key and most rows expect
        // exactly that.
        if (c.writtenAtLoad) {
            EXPECT_TRUE(c.holdsDefault(*s));
        }

        // A change writes exactly its key, at once, as the stored type.
        std::vector<std::string> expected = s->Keys();
        // The keys before the change plus this one. For Money that is an empty list plus "Money";
        // for the Recipes of a machine the load has already written the key, and adding it again
        // would make a duplicate.
        if (!s->HasKey(c.key)) expected.push_back(c.key);
        // Lists are compared with their order, so the added key must move to its sorted place. For
        // a task's Counter the list is first IsCompleted, Counter and has to become Counter,
        // IsCompleted.
        std::sort(expected.begin(), expected.end());
        // No save or flush follows before the checks, so a setter that postpones its write fails
        // here.
        c.change(*record);
        EXPECT_TRUE(c.readsSample(*record));
        // The getter alone could be answered from memory; this proves that the value reached the
        // store, in the right type.
        EXPECT_TRUE(c.holdsSample(*s));
        // Compares the whole key list, so a setter that creates a second key fails as well.
        // AddReward fills two lists and still passes, because the load has already created both
        // keys.
        EXPECT_EQ(s->Keys(), expected);

        // A record made afresh from the list reads it back.
        auto again = Make(c.kind, c.id);
        // Loads from the same store object, so this shows that reading and writing agree on the
        // key, not that the value survives being written to disk.
        again->Load(s);
        EXPECT_TRUE(c.readsSample(*again));
    }
}

// Compares two lists kept by hand, kAllKinds and the table above, and checks that the registry can
// make the kinds. A kind added to kAllKinds without a row in the table fails here.
TEST_F(RecordKeysTest, TheSetOfKindsIsClosedAndCoversEveryRecord) {
    // A set, because a kind has a row for each of its properties and counts once here.
    std::set<std::string> tabled;
    for (const PropertyCase& c : Cases()) tabled.insert(c.kind);
    for (const std::string& kind : kAllKinds) {
        SCOPED_TRACE(kind);
        // Checked before Make, so an unregistered kind is reported as such and not as a failed
        // construction.
        ASSERT_TRUE(DataStruct::Kinds().Has(kind));
        auto record = Make(kind, "Some_Id");
        ASSERT_TRUE(record);
        EXPECT_EQ(record->Kind(), kind);
        // An id that no kind uses as its own shows that Make passes the id on, even for kinds
        // whose default constructor sets a fixed one.
        EXPECT_EQ(record->Id, "Some_Id");
        // The two carpenter kinds have no setters; they have tests of their own.
        if (kind != "Carpenter_Data" && kind != "FurnitureOrder_Data") {
            EXPECT_TRUE(tabled.contains(kind));
        }
    }
    // Pins the number of kinds. Adding or removing one means changing this number too, which keeps
    // a kind from dropping out of the list unnoticed.
    EXPECT_EQ(kAllKinds.size(), 48u);
    // The base class has a name but is no record kind of its own, so the registry must not offer
    // it.
    EXPECT_FALSE(DataStruct::Kinds().Has("DataStruct"));
}

// These ids are the first part of the keys in the table, as PlayerStats is in PlayerStats_Level.
// Changing one would make the record look under other keys and miss what is saved.
TEST_F(RecordKeysTest, FixedIdsAndDefaultConstructors) {
    EXPECT_EQ(PlayerStats_Data().Id, "PlayerStats");
    EXPECT_EQ(Settings_Data().Id, "Settings_Data");
    EXPECT_EQ(RatingManager_Data().Id, "RatingManager");
    EXPECT_EQ(TreeController_Data().Id, "TreeController");
    EXPECT_EQ(TutorialManager_Data().Id, "TutorialManager");
    // The kId constants are C strings, so they need STREQ; EXPECT_EQ would compare the addresses.
    EXPECT_STREQ(EngineerDrone_Data::kId, "EngineerDrone");
    EXPECT_STREQ(MagnetStackPosition_Data::kId, "MagnetStackPositionController_1");
    EXPECT_STREQ(Carpenter_Data::kId, "Carpenter");
    EXPECT_STREQ(AdManager_Data::kId, "AdManager");
}

}  // namespace
