// The ad manager: outcomes in order, time scale around a video, no connection, dropped outcomes.
#include "ProgressionFixture.h"
#include "game/foundation/ui/FloatingUI.h"

using namespace engine;
using Monetization::AdValues;

namespace {

// Plays requests through the ad manager with a scripted video and compares the broadcasts that
// come back, in order, with an expected log. A request passes the connection check first and the
// video after it, so tests call `Online` and step frames before expecting an outcome. `Listen` has
// to run before the request, since it fills the log that the tests read. `Script` sets the next
// video's outcome and likewise comes before the request.
struct AdManagerTest : ProgressionFixture {
    std::vector<std::string> log;
    std::vector<Subscription> subs;
    void Listen() {
        subs.push_back(Ads()->OnRewarded.Subscribe([this](AdType t, const AdValues& v) {
            // The payload is read as an int. A first value that is absent or of another type gives
            // null and is logged as "-", while {42} gives "rewarded:MAGNET_REWARD:42".
            const int* i = Monetization::AdValue<int>(v, 0);
            log.push_back(std::string("rewarded:") + EnumName(t) + ":" + (i ? std::to_string(*i) : "-"));
        }));
        subs.push_back(Ads()->OnFailed.Subscribe(
            [this](AdType t, const AdValues&) { log.push_back(std::string("failed:") + EnumName(t)); }));
    }
    ScriptedRewardedVideo& Video() { return *Platform().scriptedAds(); }
};

TEST_F(AdManagerTest, PaidVideoStopsTimeBroadcastsAndRestoresTheScaleItFound) {
    ASSERT_TRUE(Ads());
    Online();
    Listen();
    Time::SetTimeScale(0.0f);  // a screen holds the world still
    // Replaces the 0 set just before, so 0.5 is the scale the video finds. As it is neither 0 nor
    // 1, the last scale check tells restoring apart from staying stopped or resetting to normal.
    Time::SetTimeScale(0.5f);
    Video().Script(AdOutcome::Grant, 3);
    Ads()->ShowRewardedVideoAd(AdType::MAGNET_REWARD, {42});
    // A scale of -1 never occurs, so the check for 0 also fails if the loop below takes no sample.
    float seenWhilePlaying = -1;
    for (int i = 0; i < 10 && Video().IsShowing() == false; ++i) Frames(1);
    for (int i = 0; i < 20 && log.empty(); ++i) {
        Frames(1);
        // Samples only while the video is up and nothing has been logged, because the scale may
        // already be restored once an outcome arrives.
        if (log.empty() && Video().IsShowing()) seenWhilePlaying = Time::timeScale();
    }
    Frames(3);
    EXPECT_EQ(seenWhilePlaying, 0.0f);
    // A paid video ends with "failed" as well, after the reward. A listener therefore can't take
    // "failed" to mean that nothing was paid.
    EXPECT_EQ(log, (std::vector<std::string>{"rewarded:MAGNET_REWARD:42", "failed:MAGNET_REWARD"}));
    EXPECT_EQ(Time::timeScale(), 0.5f) << "back to the scale from before the video";
    ASSERT_FALSE(Video().requests().empty());
    EXPECT_EQ(Video().requests().back().placement, "MAGNET_REWARD");
    EXPECT_EQ(Ads()->currentAd, AdType::MAGNET_REWARD);
}

TEST_F(AdManagerTest, OutcomeTable) {
    struct Case {
        AdOutcome outcome;
        std::vector<std::string> expected;
    } cases[] = {
        {AdOutcome::Fail, {"failed:ORDER_BOOST_AD"}},
        {AdOutcome::Close, {"failed:ORDER_BOOST_AD"}},
        {AdOutcome::Grant, {"rewarded:ORDER_BOOST_AD:3", "failed:ORDER_BOOST_AD"}},
    };
    Online();
    Listen();
    // Log and time scale are reset for each case, so an outcome can't pass on what the previous
    // one left behind.
    for (const Case& c : cases) {
        log.clear();
        Time::SetTimeScale(1);
        Video().Script(c.outcome, 1);
        Ads()->ShowRewardedVideoAd(AdType::ORDER_BOOST_AD, {3});
        Frames(10);
        EXPECT_EQ(log, c.expected) << EnumName(c.outcome);
        EXPECT_EQ(Time::timeScale(), 1.0f) << EnumName(c.outcome);
    }
}

TEST_F(AdManagerTest, NoConnectionOrTimeoutOnlyShowsTheToast) {
    Listen();
    // No page set: a connection error at once.
    Ads()->ShowRewardedVideoAd(AdType::MAGNET_REWARD, {1});
    Frames(5);
    EXPECT_TRUE(log.empty());
    EXPECT_TRUE(Video().requests().empty());
    ASSERT_TRUE(FloatingUI::Instance());
    EXPECT_EQ(FloatingUI::Instance()->CurrentText(), "Ad is not ready!");

    // A check that never answers counts as no connection after the time-out.
    auto t = std::make_unique<ScriptedTransport>();
    t->Push(WebResult::Success, 200, 1000000);
    Platform().connectivity().SetAddress("http://127.0.0.1:9/check");
    Platform().SetHttpTransport(std::move(t));
    // Half the length of the step below, so the time-out expires within that step.
    Ads()->connectivityTimeout = 0.5f;
    Ads()->ShowRewardedVideoAd(AdType::MAGNET_REWARD, {1});
    Step(1.0f);
    EXPECT_TRUE(Video().requests().empty());
    EXPECT_TRUE(log.empty());
}

TEST_F(AdManagerTest, OutcomeWithoutOurRequestIsDroppedAndDailyVideoRaisesItsOwnEvent) {
    Online();
    Listen();
    // No request was made in this test, so the reward has no payload to go with and must not be
    // logged. The start raised next must not stop time either.
    Platform().ads().rewarded.Raise(AdEvent{"MAGNET_REWARD", false});
    Platform().ads().started.Raise(AdEvent{"MAGNET_REWARD", false});
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(Time::timeScale(), 1.0f);

    int daily = 0;
    subs.push_back(Ads()->OnDailyRewardAwarded.Subscribe([&] { ++daily; }));
    Video().Script(AdOutcome::Grant, 1);
    Ads()->ShowDailyRewardAd();
    Frames(10);
    EXPECT_EQ(daily, 1);
    // The daily video's reward goes out through `OnDailyRewardAwarded` alone, which leaves only
    // the closing "failed" in the common log.
    EXPECT_EQ(log, (std::vector<std::string>{"failed:DAILY_2X_REWARD"}));
}

TEST_F(AdManagerTest, PayloadAccessorsNeverReadOutOfRange) {
    AdValues values{1, 2.5f, std::string("x")};
    EXPECT_EQ(*Monetization::AdValue<int>(values, 0), 1);
    // A wrong type and an index past the end both give null, so callers need just one test before
    // dereferencing.
    EXPECT_EQ(Monetization::AdValue<int>(values, 1), nullptr);
    EXPECT_EQ(Monetization::AdValue<int>(values, 9), nullptr);
    EXPECT_EQ(Monetization::AdNumber(values, 1), 2.5);
    EXPECT_FALSE(Monetization::AdNumber(values, 2));
    EXPECT_FALSE(Monetization::AdNumber({}, 0));
}

TEST_F(AdManagerTest, RewardIsPaidOnceWhicheverOfRewardAndCloseComesFirst) {
    Online();
    Listen();
    const std::vector<std::string> paid{"rewarded:MAGNET_REWARD:7", "failed:MAGNET_REWARD"};
    // A reward that arrives after the close is still paid, which is why "failed" can come first
    // here.
    const std::vector<std::string> late{"failed:MAGNET_REWARD", "rewarded:MAGNET_REWARD:7"};
    for (bool rewardFirst : {true, false}) {
        log.clear();
        Time::SetTimeScale(1);
        // A video that closes without a reward of its own; the reward is raised by hand around the close.
        Video().Script(AdOutcome::Close, 1);
        Ads()->ShowRewardedVideoAd(AdType::MAGNET_REWARD, {7});
        for (int i = 0; i < 10 && Video().requests().empty(); ++i) Frames(1);
        ASSERT_FALSE(Video().requests().empty());
        if (rewardFirst) Platform().ads().rewarded.Raise(AdEvent{"MAGNET_REWARD", false});
        Frames(10);  // the close arrives
        // Raised twice in both rounds. With the reward first, both are repeats and are dropped;
        // with the close first, the first one pays 7 and the second is dropped.
        Platform().ads().rewarded.Raise(AdEvent{"MAGNET_REWARD", false});
        Platform().ads().rewarded.Raise(AdEvent{"MAGNET_REWARD", false});
        EXPECT_EQ(log, rewardFirst ? paid : late) << (rewardFirst ? "reward first" : "close first");
        EXPECT_EQ(Time::timeScale(), 1.0f);
    }
    // The next request is paid again.
    log.clear();
    // Being paid once holds per request, so a new request for the same ad type has to pay again.
    Video().Script(AdOutcome::Grant, 1);
    Ads()->ShowRewardedVideoAd(AdType::MAGNET_REWARD, {7});
    Frames(10);
    EXPECT_EQ(log, paid);
}

}  // namespace
