#pragma once
// Shared set-up of the record tests: a fresh engine, a save store in a temp folder, restarts.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/persistence/SaveStore.h"
#include "game/foundation/DataStruct.h"
#include "tests/engine/persistence/TempDir.h"

namespace records_test {

// The closed set of kinds that the save's record list may re-create.
inline const std::vector<std::string> kAllKinds = {
    "PlayerStats_Data",
    "Settings_Data",
    "RatingManager_Data",
    "BaseUpgradeEvent_Data",
    "UpgradeEvent_Data",
    "ResetableUpgradeEvent_Data",
    "Reward_Data",
    "CustomizablePart_Data",
    "EngineerDrone_Data",
    "ForestManager_Data",
    "Forest_Data",
    "ForkliftEnergy_Data",
    "LogsPickController_Data",
    "MagnetStackPosition_Data",
    "PlantableForest_Data",
    "PlantArea_Data",
    "TreeArea_Data",
    "SpawnPoint_Data",
    "TreeController_Data",
    "VehicleHarvester_Data",
    "VehicleLoader_Data",
    "Machine_Data",
    "MachineUpgradeEvent_Data",
    "MoneyPoint_Data",
    "AutoSellPoint_Data",
    "OrderManager_Data",
    "OrderPanelController_Data",
    "OrderUIController_Data",
    "ShipMovementController_Data",
    "ShipSlotContainerController_Data",
    "Warehouse_Data",
    "Carpenter_Data",
    "FurnitureOrder_Data",
    "DayManager_Data",
    "LevelTaskManager_Data",
    "TaskEvent_Data",
    "TaskManager_Data",
    "TutorialManager_Data",
    "TutorialStep_Data",
    "Map_Data",
    "UnlockController_Data",
    "BuildingSlot_Data",
    "Building_Data",
    "RentManager_Data",
    "VillageBuilding_Data",
    "VillageManager_Data",
    "AdManager_Data",
    "SpecialBuildingManager_Data",
};

struct RecordTest : ::testing::Test {
    engine::Engine engine;
    engine::test::TempDir dir;
    std::shared_ptr<engine::SaveStore> store = std::make_shared<engine::SaveStore>(dir / "SaveFile.es3");

    // A record of the kind as the save's record list re-creates it.
    template <class R = DataStruct>
    std::shared_ptr<R> Make(const std::string& kind, const std::string& id) const {
        return std::dynamic_pointer_cast<R>(DataStruct::Kinds().Create(kind, id));
    }

    // Writes the store to its file and reads it into a fresh store, as the next start does.
    std::shared_ptr<engine::SaveStore> Restart() {
        EXPECT_TRUE(store->WriteToFile(false));
        auto fresh = std::make_shared<engine::SaveStore>(store->File());
        auto result = fresh->LoadFromFile();
        EXPECT_TRUE(result.Ok()) << result.message;
        store = fresh;
        return fresh;
    }
};

}  // namespace records_test
