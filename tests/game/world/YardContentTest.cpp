// Map_1's yard as shipped: the loader with its owned boosts, the hitched trailer, driving with
// the joystick, and picking wood up off the ground.
#include "game/progression/tasks/LevelTaskManager.h"
#include "game/progression/tutorial/TutorialManager.h"
#include "WorldFixture.h"
#include "engine/core/Serialization.h"
#include "game/world/vehicles/PlayerController.h"
#include "game/world/vehicles/TrailerPoint.h"
#include "game/world/vehicles/VehicleLoader.h"
#include "game/world/vehicles/VehicleLoaderPowerUp.h"

struct YardContentTest : WorldFixture {
    VehicleEngine::VehicleLoader* loader = nullptr;
    void LoadMap() {
        engine::InstallContentSceneSource(*engine);
        engine->SetBuildList({"Map_1"});
        ASSERT_TRUE(engine->LoadScene("Map_1"));
        Step();
        loader = engine->FindObjectOfType<VehicleEngine::VehicleLoader>();
        ASSERT_TRUE(loader);
    }
};

TEST_F(YardContentTest, TheLoaderStartsWithItsOwnedBoostsAndItsTrailerHitched) {
    LoadMap();
    Run(0.5f);
    ASSERT_TRUE(TrailerPoint::Instance());
    EXPECT_TRUE(TrailerPoint::Instance()->IsTrailerConnected());
    ASSERT_TRUE(loader->Trailer());
    EXPECT_EQ(loader->Trailer()->transform()->parent(), nullptr);  // follows the hitch from the scene root
    ExpectNear(loader->Trailer()->transform()->position(), loader->Joint()->position());
    EXPECT_FALSE(TrailerPoint::Instance()->_bottomUI->activeSelf());
    const int counted = Config().LoaderCapacity + VehicleEngine::VehicleCollector::kPermanentExtraCapacity;
    EXPECT_EQ(loader->Collector()->Capacity(), counted);
    EXPECT_EQ(loader->Trailer()->Capacity(), counted);
    EXPECT_FLOAT_EQ(loader->controller->rocketSpeedMultiplier, 1.75f);
    auto* power = loader->VehicleLoaderPower();
    ASSERT_TRUE(power);
    EXPECT_TRUE(power->isMaxCapacity);
    EXPECT_TRUE(power->rocketWings->activeSelf());
    for (auto& part : power->maxCapObjs) EXPECT_TRUE(part->gameObject()->activeSelf());
    EXPECT_EQ(PlayerController::Instance()->Pawn(), loader);
    EXPECT_TRUE(PlayerController::Instance()->joystick);
}

TEST_F(YardContentTest, TheJoystickDrivesTheLoaderWhichPicksUpLogsAndStopsAtTheFence) {
    LoadMap();
    Run(2.5f);  // the transition lifts and the day starts: driving is released then
    // The first level task teaches driving over logs without taking them; this test is about pickups.
    if (auto* tasks = TaskSystem::LevelTaskManager::Instance()) engine->DestroyImmediate(tasks);
    // Nor about the machines' first-drive popups, which hold the loader until closed.
    if (auto* tutorial = TutorialManager::Instance()) engine->DestroyImmediate(tutorial);
    const engine::Vector3 start = loader->transform()->position();
    std::vector<Resource*> logs;
    for (int i = 0; i < 4; ++i)
        logs.push_back(Piece("Log", {start.x, 0.3f, start.z + 6.0f + 1.5f * static_cast<float>(i)}));
    const float speed = Config().DefaultLoaderSpeed * 1.75f;
    engine->input().SetAxis("Joystick", {0, 1});
    Run(1.0f);
    EXPECT_NEAR(loader->Speed(), speed, 0.05f);
    Run(1.5f);
    for (Resource* log : logs) EXPECT_TRUE(log->IsCollected());
    EXPECT_EQ(loader->Collector()->LogCount() + loader->Trailer()->LogCount(), 4);
    EXPECT_EQ(loader->Collector()->LogCount(), 2);  // cab and trailer took turns
    Run(4.0f);
    EXPECT_LT(loader->transform()->position().z, 40.0f);  // the fence holds
    EXPECT_EQ(loader->Speed(), 0.0f);
    engine->input().ClearAxis("Joystick");
    Run(0.2f);
    EXPECT_EQ(loader->Speed(), 0.0f);
}
