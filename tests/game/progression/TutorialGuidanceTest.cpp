// A tutorial step's guidance: the world arrow, the camera pan and the line arrow, shown at the
// start and cleaned up at every kind of end.
#include "engine/render/Renderer.h"
#include "game/foundation/CameraController.h"
#include "game/progression/tutorial/TutorialLineArrow.h"
#include "ProgressionFixture.h"

using namespace engine;

namespace {

// The tests follow one step, ShowWarehouse, through the three objects that guide the player to it.
// Each helper looks its object up again on every call.
struct TutorialGuidanceTest : ProgressionFixture {
    TutorialManager::TutorialStep* Step_() { return Tutorial()->FindEvent("ShowWarehouse"); }
    VirtualCamera* PanCamera() {
        return CameraController::Instance()->FindCamera(CameraController::kTutorialCamera);
    }
    LineRenderer* Line() { return TutorialLineArrow::Instance()->gameObject()->GetComponent<LineRenderer>(); }
};

TEST_F(TutorialGuidanceTest, StepShowsArrowPanAndLineAndCleansThemUp) {
    ASSERT_TRUE(Tutorial() && TutorialLineArrow::Instance() && CameraController::Instance());
    TutorialManager::TutorialStep* step = Step_();
    ASSERT_TRUE(step && step->Point) << "Map_1 points the step at the warehouse";
    CloseStartOverlay();
    ASSERT_TRUE(Tutorial()->StartEvent("ShowWarehouse"));
    // The plain pointer is taken while the step runs, because completion empties step->arrow. The
    // arrow object itself lives on, inactive, and can still be checked through this pointer.
    GameObject* arrow = step->arrow.Get();
    ASSERT_TRUE(arrow);
    EXPECT_EQ(arrow->transform()->position(), step->Point->position());
    ASSERT_TRUE(PanCamera());
    EXPECT_EQ(PanCamera()->priority, CameraController::kShownPriority);
    EXPECT_EQ(PanCamera()->follow.Get(), step->Point.Get());
    // The line arrow gets two frames to take over the step's target and draw. Two positions make
    // one straight segment.
    Frames(2);
    EXPECT_EQ(TutorialLineArrow::Instance()->TargetTaskTransform(), step->Point.Get());
    EXPECT_TRUE(Line()->enabled());
    EXPECT_EQ(Line()->positionCount(), 2);
    Step(2.0f);
    EXPECT_EQ(PanCamera()->priority, CameraController::kIdlePriority) << "the pan returns";

    int completed = 0;
    auto sub = Tutorial()->OnStepCompleted.Subscribe([&](TutorialManager::TutorialStep&) { ++completed; });
    Tutorial()->CompleteEvent("ShowWarehouse");
    EXPECT_EQ(completed, 1);
    // The step must let go of the arrow as well as hide it, since a pooled arrow can be handed out
    // again.
    EXPECT_FALSE(step->arrow);
    EXPECT_FALSE(arrow->activeSelf()) << "back in the pool";
    EXPECT_FALSE(Line()->enabled());
    EXPECT_EQ(TutorialLineArrow::Instance()->TargetTaskTransform(), nullptr);
}

TEST_F(TutorialGuidanceTest, SilentCompletionStillCleansUpAndTellsListeners) {
    TutorialManager::TutorialStep* step = Step_();
    ASSERT_TRUE(step);
    // With showStart off, the first StartEvent still returns true and puts up the arrow, so there
    // is something to clean up.
    step->showStart = false;
    CloseStartOverlay();
    ASSERT_TRUE(Tutorial()->StartEvent("ShowWarehouse"));
    GameObject* arrow = step->arrow.Get();
    ASSERT_TRUE(arrow);
    int completed = 0;
    auto sub = Tutorial()->OnStepCompleted.Subscribe([&](TutorialManager::TutorialStep&) { ++completed; });
    // Starting the running step again is what completes it silently. The call returns false, yet
    // the step ends as completed, its listeners hear it once, and the arrow and the line go away.
    EXPECT_FALSE(Tutorial()->StartEvent("ShowWarehouse"));
    EXPECT_TRUE(step->Completed());
    EXPECT_EQ(completed, 1);
    EXPECT_FALSE(arrow->activeSelf());
    EXPECT_FALSE(Line()->enabled());
}

}  // namespace
