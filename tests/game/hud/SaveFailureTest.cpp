// A save that can't be written during play: the player is told once, the console gets an error
// line, and the next save point writes it.
#include <fstream>

#include "HudFixture.h"
#include "engine/core/Log.h"
#include "game/foundation/SaveFile.h"
#include "game/foundation/ui/FloatingUI.h"

TEST_F(HudFixture, ASaveThatFailsInPlayIsToldOnceAndWrittenAtTheNextSavePoint) {
    FloatingUI* toast = FloatingUI::Instance();
    ASSERT_TRUE(toast);
    const auto path = DataManager::Instance()->SavePath();
    // The save's place and its backup's are taken by folders: every write fails.
    const std::filesystem::path bak = path.string() + ".bak";
    for (const auto& p : {path, bak}) {
        std::filesystem::create_directories(p);
        std::ofstream(p / "keep") << "x";
    }
    Stats()->AddMoney(70);
    const int money = Stats()->CurrentMoney();
    {
        engine::LogCapture log;
        engine->SendApplicationPause(true);
        EXPECT_TRUE(SaveFile::Failing());
        EXPECT_TRUE(log.Contains("could not be written; trying again at the next save", engine::LogLevel::Error))
            << "an error line, which the console shows";
        EXPECT_EQ(toast->CurrentText(), SaveFile::kFailedToast);
        EXPECT_TRUE(toast->IsShowing());
    }
    Step(3.0f);
    ASSERT_FALSE(toast->IsShowing());
    engine->SendApplicationPause(true);
    EXPECT_FALSE(toast->IsShowing()) << "the player was told once";

    std::filesystem::remove_all(path);
    std::filesystem::remove_all(bak);
    engine->SendApplicationPause(true);
    EXPECT_FALSE(SaveFile::Failing());
    ASSERT_TRUE(std::filesystem::is_regular_file(path)) << "written at the next save point";
    Restart();
    EXPECT_EQ(Stats()->CurrentMoney(), money);
}
