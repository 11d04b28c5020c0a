// The daily reward cycle over calendar days (a fixed wall clock moved a day at a time), its
// payouts, and the panel's buttons, on Map_1's daily reward sets.
#include <chrono>

#include "ProgressionFixture.h"
#include "engine/core/Log.h"
#include "engine/core/Serialization.h"
#include "engine/platform/WallClock.h"
#include "game/foundation/PlayerPrefs.h"
#include "game/progression/dailyrewards/DailyRewardsManager.h"
#include "game/progression/dailyrewards/UIDailyRewardsPanel.h"

namespace {

using namespace VurnGames::Internal::Orvane;
using std::chrono::hours;

// Plays the daily reward cycle on a clock the tests move by hand and checks stored progress,
// payouts and the panel. `Boot` relaunches the game with a new clock at `now`, and `PassDays`
// moves both and steps long enough for the manager to notice. Claims go to the manager directly or
// through the panel's button. Progress is kept in `PlayerPrefs` and so carries over a relaunch,
// while `config` changes are made on the live manager after `Boot`.
constexpr const char* kSkin = "Skin_TITAN_BODY";

struct DailyRewards : ProgressionFixture {
    // Not owned: the platform holds the clock. Each `Boot` installs another one and points this at
    // it, so don't keep a copy across a restart.
    engine::FixedClock* clock = nullptr;
    // Kept in the fixture so that a restart continues on the same date. Noon leaves twelve hours
    // to midnight, so moves by whole days stay far from a date change.
    engine::WallTime now = engine::WallTime(hours(24 * 20500 + 12));  // noon UTC

    void SetUp() override {
        ProgressionFixture::SetUp();
        // Has to come before `Boot`, so that the launch on the fixed clock is counted as day 1,
        // the number the claim days in the tests build on.
        engine::Platform().meta().ResetDayCounter();  // the first launch is on the fixed clock
        Boot();
    }
    // A launch of the game on the current calendar day.
    void Boot() {
        Restart([this] {
            auto c = std::make_unique<engine::FixedClock>(now);
            // Taken before the move below, which leaves `c` empty.
            clock = c.get();
            engine::Platform().SetClock(std::move(c));
        });
        DailyRewardUnlockableAsset::ResetListOnPlay();
    }
    // Calendar days pass while the game runs; the per-second re-check notices them.
    void PassDays(int n) {
        // All n days are jumped in one go with no check in between, so `PassDays(2)` is a missed
        // day and not two ordinary ones.
        now += hours(24 * n);
        clock->Set(now);
        Step(1.1f);
    }
    DailyRewardsManager* M() { return DailyRewardsManager::Instance(); }
    int Today() { return engine::Platform().meta().TotalDays(); }
    bool Claimed(int set, int day) { return M()->IsRewardClaimed(set, day); }
    // The claimable reward of the cycle: today's day of the current set, not claimed yet.
    bool HasClaimable() {
        // Sets count from 1, and the week number may run past the last set. The clamp turns week 5
        // into set 4 when there are four sets.
        const int set = std::min(M()->CurrentDailyRewardsWeek(), static_cast<int>(M()->RewardsSets().size()));
        return !Claimed(set, M()->CurrentDailyRewardDayToClaim());
    }
    // Without a source the money is in the wallet on return. With a source that carries
    // `UISendToPlayerStats` it arrives when the coins land, so a test has to step before it reads
    // the wallet.
    void ClaimToday(bool doubled = false, engine::Object* source = nullptr) {
        const int set = std::min(M()->CurrentDailyRewardsWeek(), static_cast<int>(M()->RewardsSets().size()));
        const int day = M()->CurrentDailyRewardDayToClaim();
        M()->ClaimReward(M()->GetReward(set, day), set, day, doubled, source);
    }
    // Covers four sets of seven days, both counted from 1, which makes 28 the highest result. A
    // further set would need wider loops here and in `ClearDailyKeys`.
    int Marked() {
        int n = 0;
        for (int s = 1; s <= 4; ++s)
            for (int d = 1; d <= 7; ++d) n += Claimed(s, d);
        return n;
    }
    // Clears the stored progress only. `Boot` has to follow, so that a new manager starts from the
    // empty store.
    void ClearDailyKeys() {
        for (const char* key : {DailyRewardsManager::kDayToClaimKey, DailyRewardsManager::kWeekKey,
                                DailyRewardsManager::kCanIncrementKey, DailyRewardsManager::kLastDayKey,
                                DailyRewardsManager::kConsecutiveKey})
            PlayerPrefs::DeleteKey(key);
        for (int s = 1; s <= 4; ++s)
            for (int d = 1; d <= 7; ++d) PlayerPrefs::DeleteKey(DailyRewardsManager::ClaimedKey(s, d));
    }
    void ToLevel2() {
        Stats()->data->SetLevel(2);
    }
    UIDailyRewardsPanel* Panel() { return Get<UIDailyRewardsPanel>("DailyRewards/DailyRewardsPanel"); }
    // A launch at level 2 with `day` of the week to claim: the panel opens on it.
    UIDailyRewardsPanel* OpenOnDay(int day) {
        // Written before `Boot`, so that the new launch starts with this day as the one to claim.
        PlayerPrefs::SetInt(DailyRewardsManager::kDayToClaimKey, day);
        Boot();
        ToLevel2();
        // Needs the level set above, because the panel isn't offered at level 1.
        GameplayLinks::Get().DailyRewardCheck();
        UIDailyRewardsPanel* panel = Panel();
        // Null tells the caller that the panel stayed shut, which the tests catch with an
        // assertion before using it.
        if (!panel->gameObject()->activeSelf()) return nullptr;
        Step(0.1f);
        return panel;
    }
};

TEST_F(DailyRewards, CalendarDaysDriveTheCycle) {
    ASSERT_NE(M(), nullptr);
    // First start: nothing stored yet beyond the fresh marks.
    EXPECT_EQ(M()->CurrentDailyRewardsWeek(), 1);
    EXPECT_EQ(M()->CurrentDailyRewardDayToClaim(), 1);
    // The value -1 means that no claim counts at present; it returns when a missed day resets the
    // cycle.
    EXPECT_EQ(M()->LastDayDailyRewardClaimed(), -1);
    EXPECT_EQ(Marked(), 0);
    // The default of -5 tells a stored 0 from a missing key, so this proves that the first start
    // writes a mark even for the last day of the last set.
    EXPECT_EQ(PlayerPrefs::GetInt("DailyReward_4_7_Claimed", -5), 0);
    EXPECT_EQ(Today(), 1);

    struct Row {
        const char* what;
        int passDays;  // before the step
        bool claim;
        int week, day, lastClaimDay, streak;
        bool claimable;
    };
    // Each row continues from the state the one before it left. Day 2 is claimed on calendar day
    // 2, then two days pass to day 4, a gap of two, so the cycle returns to day 1. The claim there
    // records 4, and the one a day later records 5.
    const Row rows[] = {
        {"claim day 1", 0, true, 1, 1, 1, 1, false},
        {"same day again: nothing", 0, false, 1, 1, 1, 1, false},
        {"next day: day 2", 1, false, 1, 2, 1, 1, true},
        {"claim day 2", 0, true, 1, 2, 2, 2, false},
        {"a day skipped: back to day 1", 2, false, 1, 1, -1, 1, true},
        {"claim day 1 again", 0, true, 1, 1, 4, 1, false},
        {"and day 2 the day after", 1, true, 1, 2, 5, 2, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        // Time moves before the claim, so a row with both claims on the new day.
        if (r.passDays) PassDays(r.passDays);
        if (r.claim) ClaimToday();
        EXPECT_EQ(M()->CurrentDailyRewardsWeek(), r.week);
        EXPECT_EQ(M()->CurrentDailyRewardDayToClaim(), r.day);
        EXPECT_EQ(M()->LastDayDailyRewardClaimed(), r.lastClaimDay);
        EXPECT_EQ(M()->ConsecutiveDaysClaimed(), r.streak);
        EXPECT_EQ(HasClaimable(), r.claimable);
    }
    // Four claims were made, but marks are kept by set and day. Both rounds used days 1 and 2 of
    // set 1, so two marks remain.
    EXPECT_EQ(Marked(), 2);
    const auto* claim = engine::Platform().localAnalytics()->Find("design", "DailyRewards:Claimed:2_2_5:Level_1");
    EXPECT_NE(claim, nullptr) << "day 2, streak 2, claimed on day 5, level 1";

    // Without consecutive rewards a missed day changes nothing; the state survives a restart.
    Boot();
    // Set after `Boot`, since the restart brings a new manager with its own configuration.
    M()->config.consecutiveRewards = false;
    now += hours(24 * 3);
    clock->Set(now);
    M()->Refresh();
    // Day 2 was claimed on calendar day 5 and it is now day 8. The gap would send a consecutive
    // cycle back to day 1, but here the next reward simply waits.
    EXPECT_EQ(M()->CurrentDailyRewardDayToClaim(), 3);
    EXPECT_EQ(Marked(), 2);
    ClaimToday();
    EXPECT_EQ(M()->ConsecutiveDaysClaimed(), 1) << "the streak still breaks";
}

TEST_F(DailyRewards, AFinishedWeekMovesOnAndTheLastSetLoopsOrStays) {
    for (bool loop : {true, false}) {
        SCOPED_TRACE(loop ? "looping" : "not looping");
        // Both rounds start from an empty store; otherwise the second would inherit the weeks and
        // marks of the first.
        ClearDailyKeys();
        Boot();
        M()->config.loopLastRewardsSet = loop;
        for (int week = 1; week <= 5; ++week) {
            for (int day = 1; day <= 7; ++day) {
                // Without looping, the four sets are used up after week 4, so only week 5 may have
                // nothing to claim. The break below then ends that week early.
                ASSERT_TRUE(HasClaimable() || (!loop && week == 5)) << "week " << week << " day " << day;
                if (!HasClaimable()) break;
                ClaimToday();
                // The day after the seventh claim is what rolls the week over, so the checks below
                // already see the next week.
                PassDays(1);
            }
            if (week < 4) {
                EXPECT_EQ(M()->CurrentDailyRewardsWeek(), week + 1);
                EXPECT_EQ(M()->CurrentDailyRewardDayToClaim(), 1);
                // After week 2 without looping, 14 marks are still set. With looping the same
                // point shows 0.
                EXPECT_EQ(Marked(), loop ? 0 : 7 * week) << "a roll-over clears the marks only when looping";
            }
        }
        // Week 6 shows the last set.
        EXPECT_EQ(M()->GetCurrentDailyRewardsSet(), M()->RewardsSets().back().Get());
        EXPECT_EQ(M()->HasMoreRewards(), loop);
        EXPECT_EQ(HasClaimable(), loop) << "without looping the last set stays claimed";
    }
}

TEST_F(DailyRewards, AmountsAreCountedAcrossTheSets) {
    // A copy, so cutting the list below leaves the manager's own 28 amounts whole for the last
    // check.
    DailyRewardsConfig c = M()->config;
    // One full set of seven days plus three gives 10, which is index 9 in the list of amounts.
    EXPECT_EQ(c.GetTotalDays(2, 3), 10);
    EXPECT_EQ(c.GetCurrencyAmountForDay(2, 3), c.currencyAmountForDays[9]);
    EXPECT_EQ(c.GetCurrencyAmountForDay(1, 1), 100);
    EXPECT_EQ(c.GetCurrencyAmountForDay(1, 7), 500);
    // Leaves indexes 0 to 8, so day 10 falls just past the end and has to give 0 rather than read
    // there.
    c.currencyAmountForDays.resize(9);
    EXPECT_EQ(c.GetCurrencyAmountForDay(2, 3), 0) << "past the end";
    EXPECT_EQ(c.GetCurrencyAmountForDay(1, 0), 0) << "before the start";
    // The shipped amounts rise from set to set, day by day.
    const auto& a = M()->config.currencyAmountForDays;
    ASSERT_EQ(a.size(), 28u);
    // Compares each day with the same day one set earlier, seven entries back. Amounts within a
    // set need not rise from one day to the next.
    for (size_t i = 7; i < a.size(); ++i) EXPECT_GT(a[i], a[i - 7]) << i;
}

TEST_F(DailyRewards, PayoutsByKindLabelAndSender) {
    const int money = Stats()->CurrentMoney(), gears = Stats()->BladeCurrency();
    ClaimToday(true);  // day 1: money 100, doubled, no sender: straight into the wallet
    EXPECT_EQ(Stats()->CurrentMoney(), money + 200);
    PassDays(1);
    ClaimToday(false);  // day 2: 5 gears
    EXPECT_EQ(Stats()->BladeCurrency(), gears + 5);

    // From a button with a sender the coins fly to the counter and credit on landing.
    PassDays(1);
    auto* button = Find("DailyRewards/DailyRewardsPanel/Window/ClaimButton");
    // This component is what makes the payout fly; the button serves as sender only once it has
    // it.
    button->AddComponent<UISendToPlayerStats>();
    const int before = Stats()->CurrentMoney();
    ClaimToday(false, button);  // day 3: money 150
    EXPECT_EQ(Stats()->CurrentMoney(), before) << "nothing until the coins land";
    Step(4.0f);
    EXPECT_EQ(Stats()->CurrentMoney(), before + 150);

    // Day 7: the locked skin is given, not doubled, and nothing else is paid.
    auto* skinReward = dynamic_cast<DailyRewardUnlockableAsset*>(M()->GetReward(1, 7));
    ASSERT_NE(skinReward, nullptr);
    skinReward->Initialize(1, 7);
    engine::UnlockableAsset* skin = skinReward->GetUnlockableAsset(1, 7);
    ASSERT_NE(skin, nullptr);
    EXPECT_EQ(skin->id, kSkin);
    EXPECT_FALSE(skinReward->CanBeDoubled(1, 7));
    EXPECT_EQ(skinReward->GetIcon(1, 7).path, "Sprites/Skins/Body_Titan");
    const int atSkin = Stats()->CurrentMoney();
    // Doubling is asked for on purpose: the skin can't be doubled, so the flag must neither fail
    // the claim nor add money.
    M()->ClaimReward(skinReward, 1, 7, true, nullptr);
    EXPECT_TRUE(skin->IsUnlocked());
    EXPECT_EQ(Stats()->CurrentMoney(), atSkin);

    // Next week's skin day: only owned skins left, so the money fallback, doubled, currency icon.
    auto* next = dynamic_cast<DailyRewardUnlockableAsset*>(M()->GetReward(2, 7));
    ASSERT_NE(next, nullptr);
    // Has to run after the skin above was unlocked, as it is that unlock which leaves nothing but
    // owned skins and brings in the fallback.
    next->Initialize(2, 7);
    EXPECT_TRUE(next->ShouldUseFallbackCurrency(2, 7));
    EXPECT_TRUE(next->CanBeDoubled(2, 7));
    EXPECT_EQ(next->GetIcon(2, 7).path, "Sprites/Prefabs/Sprites/Money");
    M()->ClaimReward(next, 2, 7, true, nullptr);
    // `atSkin` still serves as the starting amount because the skin claim left the wallet
    // unchanged.
    EXPECT_EQ(Stats()->CurrentMoney(), atSkin + 2 * M()->config.GetCurrencyAmountForDay(2, 7));
}

TEST_F(DailyRewards, ACurrencyOtherThanMoneyOrGearIsAContentError) {
    engine::Resources::AddPrefab("Prefabs/Test/OddCurrency", engine::Json::parse(R"({"name": "Odd",
        "components": [{"type": "VurnGames.Internal.Orvane.CurrencyAsset", "label": "Wood"}]})"));
    // Created before the prefab is instantiated, since the error is raised while the component
    // loads.
    engine::LogCapture log;
    EXPECT_EQ(engine::Instantiate(std::string_view("Prefabs/Test/OddCurrency")), nullptr);
    EXPECT_TRUE(log.Contains("\"Money\" or \"Gear\""));
}

TEST_F(DailyRewards, AnEnabledConfigurationWithoutSetsIsOff) {
    engine::Resources::AddPrefab("Prefabs/Test/EmptyDaily", engine::Json::parse(R"({"name": "EmptyDaily",
        "components": [{"type": "VurnGames.Internal.Orvane.DailyRewardsManager", "config": {"enabled": true}}]})"));
    // The map's manager goes first; a second one would destroy itself.
    engine->DestroyImmediate(M()->gameObject());
    engine::LogCapture log;
    engine::GameObject* go = engine::Instantiate(std::string_view("Prefabs/Test/EmptyDaily"));
    ASSERT_NE(go, nullptr);
    auto* m = go->GetComponent<DailyRewardsManager>();
    EXPECT_EQ(DailyRewardsManager::Instance(), m);
    // The configuration says enabled, but a manager without sets reports itself off. It still
    // becomes the live instance, so callers have to ask `IsEnabled` and not just test the pointer.
    EXPECT_FALSE(m->enabled());
    EXPECT_FALSE(m->IsEnabled());
    EXPECT_TRUE(log.Contains("without a reward set"));
    // Long enough for the per-second re-check to come due on a manager that has no sets.
    Step(1.5f);
    engine->DestroyImmediate(go);
    EXPECT_EQ(DailyRewardsManager::Instance(), nullptr) << "a destroyed manager is no longer the live one";
}

TEST_F(DailyRewards, MidnightIsNoticedWithinASecond) {
    ClaimToday();
    int published = 0;
    engine::Platform().meta().shared().Signal(DailyRewardsManager::kStateChangedSignal).SubscribeForever([&] { ++published; });
    // From noon this lands exactly on midnight, the first moment of the next day.
    now += hours(12);  // midnight passes
    clock->Set(now);
    Step(0.5f);
    // The signal may already have been raised during the first half second, so the later count is
    // compared with this one and not with zero.
    const int half = published;
    EXPECT_EQ(M()->CurrentDailyRewardDayToClaim(), 1);
    // Brings the total to 1.1 seconds, just past the one-second re-check that the first step
    // stopped short of.
    Step(0.6f);
    EXPECT_EQ(M()->CurrentDailyRewardDayToClaim(), 2);
    EXPECT_GT(published, half);
    EXPECT_TRUE(HasClaimable());
}

TEST_F(DailyRewards, ThePanelOpensFromLevel2AndShowsTheWeek) {
    // Gives the panel time to open by itself, so that finding it shut shows the level holding it
    // back.
    Step(7.0f);
    EXPECT_FALSE(Find("DailyRewards/DailyRewardsPanel")->activeSelf()) << "level 1: not offered";
    ToLevel2();
    GameplayLinks::Get().DailyRewardCheck();
    UIDailyRewardsPanel* panel = Panel();
    ASSERT_TRUE(panel->gameObject()->activeSelf());
    Step(0.1f);
    ASSERT_EQ(panel->_buttons.size(), 7u);
    // The first six days share one row and the weekly reward has a root of its own, while
    // `_buttons` holds all seven in day order.
    ASSERT_EQ(panel->rewardButtonsRoot->children().size(), 6u);
    ASSERT_EQ(panel->lastDayRewardButtonRoot->children().size(), 1u);

    struct Row {
        int day;
        const char* label;
        bool claimable, contentShown;
    };
    const Row rows[] = {{1, "Day 1", true, true},   {2, "Day 2", false, false}, {6, "Day 6", false, false},
                        {7, "Day 7!", false, true}};  // the weekly reward stays visible
    for (const Row& r : rows) {
        SCOPED_TRACE(r.day);
        // Days count from 1 and the buttons from 0, so day 7 is at index 6.
        auto* b = panel->_buttons[static_cast<size_t>(r.day - 1)].Get();
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->dayTexts[0]->text, r.label);
        EXPECT_EQ(b->IsClaimable(), r.claimable);
        EXPECT_EQ(b->visibleContent->activeSelf(), r.contentShown);
        EXPECT_EQ(b->hiddenContent->activeSelf(), !r.contentShown);
    }
    auto* day1 = dynamic_cast<UIDailyRewardWithAmount*>(panel->_buttons[0].Get());
    ASSERT_NE(day1, nullptr);
    EXPECT_EQ(day1->rewardAmountTexts[0]->text, "100");
    EXPECT_EQ(engine::Platform().meta().shared().Int(UIDailyRewardsPanel::kNotClaimedValue).Get(), 1);
    EXPECT_TRUE(panel->claimButton->interactable);
    EXPECT_TRUE(panel->doubleClaimButtonCanvasGroup->gameObject()->activeSelf());
    EXPECT_FLOAT_EQ(panel->doubleClaimButtonCanvasGroup->alpha(), 1.0f);

    // Tomorrow's reward shown when asked for.
    M()->config.showRewardNextDay = true;
    // The changed setting is applied by this refresh. It uncovers one day ahead only: day 2 shows
    // its content and day 3 stays hidden.
    panel->OnCurrentRewardsStateChanged();
    Step(0.1f);
    EXPECT_TRUE(panel->_buttons[1]->visibleContent->activeSelf());
    EXPECT_FALSE(panel->_buttons[2]->visibleContent->activeSelf());

    // The claim: paid as coins from the button, the panel hides, nothing is claimable after.
    const int money = Stats()->CurrentMoney();
    // Paid from the button, so the coins have to fly first; the step below covers both the flight
    // and the hiding of the panel.
    panel->claimButton->Press();
    Step(4.0f);
    EXPECT_EQ(Stats()->CurrentMoney(), money + 100);
    EXPECT_FALSE(panel->gameObject()->activeSelf());
    EXPECT_EQ(engine::Platform().meta().shared().Int(UIDailyRewardsPanel::kNotClaimedValue).Get(), 0);
    EXPECT_FALSE(panel->claimButton->interactable);
    EXPECT_FALSE(panel->doubleClaimButtonCanvasGroup->interactable);
    // After the claim the double button is dimmed to half and can't be pressed. Hiding it
    // altogether is kept for a reward that can't be doubled.
    EXPECT_FLOAT_EQ(panel->doubleClaimButtonCanvasGroup->alpha(), 0.5f);
    GameplayLinks::Get().DailyRewardCheck();
    EXPECT_FALSE(panel->gameObject()->activeSelf()) << "claimed today: it stays shut";
    auto* analytics = engine::Platform().localAnalytics();
    EXPECT_NE(analytics->Find("design", "DailyRewards:Opened"), nullptr);
    EXPECT_NE(analytics->Find("design", "DailyRewards:TimeSpent"), nullptr);
    EXPECT_NE(analytics->Find("design", "DailyRewards:Closed"), nullptr);
}

// Opening scrolls today's button to the middle of the view, or as near as the list's ends allow;
// either way the whole button is in view.
TEST_F(DailyRewards, ThePanelOpensWithTodaysButtonInView) {
    // Days 1 and 6 are the ends of the row, where the list may be unable to centre the button; 3
    // and 4 lie in the middle. Day 7 has its own root and is left out.
    for (int day : {1, 3, 4, 6}) {
        SCOPED_TRACE(day);
        UIDailyRewardsPanel* panel = OpenOnDay(day);
        ASSERT_NE(panel, nullptr);
        engine::ScrollRect* scroll = panel->scrollRect.Get();
        ASSERT_NE(scroll, nullptr);
        engine::Transform* button = panel->_buttons[static_cast<size_t>(day - 1)]->transform();
        engine::Transform* view = scroll->viewRect();
        const engine::ui::Rect r = engine::ui::LocalRect(button);
        // The corner goes from the button's space through world space into the view's, because the
        // bounds it is compared with are in view space.
        const engine::Vector2 lo(view->InverseTransformPoint(button->TransformPoint(engine::Vector3(r.min, 0))));
        const engine::Vector2 hi(view->InverseTransformPoint(button->TransformPoint(engine::Vector3(r.max(), 0))));
        const engine::ui::Rect v = scroll->ViewBounds();
        EXPECT_GE(lo.x, v.min.x - 0.5f);
        EXPECT_LE(hi.x, v.max().x + 0.5f);
        const float n = scroll->normalizedPosition().x;
        // At 0 or 1 the list is at one of its ends and can't scroll further, so centring is
        // required only in between.
        if (n > 0.001f && n < 0.999f) {
            EXPECT_NEAR((lo.x + hi.x) / 2, v.center().x, 0.5f) << "centred";
        }
    }
}

TEST_F(DailyRewards, TheSkinDayHidesTheDoubleClaimAndTurnsToMoneyOnceOwned) {
    UIDailyRewardsPanel* panel = OpenOnDay(7);
    ASSERT_NE(panel, nullptr);
    auto* skinButton = dynamic_cast<UIDailyRewardUnlockableAsset*>(panel->_buttons[6].Get());
    ASSERT_NE(skinButton, nullptr);
    EXPECT_TRUE(skinButton->IsClaimable());
    // The panel hides the whole button here, since the reward on offer can't be doubled. Claiming
    // alone remains possible.
    EXPECT_FALSE(panel->doubleClaimButtonCanvasGroup->gameObject()->activeSelf()) << "a locked skin is not doubled";
    EXPECT_TRUE(skinButton->skinNameTexts[0]->gameObject()->activeSelf());
    EXPECT_EQ(skinButton->skinNameTexts[0]->text, "TITAN SET");
    EXPECT_FALSE(skinButton->fallbackCurrencyRewardAmountText->gameObject()->activeSelf());

    // Bought in the garage meanwhile: the button turns into the money fallback.
    engine::Platform().meta().Asset(kSkin).Unlock(true, false);
    // Checked without a step in between: the button has to follow the unlock at once, with the
    // panel still open.
    EXPECT_FALSE(skinButton->skinNameTexts[0]->gameObject()->activeSelf());
    EXPECT_TRUE(skinButton->fallbackCurrencyRewardAmountText->gameObject()->activeSelf());
    // The same 500 that the configuration gives for day 7 of set 1, shown before any doubling.
    EXPECT_EQ(skinButton->fallbackCurrencyRewardAmountText->text, "500");
    EXPECT_EQ(skinButton->icons[0]->sprite.path, "Sprites/Prefabs/Sprites/Money");
    // The skin's button updated itself, but the double claim belongs to the panel, which is
    // refreshed here before its state is checked. Money can be doubled, so the button returns.
    panel->RefreshNotClaimedRewards();
    EXPECT_TRUE(panel->doubleClaimButtonCanvasGroup->gameObject()->activeSelf());
    EXPECT_TRUE(panel->doubleClaimButtonCanvasGroup->interactable);
}

}  // namespace
