// Rent: accrual per income period of play for every map, the tutorial gate, the one period
// "ReturnToFactory" pays, incomes after an upgrade, collecting and reads outside the lists.
#include "HouseFixture.h"
#include "engine/core/Log.h"
#include "engine/platform/WallClock.h"
#include "game/progression/maps/UnlockController.h"

namespace {
// Plays the game forward in fixed steps and checks how rent builds up in the register, how it
// survives a restart and how it leaves on collection. Tests rent a house through the helper, let
// simulated time pass, then read the waiting amounts from the register's data or listen to its
// rent event. Income is what a map earns per period and rent is what already waits, and both are
// split into a regular and a special share. Most step lengths stop half a second short of a period
// boundary or just past it.
struct RentTest : HouseFixture {
    // A rented house of `rent` per period on this map.
    void RentHouse(const std::string& id, int rent) {
        // The price is set first, because AddRent registers the income that later assertions count
        // on.
        Row(id)->RentPrice = rent;
        // A failed ASSERT leaves just this helper, so the calling test would still run on.
        ASSERT_TRUE(Rents()->AddRent(id));
    }
    // Maps count from 1 and the list from 0. The index is not checked, so pass a map that has an
    // entry.
    int Waiting(int map) { return Rents()->data->Rents()[static_cast<size_t>(map - 1)]; }
};
}  // namespace

TEST_F(RentTest, EachPeriodOfPlayAddsTheIncomeAndARestartContinuesThePeriod) {
    // The steps below are written for 60 seconds, so another period must stop the test here.
    ASSERT_EQ(Config()->IncomePeriod, 60.0f);
    RentHouse("House_1", 100);
    std::vector<int> heard;
    // The event carries the total now waiting, not the amount added: two periods of 100 are heard
    // as 100 and then 200.
    Rents()->OnRenting.Subscribe(Rents(), [&](int rent) { heard.push_back(rent); });
    Step(59.5f);
    EXPECT_EQ(Waiting(1), 0);
    // 59.5 + 1 puts play at 60.5 s, so the first period is paid and half a second carries over
    // into the next.
    Step(1.0f);
    EXPECT_EQ(Waiting(1), 100);
    Step(60.0f);
    EXPECT_EQ(Waiting(1), 200);
    EXPECT_EQ(heard, (std::vector<int>{100, 200}));

    // Saved 30 s into the third period; the hours the game stays closed count for nothing.
    Step(30.0f);
    // 60.5 + 60 + 30 is 150.5 s of play; less two paid periods, 30.5 s remain on the timer.
    const float saved = Rents()->Timer();
    EXPECT_NEAR(saved, 30.5f, 0.1f);
    Reload();  // (the restart itself plays half a second)
    engine::Platform().SetClock(engine::FixedClock::FromIso("2027-01-05T09:00:00Z"));
    EXPECT_EQ(Waiting(1), 200);
    EXPECT_NEAR(Rents()->Timer(), saved + 0.5f, 0.1f);
    // Brings the timer to 59.5 s: from about 31 s, this steps 60 - 31 - 0.5 = 28.5 s. The second
    // after it then crosses the boundary and pays the third 100.
    Step(60.0f - Rents()->Timer() - 0.5f);
    EXPECT_EQ(Waiting(1), 200);
    Step(1.0f);
    EXPECT_EQ(Waiting(1), 300);
}

TEST_F(RentTest, NothingAccruesBeforeReturnToFactoryWhichThenPaysOnePeriod) {
    Restart();
    Settle(true);
    ASSERT_NE(Tutorial(), nullptr);
    RentHouse("House_1", 100);
    // Long enough for two full periods, so a gate that merely delayed the payment would show up.
    // The timer has to stay at zero too, or the time played before the gate would count
    // afterwards.
    Step(130.0f);
    EXPECT_EQ(Waiting(1), 0);
    EXPECT_EQ(Rents()->Timer(), 0.0f);
    CloseStartOverlay();
    ASSERT_TRUE(Tutorial()->StartEvent("ReturnToFactory"));
    Tutorial()->CompleteEvent("ReturnToFactory");
    ASSERT_TRUE(Tutorial()->EventIsCompleted("ReturnToFactory"));
    EXPECT_EQ(Waiting(1), 100);
    // The payment at the gate is extra: a whole period must still be played before the next 100
    // arrives.
    Step(60.5f);
    EXPECT_EQ(Waiting(1), 200);
}

TEST_F(RentTest, NoRegularIncomeOnMapOneMeansNoAccrual) {
    RentHouse("Special_1", 80);
    EXPECT_EQ(Rents()->GetIncome(1), 0);
    EXPECT_EQ(Rents()->GetSpecialIncome(1), 80);
    // Special income alone does not start a payment. With a regular income of 0, even the special
    // 80 stays out after a full period.
    Step(61.0f);
    EXPECT_EQ(Rents()->GetSpecialRent(1), 0);
}

TEST_F(RentTest, AnUpgradeReplacesTheMapsIncome) {
    RentHouse("House_1", 100);
    RentHouse("House_2", 40);
    EXPECT_EQ(Rents()->GetIncome(1), 140);
    VillageBuilding* house = Village()->FindVillageBuilding("House_1");
    house->data->SetUpgradeLevel(3);
    // The level was written straight into the data, so the upgrade event is raised by hand to make
    // the register work out the map's income again. Level 3 adds 15% to 100, which gives 115.
    Village()->OnVillageBuildingUpgraded.Raise(house);
    EXPECT_EQ(Rents()->GetIncome(1), 155) << "115 + 40, not added to the old 140";
}

TEST_F(RentTest, EveryMapEarnsWhicheverIsPlayed) {
    RentHouse("House_1", 100);
    // Map 2 gets its income directly in the data, since the houses of this village belong to map
    // 1.
    Rents()->data->AddMapIncome(2, 40, false, false);
    Step(60.5f);
    EXPECT_EQ(Waiting(1), 100);
    EXPECT_EQ(Waiting(2), 40);
    Step(60.0f);
    EXPECT_EQ(Waiting(2), 80);
}

TEST_F(RentTest, CollectingTakesBothRentsOnlyWhenRegularRentWaits) {
    auto* data = Rents()->data.get();
    // -1 means that no event came, which keeps it apart from an event that reports 0.
    int badge = -1;
    Rents()->OnRenting.Subscribe(Rents(), [&](int rent) { badge = rent; });
    const struct {
        int regular, special, collected, regularLeft, specialLeft;
    } cases[] = {
        {0, 30, 0, 0, 30},    // no regular rent: nothing moves, the special rent stays
        {50, 30, 80, 0, 0},   // both come in
        {50, 0, 50, 0, 0},
    };
    for (const auto& c : cases) {
        // Both shares are emptied first because the first case leaves its special 30 behind.
        // Without this the second case would collect 110 instead of 80.
        data->RemoveMapRent(1, false);
        data->RemoveMapRent(1, true);
        data->AddMapRent(1, c.regular, false);
        data->AddMapRent(1, c.special, true);
        badge = -1;
        EXPECT_EQ(Rents()->CollectRent(1), c.collected) << c.regular << "+" << c.special;
        EXPECT_EQ(Rents()->GetRent(1), c.regularLeft);
        EXPECT_EQ(Rents()->GetSpecialRent(1), c.specialLeft);
        // A successful collection announces 0, while a refused one raises nothing at all.
        EXPECT_EQ(badge, c.collected > 0 ? 0 : -1);
    }
}

TEST_F(RentTest, ReadsOutsideTheMapListsGiveMinusOneOrZero) {
    engine::LogCapture log;
    // 0 and -1 lie below the first map and 99 lies past the last.
    for (int map : {0, -1, 99}) {
        EXPECT_EQ(Rents()->GetRent(map), -1) << map;
        EXPECT_EQ(Rents()->GetSpecialRent(map), -1) << map;
        EXPECT_EQ(Rents()->GetIncome(map), 0) << map;
        EXPECT_EQ(Rents()->GetSpecialIncome(map), 0) << map;
        EXPECT_EQ(Rents()->CollectRent(map), 0) << map;
    }
    EXPECT_TRUE(log.Contains("!!!!!!!!!!!!!map index: 99 _-_ data rent count: "));
}

TEST_F(RentTest, RentedHousesWithoutARowAreSkippedAtLoad) {
    // Written into the data directly, so that an id without a row can be stored and met again at
    // load.
    Rents()->data->AddBuilding("House_1");
    Rents()->data->AddBuilding("Removed_House");
    engine::LogCapture log;
    Reload();
    ASSERT_EQ(Rents()->Buildings.size(), 1u);
    EXPECT_EQ(Rents()->Buildings[0]->Id, "House_1");
    EXPECT_TRUE(log.Contains("Removed_House"));
    EXPECT_TRUE(Rents()->CheckBuildingIsRent("House_1"));
    EXPECT_FALSE(Rents()->CheckBuildingIsRent("Removed_House"));
}

TEST_F(RentTest, TheOfficeBadgeFollowsTheRentEvents) {
    // Begins with whichever pad is found, and the loop then moves on to the office's; the
    // assertion stops the test if there is none.
    auto* pad = engine->FindObjectOfType<UnlockSystem::UnlockController>(true);
    for (auto* p : engine->FindObjectsOfType<UnlockSystem::UnlockController>(true))
        if (p->id == "Office") pad = p;
    ASSERT_EQ(pad->id, "Office");
    pad->DebugUnlock();
    Step(0.2f);
    auto* office = engine->FindObjectOfType<BuildingSystem::Office::OfficeController>(true);
    ASSERT_NE(office, nullptr);
    EXPECT_FALSE(office->notification->activeSelf());
    RentHouse("House_1", 100);
    Step(61.0f);
    EXPECT_TRUE(office->notification->activeSelf());
    // The 100 of map 1 is still waiting when map 2 is collected. The badge goes out all the same,
    // because it follows the 0 that the collection announces.
    Rents()->data->AddMapRent(2, 10, false);
    Rents()->CollectRent(2);  // any map's collection hides it until the next rent event
    EXPECT_FALSE(office->notification->activeSelf());
}
