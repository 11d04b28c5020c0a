// The guidance in Map_1: markers and their fallback, the task arrow, the task camera behind a tap
// on the card, the line arrow's states, the sub-task routines on the live map, and the claim guard.
#include "ProgressionFixture.h"
#include "engine/render/Renderer.h"
#include "game/foundation/ABParameters.h"
#include "game/foundation/CameraController.h"
#include "game/mill/orders/ShipViewController.h"
#include "game/progression/tasks/LevelTaskViewController.h"
#include "game/progression/tasks/SubTaskArrowController.h"
#include "game/progression/tasks/TargetIndicator.h"
#include "game/progression/tasks/TaskIndicator.h"
#include "game/progression/tasks/TaskLineArrowController.h"
#include "game/progression/village/BuildingManager.h"
#include "game/progression/village/VillageViewManager.h"
#include "game/world/harvester/VehicleChangerPoint.h"
#include "game/world/vehicles/UpgradeCenter.h"
#include "game/world/vehicles/VehicleLoader.h"

using TaskSystem::TaskArrow;
using TaskSystem::TaskIndicator;

namespace {

// Objects are looked up at the moment of use, so a test sees the scene as it is then. A test
// normally starts with Play and then puts its own task in place with SetTask.
struct GuidanceTest : ProgressionFixture {
    // The switch is static and outlives the scene. A test that fails while it is off would
    // otherwise leave it off for the tests that run after it.
    void TearDown() override {
        ABParameters::ARROW_SYSTEM_ON = true;
        ProgressionFixture::TearDown();
    }
    // First drive, with the machines' first-time popups closed as a player would.
    void Play() {
        Step(2.5f);
        CloseStartOverlay();
        Step(0.5f);
        // The popups are completed by name through the tutorial, with no taps. The frame after the
        // loop lets the scene react before a test reads anything.
        for (const char* popup : {"DebarkerPopup", "CantingPopup", "ResawPopup"})
            Tutorial()->CompleteEvent(popup);
        Step(kDt);
    }
    TaskIndicator* Indicator() { return TaskIndicator::Instance(); }
    // Gives null when there is no indicator, so an assertion on it fails cleanly. The task camera
    // and the markers are read straight from the indicator and need one in the scene.
    TaskArrow* Arrow() { return Indicator() ? Indicator()->taskArrow.Get() : nullptr; }
    TaskLineArrowController* Line() { return engine->FindObjectOfType<TaskLineArrowController>(); }
    engine::VirtualCamera* TaskCamera() { return Indicator()->taskCamera.Get(); }
    engine::Transform* Marker(TargetTransform kind) { return Indicator()->FindTargetTransform(kind); }
    // Makes a task of the first chapter current, with its row changed to point at `kind`.
    void SetTask(TargetTransform kind, bool line = true, const std::string& routine = "", int index = 1) {
        // The row is copied before it is changed, so the stats the level system holds stay as they
        // were. Fields not set here, such as the task's type, still come from the task that was
        // current, whatever index is passed.
        auto row = std::make_shared<LevelTaskStats>(*Levels()->currentLevelTaskStatEvent->Stat);
        row->targetTransform = kind;
        row->showTaskLineArrow = line;
        row->subTaskArrowId = routine;
        Levels()->SetCurrentTask(1, index, row);
    }
    engine::Transform* Named(const std::string& path) {
        engine::GameObject* g = engine::GameObject::Find(path);
        return g ? g->transform() : nullptr;
    }
};

}  // namespace

TEST_F(GuidanceTest, MarkersAreFoundExactlyThenByTheirFallbackThenNotAtAll) {
    Play();
    ASSERT_TRUE(Indicator() && Arrow() && TaskCamera());
    engine::Transform* debarker = Marker(TargetTransform::DEBARKER);
    ASSERT_TRUE(debarker);
    EXPECT_EQ(debarker->gameObject()->name(), "InputStackTaskTransform");
    // The NONE marker is a real object in the map and stands in for kinds that have no marker. The
    // test first proves the fallback with it and then removes it to reach the case with nothing to
    // find.
    engine::Transform* fallback = Marker(TargetTransform::NONE);
    ASSERT_TRUE(fallback);
    EXPECT_EQ(Marker(TargetTransform::BLADE_REPLACE), fallback) << "no marker of its own: the NONE marker";

    engine->Destroy(fallback->gameObject());
    // One frame for the destruction to take effect before the next lookup.
    Step(kDt);
    EXPECT_EQ(Marker(TargetTransform::BLADE_REPLACE), nullptr);
    SetTask(TargetTransform::BLADE_REPLACE);
    EXPECT_FALSE(Arrow()->Visible()) << "nothing to mark: the arrow stays hidden";
    // The priority is compared with its own earlier value, so the check holds whatever the
    // camera's resting priority is.
    const int before = TaskCamera()->priority;
    Indicator()->ShowTaskTransform(TargetTransform::BLADE_REPLACE);
    EXPECT_EQ(TaskCamera()->priority, before) << "and the camera stays";
}

TEST_F(GuidanceTest, TaskArrowFollowsTheTaskTheTutorialAndTheDay) {
    Play();
    ASSERT_TRUE(Arrow());
    EXPECT_TRUE(Arrow()->Visible()) << "the first task points at the dock";
    EXPECT_EQ(Arrow()->transform()->position(), Marker(TargetTransform::HARVESTER)->position());
    // NONE has a marker in the map, so the arrow could be placed there. It stays hidden because of
    // the task's kind, not because the lookup fails.
    for (TargetTransform hidden : {TargetTransform::SHIP, TargetTransform::NONE}) {
        SetTask(hidden);
        EXPECT_FALSE(Arrow()->Visible()) << engine::EnumName(hidden);
    }
    SetTask(TargetTransform::DEBARKER);
    EXPECT_TRUE(Arrow()->Visible());
    EXPECT_EQ(Arrow()->transform()->position(), Marker(TargetTransform::DEBARKER)->position());

    // The gear step is the exception among the two steps tried here. It has to be completed before
    // the warehouse step starts, so that the hidden arrow can be put down to the warehouse step
    // alone.
    ASSERT_TRUE(Tutorial()->StartEvent("GearCollect"));
    EXPECT_TRUE(Arrow()->Visible()) << "the gear step leaves the arrow up";
    Tutorial()->CompleteEvent("GearCollect");
    ASSERT_TRUE(Tutorial()->StartEvent("ShowWarehouse"));
    EXPECT_FALSE(Arrow()->Visible());
    Tutorial()->CompleteEvent("ShowWarehouse");
    EXPECT_TRUE(Arrow()->Visible()) << "back when the step ends";

    // Raised by hand, so the current task remains the debarker's. That is why the next day has an
    // arrow to bring back.
    Levels()->OnLevelTaskCompleted.Raise();
    EXPECT_FALSE(Arrow()->Visible());
    Days()->OnNextDay.Raise();
    EXPECT_TRUE(Arrow()->Visible()) << "the next day shows the current task's arrow again";
}

TEST_F(GuidanceTest, ATapOnTheCardSwingsTheCameraOrShowsTheShipHand) {
    Play();
    auto* card = LevelTaskViewController::Instance();
    auto* cams = CameraController::Instance();
    ASSERT_TRUE(card && cams && TaskCamera());
    auto* target = Indicator()->target.Get();
    ASSERT_TRUE(target);
    auto* ship = ShipViewController::Instance();
    ASSERT_TRUE(ship && ship->hand);
    // Each row names the task, whether the tap moves the camera, and the marker it should then
    // look at. For rows without a swing the marker isn't read.
    const struct {
        TargetTransform task;
        bool camera;             // the camera swings to the marker of
        TargetTransform marker;  // this kind
    } rows[] = {
        {TargetTransform::NONE, false, TargetTransform::NONE},
        {TargetTransform::DEBARKER, true, TargetTransform::DEBARKER},
        {TargetTransform::OFFICE, true, TargetTransform::OFFICE},  // the slot is empty
        {TargetTransform::SHIP, false, TargetTransform::NONE},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(engine::EnumName(row.task));
        Step(2.0f);  // any earlier swing has returned
        // Cleared for each row, so a hand left over from an earlier tap can't pass for this one.
        ship->hand->SetActive(false);
        SetTask(row.task);
        // A position far from the markers. If the tap failed to move the target, the place left by
        // an earlier row could otherwise look right.
        target->transform()->SetPosition({999, 0, 999});
        card->ShowObject();
        if (row.camera) {
            EXPECT_EQ(TaskCamera()->priority, CameraController::kShownPriority);
            EXPECT_EQ(target->transform()->position(), Marker(row.marker)->position());
            // Just past the 1.5 s after which the camera goes back.
            Step(1.6f);
            EXPECT_NE(TaskCamera()->priority, CameraController::kShownPriority) << "returns after 1.5 s";
        } else {
            EXPECT_NE(TaskCamera()->priority, CameraController::kShownPriority);
        }
        EXPECT_EQ(ship->hand->activeSelf(), row.task == TargetTransform::SHIP);
    }
    // The ship's row comes last and ends without a step, so its hand has only just appeared. The
    // 2.1 s run slightly past its two seconds.
    Step(2.1f);
    EXPECT_FALSE(ship->hand->activeSelf()) << "the hand goes after 2 s";

    // An office task with a house on the slot looks at the house.
    auto* slot = BuildingSystem::BuildingManager::Instance()->Slot();
    auto stats = Config()->GetBuildingStats("House_1");
    ASSERT_TRUE(slot && stats);
    slot->GenerateBuilding(*stats);
    // Gives the building time to appear on the slot before the site is asked for.
    Step(1.0f);
    ASSERT_TRUE(slot->Site());
    SetTask(TargetTransform::OFFICE);
    card->ShowObject();
    EXPECT_EQ(TaskCamera()->priority, CameraController::kShownPriority);
    EXPECT_EQ(target->transform()->position(), Marker(TargetTransform::BUILDING)->position());
    // Without this the check above would prove little: if both markers stood in one place, looking
    // at the office would pass as looking at the house.
    EXPECT_NE(Marker(TargetTransform::BUILDING)->position(), Marker(TargetTransform::OFFICE)->position());
}

TEST_F(GuidanceTest, LineArrowFollowsSwitchRowCompletionAndBlade) {
    TaskLineArrowController* line = Line();
    ASSERT_TRUE(line && line->Line());
    Step(1.0f);
    // A task update and a change of money both reach the game before the first task exists.
    // Neither may bring up the line, which is why Play comes after this check and not at the
    // start.
    Tasks()->OnTaskUpdated.Raise();
    PlayerStats::Instance()->AddMoney(5);
    EXPECT_FALSE(line->Showing()) << "nothing before the first task";
    Play();
    EXPECT_TRUE(line->Showing());
    EXPECT_TRUE(line->Line()->enabled());
    EXPECT_EQ(line->TargetTaskTransform(), VehicleChangerPoint::Instance()->transform())
        << "cut trees: the dock";

    // The event alone has to hide the line; the task is not completed and stays current.
    Levels()->OnShouldHideArrow.Raise();
    Step(0.2f);
    EXPECT_FALSE(line->Line()->enabled()) << "the counter at its target hides the line";
    EXPECT_TRUE(line->changingTask);

    SetTask(TargetTransform::DEBARKER, false);
    Step(kDt);
    EXPECT_FALSE(line->Showing()) << "a row without the line draws none";

    // The task set next does ask for a line, so the switch is the one thing that can keep it
    // hidden.
    ABParameters::ARROW_SYSTEM_ON = false;
    SetTask(TargetTransform::DEBARKER, true);
    Step(kDt);
    EXPECT_FALSE(line->Line()->enabled()) << "the remote switch is off";

    // Up to level 5 a broken blade sends the line to the upgrade centre, switch or not.
    auto* sub = engine->FindObjectOfType<SubTaskArrowController>();
    ASSERT_TRUE(sub);
    // The switch is still off here, so a visible line shows that the blade rule goes past it.
    sub->BladeRepairEvent(true);
    Step(kDt);
    EXPECT_TRUE(line->Line()->enabled());
    EXPECT_EQ(line->TargetTaskTransform(), engine->FindObjectOfType<UpgradeCenter>()->transform());
    // Turned on again before the blade is repaired, so the return to the debarker's marker is
    // checked under normal conditions.
    ABParameters::ARROW_SYSTEM_ON = true;
    sub->BladeRepairEvent(false);
    Step(kDt);
    EXPECT_EQ(line->TargetTaskTransform(), Marker(TargetTransform::DEBARKER))
        << "back to the task's own target";

    const float offset = line->TextureOffset();
    // A tenth of a second moves the texture by 0.3 of its length. That is less than a full turn,
    // so the offset can't come back to the value it started from.
    Step(0.1f);
    EXPECT_NE(line->TextureOffset(), offset) << "the texture runs";
    EXPECT_LT(line->TextureOffset(), 1.0f);
}

TEST_F(GuidanceTest, SubTaskLineGoesGreenOrWhiteAndTheCardShowsTheHint) {
    Play();
    auto* line = Line();
    auto* card = LevelTaskViewController::Instance();
    auto* loader = engine->FindObjectOfType<VehicleEngine::VehicleLoader>();
    ASSERT_TRUE(line && card && loader && loader->collector);
    // The debarker's task with an empty cab and nothing felled: the hint, no line.
    SetTask(TargetTransform::DEBARKER, true, "DebarkLogs", 5);
    Step(kDt);
    // The routine's answer is a text without a place, so the line goes off although the row itself
    // allows one.
    EXPECT_FALSE(line->Line()->enabled());
    EXPECT_TRUE(card->isHelperTextVisible);
    EXPECT_EQ(card->helperText->text, "Collect Logs");
    // The office task before the office is open: the spot's money point, green.
    SetTask(TargetTransform::UNLOCKOBJECT_DEBARKER, true, "UnlockDebarker", 4);
    Step(kDt);
    EXPECT_TRUE(line->Line()->enabled());
    // The colour is a matter of the texture on the line's material, so the path is what tells
    // green from white.
    EXPECT_EQ(line->Line()->material().texture.path, "Sprites/UI/ArrowGreen");
    // Building with no house on the slot: the office, white, "Add Building".
    SetTask(TargetTransform::BUILDING, true, "BuildHouse", 22);
    Step(kDt);
    EXPECT_EQ(line->Line()->material().texture.path, "Sprites/UI/ArrowWhite");
    EXPECT_EQ(card->helperText->text, "Add Building");
    EXPECT_TRUE(line->Line()->enabled());
}

TEST_F(GuidanceTest, DirectionArrowPointsAtTheDockWhileTheForestStands) {
    Play();
    auto* arrow = engine->FindObjectOfType<TargetIndicator>();
    ASSERT_TRUE(arrow && arrow->target);
    // With the forest still standing and the cab not full, the rule for an open forest applies and
    // gives the dock.
    EXPECT_EQ(arrow->target.Get(), VehicleChangerPoint::Instance()->transform());
    // Checked before the list is indexed with kFetchColour, which needs enough entries to be
    // there.
    ASSERT_EQ(arrow->colors.size(), 5u);
    EXPECT_EQ(arrow->arrow->GetMaterialColor(0), arrow->colors[TargetIndicator::kFetchColour]);
    EXPECT_TRUE(arrow->arrowHandler->gameObject()->activeSelf()) << "the loader starts far from the dock";
}

TEST_F(GuidanceTest, BothRetriesOfAWaitingClaimClaimOnce) {
    Play();
    auto* card = LevelTaskViewController::Instance();
    auto* village = VillageViewManager::Instance();
    ASSERT_TRUE(card && village);
    // Set before the trees are counted, so the task finishes while the view is on the village and
    // the claim has to wait.
    village->isLookingVillage = true;
    // The first task: the first forest's twenty trees.
    for (int i = 0; i < 20; ++i) Levels()->Process(TaskType::CUT_TREE);
    Step(1.5f);
    EXPECT_TRUE(card->isClaimPending) << "the village view holds the claim";
    EXPECT_EQ(Levels()->TaskCounter(), 0);
    // The flag is cleared first, because a retry made while it is set would be held back again.
    // Both callbacks then follow with no frame between them, the closest the two retries can come.
    // If each claimed, the counter would read 2.
    village->isLookingVillage = false;
    card->OnVillageViewCameraChanged(false);
    card->OnVehicleHarvesterMovingChanged(false);
    Step(1.0f);
    EXPECT_EQ(Levels()->TaskCounter(), 1) << "the second retry finds no finished task";
    EXPECT_FALSE(Levels()->currentLevelTaskStatEvent->IsClaim());
}
