// Whole-game runs headless: boot through splash and loader into Map_1, play, quit, resume.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "E2EFixture.h"

TEST_F(E2E, BootsThroughSplashAndLoaderIntoMap1AndSavesOnExit) {
    std::string out;
    ASSERT_EQ(Run({"--seconds", "6"}, &out), 0);
    EXPECT_NE(out.find("ending in scene 'Map_1'"), std::string::npos) << out;
    EXPECT_TRUE(fs::exists(dir / "data/SaveFile.es3"));
}

TEST_F(E2E, MoneyEarnedIsKeptAcrossARestartAndTheSaveIsRepeatable) {
    // R is the developer key that adds 1000 money.
    auto script = Script(R"({"events": [{"at": 5.0, "key": "R"}, {"at": 5.5, "key": "R"}]})");
    ASSERT_EQ(Run({"--seconds", "6", "--script", script.string(), "--clock", "2026-12-26T09:00:00Z"}), 0);
    int money = SavedMoney();
    EXPECT_GE(money, 2000);
    std::string first;
    {
        std::ifstream in(dir / "data/SaveFile.es3", std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        first = ss.str();
    }
    // Resume: the map starts from the save, and another run adds to it.
    ASSERT_EQ(Run({"--seconds", "6", "--script", script.string()}), 0);
    EXPECT_EQ(SavedMoney(), money + 2000);
    // Same script, seed and clock from the same start: the same bytes.
    fs::remove_all(dir / "data");
    ASSERT_EQ(Run({"--seconds", "6", "--script", script.string(), "--clock", "2026-12-26T09:00:00Z"}), 0);
    std::ifstream in(dir / "data/SaveFile.es3", std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    EXPECT_EQ(ss.str(), first);
}
