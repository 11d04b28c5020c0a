// Stand-still zones: the count, its reset on movement, one firing per visit, the village view,
// and a loader held against a wall counting as standing still.
#include "LoaderRig.h"
#include "game/foundation/ui/TriggerHUD.h"
#include "game/progression/village/VillageViewManager.h"
#include "game/world/items/InteractionPointController.h"
#include "game/world/vehicles/PlayerController.h"

using ZoneTest = WorldFixture;

TEST_F(ZoneTest, AZoneFiresOnceAfterTheVehicleHasStoodStillForItsTime) {
    Restart([] { engine::GameObject::Create("Village")->AddComponent<VillageViewManager>(); });
    engine::GameObject* go = Make("Test/Zone", R"({"name": "Zone",
      "components": [{"type": "InteractionController", "interactionTime": 0.5}],
      "children": [{"name": "Ring", "components": [{"type": "TriggerHUD"}]}]})");
    auto* zone = go->GetComponent<InteractionController>();
    auto* ring = go->transform()->Find("Ring")->gameObject()->GetComponent<TriggerHUD>();
    auto* pawn = engine::GameObject::Create("Pawn")->AddComponent<VehiclePawn>();
    int fired = 0;
    zone->OnInteracted.Subscribe(zone, [&] { ++fired; });

    // Each phase: the pawn's speed, seconds held, then the firings so far and whether the ring shows.
    struct Phase {
        float speed;
        float seconds;
        int fired;
        bool ring;
    };
    pawn->SetSpeed(2);
    zone->OnEnter(pawn);
    EXPECT_FALSE(ring->IsShow());  // entered moving: armed, no ring yet
    const std::vector<Phase> phases = {
        {2, 0.3f, 0, false},                         // moving: nothing counts
        {0, 0.4f, 0, true},                          // standing, not long enough
        {1, 0.05f, 0, false},                        // a move restarts the count
        {0, 0.4f, 0, true},   {0, 0.15f, 1, false},  // 0.55 s still: fired, ring gone
        {0, 1.0f, 1, false},                         // still inside: never again
        {1, 0.1f, 1, false},  {0, 1.0f, 1, false},
    };
    for (size_t i = 0; i < phases.size(); ++i) {
        pawn->SetSpeed(phases[i].speed);
        Run(phases[i].seconds);
        EXPECT_EQ(fired, phases[i].fired) << "phase " << i;
        EXPECT_EQ(ring->IsShow(), phases[i].ring) << "phase " << i;
    }
    // Leaving and coming back arms it again; entering at rest shows the ring at once.
    zone->OnExit();
    EXPECT_EQ(zone->timer, 0);
    zone->OnEnter(pawn);
    EXPECT_TRUE(ring->IsShow());
    // The village view stops every zone.
    auto* village = VillageViewManager::Instance();
    village->OnTranslateToVillageStarted.Raise(1.0f);
    Run(1.0f);
    EXPECT_EQ(fired, 1);
    EXPECT_FALSE(ring->IsShow());
    village->OnViewChanged.Raise(false);
    Run(0.6f);
    EXPECT_EQ(fired, 2);
}

TEST_F(ZoneTest, ALoaderPushingAgainstAWallStandsStillAndTheZoneFires) {
    engine::GameObject* loaderGo = engine::Instantiate(std::string_view("Prefabs/Vehicles/Loader"));
    ASSERT_TRUE(loaderGo);
    auto* loader = loaderGo->GetComponent<VehicleEngine::VehicleLoader>();
    auto* player = engine::GameObject::Create("Player")->AddComponent<PlayerController>();
    ASSERT_EQ(player->Pawn(), loader);
    // A wall ahead, and a zone just in front of it.
    auto* wall = engine::GameObject::Create("Wall");
    wall->transform()->SetPosition({0, 1, 8});
    wall->AddComponent<engine::BoxCollider>()->size = {20, 2, 1};
    engine::GameObject* zoneGo = Make("Test/WallZone", R"({"name": "Spot", "position": [0, 0, 6],
      "components": [{"type": "BoxCollider", "isTrigger": true, "size": [6, 2, 3]}, {"type": "InteractionPointController"}],
      "children": [{"name": "Zone", "components": [{"type": "InteractionController", "interactionTime": 0.5}]}]})");
    auto* zone = zoneGo->GetComponentInChildren<InteractionController>();
    int fired = 0;
    zone->OnInteracted.Subscribe(zone, [&] { ++fired; });

    engine->input().SetAxis("Joystick", {0, 1});  // held forward the whole time
    Run(0.2f);
    EXPECT_GT(loader->Speed(), 0);
    EXPECT_TRUE(loader->IsFirstUse());
    Run(2.0f);
    EXPECT_LT(loaderGo->transform()->position().z, 8.0f - 1.0f);  // stopped at the wall
    EXPECT_EQ(loader->Speed(), 0.0f);
    EXPECT_EQ(fired, 1);
    // Steering away moves it again and the next visit needs a new entry.
    engine->input().SetAxis("Joystick", {0, -1});
    Run(0.5f);
    EXPECT_GT(loader->Speed(), 0);
    EXPECT_EQ(fired, 1);
}

TEST_F(ZoneTest, OnlyTheLoaderArmsARelayAndDrivingIsRoutedByVehicleType) {
    engine::GameObject* loaderGo = engine::Instantiate(std::string_view("Prefabs/Vehicles/Loader"));
    auto* player = engine::GameObject::Create("Player")->AddComponent<PlayerController>();
    Step();
    auto* loader = loaderGo->GetComponent<VehicleEngine::VehicleLoader>();
    const engine::Vector3 start = loaderGo->transform()->position();
    engine->input().SetAxis("Joystick", {1, 0});
    player->Stop(true);  // a screen is up: zero input
    Run(0.3f);
    ExpectNear(loaderGo->transform()->position(), start);
    player->Stop(false);
    player->Move(false);  // no input at all
    Run(0.3f);
    ExpectNear(loaderGo->transform()->position(), start);
    player->Move(true);
    Run(0.3f);
    EXPECT_GT(loaderGo->transform()->position().x, start.x + 1);
    // Facing the joystick's direction (camera yaw 0): +x is a yaw of 90 degrees.
    Run(1.0f);
    EXPECT_NEAR(loaderGo->transform()->eulerAngles().y, 90, 1);
    // The harvester has no cockpit here: it gets nothing.
    loader->type = VehicleType::Harvester;
    const engine::Vector3 p = loaderGo->transform()->position();
    Run(0.3f);
    ExpectNear(loaderGo->transform()->position(), p);
}
