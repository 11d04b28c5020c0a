/*
 * Tests the file-backed remote config: which JSON values are accepted, when they become visible,
 * and how handlers learn that it is ready. Tests write the JSON into the data folder or set a
 * delay first, then step frames, since loading completes during a frame. Restart begins the cycle
 * again with the same service object. Getters are given defaults that differ from most stored
 * values, so a fallback can be told from a real read.
 */
#include <gtest/gtest.h>

#include "PlatformTestUtil.h"

using namespace engine;

namespace {

class RemoteConfigTest : public test::PlatformFixture {
protected:
    LocalRemoteConfig& remote() { return *platform().localRemoteConfig(); }
};

TEST_F(RemoteConfigTest, ValuesComeFromTheFileAndBadEntriesAreLoggedAndIgnored) {
    test::WriteFile(data() / "remote-config.json", R"({
        "I_RV_COOLDOWN": 500, "F_CUT_TREE_TIME_NEEDED": 1.5, "B_HVA_ENABLE": true,
        "I_DRONE_SPEED": 12.0, "F_UPGRADE_MULTIPLIER": 2,
        "I_IS_TIMER": "ninety", "B_ARROW_SYSTEM_ON": 1, "F_POWER_UP_GENERATE_TIME": null,
        "I_FIRST_IS_TIMER": 4.5, "greeting": "hello", "nested": {"a": 1}
    })");
    LogCapture log;
    Frames(1);
    ASSERT_TRUE(remote().IsInitialized());
    EXPECT_EQ(remote().GetInt("I_RV_COOLDOWN", 400), 500);
    EXPECT_DOUBLE_EQ(remote().GetDouble("F_CUT_TREE_TIME_NEEDED", 1), 1.5);
    EXPECT_TRUE(remote().GetBool("B_HVA_ENABLE", false));
    // A number is judged by its value, not its spelling: 12.0 is whole and serves as an integer,
    // while 4.5 below does not. In the other direction, the integer 2 is fine as a double.
    EXPECT_EQ(remote().GetInt("I_DRONE_SPEED", 8), 12);
    EXPECT_DOUBLE_EQ(remote().GetDouble("F_UPGRADE_MULTIPLIER", 0.02), 2.0);
    EXPECT_EQ(remote().GetString("greeting", ""), "hello");
    // Bad entries: defaults, one warning each.
    EXPECT_EQ(remote().GetInt("I_IS_TIMER", 90), 90);
    EXPECT_TRUE(remote().GetBool("B_ARROW_SYSTEM_ON", true));
    EXPECT_DOUBLE_EQ(remote().GetDouble("F_POWER_UP_GENERATE_TIME", 30), 30);
    EXPECT_EQ(remote().GetInt("I_FIRST_IS_TIMER", 400), 400);
    EXPECT_FALSE(remote().Has("nested"));
    for (const char* key :
         {"I_IS_TIMER", "B_ARROW_SYSTEM_ON", "F_POWER_UP_GENERATE_TIME", "I_FIRST_IS_TIMER", "nested"})
        EXPECT_EQ(log.Count(std::string("'") + key + "' should be"), 1u) << key;
    // A getter of another type gets its default.
    EXPECT_FALSE(remote().GetBool("I_RV_COOLDOWN", false));
    EXPECT_EQ(remote().GetInt("missing", 7), 7);
}

TEST_F(RemoteConfigTest, NoFileOrAnUnreadableFileStillInitialisesWithDefaults) {
    // The empty text stands for no file at all and has to come first, because the later rows leave
    // a file behind in the same data folder.
    for (const char* text : {"", "[1, 2]", "{not json"}) {
        SCOPED_TRACE(text);
        if (*text) test::WriteFile(data() / "remote-config.json", text);
        LogCapture log;
        // Needed in each round, as the service is already initialised after the first one and
        // would not read the new file otherwise.
        remote().Restart();
        Frames(1);
        EXPECT_TRUE(remote().IsInitialized());
        EXPECT_EQ(remote().GetInt("I_RV_COOLDOWN", 400), 400);
        // The error is expected exactly when a file was written; a missing file is a normal start
        // and does not log it.
        EXPECT_EQ(log.Contains("not a JSON object", LogLevel::Error), *text != '\0');
    }
}

TEST_F(RemoteConfigTest, InitialisedHandlersRunOnceWhenItHappensOrAtOnceWhenItHas) {
    // A delay of 2 lets two frames pass, so the config becomes ready during the third.
    remote().SetInitDelay(2);
    int before = 0, after = 0, ownerBound = 0;
    Subscription early = remote().WhenInitialized([&] { ++before; });
    auto* owner = GameObject::Create("Owner");
    remote().WhenInitialized(owner, [&] { ++ownerBound; });
    Destroy(owner);
    Frames(2);  // the owner is gone at the end of frame 1; not initialised until frame 3
    EXPECT_FALSE(remote().IsInitialized());
    EXPECT_EQ(before, 0);
    Frames(1);
    EXPECT_TRUE(remote().IsInitialized());
    EXPECT_EQ(before, 1);
    EXPECT_EQ(ownerBound, 0);
    // The config is ready, so the handler runs inside this call, before any frame, and the
    // returned subscription is already spent.
    Subscription late = remote().WhenInitialized([&] { ++after; });
    EXPECT_EQ(after, 1);
    EXPECT_FALSE(late.Active());
    // Starting over raises the event again, but each handler ran its one time.
    remote().Restart();
    // Three frames cover the same two-frame delay again, so the config does become ready a second
    // time and the unchanged counts mean something.
    Frames(3);
    EXPECT_EQ(before, 1);
    EXPECT_EQ(after, 1);
}

TEST_F(RemoteConfigTest, ValuesAreHiddenUntilInitialisedAndTheDelayCountsFramesAndSeconds) {
    test::WriteFile(data() / "remote-config.json", R"({"I_RV_COOLDOWN": 500})");
    // Both limits must be met. With 0.25 s steps, frame 2 satisfies the frame count but starts at
    // just 0.25 s; frame 3 starts at 0.5 s and satisfies both.
    remote().SetInitDelay(1, 0.5);
    // A value set from code is hidden until the config is ready, like those from the file, and it
    // survives the file being loaded.
    remote().SetValue("B_DIFFICULTY_RESET_ON", true);
    Frames(1, 0.25f);
    EXPECT_EQ(remote().GetInt("I_RV_COOLDOWN", 400), 400);
    EXPECT_FALSE(remote().GetBool("B_DIFFICULTY_RESET_ON", false));
    Frames(1, 0.25f);
    EXPECT_FALSE(remote().IsInitialized());
    Frames(1, 0.25f);  // frame 3 starts 0.5 s after the first one
    EXPECT_TRUE(remote().IsInitialized());
    EXPECT_EQ(remote().GetInt("I_RV_COOLDOWN", 400), 500);
    EXPECT_TRUE(remote().GetBool("B_DIFFICULTY_RESET_ON", false));
}

}  // namespace
