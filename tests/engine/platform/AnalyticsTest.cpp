/*
 * Sends analytics calls through the platform services and compares the local log's two records of
 * them, a JSON-lines file in the data folder and a list in memory. The fixture pins the clock, so
 * timestamps can be matched exactly. Further tests feed in a name that is awkward to encode and a
 * path that cannot be opened as a file.
 */
#include <gtest/gtest.h>

#include "PlatformTestUtil.h"

using namespace engine;
using Json = nlohmann::json;

namespace {

class AnalyticsTest : public test::PlatformFixture {
protected:
    AnalyticsTest() { platform().SetClock(FixedClock::FromIso("2026-03-05T14:07:09Z")); }
    LocalAnalytics& log() { return *platform().localAnalytics(); }
};

TEST_F(AnalyticsTest, EveryCallIsOneParseableLineInTheDataFolderAndInMemory) {
    Analytics& a = platform().analytics();
    // Two frames pass before the first call, which is where the expected frame number 2 comes
    // from.
    Frames(2);
    a.Initialize(AnalyticsChannel::Analytics);
    a.Design("Game_Initialized:0.5", 0.5);
    a.Design("PlaytimeMinutes:12", AnalyticsChannel::Analytics);
    a.LevelStarted(3);
    a.LevelCompleted(2);
    a.TutorialStepStarted("OpenGarage");
    a.TutorialStepCompleted("OpenGarage");
    a.ResourceFlowEvent(ResourceFlow::Source, "money", 120, "reward", "daily_reward");
    a.RewardedAdSuggested("MAGNET_REWARD");
    a.GameplayStarted();

    struct Want {
        const char* kind;
        const char* name;
        const char* channel;
        Json extra;  // fields the line must carry
    };
    // Rows stand in the order of the calls above, since row i is checked against line i, memory
    // event i and seq i + 1. Calls made without a channel are expected under publisher.
    const Want want[] = {
        {"initialize", "", "analytics", Json::object()},
        {"design", "Game_Initialized:0.5", "publisher", {{"value", 0.5}}},
        {"design", "PlaytimeMinutes:12", "analytics", Json::object()},
        {"level_started", "3", "publisher", {{"level", 3}}},
        {"level_completed", "2", "publisher", {{"level", 2}}},
        {"tutorial_started", "OpenGarage", "publisher", Json::object()},
        {"tutorial_completed", "OpenGarage", "publisher", Json::object()},
        {"resource_flow",
         "money",
         "publisher",
         {{"flow", "source"}, {"amount", 120.0}, {"itemType", "reward"}, {"itemId", "daily_reward"}}},
        {"rewarded_ad_suggested", "MAGNET_REWARD", "publisher", {{"placementType", "Default"}}},
        {"gameplay_started", "", "publisher", Json::object()},
    };
    auto lines = test::ReadLines(data() / "analytics.jsonl");
    ASSERT_EQ(lines.size(), std::size(want));
    ASSERT_EQ(log().events().size(), std::size(want));
    for (size_t i = 0; i < lines.size(); ++i) {
        SCOPED_TRACE(lines[i]);
        Json j = Json::parse(lines[i]);
        EXPECT_EQ(j["seq"], i + 1);
        EXPECT_EQ(j["wall"], "2026-03-05T14:07:09Z");
        EXPECT_EQ(j["frame"], 2);
        EXPECT_EQ(j["kind"], want[i].kind);
        EXPECT_EQ(j["name"], want[i].name);
        EXPECT_EQ(j["channel"], want[i].channel);
        // Just the listed fields are compared; other fields in the line are ignored.
        for (auto& [k, v] : want[i].extra.items()) EXPECT_EQ(j[k], v) << k;
        EXPECT_EQ(log().events()[i].kind, want[i].kind);
    }
    EXPECT_EQ(log().Count("design"), 2u);
    ASSERT_NE(log().Find("level_started", "3"), nullptr);
}

TEST_F(AnalyticsTest, OddBytesInANameStillGiveAValidLine) {
    // The byte 0xff cannot occur in valid UTF-8, and a raw newline would split the record in two,
    // so both must be replaced or escaped for one parseable line.
    platform().analytics().Design(std::string("bad\xff name\n\"quoted\""));
    auto lines = test::ReadLines(data() / "analytics.jsonl");
    ASSERT_EQ(lines.size(), 1u);
    Json j = Json::parse(lines[0]);
    EXPECT_NE(j["name"].get<std::string>().find("\"quoted\""), std::string::npos);
}

TEST_F(AnalyticsTest, AnUnwritableFileIsLoggedOnceAndEventsStayInMemory) {
    LogCapture capture;
    std::filesystem::create_directories(data() / "blocked.jsonl");  // a folder where the file should be
    LocalAnalytics local(data() / "blocked.jsonl", [] { return WallTime{}; });
    local.Design("a");
    local.Design("b");
    // Two events were sent, but the failed open is reported once.
    EXPECT_EQ(capture.Count("Analytics: cannot open"), 1u);
    EXPECT_EQ(local.events().size(), 2u);
}

}  // namespace
