// What loading writes, and what survives a restart (store written to disk, read into a fresh one).
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <functional>
#include <limits>
#include <map>

#include "game/foundation/PlayerStats_Data.h"
#include "game/mill/machines/Machine_Data.h"
#include "game/mill/orders/OrderPanelController_Data.h"
#include "game/mill/orders/OrderUIController_Data.h"
#include "game/mill/orders/ShipMovementController_Data.h"
#include "game/progression/days/DayManager_Data.h"
#include "game/progression/tasks/TaskEvent_Data.h"
#include "game/progression/village/RentManager_Data.h"
#include "game/progression/village/VillageBuilding_Data.h"
#include "game/world/forest/ForestManager_Data.h"
#include "game/world/forest/TreeArea_Data.h"
#include "game/world/vehicles/CustomizablePart_Data.h"
#include "game/world/vehicles/EngineerDrone_Data.h"
#include "game/world/vehicles/ForkliftEnergy_Data.h"
#include "game/world/vehicles/Reward_Data.h"
#include "game/world/vehicles/VehicleHarvester_Data.h"
#include "tests/game/records/RecordTestUtil.h"

using records_test::kAllKinds;
using records_test::RecordTest;

namespace {

using Keys = std::vector<std::string>;

// Loading normally leaves the store untouched. The map names the exceptions, and a kind that
// starts or stops writing at load fails here.
TEST_F(RecordTest, OnlyTheListedKindsWriteAtTheirFirstLoad) {
    // The keys are listed in sorted order because they are compared as lists with Keys():
    // R_reward_amounts comes before R_reward_types.
    const std::map<std::string, Keys> writes = {
        {"Machine_Data", {"R_Recipes", "R_Resources"}},
        {"OrderUIController_Data", {"R_reward_amounts", "R_reward_types"}},
        {"TaskEvent_Data", {"R_IsCompleted"}},
        {"CustomizablePart_Data", {"R_IsActive"}},
    };
    for (const std::string& kind : kAllKinds) {
        SCOPED_TRACE(kind);
        // The kinds all get the id "R", so each needs a store of its own to show which kind wrote
        // a key.
        auto s = std::make_shared<engine::SaveStore>(dir / (kind + ".es3"));
        Make(kind, "R")->Load(s);
        auto it = writes.find(kind);
        // A kind missing from the map must leave the store with no keys at all. For one that is
        // listed, the keys must match exactly, with none extra.
        EXPECT_EQ(s->Keys(), it == writes.end() ? Keys{} : it->second);
    }
}

// Four cases of the same rule: a load may fill in what is missing, but what is stored wins over
// the default.
TEST_F(RecordTest, LoadTimeWritesKeepWhatIsStored) {
    // A worn-by-default skin part saves "worn" at once, but never over a stored choice.
    auto original = std::make_shared<CustomizablePart_Data>("CustomizablePart_Body_Original", true);
    // The second constructor argument makes true the default here; made without it, the same kind
    // defaults to false.
    original->Load(store);
    EXPECT_TRUE(original->IsActive());
    // The fallback is the opposite of the expected value, so a missing key fails instead of
    // passing by luck. The other bool reads from the store in this test do the same.
    EXPECT_TRUE(store->Load<bool>("CustomizablePart_Body_Original_IsActive", false));
    // Overwrites the choice behind the record's back, as if the part had been taken off in an
    // earlier session.
    store->Save("CustomizablePart_Body_Original_IsActive", false);
    auto again = std::make_shared<CustomizablePart_Data>("CustomizablePart_Body_Original", true);
    again->Load(store);
    EXPECT_FALSE(again->IsActive());
    EXPECT_FALSE(store->Load<bool>("CustomizablePart_Body_Original_IsActive", true));

    // Stored lists are read, then written back unchanged.
    store->Save("Machine_Saw_Recipes", std::vector<ResourceTier>{ResourceTier::RARE, ResourceTier::COMMON});
    auto machine = std::make_shared<Machine_Data>("Machine_Saw");
    machine->Load(store);
    EXPECT_EQ(machine->Recipes(), (std::vector<ResourceTier>{ResourceTier::RARE, ResourceTier::COMMON}));
    // Read as integers to see the stored form: RARE is 1 and COMMON is 0, in the order they were
    // saved.
    EXPECT_EQ(store->Load<std::vector<int>>("Machine_Saw_Recipes", {}), (std::vector<int>{1, 0}));
    // This list was never saved by the test. The fallback {9} would come back if the key were
    // missing, so an empty result proves that the load wrote an empty list.
    EXPECT_EQ(store->Load<std::vector<int>>("Machine_Saw_Resources", {9}), std::vector<int>{});

    // A task's stored completion is written back as read.
    store->Save("Tasks_DailyTaskEvent_1_0_IsCompleted", true);
    auto task = std::make_shared<TaskEvent_Data>(TaskEvent_Data::DailyId("Tasks", 1, 0));
    task->Load(store);
    EXPECT_TRUE(task->IsCompleted());
    EXPECT_TRUE(store->Load<bool>("Tasks_DailyTaskEvent_1_0_IsCompleted", false));

    // An order whose amount is above 0 is the panel's order, and all six keys are written again.
    const std::string p = "OrderPanelController-Panel_1_0_1";
    // Just two of the six keys are stored. The amount of 5 is what makes the load accept them as
    // an order.
    store->Save(p + "_order_amount", 5);
    store->Save(p + "_order_resource_type", static_cast<int>(ResourceType::CANT));
    auto panel = std::make_shared<OrderPanelController_Data>("Panel_1_0_1");
    panel->Load(store);
    // Stops the test if there is no order, since the next line dereferences the optional.
    ASSERT_TRUE(panel->OrderItem().has_value());
    // The parts that were not stored come back as empty text and zeros.
    EXPECT_EQ(*panel->OrderItem(), (OrderItem{ResourceType::CANT, "", 5, 0, 0, 0}));
    for (const char* suffix : {"_order_resource_type", "_order_resource_name", "_order_amount",
                               "_order_reward", "_order_gear_reward", "_order_country_id"})
        EXPECT_TRUE(store->HasKey(p + suffix)) << suffix;
}

// Bit-exact, so that no float is rounded through text on the way.
bool SameBits(float a, float b) { return std::bit_cast<uint32_t>(a) == std::bit_cast<uint32_t>(b); }

// Each case stores a float through one record and reads it through another after the restart.
// Comparing bits matters for -0.0f, which equals 0.0f under == and could lose its sign unseen.
TEST_F(RecordTest, FloatsSurviveARestartBitForBit) {
    // The setters belong to different classes, so each case carries its own pair of functions that
    // cast the DataStruct to the right one.
    struct FloatCase {
        const char* kind;
        const char* id;
        std::function<void(DataStruct&, float)> set;
        std::function<float(const DataStruct&)> get;
        float value;
    };
    // Shared by four cases. Their ids differ, so the four values are stored under separate keys.
    auto forklift = [](DataStruct& d, float v) { dynamic_cast<ForkliftEnergy_Data&>(d).SetEnergyAmount(v); };
    auto forkliftGet = [](const DataStruct& d) {
        return dynamic_cast<const ForkliftEnergy_Data&>(d).EnergyAmount();
    };
    // The smallest positive float, which turns into 0 if a step on the way flushes such tiny
    // values.
    const float tiny = std::numeric_limits<float>::denorm_min();
    // Values that are easily damaged: 0.1f and 1.0f / 3.0f have no exact binary form,
    // 3.4028235e38f is the largest finite float, and 7.0000005f is the next float above 7, so text
    // with too few digits would turn it into 7.
    const std::vector<FloatCase> cases = {
        {"ForkliftEnergy_Data", "Forklift_1Energy", forklift, forkliftGet, 12.5f},
        {"ForkliftEnergy_Data", "Forklift_2Energy", forklift, forkliftGet, 0.1f},
        {"ForkliftEnergy_Data", "Forklift_3Energy", forklift, forkliftGet, -0.0f},
        {"ForkliftEnergy_Data", "Forklift_4Energy", forklift, forkliftGet, tiny},
        {"Reward_Data", "Trailer",
         [](DataStruct& d, float v) { dynamic_cast<Reward_Data&>(d).SetRemainingTime(v); },
         [](const DataStruct& d) { return dynamic_cast<const Reward_Data&>(d).RemainingTime(); },
         123456.789f},
        {"EngineerDrone_Data", "EngineerDrone",
         [](DataStruct& d, float v) { dynamic_cast<EngineerDrone_Data&>(d).SetRemainingTime(v); },
         [](const DataStruct& d) { return dynamic_cast<const EngineerDrone_Data&>(d).RemainingTime(); },
         1.0f / 3.0f},
        {"VehicleHarvester_Data", "Harvester",
         [](DataStruct& d, float v) { dynamic_cast<VehicleHarvester_Data&>(d).SetCooldown(v); },
         [](const DataStruct& d) { return dynamic_cast<const VehicleHarvester_Data&>(d).Cooldown(); },
         3.4028235e38f},
        {"ForestManager_Data", "ForestManager",
         [](DataStruct& d, float v) { dynamic_cast<ForestManager_Data&>(d).SetCounter(v); },
         [](const DataStruct& d) { return dynamic_cast<const ForestManager_Data&>(d).Counter(); },
         7.0000005f},
        {"OrderUIController_Data", "OrderUIController_1",
         [](DataStruct& d, float v) { dynamic_cast<OrderUIController_Data&>(d).SetDeliveryTime(v); },
         [](const DataStruct& d) { return dynamic_cast<const OrderUIController_Data&>(d).DeliveryTime(); },
         1e-7f},
        {"RentManager_Data", "Office",
         [](DataStruct& d, float v) { dynamic_cast<RentManager_Data&>(d).SetTimer(v); },
         [](const DataStruct& d) { return dynamic_cast<const RentManager_Data&>(d).Timer(); }, 59.99f},
    };
    for (const FloatCase& c : cases) {
        auto record = Make(c.kind, c.id);
        // The setter writes through the store given to Load, so the load must come first.
        record->Load(store);
        c.set(*record, c.value);
    }
    // All values are written before the one restart, so the second loop reads them from a store
    // that also holds all the others.
    Restart();
    for (const FloatCase& c : cases) {
        SCOPED_TRACE(std::string(c.kind) + " " + c.id);
        auto record = Make(c.kind, c.id);
        record->Load(store);
        EXPECT_TRUE(SameBits(c.get(*record), c.value)) << c.get(*record) << " vs " << c.value;
    }
}

// Fills six records of different kinds, restarts, reads them into new objects, and restarts once
// more to see that cleared lists stay empty.
TEST_F(RecordTest, ListsAndVectorsSurviveARestart) {
    auto machine = std::make_shared<Machine_Data>("Machine_Canting");
    auto area = std::make_shared<TreeArea_Data>("Forest_2_1");
    auto point = std::make_shared<SpawnPoint_Data>("SpawnPoint_Forest_2_1_0");
    auto orders = std::make_shared<OrderUIController_Data>("OrderUIController_2");
    // The 3 is the number of maps: the rent and income lists have three entries from the start.
    auto rent = std::make_shared<RentManager_Data>("Office", 3);
    auto village = std::make_shared<VillageManager_Data>("Village");
    // Loading attaches the store before the changes below. The list type is spelled out because
    // the pointers have different types and no common one could be deduced.
    for (DataStruct* r : std::initializer_list<DataStruct*>{machine.get(), area.get(), point.get(),
                                                            orders.get(), rent.get(), village.get()})
        r->Load(store);

    machine->AddRecipe(ResourceTier::RARE);
    machine->AddRecipe(ResourceTier::COMMON);
    machine->AddRecipe(ResourceTier::RARE);
    // Removes the middle entry of RARE, COMMON, RARE. What is left is RARE twice, so the list
    // keeps duplicates.
    machine->RemoveRecipe(ResourceTier::COMMON);
    machine->AddResource(ResourceTier::COMMON);
    area->SetGearIndex({false, true, false, false, true});
    point->SetCutDirection(engine::Vector3(-0.25f, 0.0f, 0.968f));
    orders->AddReward(0, 500);
    orders->AddReward(1, 3);
    // Added in reverse order of their names, so a list that came back sorted would fail.
    rent->AddBuilding("Slot_2_Building_House_B");
    rent->AddBuilding("Slot_1_Building_House_A");
    // Map 3 is entry 2, which gives {0, 0, 40}.
    rent->AddMapRent(3, 40, false);
    // The last argument sends the amount to the special incomes: map 1 is entry 0, giving {15, 0,
    // 0}.
    rent->AddMapIncome(1, 15, false, true);
    // The umlaut, the quotes and the comma are characters that a careless text format would garble
    // or split at.
    village->AddBuilding("Häus \"A\", 1");
    village->AddBuilding("Häus \"A\", 1");  // already there

    Restart();
    auto machine2 = std::make_shared<Machine_Data>("Machine_Canting");
    auto area2 = std::make_shared<TreeArea_Data>("Forest_2_1");
    auto point2 = std::make_shared<SpawnPoint_Data>("SpawnPoint_Forest_2_1_0");
    auto orders2 = std::make_shared<OrderUIController_Data>("OrderUIController_2");
    auto rent2 = std::make_shared<RentManager_Data>("Office", 3);
    auto village2 = std::make_shared<VillageManager_Data>("Village");
    for (DataStruct* r : std::initializer_list<DataStruct*>{machine2.get(), area2.get(), point2.get(),
                                                            orders2.get(), rent2.get(), village2.get()})
        r->Load(store);

    // From here on the values can come just from the saved file, as these objects were made after
    // the restart.
    EXPECT_EQ(machine2->Recipes(), (std::vector<ResourceTier>{ResourceTier::RARE, ResourceTier::RARE}));
    EXPECT_EQ(machine2->Resources(), std::vector<ResourceTier>{ResourceTier::COMMON});
    EXPECT_EQ(area2->GearIndex(), (std::vector<bool>{false, true, false, false, true}));
    EXPECT_EQ(point2->CutDirection(), engine::Vector3(-0.25f, 0.0f, 0.968f));
    EXPECT_EQ(orders2->RewardTypes(), (std::vector<int>{0, 1}));
    EXPECT_EQ(orders2->RewardAmounts(), (std::vector<int>{500, 3}));
    EXPECT_EQ(rent2->Buildings(),
              (std::vector<std::string>{"Slot_2_Building_House_B", "Slot_1_Building_House_A"}));
    EXPECT_EQ(rent2->Rents(), (std::vector<int>{0, 0, 40}));
    EXPECT_EQ(rent2->SpecialIncomes(), (std::vector<int>{15, 0, 0}));
    EXPECT_EQ(village2->VillageBuildings(), std::vector<std::string>{"Häus \"A\", 1"});

    // Clearing has to store the empty lists. If it emptied just the memory, the rewards {500, 3}
    // would be back after this second restart.
    orders2->ClearRewards();
    Restart();
    auto orders3 = std::make_shared<OrderUIController_Data>("OrderUIController_2");
    orders3->Load(store);
    EXPECT_TRUE(orders3->RewardTypes().empty());
    EXPECT_TRUE(orders3->RewardAmounts().empty());
}

// A save's record list: every kind comes back with its id, and its values come from its keys.
class Stranger : public engine::SaveRecord {
public:
    // A kind name that is not registered, so the list can be saved with it but the record can't be
    // made again on loading.
    std::string Kind() const override { return "Stranger_Data"; }
};

TEST_F(RecordTest, TheRecordListRecreatesEveryKindWithItsIdAndSkipsUnknownKinds) {
    std::vector<std::shared_ptr<engine::SaveRecord>> list;
    for (const std::string& kind : kAllKinds) {
        list.push_back(Make(kind, "Id_" + kind));
        // Put in the middle on purpose: skipping it must not drop or shift the records after it.
        if (kind == "Settings_Data") list.push_back(std::make_shared<Stranger>());
    }
    // Relies on PlayerStats_Data being the first entry of kAllKinds; with another order the cast
    // gives null.
    auto stats = std::dynamic_pointer_cast<PlayerStats_Data>(list.front());
    stats->Load(store);
    // Writes to the key "Money" at once. The list saved next is about which records exist.
    stats->SetMoney(77);
    store->SaveRecordList("Datas", list);

    Restart();
    // Starts after the restart, so the line naming the unknown kind must come from loading the
    // list.
    engine::LogCapture log;
    auto back = store->LoadRecordList("Datas", DataStruct::Kinds());
    EXPECT_TRUE(log.Contains("Stranger_Data"));
    // The saved list had one entry more than kAllKinds. Equal sizes show that just the stranger
    // was left out, and they keep the index below in range.
    ASSERT_EQ(back.size(), kAllKinds.size());
    for (std::size_t i = 0; i < back.size(); ++i) {
        EXPECT_EQ(back[i]->Kind(), kAllKinds[i]);
        EXPECT_EQ(back[i]->Id, "Id_" + kAllKinds[i]);
    }
    auto stats2 = std::dynamic_pointer_cast<PlayerStats_Data>(back.front());
    ASSERT_TRUE(stats2);
    // The money is read from its key here, by this load, and not from the record list.
    stats2->Load(store);
    EXPECT_EQ(stats2->Money(), 77);
}

}  // namespace
