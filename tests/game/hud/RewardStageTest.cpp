// The reward reveal stages as placed in Map_1: the level-up intro, the chest with its cards,
// a stage that closes its own way, and the multiplier.
#include "HudFixture.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectLayout.h"
#include "game/foundation/RewardStage1.h"
#include "game/foundation/RewardStage2.h"
#include "game/foundation/RewardUIMoneySlider.h"

using namespace engine;
using RewardSystem::UI::RewardElement;
using RewardSystem::UI::RewardUI;

namespace {

// A stage that closes its own way, as the order reward stage does.
class OwnClosingStage : public RewardStage2 {
public:
    // Counts the calls to Hide. The override does not call the base version, so the normal closing
    // and its hand-over are left out.
    int closed = 0;
    static void Describe(TypeBuilder<OwnClosingStage>& t) { DescribeStage(t); }
    void Hide() override { ++closed; }
};

// Drives the two stages directly instead of through the reward screen. The ended counter hears the
// chest stage hand over to the screen, which is how the tests tell a finished run from one that
// only waits.
struct RewardStageTest : HudFixture {
    RewardStage1* stage1 = nullptr;
    RewardStage2* stage2 = nullptr;
    RewardUI* screen = nullptr;
    GameObject* tapArea = nullptr;
    int ended = 0;
    std::vector<Subscription> subs;

    void SetUp() override {
        HudFixture::SetUp();
        // No reward flow runs here to open the canvas, so it is switched on by hand before the tap
        // area is clicked.
        Get<Canvas>("RewardCanvas")->SetEnabled(true);
        stage1 = Get<RewardStage1>("RewardCanvas/Stage1");
        stage2 = Get<RewardStage2>("RewardCanvas/Stage2");
        screen = Get<RewardUI>("RewardCanvas");
        tapArea = Find("RewardCanvas/Stage2/TapArea");
        subs.push_back(screen->OnStage2Ended.Subscribe([this] { ++ended; }));
        Time::SetTimeScale(0);  // the stages run on real time
    }
    // The cards are made under another canvas, not under the stage, so finding one below the stage
    // later proves that the stage took it over.
    std::vector<RewardElement*> Cards(int n) {
        std::vector<RewardElement*> out;
        for (int i = 0; i < n; ++i) {
            GameObject* go = ui::CreateRect("Card" + std::to_string(i), Find("UI")->transform(), {200, 260});
            out.push_back(go->AddComponent<RewardElement>());
        }
        return out;
    }
    // Goes through the event system, so the result also tells whether the tap area accepted a
    // click at that moment.
    bool Tap() { return EventSystem::Get().Click(tapArea); }
    Vector3 Anchored(Transform* t) { return t->rect().anchoredPosition; }
};

}  // namespace

TEST_F(RewardStageTest, TheIntroDropsTheTrunkAndSlidesTheTreesOutThenHidesAndResets) {
    stage1->StartAnim();
    // Checked before any frame: StartAnim itself must set the starting pose, with the trunk 1500
    // above its place, or the first frame would show the old one.
    EXPECT_NEAR(stage1->general->alpha(), 1, 1e-4);
    EXPECT_NEAR(stage1->band->alpha(), 0, 1e-4);
    EXPECT_FALSE(stage1->effect->activeSelf());
    EXPECT_EQ(Anchored(stage1->trunk.Get()), Vector3(0, 1500, 0));
    Step(0.4f);
    EXPECT_NEAR(stage1->band->alpha(), 1, 1e-4);
    Step(0.8f);  // 1.2 s: the trunk has landed
    EXPECT_NEAR(glm::distance(Anchored(stage1->trunk.Get()), Vector3(0)), 0, 1e-3);
    EXPECT_TRUE(stage1->effect->activeSelf());
    Step(0.7f);  // 1.9 s
    // The trees end as mirror images, 330 to either side, at full size.
    EXPECT_NEAR(glm::distance(Anchored(stage1->treeLeft.Get()), Vector3(330, -40, 0)), 0, 1e-2);
    EXPECT_NEAR(glm::distance(Anchored(stage1->treeRight.Get()), Vector3(-330, -40, 0)), 0, 1e-2);
    EXPECT_NEAR(stage1->treeLeft->localScale().x, 1, 1e-3);

    stage1->Hide();
    Step(0.3f);
    EXPECT_NEAR(stage1->general->alpha(), 0, 1e-4);
    EXPECT_FALSE(stage1->effect->activeSelf());
    EXPECT_NEAR(stage1->band->alpha(), 0, 1e-4);
    // Hiding also resets the trees and the trunk to the pose from before the intro, so the stage
    // can be played again.
    EXPECT_EQ(Anchored(stage1->treeLeft.Get()), Vector3(0));
    EXPECT_EQ(stage1->treeRight->localScale(), Vector3(0));
    EXPECT_EQ(Anchored(stage1->trunk.Get()), Vector3(0, 1500, 0));
}

TEST_F(RewardStageTest, WithNoCardsTheFirstTapAfterTheRiseClosesTheStage) {
    auto* out = Platform().headlessAudio();
    out->ClearHistory();
    stage2->StartAnim({});
    EXPECT_FALSE(Tap());  // the chest is still rising
    Step(0.95f);
    // At 0.95 s the chest is still on its way; by 1.25 s it rests at 500 and takes taps.
    EXPECT_FALSE(stage2->AcceptsTaps());
    Step(0.3f);
    EXPECT_TRUE(stage2->AcceptsTaps());
    EXPECT_NEAR(stage2->tapToOpen->alpha(), 1, 1e-4);
    EXPECT_TRUE(stage2->chestEffect->activeSelf());
    EXPECT_EQ(Anchored(stage2->chest.Get()), Vector3(0, 500, 0));

    EXPECT_TRUE(Tap());
    EXPECT_TRUE(stage2->chestClosed->gameObject()->activeSelf());  // never opened
    // With nothing to reveal, the tap goes straight to the close: no lid change and no card sound.
    EXPECT_TRUE(out->started().empty());
    Step(0.3f);
    EXPECT_EQ(ended, 1);
    EXPECT_NEAR(stage2->general->alpha(), 0, 1e-4);
    EXPECT_EQ(stage2->chest->localScale(), Vector3(0));
    EXPECT_FALSE(stage2->AcceptsTaps());
}

TEST_F(RewardStageTest, ThreeCardsTakeFourTapsAndEachHidesTheOneBefore) {
    auto* out = Platform().headlessAudio();
    std::vector<RewardElement*> cards = Cards(3);
    stage2->StartAnim(cards);
    cards.clear();  // the stage keeps its own copy
    // The caller's vector is empty by now, so a stage that only referred to it would report 0.
    EXPECT_EQ(stage2->CardsLeft(), 3u);
    Step(1.3f);
    // Cleared after the rise, so the first tap's sound is the only one in the list.
    out->ClearHistory();

    // Every card flies to this same point, so it is read once.
    const Vector3 point = stage2->rewardElementTargetPoint->rect().anchoredPosition;
    Transform* previous = nullptr;
    for (int tap = 0; tap < 3; ++tap) {
        ASSERT_TRUE(Tap()) << tap;
        if (tap == 0) {
            ASSERT_EQ(out->started().size(), 1u);
            EXPECT_NE(out->started()[0].find("RewardElement"), std::string::npos);
        }
        Transform* card = stage2->LatestElement();
        ASSERT_TRUE(card);
        EXPECT_NE(card, previous);
        EXPECT_EQ(card->parent(), stage2->transform());
        if (previous) {
            // The earlier card shrinks to nothing within the tap itself, before a frame runs, so
            // two cards never share the point.
            EXPECT_EQ(previous->localScale(), Vector3(0));
        }
        EXPECT_TRUE(stage2->chestOpened->gameObject()->activeSelf());
        EXPECT_FALSE(stage2->chestClosed->gameObject()->activeSelf());
        Step(0.3f);
        EXPECT_FALSE(Tap()) << "no tap while the card flies";
        // 1.1 s after the tap the card has landed at 1.7 times its size and the stage takes taps
        // again.
        Step(0.8f);
        EXPECT_TRUE(stage2->AcceptsTaps());
        EXPECT_NEAR(glm::distance(card->rect().anchoredPosition, point), 0, 1e-2);
        EXPECT_NEAR(card->localScale().x, 1.7f, 1e-3);
        previous = card;
    }
    // Showing the last card does not end the stage; the player still gets to look at it until
    // another tap.
    EXPECT_EQ(ended, 0);
    ASSERT_TRUE(Tap());  // the fourth: no card left
    EXPECT_EQ(previous->localScale(), Vector3(0));
    Step(0.3f);
    EXPECT_EQ(ended, 1);
    EXPECT_EQ(stage2->CardsLeft(), 0u);
}

// A first run leaves its last card behind as LatestElement, and that card is then destroyed. The
// next run must treat it as no card at all, or its first tap would try to hide a dead object.
TEST_F(RewardStageTest, ACardDestroyedSinceTheLastRunLeavesTheNextFirstTapToOpenTheChest) {
    std::vector<RewardElement*> cards = Cards(1);
    stage2->StartAnim(cards);
    Step(1.3f);
    Tap();
    Step(1.0f);
    Tap();
    Step(0.3f);
    ASSERT_EQ(ended, 1);
    ASSERT_EQ(stage2->LatestElement(), cards[0]->transform());
    Destroy(cards[0]->gameObject());

    stage2->StartAnim(Cards(1));
    Step(1.3f);
    // The stage reports null for the destroyed card instead of a stale pointer.
    EXPECT_FALSE(stage2->LatestElement());
    Tap();
    EXPECT_TRUE(stage2->chestOpened->gameObject()->activeSelf());
}

TEST_F(RewardStageTest, AStageWithItsOwnClosingNeverHandsOverToTheLevelUpScreen) {
    // Only a group and a tap area: every other part of the chest is optional.
    GameObject* go = ui::CreateRect("OrderStage", Find("RewardCanvas")->transform());
    go->AddComponent<CanvasGroup>();
    GameObject* area = ui::CreateRect("TapArea", go->transform());
    area->AddComponent<Image>();
    auto* own = go->AddComponent<OwnClosingStage>();
    own->general = go->GetComponent<CanvasGroup>();
    own->bgButton = area->AddComponent<Button>();
    // The screen is linked on purpose: if the base closing ran, the ended counter would hear it,
    // so a count of 0 shows that the override replaced it.
    own->rewardUI = screen;

    own->StartAnim(Cards(1));
    Step(1.3f);
    ASSERT_TRUE(own->AcceptsTaps());
    own->OnClickChest();
    Step(1.0f);
    // The only card was taken by the first tap, so this one finds none left and leads to Hide.
    own->OnClickChest();
    Step(0.5f);
    EXPECT_EQ(own->closed, 1);
    EXPECT_EQ(ended, 0);
}

TEST_F(RewardStageTest, TheMultiplierIsStoredAndAnnounced) {
    auto* slider = GameObject::Create("Multiplier")->AddComponent<RewardUIMoneySlider>();
    float heard = 0;
    auto sub = slider->OnMultiplierChanged.Subscribe([&heard](float m) { heard = m; });
    // Starts at 1, so a multiplier that was never changed leaves an amount as it is.
    EXPECT_EQ(slider->Multiplier(), 1);
    slider->ChangeMultiplier(3);
    EXPECT_EQ(slider->Multiplier(), 3);
    EXPECT_EQ(heard, 3);
}
