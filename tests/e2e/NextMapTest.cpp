// A player at level 7 on Map_1 reaches level 8: the reward screen stops the world until the
// claim, the congratulation names the new factory, the map button's dot leads to the picker,
// and the new map's play button travels to Map_2, which the next launch opens again.
#include "E2EFixture.h"

namespace {
struct NextMap : E2E {
    fs::path script = fs::path(TY_SOURCE_DIR) / "tests/e2e/NextMap.script.json";
    // A save of a player at level 7, 20 experience short of level 8, made by a short first run.
    void LevelSevenSave() {
        ASSERT_EQ(Run({"--seconds", "5", "--clock", "2026-12-26T09:00:00Z"}), 0);
        engine::SaveStore store(dir / "data/SaveFile.es3");
        ASSERT_TRUE(store.LoadFromFile().Ok());
        store.Save<int>("PlayerStats_Level", 7);
        store.Save<int>("PlayerStats_Experience", 400);  // of 420
        ASSERT_TRUE(store.WriteToFile());
    }
    size_t Count(const std::string& text, const std::string& what) {
        size_t n = 0;
        for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
        return n;
    }
};
}  // namespace

TEST_F(NextMap, FromLevelSevenALevelUpOpensMap2WhichTheNextLaunchResumes) {
    LevelSevenSave();
    const int money = SavedMoney();
    const int gears = Saved<int>("Gear", 0);
    std::string out;
    ASSERT_EQ(Run({"--seconds", "40", "--script", script.string()}, &out), 0) << out;
    EXPECT_EQ(out.find("wait for"), std::string::npos) << out;
    EXPECT_EQ(out.find("no active"), std::string::npos) << out;
    EXPECT_NE(out.find("ending in scene 'Map_2'"), std::string::npos) << out;

    EXPECT_EQ(Saved<int>("PlayerStats_Level", 0), 8);
    EXPECT_EQ(Saved<int>("PlayerStats_Experience", -1), 80);  // 400 + 100 - 420
    // The plain claim: level 8 pays 8 x 50 money and 5 gears.
    EXPECT_GE(SavedMoney(), money + 400);
    EXPECT_GE(Saved<int>("Gear", 0), gears + 5);
    EXPECT_TRUE(Saved<bool>("Map_1_IsOpen", false));
    EXPECT_TRUE(Saved<bool>("Map_2_IsUnlock", false));
    EXPECT_TRUE(Saved<bool>("Map_2_IsOpen", false));
    EXPECT_FALSE(Saved<bool>("Map_3_IsUnlock", false));

    std::string events = Analytics();
    EXPECT_NE(events.find("\"Map:Pine Hollow:7\""), std::string::npos) << events;
    EXPECT_NE(events.find("\"Map:Birch Ridge:8\""), std::string::npos) << events;
    EXPECT_NE(events.find("LEVELUP_EXTRA_MONEY_AD"), std::string::npos);
    EXPECT_NE(events.find("\"itemId\":\"level_up\""), std::string::npos);

    // The next launch goes through the loader into Map_2 and counts its entry again.
    ASSERT_EQ(Run({"--seconds", "8"}, &out), 0) << out;
    EXPECT_NE(out.find("ending in scene 'Map_2'"), std::string::npos) << out;
    EXPECT_EQ(Count(Analytics(), "\"Map:Birch Ridge:8\""), 2u);
    EXPECT_EQ(Saved<int>("PlayerStats_Level", 0), 8);
}
