// Level-ups on Map_1: the experience bar that raises the level when its fill ends, the reward
// list built from the map's markers, and the reward screen that stops the world until the
// claim pays money and gears.
#include <set>

#include "ProgressionFixture.h"
#include "engine/core/Time.h"
#include "game/foundation/RewardUIMoneySlider.h"
#include "game/progression/rewards/LevelProgressBarManager.h"
#include "game/progression/rewards/RewardElement.h"

using namespace engine;
using RewardSystem::RewardEvent;
using RewardSystem::RewardManager;
using RewardSystem::RewardType;
using RewardSystem::UI::RewardUI;

namespace {

struct RewardLevelUpTest : ProgressionFixture {
    RewardManager* Rewards() { return RewardManager::Instance(); }
    RewardUI* Screen() { return RewardUI::Instance(); }
    ScriptedRewardedVideo& Video() { return *Platform().scriptedAds(); }
    // The level reached by experience, as play does it: the bar's fill ends and raises it.
    void Experience(int amount) {
        Stats()->AddExperience(amount);
        Step(0.3f);
    }
    std::vector<std::string> CardTexts() {
        std::vector<std::string> out;
        for (auto& ref : Screen()->elements)
            if (auto* card = ref.Get()) out.push_back(card->context ? card->context->text : "?");
        return out;
    }
    static std::vector<std::string> Names(const std::vector<RewardEvent>& list) {
        std::vector<std::string> out;
        for (const auto& e : list) out.push_back(e.Name);
        return out;
    }
    void Claim(bool rewarded) {
        if (rewarded) {
            Video().Script(AdOutcome::Grant, 2);
            Screen()->OnClickAdReward();
        } else {
            Screen()->OnClickClaim();
        }
        Step(3.0f);  // coins and gears fly in
    }
};

}  // namespace

TEST_F(RewardLevelUpTest, EachLevelListsItsMarkersThenTheMoneyAndTheGears) {
    ASSERT_TRUE(Rewards());
    Rewards()->Init();  // as the first level-up does on a map whose content loaded nothing
    struct Case {
        int level;
        std::vector<std::string> names;
    } cases[] = {
        {2, {"Order Slot", "Ultimate Set Body", "100$", "5 Gear"}},
        {6, {"House_4", "Titan Set Body", "300$", "5 Gear"}},
        {8, {"Invincible Set Body", "New Factory", "400$", "5 Gear"}},
        {9, {"450$", "5 Gear"}},
    };
    for (const Case& c : cases) {
        Stats()->data->SetLevel(c.level);
        std::vector<RewardEvent> list = Rewards()->GetCurrentEvents();
        std::vector<std::string> names = Names(list);
        std::vector<std::string> expected = c.names;
        // The markers come in scene order; only the last two entries have a fixed place.
        std::sort(names.begin(), names.end() - 2);
        std::sort(expected.begin(), expected.end() - 2);
        EXPECT_EQ(names, expected) << c.level;
        for (const auto& e : list) EXPECT_EQ(e.RequiredLevel, c.level) << e.Name;
        ASSERT_GE(list.size(), 2u);
        EXPECT_EQ(list[list.size() - 2].Render, RewardManager::kMoneySprite);
        EXPECT_EQ(list.back().Render, RewardManager::kGearSprite);
        EXPECT_EQ(list.back().Type, RewardType::REWARD_BOX);
    }
    // A skin's entry comes from its skin row, not from what the marker says.
    for (const auto& e : Rewards()->events)
        if (e.Type == RewardType::CUSTOMIZATION) {
            EXPECT_NE(e.Name.find(" Set "), std::string::npos) << e.Name;
            EXPECT_FALSE(e.Render.empty()) << e.Name;
        }
}

TEST_F(RewardLevelUpTest, ALevelUpThatSkipsLevelsShowsTheCardsOfTheLevelReachedButNoTreeCard) {
    Rewards()->events.push_back({4, "Oak", "Prefabs/Sprites/Money", RewardType::NEW_TREE});
    Experience(200);  // 60 to level 2, 120 to 3, 180 to 4
    EXPECT_EQ(Stats()->Level(), 4);
    ASSERT_TRUE(Screen()->IsOpen());
    std::vector<std::string> cards = CardTexts();
    std::sort(cards.begin(), cards.end());
    EXPECT_EQ(cards, (std::vector<std::string>{"200$", "5 Gear", "House_2", "Supreme Set Body"}));
    EXPECT_EQ(Screen()->topText->text, "FACTORY LEVEL 4");
    EXPECT_EQ(Screen()->moneyRewardText->text, "200");
}

TEST_F(RewardLevelUpTest, TheWorldStandsStillWhileTheScreenIsOpenAlsoAfterAFailedVideo) {
    Online();
    Experience(60);
    ASSERT_TRUE(Screen()->IsOpen());
    EXPECT_EQ(Time::timeScale(), 0.0f);
    Step(6.0f);  // through the badge, on real time
    EXPECT_EQ(Screen()->topText->text, "NOW AVAILABLE");
    // Straight to the list, as if every card had been revealed.
    Screen()->Stage2End();
    Step(1.5f);
    EXPECT_EQ(Screen()->topText->text, "REWARDS");
    EXPECT_TRUE(Screen()->adrewardButton->activeSelf());
    EXPECT_TRUE(Screen()->claimButton->activeSelf());

    const int money = Stats()->CurrentMoney();
    Video().Script(AdOutcome::Fail, 2);
    Screen()->OnClickAdReward();
    Step(1.0f);
    EXPECT_TRUE(Screen()->IsOpen());
    EXPECT_EQ(Time::timeScale(), 0.0f);
    EXPECT_TRUE(Screen()->adrewardButton->activeSelf());
    EXPECT_TRUE(Screen()->claimButton->activeSelf());
    EXPECT_EQ(Stats()->CurrentMoney(), money);

    Claim(false);
    EXPECT_FALSE(Screen()->IsOpen());
    EXPECT_EQ(Time::timeScale(), 1.0f);
    EXPECT_EQ(Stats()->CurrentMoney(), money + 100);
}

TEST_F(RewardLevelUpTest, TheClaimPaysTheShownAmountTimesTheWholeMultiplier) {
    Online();
    struct Case {
        bool rewarded;
        float multiplier;
        int paid;  // x level 2 money (100) and gears (5)
        const char* shown;
    } cases[] = {{false, 1, 1, "100"}, {true, 2.5f, 2, "200"}, {true, 3, 3, "300"}, {false, 3, 1, "300"}};
    for (const Case& c : cases) {
        Stats()->data->SetLevel(1);
        Stats()->data->SetExperience(0);
        Experience(60);
        ASSERT_TRUE(Screen()->IsOpen());
        ASSERT_EQ(Stats()->Level(), 2);
        const int money = Stats()->CurrentMoney();
        const int gears = Stats()->BladeCurrency();
        Screen()->rewardUIMoneySlider->ChangeMultiplier(c.multiplier);
        EXPECT_EQ(Screen()->moneyRewardText->text, c.shown) << c.multiplier;
        Claim(c.rewarded);
        EXPECT_EQ(Time::timeScale(), 1.0f) << "the world runs again after the claim";
        EXPECT_EQ(Stats()->CurrentMoney() - money, 100 * c.paid) << c.multiplier << (c.rewarded ? " video" : "");
        EXPECT_EQ(Stats()->BladeCurrency() - gears, 5 * c.paid) << c.multiplier;
    }
}

TEST_F(RewardLevelUpTest, TheBarRaisesTheLevelOnlyWhenItsFillEndsAndRefillsFromEmpty) {
    auto* bar = LevelProgressBarManager::Instance();
    ASSERT_TRUE(bar && bar->slider);
    int levelUps = 0;
    auto sub = Stats()->OnLevelUpdated.Subscribe([&] { ++levelUps; });
    Stats()->AddExperience(90);  // 60 to the next level, 30 left of 120
    EXPECT_EQ(Stats()->Level(), 1) << "not before the fill ends";
    Step(0.15f);
    EXPECT_EQ(Stats()->Level(), 1);
    EXPECT_GT(bar->slider->fillAmount(), 0.3f);
    Step(0.15f);
    EXPECT_EQ(Stats()->Level(), 2);
    EXPECT_EQ(levelUps, 1);
    EXPECT_EQ(bar->levelText->text, "Lvl. 2");
    // The world stands still behind the reward screen: the new fill waits at empty.
    EXPECT_EQ(bar->slider->fillAmount(), 0.0f);
    Screen()->Claim(false);
    float highest = 0;
    for (int i = 0; i < 30; ++i) {
        Step(kDt);
        highest = std::max(highest, bar->slider->fillAmount());
        EXPECT_LE(bar->slider->fillAmount(), 0.25f + 1e-4f) << "frame " << i << ": never above 30 of 120";
    }
    EXPECT_NEAR(bar->slider->fillAmount(), 0.25f, 1e-4);
    EXPECT_EQ(levelUps, 1);
}

TEST_F(RewardLevelUpTest, ThePointerSweepsTheWholeMultipliersAndTheVideoPaysTheOneItStoppedOn) {
    Online();
    RewardUIMoneySlider* slider = Screen()->rewardUIMoneySlider.Get();
    ASSERT_TRUE(slider);
    ASSERT_EQ(slider->multipliers, (std::vector<int>{2, 3, 5, 3, 2}));
    const struct {
        float position;
        int multiplier;
    } segments[] = {{0, 2}, {0.19f, 2}, {0.2f, 3}, {0.5f, 5}, {0.61f, 3}, {0.99f, 2}, {1, 2}};
    for (const auto& s : segments) EXPECT_EQ(slider->MultiplierAt(s.position), s.multiplier) << s.position;
    const struct {
        double seconds;
        float position;
    } sweep[] = {{0, 0}, {0.6, 0.5f}, {1.2, 1}, {1.8, 0.5f}, {2.4, 0}, {3.0, 0.5f}};
    for (const auto& s : sweep) EXPECT_NEAR(RewardUIMoneySlider::SweepPosition(s.seconds, 1.2f), s.position, 1e-4) << s.seconds;

    Experience(60);
    Step(6.0f);
    Screen()->Stage2End();
    Step(1.0f);
    ASSERT_TRUE(slider->gameObject()->activeInHierarchy());
    ASSERT_TRUE(slider->Running());
    // Over one to-and-fro every multiplier comes under the pointer, and the amount shown is
    // always the level's money times the one under it.
    std::set<int> seen;
    for (int i = 0; i < 150; ++i) {
        Step(kDt);
        const int m = static_cast<int>(slider->Multiplier());
        seen.insert(m);
        ASSERT_EQ(Screen()->moneyRewardText->text, std::to_string(100 * m)) << "frame " << i;
        ASSERT_EQ(static_cast<Text*>(slider->label.Get())->text, "x" + std::to_string(m));
    }
    EXPECT_EQ(seen, (std::set<int>{2, 3, 5}));

    const int money = Stats()->CurrentMoney();
    const int chosen = static_cast<int>(slider->Multiplier());
    Claim(true);
    EXPECT_FALSE(slider->Running());
    EXPECT_EQ(Stats()->CurrentMoney() - money, 100 * chosen);
}
