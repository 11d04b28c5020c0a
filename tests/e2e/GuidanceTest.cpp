// The first tasks played the way the guidance shows them, from a new save: the task arrow goes
// up over the dock once the machines' first popups are closed, the loader drives into the dock
// and cuts; the saw heats and breaks its blade, the HUD's step leads to the upgrade centre for
// the free repair, and the loader goes back to the dock and cuts on until the whole first forest
// is down. Then it collects the felled logs from the cleared areas and sells them at the sell
// point, until the second task is claimed.
#include "E2EFixture.h"

namespace {
struct Guidance : E2E {
    fs::path script = fs::path(TY_SOURCE_DIR) / "tests/e2e/Guidance.script.json";
};
}  // namespace

TEST_F(Guidance, TheFirstTwoTasksFollowTheArrowAndTheLine) {
    std::string out;
    ASSERT_EQ(Run({"--seconds", "450", "--script", script.string(), "--clock", "2026-12-26T09:00:00Z"}, &out), 0) << out;
    // The task arrow showed, and both tasks were claimed.
    EXPECT_EQ(out.find("gave up"), std::string::npos) << out;
    EXPECT_EQ(out.find("no active"), std::string::npos) << out;
    EXPECT_EQ(out.find("wait for"), std::string::npos) << out;
    // The first task cut the whole first forest; its blade broke on the way and was repaired.
    EXPECT_EQ(Saved<int>("Forest1_NumberOfCuts", 0), 20);
    EXPECT_TRUE(Saved<bool>("TutorialStep_ShowTemperature_IsCompleted", false));
    EXPECT_EQ(Saved<int>("Harvester_BladeRepair_Level", 1), 2);
    EXPECT_EQ(Saved<int>("LevelTaskManager_TaskCounter", 0), 2);
    EXPECT_TRUE(Saved<bool>("LevelTaskManager_LevelTaskEvent_1_IsClaim", false)) << "the logs were sold";
    EXPECT_EQ(Saved<int>("LevelTaskManager_LevelTaskEvent_1_Counter", 0), 5);
}
