// The back key on Map_1: it closes the topmost screen or popup through its close button, leaves
// the cockpit through the overlay's Back button once the heat lesson is done, and does nothing
// on the plain HUD.
#include "HudFixture.h"
#include "engine/core/Input.h"
#include "game/foundation/SettingsUI.h"
#include "game/foundation/ui/BackKey.h"
#include "game/foundation/ui/PopupUI.h"
#include "game/progression/tasks/ui/TaskUI.h"
#include "game/progression/tutorial/TutorialManager.h"
#include "game/world/forest/Forest.h"
#include "game/world/forest/ForestManager.h"
#include "game/world/harvester/HarvesterUI.h"
#include "game/world/harvester/VehicleChangerPoint.h"
#include "game/world/vehicles/PlayerController.h"

using namespace engine;

namespace {

struct BackKeyTest : HudFixture {
    void Escape() {
        engine->input().SetKey(KeyCode::Escape, true);
        Step(kDt);
        engine->input().SetKey(KeyCode::Escape, false);
        Step(0.6f);
    }
    SettingsUI* Settings() { return engine->FindObjectOfType<SettingsUI>(true); }
    TaskSystem::UI::TaskUI* List() { return engine->FindObjectOfType<TaskSystem::UI::TaskUI>(true); }
    BackKey* Key() { return engine->FindObjectOfType<BackKey>(true); }
    VehicleEngine::VehicleType Driven() { return PlayerController::Instance()->Pawn()->type; }
};

TEST_F(BackKeyTest, OnThePlainHudNothingAnswers) {
    ASSERT_TRUE(Key() && Settings() && List());
    EXPECT_EQ(Key()->Target(), nullptr);
    const int money = Stats()->CurrentMoney();
    Escape();
    EXPECT_FALSE(Settings()->viewer()->IsShow());
    EXPECT_FALSE(List()->isShow);
    EXPECT_EQ(Driven(), VehicleEngine::VehicleType::Loader);
    EXPECT_EQ(Stats()->CurrentMoney(), money);
}

TEST_F(BackKeyTest, ClosesTheSettingsScreenAndThenTheTaskListBelowIt) {
    List()->Show();
    Settings()->Show();
    Step(0.6f);
    ASSERT_TRUE(Settings()->viewer()->IsShow() && List()->isShow);
    Escape();
    EXPECT_FALSE(Settings()->viewer()->IsShow()) << "the topmost screen closes first";
    EXPECT_TRUE(List()->isShow);
    Escape();
    EXPECT_FALSE(List()->isShow);
    EXPECT_EQ(Key()->Target(), nullptr);
}

TEST_F(BackKeyTest, ClosesAPopupThroughItsCloseButton) {
    PopupUI* popups = PopupUI::Instance();
    ASSERT_TRUE(popups);
    popups->ShowMagnetPanel();
    Step(0.6f);
    ASSERT_TRUE(popups->Open());
    ASSERT_TRUE(Key()->Target());
    EXPECT_EQ(Key()->Target()->gameObject()->name(), "Close");
    Escape();
    EXPECT_FALSE(popups->Open());
}

TEST_F(BackKeyTest, LeavesTheCockpitThroughItsBackButtonOnceTheHeatLessonIsDone) {
    auto* dock = VehicleChangerPoint::Instance();
    ASSERT_TRUE(dock);
    // Before the heat lesson the overlay shows no back button, and the key finds none.
    dock->inside = true;
    Step(4.0f);
    ASSERT_EQ(Driven(), VehicleEngine::VehicleType::Harvester);
    EXPECT_EQ(Key()->Target(), nullptr);
    dock->inside = false;
    dock->Cancel();
    Step(4.0f);
    ASSERT_EQ(Driven(), VehicleEngine::VehicleType::Loader);

    // Past the tutorial cuts and the lesson: the overlay's button answers the key.
    ForestManager::Instance()->CurrentForest()->data->SetNumberOfCuts(HarvesterUI::kTutorialCuts);
    for (auto& step : TutorialManager::Instance()->events)
        if (step.Action == "ShowTemperature") step.data->SetIsStarted(true), step.data->SetIsCompleted(true);
    Step(2.0f);  // the re-entry cooldown of the leave
    // Back in the loader the machines' first-drive popups open; the key closes them one by one.
    for (int i = 0; i < 5 && Key()->Target(); ++i) Escape();
    ASSERT_EQ(Key()->Target(), nullptr);
    dock->inside = true;
    Step(4.0f);
    ASSERT_EQ(Driven(), VehicleEngine::VehicleType::Harvester);
    ASSERT_TRUE(Key()->Target());
    EXPECT_EQ(Key()->Target()->gameObject()->name(), "BackButton");
    EXPECT_TRUE(Key()->Target()->GetComponentInParent<HarvesterUI>(true));
    dock->inside = false;
    Escape();
    Step(4.0f);
    EXPECT_EQ(Driven(), VehicleEngine::VehicleType::Loader);
}

}  // namespace
