// The HUD countdowns of timed rewards and the offer popup.
#include "engine/anim/Animation.h"
#include "game/ads/AdTimerManager.h"
#include "game/ads/RVPopupUI.h"
#include "tests/game/progression/ProgressionFixture.h"

using namespace engine;

namespace {

struct AdTimerTest : ProgressionFixture {
    AdTimerManager* Timers() { return AdTimerManager::Instance(); }
    // Gives null both without a manager and for a type that has no countdown.
    AdTimerController* Timer(AdType t) { return Timers() ? Timers()->GetTimer(t) : nullptr; }
    // A countdown without an Animation component counts as not shaking.
    bool Shaking(AdTimerController* c) {
        auto* a = c->gameObject()->GetComponent<Animation>();
        return a && a->isPlaying();
    }
};

TEST_F(AdTimerTest, EveryTimedRewardHasItsCountdownInTheHud) {
    ASSERT_TRUE(Timers());
    for (AdType t : {AdType::AUTO_HARVESTER_AD, AdType::TRAILER_AD, AdType::LOADER_SPEED_ROCKET_REWARD,
                     AdType::ENGINEER_DRONE_AD}) {
        AdTimerController* c = Timer(t);
        ASSERT_TRUE(c) << EnumName(t);
        EXPECT_FALSE(c->gameObject()->activeSelf()) << "hidden until a reward starts";
    }
    EXPECT_EQ(Timer(AdType::MAGNET_REWARD), nullptr);
    // A type without a countdown must be accepted quietly by both calls; the callback fails the
    // test if it is ever run.
    Timers()->ActivateTimer(AdType::MAGNET_REWARD, 5, 1, 10, [] { FAIL(); });  // no countdown: nothing
    Timers()->HideTimer(AdType::MAGNET_REWARD);
}

TEST_F(AdTimerTest, FillEmptiesShakesInTheLastSecondsAndEndsOnce) {
    // The start share drains to 0 over the duration, so fill is start * (1 - at / duration): 0.5 *
    // (1 - 20 / 40) = 0.25 in the third case. Shaking depends on the seconds left and not on the
    // fill: 15 and 20 left are still calm, 8 and 5 are not.
    struct Case {
        float duration, start, at;  // `at`: seconds played when checked
        float fill;
        bool shaking;
    } cases[] = {
        {30, 1.0f, 15, 0.5f, false},   // halfway, well before the warning
        {30, 1.0f, 22, 0.2667f, true},  // inside the last 10 s
        {40, 0.5f, 20, 0.25f, false},  // a resumed reward starts from its remaining share
        {6, 1.0f, 1, 0.8333f, true},    // shorter than the warning: shakes at once
    };
    for (const Case& c : cases) {
        Restart();
        // Looked up again after Restart instead of being kept from the previous case.
        AdTimerController* timer = Timer(AdType::AUTO_HARVESTER_AD);
        ASSERT_TRUE(timer);
        int ended = 0;
        Timers()->ActivateTimer(AdType::AUTO_HARVESTER_AD, c.duration, c.start, AdTimerManager::kWarningDuration,
                                [&] { ++ended; });
        EXPECT_TRUE(timer->gameObject()->activeSelf());
        EXPECT_FLOAT_EQ(timer->Fill(), c.start);
        Step(c.at);
        EXPECT_NEAR(timer->Fill(), c.fill, 0.02f) << c.duration << "/" << c.at;
        EXPECT_EQ(Shaking(timer), c.shaking) << c.duration << "/" << c.at;
        // Plays the rest and 0.2 s more, 15.2 s in the first case, so the end has surely been
        // passed. The callback must have run exactly once.
        Step(c.duration - c.at + 0.2f);
        EXPECT_EQ(ended, 1);
        EXPECT_FALSE(timer->gameObject()->activeSelf());
        EXPECT_FALSE(Shaking(timer));
    }
}

TEST_F(AdTimerTest, HiddenCountdownStopsItsFillAndShakeAndRestartDropsTheOldEnd) {
    AdTimerController* timer = Timer(AdType::TRAILER_AD);
    ASSERT_TRUE(timer);
    int first = 0, second = 0;
    // With 12 s to run and a 10 s warning the shake begins after 2 s, so it is on when checked at
    // 3 s.
    Timers()->ActivateTimer(AdType::TRAILER_AD, 12, 1, 10, [&] { ++first; });
    Step(3);
    ASSERT_TRUE(Shaking(timer));
    Timers()->HideTimer(AdType::TRAILER_AD);
    EXPECT_FALSE(timer->Running());
    EXPECT_FALSE(Shaking(timer));
    // Stopping the shake must also undo its tilt, or the icon would stay crooked the next time it
    // is shown.
    EXPECT_EQ(timer->transform()->localRotation(), math::Identity());
    const float fill = timer->Fill();
    // Longer than the 9 s that were left, so a countdown still running in secret would end here
    // and raise the counter.
    Step(12);
    EXPECT_EQ(first, 0) << "a hidden countdown never ends its reward";
    EXPECT_FLOAT_EQ(timer->Fill(), fill);
    EXPECT_FALSE(Shaking(timer));

    Timers()->ActivateTimer(AdType::TRAILER_AD, 20, 1, 10, [&] { ++first; });
    Step(2);
    Timers()->ActivateTimer(AdType::TRAILER_AD, 20, 1, 10, [&] { ++second; });
    EXPECT_FALSE(Shaking(timer)) << "a restart stops the shake";
    // Enough for both countdowns to have ended, since the first had 18 s left and the second has
    // 20. Only the second callback may run, as the restart replaced the first.
    Step(21);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
}

TEST_F(AdTimerTest, HarvesterHidesAllCountdownsAndTheyResumeWhereTheyAre) {
    AdTimerController* timer = Timer(AdType::AUTO_HARVESTER_AD);
    ASSERT_TRUE(timer);
    Timers()->ActivateTimer(AdType::AUTO_HARVESTER_AD, 100, 1, 10, nullptr);
    GameObject* container = Timers()->_container.Get();
    ASSERT_TRUE(container);
    // Hides the shared container and not the single countdowns, whose own active state stays as it
    // was.
    GameplayLinks::Get().OnVehicleChanged.Raise(VehicleKind::Harvester, 0);
    EXPECT_FALSE(container->activeSelf());
    // These 10 s pass while the container is hidden and still count: 10 of 100 leaves the 0.9
    // expected below.
    Step(10);
    GameplayLinks::Get().OnVehicleChanged.Raise(VehicleKind::Loader, 0);
    EXPECT_TRUE(container->activeSelf());
    EXPECT_TRUE(timer->gameObject()->activeSelf());
    EXPECT_NEAR(timer->Fill(), 0.9f, 0.02f);
}

struct OfferPopupTest : ProgressionFixture {
    RVPopupUI* Popup() { return RVPopupUI::Instance(); }
    Text* TextOf(const std::string& name) {
        // Compares whole names, so "LogPanelText" does not also find "DebarkedLogPanelText".
        for (auto& t : Popup()->texts)
            if (t && t->gameObject()->name() == name) return t.Get();
        return nullptr;
    }
};

TEST_F(OfferPopupTest, ShowsTheNamedPanelAndItsButtonAsksOnce) {
    ASSERT_TRUE(Popup());
    std::vector<int> asked;
    auto sub = Popup()->OnReward.Subscribe([&](int id) { asked.push_back(id); });
    Popup()->ShowPanel("LogPanel", 7, "+5");
    ASSERT_TRUE(Popup()->Panel());
    EXPECT_TRUE(Popup()->Panel()->gameObject()->activeSelf());
    EXPECT_EQ(Popup()->Panel()->gameObject()->name(), "LogPanel") << "panels match by exact name";
    ASSERT_TRUE(TextOf("LogPanelText") && TextOf("DebarkedLogPanelText"));
    EXPECT_EQ(TextOf("LogPanelText")->text, "+5");
    EXPECT_EQ(TextOf("DebarkedLogPanelText")->text, "") << "the first text containing the name only";
    Button* ad = Popup()->Panel()->_adButton.Get();
    ASSERT_TRUE(ad);
    ad->Press();
    // The second press and the direct GetReward must add nothing; one showing asks for its reward
    // once.
    ad->Press();
    Popup()->GetReward();
    EXPECT_EQ(asked, std::vector<int>{7});

    // Shown again while up: every panel hidden, the id still taken.
    Popup()->ShowPanel("GearPanel", 9, "3");
    EXPECT_EQ(Popup()->RvId(), 9);
    ASSERT_TRUE(Popup()->Panel());
    EXPECT_FALSE(Popup()->Panel()->gameObject()->activeSelf());
    Popup()->GetReward();
    EXPECT_EQ(asked, std::vector<int>{7});

    // Hiding and waiting half a second ends the showing, so that the next ShowPanel opens normally
    // again.
    Popup()->HidePanel();
    Step(0.5f);
    // An unknown name leaves no panel but still takes the id. It does not count as being up
    // either, as the next ShowPanel works without a HidePanel in between.
    Popup()->ShowPanel("NoSuchPanel", 4, "");
    EXPECT_EQ(Popup()->Panel(), nullptr);
    EXPECT_EQ(Popup()->RvId(), 4);
    Popup()->ShowPanel("GearPanel", 9, "3");
    EXPECT_TRUE(Popup()->Panel()->gameObject()->activeSelf());
    Popup()->GetReward();
    EXPECT_EQ(asked, (std::vector<int>{7, 9}));
}

TEST_F(OfferPopupTest, SuggestedAdEventCarriesThePlacementName) {
    LocalAnalytics* log = Platform().localAnalytics();
    ASSERT_TRUE(log);
    // Counted first because the log may already hold events from start-up.
    const size_t before = log->events().size();
    Monetization::RewardedAdSuggested(AdType::MAGNET_REWARD);
    const auto& events = log->events();
    ASSERT_EQ(events.size(), before + 1);
    EXPECT_EQ(events.back().name, "MAGNET_REWARD");
    // Searches the fields as dumped text, so the word may stand in a key or in a value.
    EXPECT_NE(events.back().fields.dump().find("Default"), std::string::npos);
}

}  // namespace
