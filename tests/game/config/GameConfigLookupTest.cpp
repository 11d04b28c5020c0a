/*
 * Checks how GameConfig answers lookups, how its loader reports malformed fields, and whether the
 * shipped configuration loads and survives a write and re-read. The lookup tests build a fresh
 * configuration from the small kRows table, whose twins and gaps show which row wins and what a
 * miss returns. The loader tests feed one bad document at a time and compare the error text. The
 * shipped tests read the real content, partly through the engine's resource root, which is shared
 * by the whole process, so a test that moves the root has to put it back.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "game/foundation/GameConfig.h"

using engine::Json;

namespace {

// Rows with twins and gaps; read without the validator so first-match rules can be seen.
const char* kRows = R"({
  "ResourceStats": [
    {"Name": "Log", "MoneyAmount": 3, "Render": "Sprites/Log", "Type": "LOG", "Tier": "COMMON"},
    {"Name": "Twin Log", "MoneyAmount": 99, "Type": "LOG", "Tier": "COMMON"},
    {"Name": "Rare Plank", "MoneyAmount": 24, "Type": 3, "Tier": 1}
  ],
  "MapStats": [{"MapIndex": 1, "Name": "First"}, {"MapIndex": 1, "Name": "Twin"}, {"MapIndex": 2, "Name": "Second"}],
  "Seeds": [{"Tier": "RARE", "Price": 1}, {"Tier": "RARE", "Price": 2}],
  "DailyTaskStats": [{"Day": 2, "TaskStats": [{"Type": "CUT_TREE", "NumberOfProcess": 4}]}],
  "LoaderUpgradeStats": [{"Name": "L"}],
  "HarvesterUpgradeStats": [{"Name": "H"}],
  "ForkliftUpgradeStats": [{"Name": "F"}],
  "AutoHarvesterUpgradeStats": [{"Name": "A"}],
  "DebarkerUpgradeStats": [{"Name": "D"}],
  "CantingUpgradeStats": [{"Name": "C"}],
  "ResawUpgradeStats": [{"Name": "R"}],
  "CarpenterUpgradeStats": [{"Name": "P"}],
  "Buildings": [{"Id": "A", "MapIndex": 1, "Name": "first"}, {"Id": "B", "MapIndex": 2},
                {"Id": "A", "MapIndex": 1, "Name": "twin"}, {"Id": "C", "MapIndex": 1}],
  "Villages": [{"MapIndex": 2, "VillageName": "V2"}, {"MapIndex": 2, "VillageName": "twin"}],
  "CustomizableStats": [{"Id": "t1", "PartType": "TIRE", "ColorSet": "TITAN"}, {"Id": "t2", "PartType": "TIRE", "ColorSet": "TITAN"},
                        {"Id": "b1", "PartType": "BODY", "ColorSet": "ORIGINAL"}],
  "FurnitureStats": [{"furnitureType": "CANT", "timeToFinish": 5}, {"furnitureType": "CANT", "timeToFinish": 6}],
  "DeliveryDetailsDatas": [{"id": 1, "destinationName": "One"}, {"id": 1, "destinationName": "Twin"}]
})";

// Each call parses kRows again, so a test may change what it gets without touching another test's
// rows.
std::shared_ptr<GameConfig> Rows() {
    std::string error;
    // The final false turns validation off. With it on, the two LOG COMMON rows alone would be
    // reported as duplicates and the load would return null.
    auto config = GameConfig::LoadFromJson(Json::parse(kRows), "rows.json", &error, false);
    EXPECT_TRUE(config) << error;
    return config;
}

std::filesystem::path Content() { return std::filesystem::path(TY_SOURCE_DIR) / "content"; }

// Opens the file by its own path instead of through engine::Resources, so the result does not
// depend on which root an earlier test set.
Json ShippedJson() {
    std::ifstream in(Content() / "config/GameConfig.json");
    return Json::parse(in);
}

}  // namespace

// Vehicle ids must match exactly, case included: "harvester", an empty id and an unknown "Truck"
// all end at the loader table. No vehicle id is reported as an error.
TEST(GameConfigLookup, UpgradeTablesByVehicleNameWithTheLoaderForAnyOther) {
    auto c = Rows();
    const struct {
        const char* id;
        const GameConfig::Table<UpgradeStats>* table;
    } cases[] = {
        {"Harvester", &c->HarvesterUpgradeStats},
        {"Forklift", &c->ForkliftUpgradeStats},
        {"AutoHarvester", &c->AutoHarvesterUpgradeStats},
        {"Loader", &c->LoaderUpgradeStats},
        {"", &c->LoaderUpgradeStats},
        {"harvester", &c->LoaderUpgradeStats},
        {"Truck", &c->LoaderUpgradeStats},
    };
    // Comparing addresses proves that the lookup hands out the configuration's own table, which
    // comparing rows could not tell from a copy.
    for (auto& k : cases) EXPECT_EQ(&c->GetUpgradeStats(k.id), k.table) << "id '" << k.id << "'";

    EXPECT_EQ(c->GetMachineUpgradeStats(MachineType::Debarker), &c->DebarkerUpgradeStats);
    EXPECT_EQ(c->GetMachineUpgradeStats(MachineType::Canting), &c->CantingUpgradeStats);
    EXPECT_EQ(c->GetMachineUpgradeStats(MachineType::Resaw), &c->ResawUpgradeStats);
    EXPECT_EQ(c->GetMachineUpgradeStats(MachineType::Carpenter), &c->CarpenterUpgradeStats);
    // A number that picks none of the four machine tables gives null, unlike the vehicle lookup
    // with its loader fallback, so callers have to check this pointer.
    EXPECT_EQ(c->GetMachineUpgradeStats(static_cast<MachineType>(4)), nullptr);
}

// LOG COMMON occurs twice in kRows, worth 3 and then 99, and the expected 3 pins the scan to table
// order. The row comes back by value, so a miss cannot be null and is a default-built row instead.
TEST(GameConfigLookup, ResourceStatsFirstRowWinsAndAMissingPairGivesTheZeroRow) {
    auto c = Rows();
    auto log = c->GetResourceStats(ResourceType::LOG, ResourceTier::COMMON);
    EXPECT_EQ(log.Name, "Log");
    EXPECT_EQ(log.MoneyAmount, 3);
    // The third row of kRows writes Type 3 and Tier 1, which the reader turns into PLANK and RARE,
    // so numbers and names are both accepted for these enums.
    EXPECT_EQ(c->GetResourceStats(ResourceType::PLANK, ResourceTier::RARE).MoneyAmount,
              24);  // given by number

    // CANT RARE has no row. The result still says LOG and COMMON because those are the default
    // values, so the type of a returned row does not show that the pair was found; the empty name
    // and zero money do.
    auto none = c->GetResourceStats(ResourceType::CANT, ResourceTier::RARE);
    EXPECT_EQ(none.Name, "");
    EXPECT_EQ(none.MoneyAmount, 0);
    EXPECT_EQ(none.Render, "");
    EXPECT_EQ(none.Type, ResourceType::LOG);
    EXPECT_EQ(none.Tier, ResourceTier::COMMON);

    // A copy: changing it leaves the table alone.
    log.MoneyAmount = 1000;
    EXPECT_EQ(c->GetResourceStats(ResourceType::LOG, ResourceTier::COMMON).MoneyAmount, 3);
}

// These lookups return a pointer to the first row with the key, or null when there is none. Nearly
// every table here holds a later twin with a different value, so a scan that kept the last match
// would fail.
TEST(GameConfigLookup, KeyedRowsFirstMatchSharedObjectOrNone) {
    auto c = Rows();
    auto map = c->GetMapStats(1);
    ASSERT_TRUE(map);
    EXPECT_EQ(map->Name, "First");
    EXPECT_EQ(map, c->MapStats[0]);  // the table's own object, not a copy
    EXPECT_EQ(c->GetMapStats(3), nullptr);

    ASSERT_TRUE(c->GetSeedStats(ResourceTier::RARE));
    EXPECT_EQ(c->GetSeedStats(ResourceTier::RARE)->Price, 1);
    EXPECT_EQ(c->GetSeedStats(ResourceTier::COMMON), nullptr);

    ASSERT_TRUE(c->GetBuildingStats("A"));
    EXPECT_EQ(c->GetBuildingStats("A")->Name, "first");
    EXPECT_EQ(c->GetBuildingStats("a"), nullptr);  // ids compare case-sensitively

    ASSERT_TRUE(c->GetVillageStats(2));
    EXPECT_EQ(c->GetVillageStats(2)->VillageName, "V2");
    EXPECT_EQ(c->GetVillageStats(1), nullptr);

    ASSERT_TRUE(
        c->GetCustomizableStats(Customization::CustomizablePartType::TIRE, CustomizablePartSet::TITAN));
    EXPECT_EQ(
        c->GetCustomizableStats(Customization::CustomizablePartType::TIRE, CustomizablePartSet::TITAN)->Id,
        "t1");
    // BODY exists with ORIGINAL and TITAN exists with TIRE, but no single row has both, so
    // matching only one half of the key would wrongly find something.
    EXPECT_EQ(c->GetCustomizableStats(Customization::CustomizablePartType::BODY, CustomizablePartSet::TITAN),
              nullptr);

    ASSERT_TRUE(c->GetFurnitureStats(ResourceType::CANT));
    EXPECT_EQ(c->GetFurnitureStats(ResourceType::CANT)->timeToFinish, 5);
    EXPECT_EQ(c->GetFurnitureStats(ResourceType::PLANK), nullptr);

    ASSERT_TRUE(c->GetCountryData(1));
    EXPECT_EQ(c->GetCountryData(1)->destinationName, "One");
    // The argument is the row's id, not its position: the table has a row at position 0, but its
    // id is 1.
    EXPECT_EQ(c->GetCountryData(0), nullptr);

    ASSERT_TRUE(c->GetDailyTaskStats(2));
    EXPECT_EQ(c->GetDailyTaskStats(2)->TaskStats.at(0).NumberOfProcess, 4);
    // Day 2 sits at position 0 and there is no row for day 1, so this lookup goes by the Day value
    // too and does not fall back to another day.
    EXPECT_EQ(c->GetDailyTaskStats(1), nullptr);
}

// Map 1 owns rows 0, 2 and 3; row 1 belongs to map 2 and is skipped. The second "A" stays in the
// list, since this lookup filters by map only and does not drop repeated ids.
TEST(GameConfigLookup, BuildingsOfAMapInTableOrderAsANewList) {
    auto c = Rows();
    auto list = c->GetBuildings(1);
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0], c->Buildings[0]);
    EXPECT_EQ(list[1], c->Buildings[2]);
    EXPECT_EQ(list[2], c->Buildings[3]);
    // Emptying the returned list must not shrink the table. Only the list is new; its entries are
    // the table's own building objects, as the comparisons above show.
    list.clear();
    EXPECT_EQ(c->GetBuildings(1).size(), 3u);
    EXPECT_TRUE(c->GetBuildings(7).empty());
}

TEST(GameConfigLookup, BuiltInDefaultsAndIsUsingSeconds) {
    GameConfig c;
    EXPECT_EQ(c.DefaultDay, 1);
    EXPECT_EQ(c.RefreshDay, 3);
    EXPECT_EQ(c.DefaultLevel, 1);
    EXPECT_EQ(c.SaveLocation, "");
    EXPECT_EQ(c.LoaderCapacity, 0);
    EXPECT_EQ(c.TireSkin, CustomizablePartSet::ORIGINAL);
    // True for the method a new configuration starts with; the loop below shows that Rule_2 and
    // Rule_3 switch it off.
    EXPECT_TRUE(c.IsUsingSeconds());
    for (auto [method, seconds] :
         {std::pair{PowerUpMethod::Rule_2, false}, std::pair{PowerUpMethod::Rule_3, false}}) {
        c.PowerUpMethod = method;
        EXPECT_EQ(c.IsUsingSeconds(), seconds);
    }
    // A lookup over empty tables finds nothing and never fails.
    EXPECT_EQ(c.GetMapStats(1), nullptr);
    // Even with nothing loaded this yields a table, just an empty one, so callers can loop over it
    // without a null check.
    EXPECT_TRUE(c.GetUpgradeStats("Loader").empty());
    EXPECT_TRUE(c.GetBuildings(1).empty());

    // The capture has to exist before NextDay runs, or the message would be logged before anything
    // is listening.
    engine::LogCapture log;
    c.NextDay();
    EXPECT_TRUE(log.Contains("GameConfig::NextDay"));
}

// Validation is off, so every message here comes from the field reader. It is strict: a misspelt
// name is an error instead of being ignored, and 3.5 is refused for a whole number instead of
// being cut to 3. Nested fields are named by their full path with positions from 0.
TEST(GameConfigLoad, BadFieldsStopTheLoadNamingFileAndField) {
    const struct {
        const char* json;
        const char* message;
    } cases[] = {
        {R"({"SaveLocaton": "x"})", "cfg.json, field 'SaveLocaton': unknown field of GameConfig"},
        {R"({"RefreshDay": "three"})", "cfg.json, field 'RefreshDay': expected a whole number"},
        {R"({"RefreshDay": 3.5})", "cfg.json, field 'RefreshDay': expected a whole number"},
        {R"({"PowerUpMethod": "Rule_9"})", "cfg.json, field 'PowerUpMethod': unknown value"},
        {R"({"Buildings": [{"Id": 5}]})", "cfg.json, field 'Buildings[0].Id': expected a string"},
        {R"({"Buildings": [null]})", "cfg.json, field 'Buildings[0]': expected an object"},
        {R"({"LevelTaskStats": [{"TaskStats": [{"Kind": 1}]}]})",
         "field 'LevelTaskStats[0].TaskStats[0].Kind': unknown field"},
        {R"({"HarvesterLimitAngle": [1]})", "field 'HarvesterLimitAngle': expected an array of 2 numbers"},
        {R"({"PowerupEvents": [{"Type": "Magnet", "counter": 4}]})",
         "field 'PowerupEvents[0].counter': unknown field"},
        {R"([])", "expected an object of fields for GameConfig"},
    };
    for (auto& k : cases) {
        std::string error;
        // A refused document gives null together with the message. The error string is new for
        // each case, so text from the previous one cannot satisfy the search.
        EXPECT_EQ(GameConfig::LoadFromJson(Json::parse(k.json), "cfg.json", &error, false), nullptr)
            << k.json;
        EXPECT_NE(error.find(k.message), std::string::npos) << k.json << "\n  gave: " << error;
    }
}

TEST(ShippedGameConfig, LoadsAndValidatesFromTheContentFolder) {
    // Load takes no path and finds the file under the resource root, so the root must be set
    // first.
    engine::Resources::SetRoot(Content());
    std::string error;
    auto c = GameConfig::Load(&error);
    ASSERT_TRUE(c) << error;
    EXPECT_EQ(error, "");
    EXPECT_EQ(c->SaveLocation, "SaveFile");
    EXPECT_FALSE(c->DataClose);
    EXPECT_FALSE(c->TutorialClose);
    EXPECT_FALSE(c->IsDebugMode);
    EXPECT_EQ(c->DefaultDay, 1);
    EXPECT_EQ(c->RefreshDay, 3);
    EXPECT_EQ(c->DefaultLevel, 1);
    auto map1 = c->GetMapStats(1);
    ASSERT_TRUE(map1);
    EXPECT_EQ(map1->SceneName, "Map_1");
    EXPECT_FALSE(map1->IsFake);

    // Every piece is worth more one step further down the chain, and more again when rare.
    const ResourceType chain[] = {ResourceType::LOG, ResourceType::DEBARKED_LOG, ResourceType::CANT,
                                  ResourceType::PLANK};
    for (size_t i = 0; i < 4; ++i) {
        // Rare is compared with common of the same piece, and common with common of the piece
        // before it. Nothing here orders a rare piece against the next common one.
        int common = c->GetResourceStats(chain[i], ResourceTier::COMMON).MoneyAmount;
        EXPECT_GT(c->GetResourceStats(chain[i], ResourceTier::RARE).MoneyAmount, common);
        if (i > 0) {
            EXPECT_GT(common, c->GetResourceStats(chain[i - 1], ResourceTier::COMMON).MoneyAmount);
        }
    }
}

TEST(ShippedGameConfig, AuthorsEveryFieldAndReadsBackWhatItWrites) {
    Json shipped = ShippedJson();
    // Walks the registered fields of GameConfig, so a newly added field fails here until the
    // shipped file gives it a value, even if its built-in default would do.
    for (auto& f : engine::TypeOf<GameConfig>().fields)
        EXPECT_TRUE(shipped.contains(f.name)) << f.name << " is not authored";

    std::string error;
    auto first = GameConfig::LoadFromJson(shipped, "GameConfig.json", &error);
    ASSERT_TRUE(first) << error;
    engine::WriteContext w;
    Json written = engine::WriteRecordFields(first.get(), engine::TypeOf<GameConfig>(), w);
    auto second = GameConfig::LoadFromJson(written, "written.json", &error);
    ASSERT_TRUE(second) << error;
    // Compares the two written forms, not the shipped file with the written one, so a value the
    // file spells differently, such as an enum given by number, does not count as a difference.
    EXPECT_EQ(engine::WriteRecordFields(second.get(), engine::TypeOf<GameConfig>(), w), written);
}

TEST(ShippedGameConfig, MissingFileIsAClearErrorNotACrash) {
    // This folder holds no config/GameConfig, which makes the load fail.
    engine::Resources::SetRoot(std::filesystem::path(TY_SOURCE_DIR) / "tests/game/config");
    std::string error;
    EXPECT_EQ(GameConfig::Load(&error), nullptr);
    EXPECT_NE(error.find("config/GameConfig"), std::string::npos) << error;
    // Restores the root for tests that run later in the same process.
    engine::Resources::SetRoot(Content());
}
