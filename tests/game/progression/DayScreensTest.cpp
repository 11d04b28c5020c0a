// The day's night through the overlay, the day-completed screen's claims and the order of the
// next-day listeners.
#include "ProgressionFixture.h"
#include "engine/anim/Animation.h"
#include "game/foundation/TransitionUI.h"
#include "game/progression/days/DayCompletedUI.h"
#include "game/progression/days/DayUI.h"
#include "game/progression/days/TransformController.h"
#include "game/world/forest/Forest.h"
#include "game/world/forest/ForestManager.h"
#include "game/world/vehicles/PlayerController.h"

using namespace engine;

namespace {

// Each helper reads its pointer afresh on every call, so a test can go on using it after Restart
// has built the scene again. The subscriptions are kept in a member because dropping one would end
// the listening before the event comes.
struct DayScreensTest : ProgressionFixture {
    std::vector<Subscription> subs;
    DaySystem::DayUI* Widget() { return Days()->ui.Get(); }
    DaySystem::DayCompletedUI* Screen() { return Days()->completedUI.Get(); }
    PlayerController* Player() { return PlayerController::Instance(); }
    int Money() { return PlayerStats::Instance()->CurrentMoney(); }
    // Gives up after 600 frames without failing the test, so a caller that depends on the released
    // player has to check IsNextDay itself.
    void WaitForDayStart() {
        for (int i = 0; i < 600 && Days()->IsNextDay; ++i) Frames(1);
    }
};

TEST_F(DayScreensTest, DayStartsAfterTheIntroAndTheNightChangesTheDayAtTheOverlayMoment) {
    ASSERT_TRUE(Widget() && Screen() && Player());
    WaitForDayStart();
    ASSERT_FALSE(Days()->IsNextDay) << "the intro releases the player";
    EXPECT_FALSE(Player()->isStop);

    int nextDays = 0;
    subs.push_back(Days()->OnNextDay.Subscribe([&] { ++nextDays; }));
    // Read before the day ends, so the reward is measured as a difference and the starting wallet
    // doesn't matter. DayCompleted pays at once: the next check passes without a frame in between.
    const int money = Money();
    Days()->DayCompleted();
    EXPECT_EQ(Money(), money + Config()->RewardMoney);
    Step(0.6f);
    EXPECT_TRUE(Days()->IsNextDay) << "the night holds the player";
    EXPECT_TRUE(Player()->isStop);
    EXPECT_EQ(nextDays, 0) << "the day changes at the overlay's moment, not before";
    // This second call must change nothing. A repeated payment would show up in the money check
    // below, and a second night would show up as day 3 or as a second OnNextDay.
    Days()->DayCompleted();  // tasks reporting again during the night
    // Stops in the very frame the event arrives, so the next check sees the player between the
    // change of day and the end of the camera's way back. A fixed wait could step over that gap.
    for (int i = 0; i < 300 && nextDays == 0; ++i) Frames(1);
    EXPECT_EQ(nextDays, 1);
    EXPECT_TRUE(Player()->isStop) << "released only after the camera has moved back";
    Step(1.5f);
    EXPECT_FALSE(Days()->IsNextDay);
    EXPECT_FALSE(Player()->isStop);
    EXPECT_EQ(Money(), money + Config()->RewardMoney);
    EXPECT_EQ(Days()->CurrentDay(), 2);
    ASSERT_TRUE(Widget()->dayText);
    EXPECT_EQ(Widget()->dayText->text, "DAY 2");
    // Three more seconds leave room for a late second change of day, which the check at the moment
    // of release could not catch.
    Step(3);
    EXPECT_EQ(nextDays, 1);
}

TEST_F(DayScreensTest, WithTheIntroThePlayerWaitsForTheCameraAfterTheCardLifts) {
    ASSERT_TRUE(Widget() && TransitionUI::Instance());
    Widget()->playIntro = true;
    int frames = 0;
    for (; frames < 600 && !TransitionUI::Instance()->Started(); ++frames) Frames(1);
    ASSERT_TRUE(TransitionUI::Instance()->Started());
    // Counts from the frame in which the transition reports its start, so the time spent waiting
    // for it stays out of the measure. At sixty frames a second the 1.1 s make 66 frames, and the
    // bounds of 60 and 75 leave some slack on both sides.
    int waited = 0;
    for (; waited < 600 && Days()->IsNextDay; ++waited) Frames(1);
    EXPECT_FALSE(Days()->IsNextDay);
    EXPECT_GE(waited, 60) << "the 0.1 s delay and the 1 s glide";
    EXPECT_LE(waited, 75);
    // The release alone could come from a timer. The distance shows that the camera's target has
    // really arrived at its day position by then.
    EXPECT_NEAR(glm::length(Widget()->target->localPosition() - DaySystem::DayUI::DayTarget()), 0.0f, 1e-3f);
}

TEST_F(DayScreensTest, StalledNightOverlayStillChangesTheDayOnce) {
    WaitForDayStart();
    auto* clip = TransitionUI::Instance()->gameObject()->GetComponent<Animation>();
    ASSERT_TRUE(clip);
    clip->speed = 0;  // the overlay never reaches its next-day moment
    int nextDays = 0;
    subs.push_back(Days()->OnNextDay.Subscribe([&] { ++nextDays; }));
    Days()->DayCompleted();
    // The wait stops one second short of the deadline, which is the 0.5 s before the night plus
    // kNightTimeout. The two seconds after it end one second past the deadline, so the pair of
    // checks brackets the fallback.
    Step(0.5f + DaySystem::DayUI::kNightTimeout - 1);
    EXPECT_EQ(nextDays, 0);
    Step(2);
    EXPECT_EQ(nextDays, 1);
    Step(2);
    EXPECT_FALSE(Days()->IsNextDay);
    EXPECT_FALSE(Player()->isStop);
    EXPECT_EQ(nextDays, 1);
}

TEST_F(DayScreensTest, ForestIsChosenBeforeTheDailyTasksCountTheNewDay) {
    WaitForDayStart();
    ForestManager* forests = ForestManager::Instance();
    ASSERT_TRUE(forests && forests->CurrentForest());
    TreeSystem::Forest* before = forests->CurrentForest();
    Days()->DayCompleted();
    for (int i = 0; i < 400 && Days()->DayEndPending(); ++i) Frames(1);
    ASSERT_FALSE(Days()->DayEndPending());
    TreeSystem::Forest* after = forests->CurrentForest();
    ASSERT_TRUE(after);
    ASSERT_NE(after, before) << "Map_1 has a forest per slot";
    // Read after the night, so anything the new day does to the counter is already in the number.
    const int counted = Tasks()->ProcessCount();
    // Had the tasks subscribed before the forest was chosen, they would still listen to this one,
    // and the count would be one too high here. The check after the second raise could not tell,
    // as it would find the same counted + 1.
    before->OnLogProcessCompleted.Raise(false);
    EXPECT_EQ(Tasks()->ProcessCount(), counted) << "yesterday's forest no longer counts";
    after->OnLogProcessCompleted.Raise(false);
    EXPECT_EQ(Tasks()->ProcessCount(), counted + 1) << "the tasks listen to the new day's forest";
}

TEST_F(DayScreensTest, CompletedScreenClaimsPayOnceOrTwice) {
    struct Case {
        bool rewarded;
        int factor;
    } cases[] = {{false, 1}, {true, 2}};
    for (const Case& c : cases) {
        // Wiping the folder during the restart puts both cases on day 1. Otherwise the second case
        // would begin on day 2 and the day check at the end would fail.
        Restart([this] {
            std::filesystem::remove_all(dir);  // each case from a new game
            std::filesystem::create_directories(dir);
        });
        Online();
        WaitForDayStart();
        ASSERT_TRUE(Screen());
        Days()->ShowCompletedUI();
        EXPECT_TRUE(Screen()->IsShown());
        EXPECT_TRUE(Player()->isStop);
        ASSERT_TRUE(Screen()->rewardText);
        EXPECT_EQ(Screen()->rewardText->text, std::to_string(Config()->RewardMoney));
        const int money = Money();
        Platform().scriptedAds()->Script(AdOutcome::Grant, 2);
        if (c.rewarded)
            Screen()->ClaimRewarded();
        else
            Screen()->ClaimPlain();
        Step(0.3f);
        // The first claim has to close the way for this one. With a reward of 100, a second
        // payment would give 200 in the plain case, where 100 is expected, and 300 in the rewarded
        // case, where 200 is expected.
        Screen()->ClaimPlain();  // a late second tap
        for (int i = 0; i < 400 && Days()->DayEndPending(); ++i) Frames(1);
        EXPECT_EQ(Money(), money + c.factor * Config()->RewardMoney) << "rewarded " << c.rewarded;
        EXPECT_FALSE(Screen()->IsShown());
        EXPECT_EQ(Days()->CurrentDay(), 2);
    }
}

TEST_F(DayScreensTest, TransformControllerTakesTheSlotsPositionOrTheLast) {
    auto* go = GameObject::Create("Stall");
    auto* c = go->AddComponent<TransformController>();
    c->datas = {{1, {1, 0, 0}}, {2, {2, 0, 0}}, {3, {3, 0, 0}}};
    // Slot 4 has no entry, so it takes the last one and lands on x = 3, the same place as slot 3.
    struct Case {
        int slot;
        float x;
    } cases[] = {{1, 1}, {2, 2}, {3, 3}, {4, 3}};
    for (const Case& k : cases) {
        Days()->data->SetTempDay(k.slot);
        c->CheckPosition();
        EXPECT_FLOAT_EQ(go->transform()->position().x, k.x) << "slot " << k.slot;
    }
    // The object stands at x = 3 from slot 4, so a jump to the origin on an empty list would be
    // noticed.
    c->datas.clear();
    c->CheckPosition();  // no entries: logged, stays put
    EXPECT_FLOAT_EQ(go->transform()->position().x, 3);
}

// Map_1's parking spot for magnet-gathered wood stands in front of the day's forest, in its
// slot's place after each night change (the day forests share the clearing by the track).
TEST_F(DayScreensTest, ParkingSpotStandsInFrontOfEachDaysForest) {
    WaitForDayStart();
    GameObject* spot = Find("Forest/ParkingSpot");
    ASSERT_TRUE(spot && spot->GetComponent<TransformController>());
    ForestManager* forests = ForestManager::Instance();
    ASSERT_TRUE(forests);
    EXPECT_FLOAT_EQ(spot->transform()->position().x, -9) << "a new game starts in slot 1";
    // One real night comes first, to show that the slot moves from 1 to 2 by itself. The loop
    // below then sets the slot and raises the event directly, which checks all three places
    // without playing more nights.
    Days()->DayCompleted();
    for (int i = 0; i < 400 && Days()->DayEndPending(); ++i) Frames(1);
    ASSERT_EQ(Days()->TempDay(), 2);
    for (int slot : {1, 2, 3}) {
        Days()->data->SetTempDay(slot);
        Days()->OnNextDay.Raise();
        // The forest is looked up by its own day number, so the comparison doesn't lean on which
        // forest the manager has chosen.
        TreeSystem::Forest* forest = nullptr;
        for (auto& f : forests->forests)
            if (f && f->day == slot) forest = f.Get();
        ASSERT_TRUE(forest) << "slot " << slot;
        const engine::Vector3 at = spot->transform()->position(), trees = forest->transform()->position();
        EXPECT_LT(std::abs(at.x - trees.x), 12.0f) << "slot " << slot;
        EXPECT_LT(at.z, trees.z) << "slot " << slot << ": on the yard's side of its forest";
    }
}

TEST_F(DayScreensTest, HarvesterFadesTheDayWidgetOutAndTheLoaderBringsItBack) {
    ASSERT_TRUE(Widget() && Widget()->canvasGroup());
    // The cases share one widget, and each starts from the alpha the last one left. The planter
    // must therefore hold 0, the loader must bring the widget back to 1, and the forklift must
    // keep it there.
    struct Case {
        VehicleKind kind;
        float alpha;
    } cases[] = {{VehicleKind::Harvester, 0}, {VehicleKind::Planter, 0}, {VehicleKind::Loader, 1}, {VehicleKind::Forklift, 1}};
    for (const Case& c : cases) {
        // Raising the event is enough to drive the fade; no vehicle has to be swapped. The 0.3 s
        // that follow let the fade finish before alpha is read.
        GameplayLinks::Get().OnVehicleChanged.Raise(c.kind, 0);
        Step(0.3f);
        EXPECT_NEAR(Widget()->canvasGroup()->alpha(), c.alpha, 1e-3f) << static_cast<int>(c.kind);
    }
}

}  // namespace
