/*
 * Exercises the wallet, the level-up rule and the developer keys of PlayerStats in the fixture's
 * scene. For level-ups the tests write level and experience straight into the data record, call
 * CheckLevelUp themselves, and compare the values, events and analytics that result.
 */
#include "FoundationFixture.h"

TEST_F(FoundationFixture, WalletOperations) {
    auto* s = Stats();
    std::vector<int> moneyEvents;
    auto sub = s->OnMoneyUpdated.Subscribe([&](int v) { moneyEvents.push_back(v); });
    s->SetMoney(100);
    EXPECT_TRUE(s->RemoveMoney(100));
    EXPECT_EQ(s->CurrentMoney(), 0);
    EXPECT_FALSE(s->RemoveMoney(1));
    s->SetMoney(-10);
    // Four calls give three events, and none carries -10: a negative amount is not announced as
    // such.
    EXPECT_EQ(moneyEvents, (std::vector<int>{100, 0, 0}));
    // Adding 100 to INT_MAX - 5 would overflow a plain int, which is undefined behaviour in C++.
    s->SetMoney(INT_MAX - 5);
    s->AddMoney(100);
    EXPECT_EQ(s->CurrentMoney(), INT_MAX);  // saturates
    s->AddBladeCurrency(3);
    EXPECT_FALSE(s->RemoveBladeCurrency(s->BladeCurrency() + 1));
    EXPECT_TRUE(s->RemoveBladeCurrency(s->BladeCurrency()));
    EXPECT_EQ(s->BladeCurrency(), 0);
}

// The target is base times the starting level and stays the same for the whole call. With base 100
// and level 2 it is 200, so 450 experience pays for two levels and leaves 50; a target that rose
// to 300 at level 3 would stop there with 250. The level event comes once and the analytics events
// twice per successful call, however many levels were gained.
TEST_F(FoundationFixture, LevelUpTable) {
    struct Case {
        int base, level, experience;
        bool up;
        int newLevel, newExperience;
    };
    const Case cases[] = {
        {100, 2, 450, true, 4, 50},
        {100, 2, 199, false, 2, 199},
        {100, 2, 200, true, 3, 0},
        {0, 2, 450, false, 2, 450},  // a zero target changes nothing
    };
    for (const Case& c : cases) {
        auto* s = Stats();
        Data()->Config()->BaseRequiredExperience = c.base;
        s->data->SetLevel(c.level);
        s->data->SetExperience(c.experience);
        // Analytics events pile up over the rows, so only the difference counts.
        size_t before = Analytics()->events().size();
        int levelEvents = 0;
        auto sub = s->OnLevelUpdated.Subscribe([&] { ++levelEvents; });
        EXPECT_EQ(s->CheckLevelUp(), c.up) << c.experience;
        EXPECT_EQ(s->Level(), c.newLevel);
        EXPECT_EQ(s->Experience(), c.newExperience);
        EXPECT_EQ(levelEvents, c.up ? 1 : 0);
        EXPECT_EQ(Analytics()->events().size() - before, c.up ? 2u : 0u);
    }
}

TEST_F(FoundationFixture, ALevelUpListenerThatFailsDoesNotStopTheLevelUp) {
    auto* s = Stats();
    Data()->Config()->BaseRequiredExperience = 10;
    s->data->SetLevel(1);
    s->data->SetExperience(10);
    auto bad = s->OnLevelUpdated.Subscribe([] { throw std::runtime_error("boom"); });
    // Starts at -1 so that 0 can only come from the experience event, which must still be raised
    // although the other listener throws.
    int exp = -1;
    auto sub = s->OnExperienceUpdated.Subscribe([&](int v) { exp = v; });
    engine::LogCapture log;
    EXPECT_TRUE(s->CheckLevelUp());
    EXPECT_EQ(s->Level(), 2);
    EXPECT_EQ(exp, 0);
    EXPECT_TRUE(log.Contains("boom"));
}

TEST_F(FoundationFixture, DeveloperKeysAddExperienceAndMoney) {
    int money = Stats()->CurrentMoney();
    // Both keys go down before the same frame, so the test fixes only their combined effect: 1000
    // money and 100 experience.
    engine->input().SetKey(engine::KeyCode::R, true);
    engine->input().SetKey(engine::KeyCode::X, true);
    engine->Step(1.0f / 60);
    EXPECT_EQ(Stats()->CurrentMoney(), money + 1000);
    EXPECT_EQ(Stats()->Experience(), 100);
}
