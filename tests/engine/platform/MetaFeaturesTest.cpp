/*
 * Tests day counting since first launch, unlockable assets, shared typed values, package events
 * and currency limits. The fixture puts a fixed clock into the platform, and tests move it to
 * chosen times to see which day, week and total the day counter reports. Other tests subscribe to
 * events, change a value and compare the recorded sequence. Package calls are followed through to
 * the local analytics log.
 */
#include <gtest/gtest.h>

#include "PlatformTestUtil.h"

using namespace engine;

namespace {

class MetaFeaturesTest : public test::PlatformFixture {
protected:
    MetaFeaturesTest() {
        auto c = FixedClock::FromIso("2026-03-05T10:00:00Z");
        // Taken before the move, because the platform owns the clock afterwards. The pointer is
        // good as long as the platform keeps this clock.
        clock_ = c.get();
        platform().SetClock(std::move(c));
    }
    MetaFeatures& meta() { return platform().meta(); }
    void At(const char* iso) {
        WallTime t;
        // A failed ASSERT in this helper returns from the helper alone: the clock keeps its old
        // time and the calling test goes on.
        ASSERT_TRUE(Application::ParseIsoTime(iso, t));
        clock_->Set(t);
    }
    FixedClock* clock_;
};

// The first day counts as 1, and weeks and days follow from the total: week = (total - 1) / 7 + 1
// and day = (total - 1) % 7 + 1. For April 5 the total is 31 + 1 = 32, so the week is 31 / 7 + 1 =
// 5 and the day is 31 % 7 + 1 = 4.
TEST_F(MetaFeaturesTest, DaysCountCalendarDaysFromTheFirstLaunch) {
    struct Case {
        const char* now;
        int total, week, day;
    };
    const Case cases[] = {
        {"2026-03-05T10:00:00Z", 1, 1, 1},  // first launch
        {"2026-03-05T23:59:59Z", 1, 1, 1},  // same calendar day
        {"2026-03-06T00:00:00Z", 2, 1, 2},  // midnight
        {"2026-03-11T12:00:00Z", 7, 1, 7},
        {"2026-03-12T00:00:01Z", 8, 2, 1},
        {"2026-04-05T08:00:00Z", 32, 5, 4},
        {"2026-03-01T08:00:00Z", 1, 1, 1},  // a clock set back still counts as the first day
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.now);
        At(c.now);
        EXPECT_EQ(meta().TotalDays(), c.total);
        EXPECT_EQ(meta().CurrentWeek(), c.week);
        EXPECT_EQ(meta().CurrentDay(), c.day);
    }
}

TEST_F(MetaFeaturesTest, TheFirstDayIsKeptAcrossRestartsAndMidnightFollowsTheOffset) {
    EXPECT_EQ(meta().TotalDays(), 1);
    At("2026-03-07T22:30:00Z");
    // A later run of the game: a fresh library over the same state file.
    platform().SetMeta(
        std::make_unique<MetaFeatures>(data() / "meta-features.prefs", [this] { return clock_->Now(); }));
    // The new object reads the first day, the 5th, from the state file, so the 7th is day 3.
    // Without the stored day it would start again at 1.
    EXPECT_EQ(meta().TotalDays(), 3);
    meta().SetUtcOffsetMinutes(120);  // 00:30 on the 8th, two hours east
    // The first launch at 10:00 UTC falls on the 5th with or without the offset, so just the
    // current date moves, from the 7th to the 8th, and the total goes from 3 to 4.
    EXPECT_EQ(meta().TotalDays(), 4);
    meta().ResetDayCounter();
    EXPECT_EQ(meta().TotalDays(), 1);
}

TEST_F(MetaFeaturesTest, UnlockingRaisesTheAssetsEventAndTheProcessWideOneOnce) {
    UnlockableAsset skin("Skin_Red", "Red Loader");
    std::vector<std::string> seen;
    auto own = skin.unlockedStatusChanged.Subscribe(
        [&](bool u) { seen.push_back(std::string("own:") + (u ? "1" : "0")); });
    auto any =
        UnlockableAsset::AnyUnlockedStatusChanged().Subscribe([&](UnlockableAsset& a, bool u, bool regular) {
            seen.push_back("any:" + a.id + ":" + (u ? "1" : "0") + ":" + (regular ? "regular" : "gift"));
        });
    skin.Unlock(false, false);
    skin.Unlock(true, true);  // already unlocked: nothing
    EXPECT_TRUE(skin.IsUnlocked());
    // Locking again is a change too, so both events fire, the asset's own one first, and it is
    // reported as not regular.
    skin.SetUnlocked(false);
    EXPECT_EQ(seen,
              (std::vector<std::string>{"own:1", "any:Skin_Red:1:gift", "own:0", "any:Skin_Red:0:gift"}));
}

TEST_F(MetaFeaturesTest, SharedValuesAreObservableAndKeepTheirType) {
    auto& week = meta().shared().Int("CurrentWeek");
    std::vector<int> changes;
    auto sub = week.changed.Subscribe([&](const int& v) { changes.push_back(v); });
    week.Set(2);
    // Setting the value it already holds raises no event, which is why 2 appears once in the list.
    week.Set(2);
    // Looking the name up again reaches the same value, so the earlier subscriber hears this
    // change.
    meta().shared().Int("CurrentWeek").Set(3);
    EXPECT_EQ(changes, (std::vector<int>{2, 3}));
    int signals = 0;
    auto s = meta().shared().Signal("RewardsChanged").Subscribe([&] { ++signals; });
    meta().shared().Signal("RewardsChanged").Raise();
    EXPECT_EQ(signals, 1);
    LogCapture log;
    // Asking for an existing name with another type logs an error but still returns something that
    // can be written to. That write leaves the integer at 3.
    auto& wrong = meta().shared().Value<std::string>("CurrentWeek");
    wrong.Set("x");
    EXPECT_TRUE(log.Contains("'CurrentWeek' holds another type", LogLevel::Error));
    EXPECT_EQ(week.Get(), 3);
}

TEST_F(MetaFeaturesTest, PackageEventsReachTheAnalyticsLog) {
    meta().RegisterPackage({"Yard.DailyRewards", "Daily Rewards", "DailyRewards", "3"});
    meta().PackageInstalled("Yard.DailyRewards");
    meta().PackageEnabled("Yard.DailyRewards", true);
    meta().PackageSuggested("Yard.DailyRewards", false);
    meta().PackageTriggered("Yard.DailyRewards");
    LogCapture log;
    // An unregistered package gets a warning, but its event is still sent, as the last expected
    // entry shows.
    meta().PackageTriggered("Unknown");
    EXPECT_TRUE(log.Contains("'Unknown' was not registered", LogLevel::Warning));
    ASSERT_NE(meta().FindPackage("Yard.DailyRewards"), nullptr);
    EXPECT_EQ(meta().FindPackage("Yard.DailyRewards")->version, "3");
    std::vector<std::string> kinds;
    // Joins each event into one string. The flag is looked for before it is read, because just the
    // enabled and suggested events are expected to carry one.
    for (auto& e : platform().localAnalytics()->events())
        kinds.push_back(e.kind + ":" + e.name +
                        (e.fields.contains("flag") ? (e.fields["flag"].get<bool>() ? ":1" : ":0") : ""));
    EXPECT_EQ(kinds, (std::vector<std::string>{
                         "package_registered:Yard.DailyRewards", "package_installed:Yard.DailyRewards",
                         "package_enabled:Yard.DailyRewards:1", "package_suggested:Yard.DailyRewards:0",
                         "package_triggered:Yard.DailyRewards", "package_triggered:Unknown"}));
}

TEST(CurrencyTest, AddingSaturates) {
    CurrencyDefinition gear{"Gear", {}, 2147483000};
    // 2147483000 + 1000 is 353 past the largest 32-bit integer, so the sum is held at 2147483647
    // instead of wrapping to a negative balance.
    gear.Add(1000);
    EXPECT_EQ(gear.value, 2147483647);
    gear.Add(-2147483647);
    EXPECT_EQ(gear.value, 0);
}

}  // namespace
