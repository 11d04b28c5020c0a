/*
 * Proves that the shipped configuration passes validation and that small, targeted edits to it are
 * reported with the right table, row and field. Each case copies the shipped JSON, applies one
 * edit and loads the result with validation on, then searches the error text. Two tests instead
 * load with validation off and call the validator themselves, which gives them its list of
 * problems rather than the loader's text. Many edits and expected messages use row positions from
 * the shipped file, so reordering or adding rows there can mean updating cases here.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "game/foundation/GameConfig.h"
#include "game/foundation/GameConfigValidator.h"

using engine::Json;

namespace {

// Each broken configuration starts from the shipped one and changes as little as it can.
const Json& Shipped() {
    // The file is parsed once, on the first call, and then shared by all the tests. It is handed
    // out as const, so a test has to copy it before editing and cannot spoil the starting point of
    // the next.
    static const Json j = [] {
        std::ifstream in(std::filesystem::path(TY_SOURCE_DIR) / "content/config/GameConfig.json");
        return Json::parse(in);
    }();
    return j;
}

// Empty when the configuration loads and validates; otherwise the reported problems.
std::string Problems(const Json& j) {
    std::string error;
    // Leaving out the fourth argument keeps validation on, so a null result covers both a field
    // the reader refused and a rule the validator found broken. The caller tells them apart by the
    // text.
    return GameConfig::LoadFromJson(j, "GameConfig.json", &error) ? std::string() : error;
}

// Finds the first row the predicate accepts and returns a reference into j, so that assigning to
// the result edits the configuration itself. Use the reference before adding or removing rows of
// that table, since either may move them.
Json& Row(Json& j, const char* table, const std::function<bool(const Json&)>& pick) {
    for (auto& r : j[table])
        if (pick(r)) return r;
    // Throwing makes a case fail loudly when the shipped file no longer has the row it wants to
    // break. Returning quietly would leave the edit undone and hide the reason.
    throw std::runtime_error(std::string("no such row in ") + table);
}

// Removes only the first row that matches; any later match stays. Like Row, it throws when nothing
// matches, so a case cannot run on an unedited configuration by accident.
void Erase(Json& j, const char* table, const std::function<bool(const Json&)>& pick) {
    auto& t = j[table];
    for (auto it = t.begin(); it != t.end(); ++it)
        if (pick(*it)) {
            // Erasing invalidates the iterator, so the function returns at once instead of
            // carrying on with the loop.
            t.erase(it);
            return;
        }
    throw std::runtime_error(std::string("no such row in ") + table);
}

// Picks the chapter by its ChapterIndex value but the task by position. Chapter 1 is row 0 of the
// table and the loop chapter, -1, is row 4, which is why LevelTask(j, -1, 0) is reported as
// LevelTaskStats[4].TaskStats[0]. The result refers into j, so assigning to it changes the
// configuration.
Json& LevelTask(Json& j, int chapter, size_t index) {
    return Row(j, "LevelTaskStats", [&](const Json& r) { return r["ChapterIndex"] == chapter; })["TaskStats"]
        .at(index);
}

// One edit to a copy of the shipped configuration. The edit works in place, and the message is a
// fragment to search for, not the whole report. The test for switched-off rules leaves it empty
// and expects no report at all.
struct Case {
    const char* name;
    std::function<void(Json&)> edit;
    const char* message;  // expected within the report
};

}  // namespace

TEST(GameConfigValidator, ShippedConfigurationHasNoProblems) {
    std::string error;
    // Validation is off during the load so that the validator runs only once, below, where its
    // list can be compared with an empty one and a failure prints each problem.
    auto c = GameConfig::LoadFromJson(Shipped(), "GameConfig.json", &error, false);
    ASSERT_TRUE(c) << error;
    EXPECT_EQ(GameConfigValidator::Validate(*c), std::vector<std::string>{});
}

// A case passes once its own message is found, whatever else is reported, because a single edit
// may break several rules. That also means a case does not prove that its rule is the only one to
// complain.
TEST(GameConfigValidator, BrokenConfigurationsFailNamingFieldAndRow) {
    // Positions in the messages count from 0. The shipped ResourceStats holds 8 rows, four types
    // in two tiers, so a row pushed at the end is reported as ResourceStats[8]. DefaultTaskIndex
    // 10 fails because the loop chapter in row 4 has just 5 tasks, although chapter 1 is long
    // enough to have a task 23: the index must fit the shortest chapter. For duplicates the later
    // row is blamed and the earlier one named in brackets.
    const Case cases[] = {
        {"short forest cycle", [](Json& j) { j["RefreshDay"] = 2; },
         "GameConfig.RefreshDay: must be at least 3"},
        {"completion above 1", [](Json& j) { j["BuildingCompletionRate"] = 1.5; },
         "GameConfig.BuildingCompletionRate: must be within 0 .. 1, is 1.5"},
        {"completion below 0", [](Json& j) { j["BuildingCompletionRate"] = -0.25; },
         "GameConfig.BuildingCompletionRate: must be within 0 .. 1"},
        {"yaw beyond 180",
         [](Json& j) {
             // The first number is reported as x and the second as y. Here only x is out of range,
             // so the message must name x and not the field as a whole.
             j["HarvesterLimitAngle"] = {-200, 60};
         },
         "GameConfig.HarvesterLimitAngle.x: must be within -180 .. 180, is -200"},
        {"yaw above 180",
         [](Json& j) {
             // One past the upper limit, and on the other side of the pair from the case before,
             // so both ends and both numbers are covered.
             j["HarvesterLimitAngle"] = {0, 181};
         },
         "GameConfig.HarvesterLimitAngle.y: must be within -180 .. 180"},
        {"yaw limits crossed",
         [](Json& j) {
             // Both numbers lie within -180 .. 180, so only the rule that compares them with each
             // other can catch this.
             j["HarvesterLimitAngle"] = {30, -30};
         },
         "GameConfig.HarvesterLimitAngle: the lowest yaw"},
        {"missing resource row",
         [](Json& j) {
             // CANT COMMON stays, so the rule has to look for each pair of type and tier, not just
             // for each type. The predicate compares names, so it relies on the shipped rows
             // spelling these enums as text; with numbers there, Erase would throw.
             Erase(j, "ResourceStats",
                   [](const Json& r) { return r["Type"] == "CANT" && r["Tier"] == "RARE"; });
         },
         "GameConfig.ResourceStats: no row for CANT RARE"},
        {"duplicate resource row", [](Json& j) { j["ResourceStats"].push_back(j["ResourceStats"][0]); },
         "GameConfig.ResourceStats[8]: duplicate row for LOG COMMON (row 0 has it too)"},
        {"resource type by unknown number", [](Json& j) { j["ResourceStats"][0]["Type"] = 9; },
         "GameConfig.json, field 'ResourceStats[0].Type': unknown value 9"},
        {"zero experience per level", [](Json& j) { j["BaseRequiredExperience"] = 0; },
         "GameConfig.BaseRequiredExperience: must be above 0"},
        {"zero income period", [](Json& j) { j["IncomePeriod"] = 0; },
         "GameConfig.IncomePeriod: must be above 0"},
        {"negative loader speed", [](Json& j) { j["DefaultLoaderSpeed"] = -1; },
         "GameConfig.DefaultLoaderSpeed: must be above 0, is -1"},
        {"zero saw speed", [](Json& j) { j["MovementSpeed"] = 0; },
         "GameConfig.MovementSpeed: must be above 0"},
        {"zero forklift speed", [](Json& j) { j["ForkliftBaseSpeed"] = 0; },
         "GameConfig.ForkliftBaseSpeed: must be above 0"},
        {"zero planter speed", [](Json& j) { j["DefaultPlanterSpeed"] = 0; },
         "GameConfig.DefaultPlanterSpeed: must be above 0"},
        {"zero auto harvester speed", [](Json& j) { j["DefaultAutoHarvesterSpeed"] = 0; },
         "GameConfig.DefaultAutoHarvesterSpeed: must be above 0"},
        {"zero cooldown", [](Json& j) { j["CooldownResetTime"] = 0; },
         "GameConfig.CooldownResetTime: must be above 0"},
        {"zero blade power", [](Json& j) { j["DefaultBladePower"] = 0; },
         "GameConfig.DefaultBladePower: must be above 0"},
        {"zero battery", [](Json& j) { j["ForkliftMaxEnergy"] = 0; },
         "GameConfig.ForkliftMaxEnergy: must be above 0"},
        {"zero trailer rental", [](Json& j) { j["TrailerRVTime"] = 0; },
         "GameConfig.TrailerRVTime: must be above 0"},
        {"cool-down share above 1", [](Json& j) { j["CooldownPercent"] = 2; },
         "GameConfig.CooldownPercent: must be within 0 .. 1"},
        {"power-up timer of zero seconds", [](Json& j) { j["PowerupGenerateTime"] = 0; },
         "GameConfig.PowerupGenerateTime: must be above 0 while PowerUpMethod is Rule_1"},
        {"empty loader", [](Json& j) { j["LoaderCapacity"] = 0; },
         "GameConfig.LoaderCapacity: must be above 0 unless LoaderCapacityUnlimited"},
        {"empty truck", [](Json& j) { j["TruckCapacity"] = 0; },
         "GameConfig.TruckCapacity: must be above 0 unless TruckCapacityUnlimited"},
        {"duplicate map index", [](Json& j) { j["MapStats"][1]["MapIndex"] = 1; },
         "GameConfig.MapStats[1].MapIndex: must be 2 (rows are the maps in order, from 1), is 1"},
        {"no first map", [](Json& j) { j["MapStats"][0]["MapIndex"] = 4; },
         "GameConfig.MapStats: no row for map 1"},
        {"map without scene", [](Json& j) { j["MapStats"][4]["IsFake"] = false; },
         "GameConfig.MapStats[4].SceneName: must name the map's scene"},
        {"duplicate building id", [](Json& j) { j["Buildings"][2]["Id"] = "House_1"; },
         "GameConfig.Buildings[2].Id: duplicate id 'House_1' (row 0 has it too)"},
        {"building on an unknown map", [](Json& j) { j["Buildings"][0]["MapIndex"] = 9; },
         "GameConfig.Buildings[0].MapIndex: map 9 has no MapStats row"},
        {"house of no rent", [](Json& j) { j["Buildings"][3]["RentPrice"] = 0; },
         "GameConfig.Buildings[3].RentPrice: must be at least 1 (a rented house must earn), is 0"},
        {"second special house", [](Json& j) { j["Buildings"][6]["IsSpecial"] = true; },
         "GameConfig.Buildings: map 2 has 2 special houses among its 5 (one expected)"},
        {"village without its special house", [](Json& j) { j["Buildings"][4]["IsSpecial"] = false; },
         "GameConfig.Buildings: map 1 has 0 special houses among its 5 (one expected)"},
        {"duplicate village", [](Json& j) { j["Villages"][1]["MapIndex"] = 1; },
         "GameConfig.Villages[1].MapIndex: duplicate map index 1 (row 0 has it too)"},
        {"map without village", [](Json& j) { j["Villages"].erase(2); },
         "GameConfig.Villages: no village for map 3"},
        {"duplicate seed tier", [](Json& j) { j["Seeds"][1]["Tier"] = "COMMON"; },
         "GameConfig.Seeds[1].Tier: duplicate tier 'COMMON' (row 0 has it too)"},
        {"duplicate skin pair", [](Json& j) { j["CustomizableStats"][4]["ColorSet"] = "ORIGINAL"; },
         "GameConfig.CustomizableStats[4]: duplicate row for TIRE ORIGINAL (row 0 has it too)"},
        {"duplicate skin id",
         [](Json& j) { j["CustomizableStats"][1]["Id"] = j["CustomizableStats"][0]["Id"]; },
         "GameConfig.CustomizableStats[1].Id: duplicate id"},
        {"chosen skin without row",
         [](Json& j) {
             // The rule needs all three steps: the switch makes the choice count, TireSkin selects
             // TITAN, and the erased row leaves that choice with nothing to show. TITAN is still a
             // valid value, so the reader accepts it and the complaint comes from the validator.
             j["ChooseSkin"] = true;
             j["TireSkin"] = "TITAN";
             Erase(j, "CustomizableStats",
                   [](const Json& r) { return r["PartType"] == "TIRE" && r["ColorSet"] == "TITAN"; });
         },
         "GameConfig.TireSkin: ChooseSkin is on but CustomizableStats has no row for TIRE TITAN"},
        {"duplicate destination id", [](Json& j) { j["DeliveryDetailsDatas"][1]["id"] = 0; },
         "GameConfig.DeliveryDetailsDatas[1].id: duplicate id 0 (row 0 has it too)"},
        {"destination id out of range", [](Json& j) { j["DeliveryDetailsDatas"][1]["id"] = 9; },
         "GameConfig.DeliveryDetailsDatas[1].id: id 9 is outside 0 .. 4"},
        {"duplicate order slot", [](Json& j) { j["OrderPanelDatas"][3]["id"] = 2; },
         "GameConfig.OrderPanelDatas[3].id: duplicate id 2"},
        {"more order slots than wood types",
         [](Json& j) {
             // The shipped file has four slots, so this one makes 5 against a limit of 4. The
             // expected text is about the count, whatever the validator may say about the values
             // in the new row.
             j["OrderPanelDatas"].push_back({{"id", 9}, {"requiredLevel", 9}, {"unlockPrice", 0}});
         },
         "GameConfig.OrderPanelDatas: has 5 slots; at most 4"},
        {"orders of no size", [](Json& j) { j["MinOrderSize"] = 0; },
         "GameConfig.MinOrderSize: must be at least 1"},
        {"order sizes crossed", [](Json& j) { j["MaxOrderSize"] = 2; },
         "GameConfig.MaxOrderSize: must not be below MinOrderSize"},
        {"empty save name", [](Json& j) { j["SaveLocation"] = ""; },
         "GameConfig.SaveLocation: must name the save file"},
        {"save name climbing out", [](Json& j) { j["SaveLocation"] = "../SaveFile"; },
         "GameConfig.SaveLocation: must be a plain file name"},
        {"save name with a folder", [](Json& j) { j["SaveLocation"] = "saves/SaveFile"; },
         "GameConfig.SaveLocation: must be a plain file name"},
        {"save name with a backslash", [](Json& j) { j["SaveLocation"] = "C:\\SaveFile"; },
         "GameConfig.SaveLocation: must be a plain file name"},
        {"no loop chapter",
         [](Json& j) { Erase(j, "LevelTaskStats", [](const Json& r) { return r["ChapterIndex"] == -1; }); },
         "GameConfig.LevelTaskStats: no loop chapter (ChapterIndex -1)"},
        {"duplicate chapter", [](Json& j) { j["LevelTaskStats"][1]["ChapterIndex"] = 1; },
         "GameConfig.LevelTaskStats[1].ChapterIndex: duplicate chapter 1"},
        {"sell task for an unknown wood", [](Json& j) { LevelTask(j, 1, 1)["Id"] = "PLANKS"; },
         "GameConfig.LevelTaskStats[0].TaskStats[1].Id: 'PLANKS' names no ResourceType"},
        {"machine task without id", [](Json& j) { LevelTask(j, 1, 5)["Id"] = ""; },
         "GameConfig.LevelTaskStats[0].TaskStats[5].Id: a MACHINE_INPUT task needs the Id it is compared "
         "with"},
        {"house task for an unknown house", [](Json& j) { LevelTask(j, 1, 23)["Id"] = "House_99"; },
         "GameConfig.LevelTaskStats[0].TaskStats[23].Id: 'House_99' names no row of Buildings"},
        {"unknown guidance routine", [](Json& j) { LevelTask(j, 1, 0)["subTaskArrowId"] = "CutTree"; },
         "GameConfig.LevelTaskStats[0].TaskStats[0].subTaskArrowId: 'CutTree' names no guidance routine"},
        {"level task of no steps", [](Json& j) { LevelTask(j, -1, 0)["NumberOfProcess"] = 0; },
         "GameConfig.LevelTaskStats[4].TaskStats[0].NumberOfProcess: must be at least 1"},
        {"daily task of no steps",
         [](Json& j) { j["DailyTaskStats"][0]["TaskStats"][0]["NumberOfProcess"] = 0; },
         "GameConfig.DailyTaskStats[0].TaskStats[0].NumberOfProcess: must be at least 1"},
        {"duplicate day", [](Json& j) { j["DailyTaskStats"][2]["Day"] = 2; },
         "GameConfig.DailyTaskStats[2].Day: duplicate day 2"},
        {"start index beyond a chapter", [](Json& j) { j["DefaultTaskIndex"] = 10; },
         "GameConfig.LevelTaskStats[4].TaskStats: has 5 tasks; DefaultTaskIndex 10 must lie inside every "
         "chapter"},
        {"missing power-up",
         [](Json& j) { Erase(j, "PowerupEvents", [](const Json& r) { return r["Type"] == "Magnet"; }); },
         "GameConfig.PowerupEvents: no row for power type Magnet"},
        {"power-up of no length", [](Json& j) { j["PowerupEvents"][0]["Cooldown"] = 0; },
         "GameConfig.PowerupEvents[0].Cooldown: must be above 0"},
        {"upgrade of another vehicle", [](Json& j) { j["LoaderUpgradeStats"][0]["Type"] = "BladePower"; },
         "GameConfig.LoaderUpgradeStats[0].Type: type 'BladePower' is not a loader upgrade"},
        {"duplicate upgrade type", [](Json& j) { j["HarvesterUpgradeStats"][1]["Type"] = "BladePower"; },
         "GameConfig.HarvesterUpgradeStats[1].Type: duplicate type 'BladePower' (row 0 has it too)"},
        {"level bar of no cells", [](Json& j) { j["ForkliftUpgradeStats"][2]["VisibleCellCount"] = 0; },
         "GameConfig.ForkliftUpgradeStats[2].VisibleCellCount: must be above 0"},
        {"upgrade without levels", [](Json& j) { j["LoaderUpgradeStats"][1]["MaxLevel"] = 0; },
         "GameConfig.LoaderUpgradeStats[1].MaxLevel: must be at least 1"},
        {"blade milestones out of order",
         [](Json& j) { j["HarvesterUpgradeStats"][2]["VisualUpgrades"][2]["Level"] = 3; },
         "GameConfig.HarvesterUpgradeStats[2].VisualUpgrades[2].Level: levels must ascend (3 after 4)"},
        {"auto harvester cutting in no time",
         [](Json& j) { j["AutoHarvesterUpgradeStats"][0]["AmountOfIncrease"] = -1; },
         "GameConfig.AutoHarvesterUpgradeStats[0].AmountOfIncrease: the cut time at level 10 would be -4"},
        {"machine picture missing for map 1",
         [](Json& j) { j["ResawUpgradeStats"][0]["Renders"] = {"Sprites/Machines/Resaw"}; },
         "GameConfig.ResawUpgradeStats[0].Renders: needs an entry at map index 1"},
        {"machine of no speed", [](Json& j) { j["DebarkerUpgradeStats"][0]["BaseValue"] = 0; },
         "GameConfig.DebarkerUpgradeStats[0].BaseValue: must be above 0"},
        {"machine level without upgrades", [](Json& j) { j["CantingUpgradeStats"][0]["UpgradeAmount"] = 0; },
         "GameConfig.CantingUpgradeStats[0].UpgradeAmount: must be at least 1"},
        {"vehicle type in a machine table",
         [](Json& j) { j["CarpenterUpgradeStats"][0]["Type"] = "Capacity"; },
         "GameConfig.CarpenterUpgradeStats[0].Type: type 'Capacity' is not a machine upgrade"},
    };
    for (auto& k : cases) {
        // A full copy for each case keeps edits from piling up; otherwise a later case could find
        // rows already erased or broken by an earlier one.
        Json j = Shipped();
        k.edit(j);
        std::string problems = Problems(j);
        // Errors the reader finds name the file and field themselves; the validator's get the prefix.
        const std::string message = std::string(k.message).rfind("GameConfig.json", 0) == 0
                                        ? std::string(k.message)
                                        : std::string("GameConfig.json: ") + k.message;
        // A search is used because the expected text is often only the start of a line: the
        // RefreshDay case stops at "must be at least 3", while the full line goes on with the
        // reason and the value found.
        EXPECT_NE(problems.find(message), std::string::npos)
            << k.name << "\n  expected: " << k.message << "\n  got: " << problems;
    }
}

// Most of these cases set a value that the test above shows being refused, together with the
// switch that makes it acceptable. They guard against a rule being applied without looking at its
// switch.
TEST(GameConfigValidator, RulesThatDependOnASwitchPassWhenItIsOff) {
    const Case cases[] = {
        {"unlimited loader",
         [](Json& j) {
             // A capacity of 0 is refused for a limited loader, but has no meaning once the limit
             // is off.
             j["LoaderCapacityUnlimited"] = true;
             j["LoaderCapacity"] = 0;
         },
         ""},
        {"unlimited truck",
         [](Json& j) {
             // The truck has its own switch; the loader's is left alone here, so the two rules
             // must be judged separately.
             j["TruckCapacityUnlimited"] = true;
             j["TruckCapacity"] = 0;
         },
         ""},
        {"drops by cut count",
         [](Json& j) {
             // A generate time of 0 is an error only under Rule_1, the method that works by a
             // timer in seconds.
             j["PowerUpMethod"] = "Rule_2";
             j["PowerupGenerateTime"] = 0;
         },
         ""},
        {"drops by remote time",
         [](Json& j) {
             // The method is given by number this time, so the condition must look at the value
             // the reader produced and not at the text in the file.
             j["PowerUpMethod"] = 2;
             j["PowerupGenerateTime"] = 0;
         },
         ""},
        {"skin choice on with rows",
         [](Json& j) {
             // Turning the choice on is not an error in itself. It passes here because the
             // selected skins have their rows in CustomizableStats, the opposite of the case that
             // erases TIRE TITAN.
             j["ChooseSkin"] = true;
             j["BodySkin"] = "THUNDERBOLT";
         },
         ""},
        {"completion at the bounds",
         [](Json& j) {
             // The limits themselves are allowed: 1 passes where 1.5 fails, and 180 passes where
             // 181 fails. The whole number 1 is also accepted for a field that holds a fraction.
             j["BuildingCompletionRate"] = 1;
             j["HarvesterLimitAngle"] = {-180, 180};
         },
         ""},
    };
    for (auto& k : cases) {
        Json j = Shipped();
        k.edit(j);
        // Comparing with an empty string is stricter than the search above: any complaint, even
        // about an unrelated field, fails the case.
        EXPECT_EQ(Problems(j), "") << k.name;
    }
}

TEST(GameConfigValidator, ReportsEveryProblemAtOnceOneLineEach) {
    Json j = Shipped();
    // The forest cycle wraps to RefreshDay - 2, so 3 wraps to day 1, while 2 would give 0 and the
    // 1 used here would give -1.
    j["RefreshDay"] = 1;
    j["IncomePeriod"] = -5;
    j["Buildings"][1]["Id"] = "";
    std::string error;
    // With validation on, these edits would make the load return null and there would be no object
    // to examine. All three values have the right type, so the reader alone accepts them.
    auto c = GameConfig::LoadFromJson(j, "GameConfig.json", &error, false);
    ASSERT_TRUE(c) << error;
    auto problems = GameConfigValidator::Validate(*c);
    // The whole list is compared, so wording, order and count all matter: a changed message or a
    // moved check in the validator has to be repeated here. The lines lack the "GameConfig.json: "
    // prefix seen in the other tests because the loader adds it, not the validator.
    EXPECT_EQ(
        problems,
        (std::vector<std::string>{
            "GameConfig.RefreshDay: must be at least 3 (the forest cycle wraps to RefreshDay - 2), is 1",
            "GameConfig.IncomePeriod: must be above 0 (rent is paid once per period), is -5",
            "GameConfig.Buildings[1].Id: must not be empty (it names the house's template and save record)",
        }));
}
