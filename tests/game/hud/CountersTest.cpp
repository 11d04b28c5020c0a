// Money, gear and experience fly-ins: shares, crediting on landing, analytics, teardown.
#include "HudFixture.h"
#include "engine/tween/Tween.h"
#include "game/foundation/Extensions.h"
#include "game/foundation/ui/BladeCurrencyUI.h"
#include "game/foundation/ui/MoneyUI.h"

using namespace engine;

namespace {

struct CountersTest : HudFixture {
    std::vector<int> landed;  // each credit as it reached the wallet
    // A single handle, taken over by whichever Watch method ran last; both methods write to the
    // same landed list, so a test follows one currency at a time.
    Subscription watch;

    // Turns balance updates into single credits by keeping the previous balance inside the
    // handler. Starting from 100, updates to 102 and 109 are recorded as 2 and 7. The lambda is
    // mutable so that its own copy of last can move along.
    void WatchMoney() {
        int last = Stats()->CurrentMoney();
        watch = Stats()->OnMoneyUpdated.Subscribe([this, last](int v) mutable {
            landed.push_back(v - last);
            last = v;
        });
    }
    void WatchGears() {
        int last = Stats()->BladeCurrency();
        watch = Stats()->OnBladeCurrencyUpdated.Subscribe([this, last](int v) mutable {
            landed.push_back(v - last);
            last = v;
        });
    }
    // Used as both start and end of a flight, since these tests care about amounts and timing
    // rather than the path.
    Transform* Spot() { return Find("UI/HUDCanvas/BottomPanel")->transform(); }
    int Sum() const {
        int s = 0;
        for (int v : landed) s += v;
        return s;
    }
};

// Amounts under ten give one icon per unit. Larger ones give ten icons with the whole-number
// share, and one of them also takes the remainder: 25 / 10 is 2 with 5 left over, so nine carry 2
// and one carries 7.
TEST_F(CountersTest, PayoutSplitsIntoAtMostTenIconsThatAddUpExactly) {
    struct Case {
        int amount;
        std::vector<int> shares;
    };
    const Case cases[] = {
        {3, {1, 1, 1}},
        {25, {2, 2, 2, 2, 2, 2, 2, 2, 2, 7}},
        {10, {1, 1, 1, 1, 1, 1, 1, 1, 1, 1}},
    };
    for (const Case& c : cases) {
        WatchMoney();
        landed.clear();
        MoneyUI::Instance()->GenerateItems(c.amount, Spot(), Spot(), "progression", "task_completed");
        Step(3.0f);
        std::vector<int> sorted = landed;
        // Sorted because the icon with the remainder need not be the last to land.
        std::sort(sorted.begin(), sorted.end());
        EXPECT_EQ(sorted, c.shares) << c.amount;
    }
}

TEST_F(CountersTest, MultiplierAndBonusShapeTheReportAndTheCredit) {
    WatchGears();
    const int before = Stats()->BladeCurrency();
    BladeCurrencyUI::Instance()->GenerateItems(25, Vector3(540, 960, 0), Vector3(540, 960, 0), "reward",
                                               "level_up", 3, 2);
    // Read before any frame is stepped, which proves that the report is sent with the call and not
    // when icons land.
    auto flows = Flows("gear");
    ASSERT_EQ(flows.size(), 1u) << "one line per payout, at once";
    // The report includes the multiplier but not the bonus: 25 * 3 = 75, while the wallet receives
    // 75 * 2 = 150.
    EXPECT_EQ(flows[0]->fields["amount"], 75);
    EXPECT_EQ(flows[0]->fields["flow"], "source");
    EXPECT_EQ(flows[0]->fields["itemType"], "reward");
    EXPECT_EQ(flows[0]->fields["itemId"], "level_up");
    Step(3.0f);
    std::vector<int> sorted = landed;
    std::sort(sorted.begin(), sorted.end());
    // The split happens after the multiplier and before the bonus: 75 gives nine shares of 7 and
    // one of 12, and doubling each gives nine 14s and one 24.
    EXPECT_EQ(sorted, (std::vector<int>{14, 14, 14, 14, 14, 14, 14, 14, 14, 24}));
    EXPECT_EQ(Stats()->BladeCurrency(), before + 150);
    EXPECT_EQ(Flows("gear").size(), 1u);
}

TEST_F(CountersTest, CreditArrivesOnlyAsIconsLandAndTheCounterFollows) {
    const int before = Stats()->CurrentMoney();
    // The haptics count keeps growing, so the test compares against a starting value. A payout of
    // 40 makes ten icons of 4 and therefore ten taps.
    const size_t taps = Taps();
    MoneyUI::Instance()->GenerateItems(40, Spot(), Spot(), "rent", "map_1");
    Step(0.5f);
    EXPECT_EQ(Stats()->CurrentMoney(), before) << "in the air: nothing credited yet";
    Step(3.0f);
    EXPECT_EQ(Stats()->CurrentMoney(), before + 40);
    EXPECT_EQ(MoneyUI::Instance()->AmountText()->text, Extensions::FormatNumber(before + 40));
    EXPECT_EQ(Taps(), taps + 10) << "a light tap per landing";

    // Zero pays nothing and says nothing; a negative payout still reports but flies nothing.
    MoneyUI::Instance()->GenerateItems(0, Spot(), Spot(), "rent", "map_1");
    EXPECT_EQ(Flows("money").size(), 1u);
    MoneyUI::Instance()->GenerateItems(-5, Spot(), Spot(), "rent", "map_1");
    Step(2.0f);
    EXPECT_EQ(Flows("money").size(), 2u);
    EXPECT_EQ(Stats()->CurrentMoney(), before + 40);
}

TEST_F(CountersTest, CounterPulsesOnEveryBalanceChange) {
    Transform* icon = MoneyUI::Instance()->target.Get();
    Stats()->AddMoney(12345);  // not a fly-in: a token picked up in the world
    EXPECT_EQ(MoneyUI::Instance()->AmountText()->text, Extensions::FormatNumber(Stats()->CurrentMoney()));
    EXPECT_TRUE(Tween::IsTweening(icon));
    // Sampled twice: after 0.1 seconds the icon is enlarged, and by 0.5 seconds it must be back at
    // its normal size.
    Step(0.1f);
    EXPECT_GT(icon->localScale().x, 1.0f);
    Step(0.4f);
    EXPECT_NEAR(icon->localScale().x, 1.0f, 1e-4);
}

TEST_F(CountersTest, TreeCoinsReportTheMoneyLandedWhenTheLastCoinLands) {
    Vector3 p(540, 900, 0);
    // Collects the amounts of the tree coin reports so far, in the order they were sent, leaving
    // out other money flows.
    auto report = [this] {
        std::vector<double> out;
        for (auto* e : Flows("money"))
            if (e->fields["itemId"] == "special_tree_no_automation")
                out.push_back(e->fields["amount"].get<double>());
        return out;
    };
    const int before = Stats()->CurrentMoney();
    MoneyUI* money = MoneyUI::Instance();
    // Each coin adds its 5 to a running total as it lands, and only a coin flagged true reports
    // that total and starts it again. Two unflagged coins stay silent, then the flagged third one
    // reports 15.
    money->GenerateTreeMoneyItemsOverTime(5, p, p, false);
    money->GenerateTreeMoneyItemsOverTime(5, p, p, false);
    Step(3.0f);
    EXPECT_TRUE(report().empty());
    money->GenerateTreeMoneyItemsOverTime(5, p, p, true);
    Step(3.0f);
    EXPECT_EQ(report(), (std::vector<double>{15}));
    EXPECT_EQ(Stats()->CurrentMoney(), before + 15);

    // The flagged coin lands first: it reports what has landed by then.
    money->GenerateTreeMoneyItemsOverTime(5, p, p, true);
    Step(3.0f);
    money->GenerateTreeMoneyItemsOverTime(5, p, p, false);
    money->GenerateTreeMoneyItemsOverTime(5, p, p, false);
    Step(3.0f);
    // The second report is 5 and not 20, so the total was cleared by the first. The two coins that
    // follow leave 10 waiting.
    EXPECT_EQ(report(), (std::vector<double>{15, 5}));
    EXPECT_EQ(money->TreeMoneyEventCounter(), 10) << "counted towards the next tree";
}

TEST_F(CountersTest, ExperienceFliesToTheLevelBar) {
    const int before = Stats()->Experience();
    Hud()->GenerateItems(7, Spot(), Spot());
    Step(0.3f);
    EXPECT_EQ(Stats()->Experience(), before);
    Step(3.0f);
    EXPECT_EQ(Stats()->Experience(), before + 7);
    EXPECT_TRUE(Flows("money").empty() && Flows("gear").empty()) << "experience sends no resource flow";
}

// A payout still in the air when the scene goes is credited at once, and saved.
TEST_F(CountersTest, PayoutInFlightAtTeardownStillReachesTheWallet) {
    struct Case {
        const char* what;
        bool quit;  // the whole engine goes, as when the game is closed
    };
    for (Case c : {Case{"scene reloaded", false}, Case{"game closed", true}}) {
        // Read again on each pass, because the second case starts from the balances the first one
        // left behind.
        const int money = Stats()->CurrentMoney();
        const int gears = Stats()->BladeCurrency();
        const int xp = Stats()->Experience();
        MoneyUI::Instance()->GenerateItems(100, Spot(), Spot(), "progression", "task_completed");
        BladeCurrencyUI::Instance()->GenerateItems(6, Vector3(500), Vector3(500), "progression", "cut_tree");
        Hud()->GenerateItems(9, Spot(), Spot());
        Step(0.2f);  // some icons spawned, some still waiting to
        // Restart builds a new engine on the same data folder, so in that case the credit can only
        // be found again if it was saved during teardown. Reloading the scene keeps the engine.
        if (c.quit)
            Restart();
        else
            ASSERT_TRUE(engine->LoadScene("Map_1"));
        Step(kDt);
        EXPECT_EQ(Stats()->CurrentMoney(), money + 100) << c.what;
        EXPECT_EQ(Stats()->BladeCurrency(), gears + 6) << c.what;
        EXPECT_EQ(Stats()->Experience(), xp + 9) << c.what;
        // Nothing may stay owed once the wallet has been credited, or the same payout could be
        // counted again.
        EXPECT_EQ(FlyInLedger::Get().Owed(ItemUIType::MONEY), 0) << c.what;
    }
}

}  // namespace
