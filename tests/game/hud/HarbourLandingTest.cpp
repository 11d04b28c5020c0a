// The yard's end of the pier on Map_1: driving onto it turns the view over the ship, and from
// level 2 a pad there opens the orders screen, as the HUD ship button does, once the loader
// stands still on it.
#include "HudFixture.h"
#include "engine/camera/VirtualCamera.h"
#include "engine/physics/Collider.h"
#include "game/foundation/CameraController.h"
#include "game/foundation/CameraTrigger.h"
#include "game/mill/orders/OrderUIController.h"
#include "game/mill/orders/ShipStackController.h"
#include "game/mill/orders/ShipViewController.h"
#include "game/world/vehicles/VehicleLoader.h"

namespace {

struct HarbourLandingTest : HudFixture {
    engine::Collider* LoaderBody() {
        auto* loader = engine->FindObjectOfType<VehicleEngine::VehicleLoader>(true);
        return loader ? loader->gameObject()->GetComponent<engine::Collider>() : nullptr;
    }
    // Puts the loader down at a place and lets the physics notice.
    void PutLoaderAt(const engine::Vector3& at) {
        auto* loader = engine->FindObjectOfType<VehicleEngine::VehicleLoader>(true);
        ASSERT_TRUE(loader);
        loader->transform()->SetPosition(engine::Vector3(at.x, 0, at.z));
        Step(0.1f);
    }
    void SetLevel(int level) {
        Stats()->data->SetLevel(level);
        Stats()->OnLevelUpdated.Raise();
    }
};

TEST_F(HarbourLandingTest, ThePierShowsTheHarbourCameraWhileTheLoaderIsOnIt) {
    auto* zone = Get<CameraTrigger>("Harbour/Landing");
    engine::Collider* body = LoaderBody();
    CameraController* cams = CameraController::Instance();
    ASSERT_TRUE(zone && body && cams);
    engine::VirtualCamera* harbour = cams->FindCamera(zone->cameraName);
    ASSERT_TRUE(harbour) << "the zone's camera is one of the controller's";
    // Inside the yard's fence, so the loader can drive there.
    const engine::Vector3 at = zone->transform()->position();
    EXPECT_GT(at.x, -38.0f);
    Analytics()->ClearMemory();
    PutLoaderAt(at);
    EXPECT_TRUE(zone->Occupied());
    EXPECT_EQ(harbour->priority, 11);
    EXPECT_EQ(harbour->follow.Get(), body->transform());
    EXPECT_TRUE(Analytics()->Find("design", "Harbour:EnterDay:" + std::to_string(Stats()->Level())));
    PutLoaderAt({0, 0, 0});
    EXPECT_FALSE(zone->Occupied());
    EXPECT_EQ(harbour->priority, 10);
    EXPECT_EQ(cams->FindCamera(CameraController::kFollowCamera)->priority, 11);
}

TEST_F(HarbourLandingTest, TheOrdersPadShowsFromLevelTwoAndPressesTheShipButton) {
    SetLevel(1);
    EXPECT_FALSE(Active("Harbour/Landing/OrdersPoint")) << "no orders before the ship button shows";
    SetLevel(2);
    ASSERT_TRUE(Active("Harbour/Landing/OrdersPoint"));
    auto* pad = Get<TransferInteractionPointController>("Harbour/Landing/OrdersPoint");
    engine::Collider* body = LoaderBody();
    OrderUIController* orders = OrderUIController::Instance();
    ASSERT_TRUE(pad && body && orders);
    // The pad's zone presses the HUD ship button, so it does what that button does.
    auto* zone = pad->_interactionController.Get();
    ASSERT_TRUE(zone);
    ASSERT_EQ(zone->onInteracted.size(), 1u);
    auto* button = ShipViewController::Instance()->_shipButton.Get();
    ASSERT_TRUE(button);
    EXPECT_EQ(zone->onInteracted[0].target.Get(), button->gameObject());
    EXPECT_EQ(zone->onInteracted[0].method, "Press");
}

}  // namespace
