/*
 * Tests the two rewarded video services: a scripted one that plays out listed outcomes, and a
 * simulated one that shows an overlay with a countdown. Show makes a request, and the events
 * follow at the start of later frames, before the frame counter moves on. AdLog turns those events
 * into text with a frame number, so one comparison checks both order and timing. The parser for
 * textual ad scripts is tested on its own.
 */
#include <gtest/gtest.h>

#include "PlatformTestUtil.h"
#include "engine/core/Serialization.h"

using namespace engine;

namespace {

// Writes "event:placement@frame" for every callback of a video service.
struct AdLog {
    std::vector<std::string> lines;
    std::vector<Subscription> subs;
    // The handlers keep a pointer to this object, so it must stay where it is while they are
    // subscribed. It also has to be created before the events it should record.
    explicit AdLog(RewardedVideo& ads) {
        auto add = [this](Event<const AdEvent&>& e, const char* what) {
            subs.push_back(e.Subscribe([this, what](const AdEvent& a) {
                lines.push_back(std::string(what) + ":" + a.placement + "@" +
                                std::to_string(Time::frameCount()));
            }));
        };
        add(ads.started, "started");
        add(ads.rewarded, "rewarded");
        add(ads.failed, "failed");
        add(ads.closed, "closed");
    }
};

class RewardedVideoTest : public test::PlatformFixture {
protected:
    ScriptedRewardedVideo& ads() { return *platform().scriptedAds(); }
};

TEST_F(RewardedVideoTest, ScriptedOutcomesPlayInOrderAfterTheirFrames) {
    // The second number is how many frames a request takes. Events carry the count from before the
    // frame, so the end is stamped with the count at Show plus frames minus 1: GEAR_REWARD is
    // asked for at 1 and fails at 1 + 2 - 1 = 2, and SEED_REWARD closes at 3 + 3 - 1 = 5.
    ads().Script({{AdOutcome::Grant, 1}, {AdOutcome::Fail, 2}, {AdOutcome::Close, 3}});
    AdLog log(ads());
    // Frame count before each Show: 0, 1, 3.
    ads().Show("MAGNET_REWARD");
    Frames(1);
    ads().Show("GEAR_REWARD");
    Frames(2);
    ads().Show("SEED_REWARD");
    Frames(3);
    std::vector<std::string> expected{
        "started:MAGNET_REWARD@0", "rewarded:MAGNET_REWARD@0", "closed:MAGNET_REWARD@0",  // start of frame 1
        "failed:GEAR_REWARD@2",                             // no start for a failure
        "started:SEED_REWARD@3",   "closed:SEED_REWARD@5",  // closed early: no reward
    };
    EXPECT_EQ(log.lines, expected);
    EXPECT_FALSE(ads().IsShowing());
    EXPECT_EQ(ads().scriptLeft(), 0u);
}

TEST_F(RewardedVideoTest, WithoutAScriptAVideoPaysBeforeTheNextFramesUpdate) {
    struct Asker : Component {
        bool paid = false, paidBeforeSecondUpdate = false;
        void Start() override {
            (void)Platform().ads().rewarded.Subscribe(this, [this](const AdEvent&) { paid = true; });
        }
        void Update() override {
            // Inside Update the counter already includes the running frame, so the request is made
            // in the first frame and the check is made in the second. The reward has to arrive
            // between those two updates.
            if (Time::frameCount() == 1) Platform().ads().Show("UPGRADE_AD");
            if (Time::frameCount() == 2) paidBeforeSecondUpdate = paid;
        }
    };
    auto* asker = GameObject::Create("Asker")->AddComponent<Asker>();
    Frames(1);
    EXPECT_FALSE(asker->paid);
    Frames(1);
    EXPECT_TRUE(asker->paidBeforeSecondUpdate);
    ASSERT_EQ(ads().requests().size(), 1u);
    EXPECT_EQ(ads().requests()[0].placement, "UPGRADE_AD");
}

TEST_F(RewardedVideoTest, RefusalsFailWithoutStartingOrConsumingTheScript) {
    struct Case {
        const char* name;
        std::function<void(ScriptedRewardedVideo&)> setup;
        bool highValue;
    };
    const Case cases[] = {
        {"always fail", [](ScriptedRewardedVideo& a) { a.SetAlwaysFail(true); }, false},
        {"no regular video", [](ScriptedRewardedVideo& a) { a.SetAvailable(false); }, false},
        {"no high-value video", [](ScriptedRewardedVideo&) {}, true},  // high value is off by default
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new service per case keeps one refusal setting from leaking into the next.
        auto fresh = std::make_unique<ScriptedRewardedVideo>();
        c.setup(*fresh);
        fresh->Script(AdOutcome::Grant);
        platform().SetAds(std::move(fresh));
        // Must come after SetAds, because the events belong to the service installed at that
        // moment.
        AdLog log(ads());
        if (c.highValue)
            ads().ShowHighValue("P");
        else
            ads().Show("P");
        // One frame brings the failure and the second shows that nothing follows it. Subtracting 2
        // gives the count at the time of the request, so the cases expect 0, 2 and 4.
        Frames(2);
        EXPECT_EQ(log.lines,
                  (std::vector<std::string>{"failed:P@" + std::to_string(Time::frameCount() - 2)}));
        // The scripted grant is still waiting, so a refused request does not use up a step meant
        // for a later video.
        EXPECT_EQ(ads().scriptLeft(), 1u);
        EXPECT_EQ(ads().requests().at(0).highValue, c.highValue);
    }
}

TEST_F(RewardedVideoTest, ASecondRequestWhileOneShowsFailsAndTheFirstStillPays) {
    // FIRST takes three frames, so it is still playing when SECOND is asked for after one. SECOND
    // fails on the next frame, and FIRST pays at 0 + 3 - 1 = 2 as if nothing had happened.
    ads().Script(AdOutcome::Grant, 3);
    AdLog log(ads());
    LogCapture capture;
    ads().Show("FIRST");
    Frames(1);
    ads().Show("SECOND");
    EXPECT_TRUE(ads().IsShowing());
    Frames(3);
    EXPECT_EQ(log.lines, (std::vector<std::string>{"started:FIRST@0", "failed:SECOND@1", "rewarded:FIRST@2",
                                                   "closed:FIRST@2"}));
    EXPECT_TRUE(capture.Contains("'SECOND' asked for while another video plays", LogLevel::Warning));
}

TEST(AdScriptParseTest, ReadsOutcomesWithFrameCountsAndRejectsBadSteps) {
    std::vector<AdScriptStep> steps;
    std::string error;
    // Spaces around steps and letter case do not matter, and a step without a frame count takes
    // one frame.
    ASSERT_TRUE(ParseAdScript(" grant, FAIL@3 ,close@2", steps, error)) << error;
    ASSERT_EQ(steps.size(), 3u);
    EXPECT_EQ(steps[0].outcome, AdOutcome::Grant);
    EXPECT_EQ(steps[0].frames, 1);
    EXPECT_EQ(steps[1].outcome, AdOutcome::Fail);
    EXPECT_EQ(steps[1].frames, 3);
    EXPECT_EQ(steps[2].outcome, AdOutcome::Close);
    EXPECT_EQ(steps[2].frames, 2);

    // In turn: an empty step after a comma, an unknown word, a count below 1, a count that is not
    // a number, and two counts.
    for (const char* bad : {"grant,", "pay", "fail@0", "close@x", "grant@2@3"}) {
        std::vector<AdScriptStep> none;
        // Cleared each time, so a message from the previous bad script cannot satisfy the check
        // below.
        error.clear();
        EXPECT_FALSE(ParseAdScript(bad, none, error)) << bad;
        EXPECT_FALSE(error.empty()) << bad;
        EXPECT_TRUE(none.empty()) << bad;
    }
    std::vector<AdScriptStep> empty;
    // Empty text is a valid script without steps, unlike the empty step after a trailing comma.
    EXPECT_TRUE(ParseAdScript("", empty, error));
    EXPECT_TRUE(empty.empty());
}

class SimulatedVideoTest : public test::PlatformFixture {
protected:
    SimulatedVideoTest() {
        // Switches to the desktop services first; the simulated video service used on the next
        // statement is one of them.
        platform().UseDesktopForms();
        platform().simulatedAds()->SetVideoSeconds(1);
    }
    SimulatedRewardedVideo& ads() { return *platform().simulatedAds(); }
};

TEST_F(SimulatedVideoTest, OverlayCountsDownInRealTimeThenPaysAndWaitsForClose) {
    AdLog log(ads());
    Time::SetTimeScale(0);  // the game stops its clock while a video plays
    ads().Show("DAY_COMPLETED_EXTRA_REWARD");
    EXPECT_FALSE(ads().overlay().visible);
    // This frame opens the overlay and does not count down, so a full second is left. Each later
    // frame takes 0.25 s: 0.5 s remain after two more, and the reward comes on the fifth frame,
    // stamped 4.
    Frames(1, 0.25f);
    ASSERT_TRUE(ads().overlay().visible);
    EXPECT_EQ(ads().overlay().placement, "DAY_COMPLETED_EXTRA_REWARD");
    EXPECT_FLOAT_EQ(ads().overlay().remaining, 1.0f);
    Frames(2, 0.25f);
    EXPECT_FLOAT_EQ(ads().overlay().remaining, 0.5f);
    EXPECT_FALSE(ads().overlay().rewardGranted);
    Frames(2, 0.25f);
    EXPECT_TRUE(ads().overlay().rewardGranted);
    EXPECT_TRUE(ads().overlay().visible);  // stays up until the player closes it
    // The press is handled in the next frame, which is why the close is stamped 5.
    ads().PressClose();
    Frames(1);
    EXPECT_FALSE(ads().overlay().visible);
    EXPECT_EQ(log.lines, (std::vector<std::string>{"started:DAY_COMPLETED_EXTRA_REWARD@0",
                                                   "rewarded:DAY_COMPLETED_EXTRA_REWARD@4",
                                                   "closed:DAY_COMPLETED_EXTRA_REWARD@5"}));
    // The time scale is global, so it is put back for the tests that follow.
    Time::SetTimeScale(1);
}

TEST_F(SimulatedVideoTest, ClosingEarlyPaysNothingAndTheFailSettingRefusesEveryVideo) {
    AdLog log(ads());
    ads().Show("A");
    // The first frame opens the overlay and the second leaves 0.75 s, so the video is closed
    // before its reward is due.
    Frames(2, 0.25f);
    ads().PressClose();
    Frames(1, 0.25f);
    ads().SetAlwaysFail(true);
    ads().Show("B");
    Frames(1);
    EXPECT_EQ(log.lines, (std::vector<std::string>{"started:A@0", "closed:A@2", "failed:B@3"}));
    EXPECT_FALSE(ads().overlay().visible);
}

}  // namespace
