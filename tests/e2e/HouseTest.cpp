// A house built and rented as a player does it: a new save is brought to level 5 at the level
// task that asks for the office, with money to spare; then the script drives onto the office pad, buys the office, stands in its zone,
// picks the first house, fetches planks from the resaw twice and hands them to the site until
// the house is finished, rented and standing in the village.
#include "E2EFixture.h"

namespace {
struct House : E2E {
    static constexpr int kOfficeTask = 21;
    fs::path script = fs::path(TY_SOURCE_DIR) / "tests/e2e/House.script.json";
    // The save a player has at level 5, at the task "Open the realtor office", with 2000 to spend.
    void LevelFive() {
        engine::SaveStore store(dir / "data/SaveFile.es3");
        ASSERT_TRUE(store.LoadFromFile().Ok());
        store.Save<int>("PlayerStats_Level", 5);
        store.Save<int>("Money", 2000);
        store.Save<int>("LevelTaskManager_CurrentLevelTaskStatIndex", kOfficeTask);
        store.Save<int>("LevelTaskManager_TaskCounter", kOfficeTask);
        ASSERT_TRUE(store.WriteToFile());
    }
};
}  // namespace

TEST_F(House, FromTheOfficePadToARentedHouseInTheVillage) {
    std::string out;
    ASSERT_EQ(Run({"--seconds", "3"}, &out), 0) << out;
    LevelFive();
    ASSERT_EQ(Run({"--seconds", "200", "--script", script.string(), "--clock", "2026-12-26T09:00:00Z"}, &out), 0)
        << out;
    EXPECT_EQ(out.find("gave up"), std::string::npos) << out;
    EXPECT_EQ(out.find("no active"), std::string::npos) << out;
    EXPECT_EQ(out.find("refused"), std::string::npos) << out;

    EXPECT_TRUE(Saved<bool>("UnlockController_Office_UnlockObject_Unlocked", false));
    // The office cost 1000; its task paid 120 and the rented house's 150.
    EXPECT_EQ(SavedMoney(), 2000 - 1000 + 120 + 150);
    EXPECT_EQ(Saved<int>("LevelTaskManager_CurrentLevelTaskStatIndex", 0), kOfficeTask + 2);
    EXPECT_FALSE(Saved<bool>("BuildingSlot_1_NotEmpty", true)) << "rented and gone";
    EXPECT_EQ(Saved<int>("BuildingSlot_1_Building_House_1_ItemAmount", -1), 0);
    EXPECT_TRUE(Saved<bool>("BuildingSlot_1_Building_House_1_Completed", false));
    EXPECT_TRUE(Saved<bool>("Village_1_VillageBuilding_House_1_IsVisible", false));
    EXPECT_EQ(Saved<std::vector<std::string>>("RentManager_Buildings", {}), std::vector<std::string>{"House_1"});
    EXPECT_EQ(Saved<std::vector<int>>("RentManager_MapIncomes", {}).at(0), 10);
    const std::string events = Analytics();
    EXPECT_NE(events.find("House:House_1_Open:5"), std::string::npos);
    EXPECT_NE(events.find("House:House_1_Rent:5"), std::string::npos);
}
