// The first tasks played the way the guidance shows them, from a new save: the task arrow goes
// up over the dock once the machines' first popups are closed, the loader drives into the dock
// and cuts five trees, then collects the felled logs from the cleared areas and sells them at
// the sell point, until the second task is claimed.
#include "E2EFixture.h"

namespace {
struct Guidance : E2E {
    fs::path script = fs::path(TY_SOURCE_DIR) / "tests/e2e/Guidance.script.json";
};
}  // namespace

TEST_F(Guidance, TheFirstTwoTasksFollowTheArrowAndTheLine) {
    std::string out;
    ASSERT_EQ(Run({"--seconds", "260", "--script", script.string(), "--clock", "2026-12-26T09:00:00Z"}, &out), 0) << out;
    // The task arrow showed, and both tasks were claimed.
    EXPECT_EQ(out.find("gave up"), std::string::npos) << out;
    EXPECT_EQ(out.find("no active"), std::string::npos) << out;
    EXPECT_EQ(Saved<int>("LevelTaskManager_TaskCounter", 0), 2);
    EXPECT_TRUE(Saved<bool>("LevelTaskManager_LevelTaskEvent_1_IsClaim", false)) << "the logs were sold";
    EXPECT_EQ(Saved<int>("LevelTaskManager_LevelTaskEvent_1_Counter", 0), 5);
}
