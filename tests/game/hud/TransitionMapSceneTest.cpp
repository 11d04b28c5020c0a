// The transition card, delivery manager, connection screen and cameras as placed in Map_1.
#include "HudFixture.h"
#include "engine/camera/CameraBrain.h"
#include "engine/physics/Collider.h"
#include "engine/ui/EventSystem.h"
#include "game/foundation/AddressableManager.h"
#include "game/foundation/CameraController.h"
#include "game/foundation/ConnectionUI.h"
#include "game/foundation/TransitionUI.h"
#include "game/foundation/WorldTaps.h"
#include "game/progression/days/DayManager.h"

using namespace engine;

using TransitionMapSceneTest = HudFixture;

// Checks the objects as the map scene places them, not ones assembled by the test. The card is
// stepped until it reports that the map has started, an address is resolved through the local
// assets, the cameras are looked up by name, and a touch goes through the input state to a crate
// in the world. The card covers the screen at the start, so the tap test has to wait until it has
// lifted.
TEST_F(TransitionMapSceneTest, TheCardCoversTheMapUntilItIsReadyThenLifts) {
    TransitionUI* card = TransitionUI::Instance();
    ASSERT_TRUE(card);
    ASSERT_TRUE(AddressableManager::Instance());
    EXPECT_TRUE(card->canvas()->enabled());
    EXPECT_NEAR(card->map->alpha(), 1, 1e-4);
    EXPECT_EQ(card->_loadingText->text, DataManager::Instance()->Config()->GetMapStats(1)->LoadingText);
    auto* days = DaySystem::DayManager::Instance();
    ASSERT_TRUE(days);
    int started = 0;
    auto sub = days->OnDayStarted.Subscribe([&started] { ++started; });
    // The card stays until the map's delivered pieces are in, then fades: at least its fade.
    float covered = 0;
    // The 5 s bound makes a card that never lifts fail the Started check below instead of hanging.
    // Each pass first checks that no day has started, so the day event and Started have to arrive
    // within the same step.
    for (; covered < 5.0f && !card->Started(); covered += 0.05f) {
        EXPECT_EQ(started, 0);
        EXPECT_TRUE(card->canvas()->enabled());
        Step(0.05f);
    }
    EXPECT_GE(covered, 1.0f);
    EXPECT_TRUE(card->Started());
    EXPECT_FALSE(card->canvas()->enabled());
    EXPECT_TRUE(AddressableManager::Instance()->IsIdle());
    EXPECT_EQ(started, 1);
    EXPECT_FALSE(days->IsNextDay);
}

TEST_F(TransitionMapSceneTest, TheAddressTableIsReadAndTheConnectionScreenWaitsHidden) {
    auto tree =
        Platform().localAssets()->Resolve(AddressableManager::TreeAddress(1, ResourceTier::COMMON, "Tree_1"));
    ASSERT_TRUE(tree);
    EXPECT_EQ(tree->resourcePath, "Prefabs/Trees/Common/Tree_1");
    auto* connection = Get<ConnectionUI>("ConnectionCanvas");
    ASSERT_TRUE(connection && connection->Viewer());
    EXPECT_FALSE(connection->Viewer()->IsShow());
    // Raised by hand, so the check covers the link from the manager's error event to the screen
    // without a load having to fail.
    AddressableManager::Instance()->OnError.Raise();
    EXPECT_TRUE(connection->Viewer()->IsShow());
}

TEST_F(TransitionMapSceneTest, EveryNamedCameraIsThereAndTheFollowCameraDrivesTheView) {
    CameraController* cams = CameraController::Instance();
    ASSERT_TRUE(cams);
    ASSERT_TRUE(cams->MainCamera());
    for (const char* name :
         {"FollowCamera", "FPVCamera", "StartCamera", "GarageCamera", "LoaderUpgradeCamera",
          "HarvesterUpgradeCamera", "PlanterUpgradeCamera", "MagnetCamera", "VillageCamera", "BuildingCamera",
          "MachineCamera", "ShipyardCamera", "ShipWarehouseCamera", "TutorialCamera"})
        EXPECT_TRUE(cams->FindCamera(name)) << name;
    VirtualCamera* follow = cams->FollowCamera();
    ASSERT_TRUE(follow);
    EXPECT_EQ(follow->priority, 11);
    EXPECT_EQ(follow->follow.Get(), Find("Yard/Loader")->transform());
    EXPECT_NEAR(VcamExtensions::GetFocalLength(follow), 1.0f, 1e-3);
    // The brain gets time to choose a camera before it is asked which one is active.
    Step(0.1f);
    EXPECT_EQ(CameraBrain::Get().ActiveCamera(), follow);
    EXPECT_TRUE(Get<CameraRaycaster>("Cameras"));
}

TEST_F(TransitionMapSceneTest, OnceTheCardHasLiftedAWorldTapReachesTheYard) {
    Step(2.5f);
    auto* crate = GameObject::Create("TapCrate");
    crate->transform()->SetPosition({3, 0.5f, 3});
    crate->AddComponent<BoxCollider>()->size = {1.5f, 1.5f, 1.5f};
    auto* target = crate->AddComponent<WorldSpaceRaycastTarget>();
    int hits = 0;
    auto sub = target->OnHit.Subscribe([&hits] { ++hits; });
    Step(0.1f);
    const Vector3 s = Camera::main()->WorldToScreenPoint(crate->transform()->position());
    // A point behind the camera can also project to screen coordinates, so depth is checked before
    // x and y are used for the touch.
    ASSERT_GT(s.z, 0);
    // Only the joystick's catch area is there, and it doesn't count as a widget.
    EXPECT_TRUE(EventSystem::Get().IsPointOverUI({s.x, s.y}));
    // The two checks must disagree: the event system sees a UI element at that point, while the
    // raycaster's own test ignores it and lets the tap through to the world.
    EXPECT_FALSE(CameraRaycaster::OverUI(Vector2(s.x, s.y)));
    auto& in = Input::State();
    in.BeginTouch(0, {s.x, s.y});
    // Press and release fall in separate frames at the same point, which makes a tap without a
    // drag.
    Step(kDt);
    in.EndTouch(0);
    Step(kDt * 2);
    EXPECT_EQ(hits, 1);
}
