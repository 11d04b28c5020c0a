// Replanting on Map_1 as shipped, the day after the plantable forest was cut: the loader stands
// in the planter point, a seed is bought, the planter is driven over every spot, and the
// player is driven back to the loader; the record and the forest's tier keep the result.
#include "WorldFixture.h"
#include "engine/core/Serialization.h"
#include "game/progression/days/DayManager.h"
#include "game/progression/tutorial/TutorialManager.h"
#include "game/world/forest/Forest.h"
#include "game/world/forest/PlantableForest.h"
#include "game/world/vehicles/PlayerController.h"
#include "game/world/vehicles/VehicleLoader.h"
#include "game/world/vehicles/VehiclePlanterChangerPoint.h"
#include "game/world/vehicles/ui/SeedUI.h"

namespace {
using TreeSystem::PlantableForest;

struct ReplantingMapTest : WorldFixture {
    VehiclePlanterChangerPoint* point = nullptr;
    VehicleEngine::VehicleLoader* loader = nullptr;

    void LoadMap() {
        engine::InstallContentSceneSource(*engine);
        engine->SetBuildList({"Map_1"});
        ASSERT_TRUE(engine->LoadScene("Map_1"));
        Step();
        point = VehiclePlanterChangerPoint::Instance();
        loader = engine->FindObjectOfType<VehicleEngine::VehicleLoader>();
        ASSERT_TRUE(point && loader && point->vehiclePlanter);
    }
    // A save on the second day slot, then the map loaded from it.
    void LoadDay(int day) {
        LoadMap();
        if (HasFatalFailure()) return;
        auto* days = DaySystem::DayManager::Instance();
        days->data->SetDay(day);
        days->data->SetTempDay(day);
        DataManager::Instance()->SaveData();
        Restart();
        LoadMap();
        if (HasFatalFailure()) return;
        Run(2.5f);  // the transition lifts and the day starts
        // The machines' first-drive popups would hold the loader; this test is about planting.
        if (auto* tutorial = TutorialManager::Instance()) engine->DestroyImmediate(tutorial);
        PlayerController::Instance()->Move(true);
    }
    VehiclePawn* Pawn() { return PlayerController::Instance()->Pawn(); }
    // Steers the driven vehicle with the joystick axis, as a player would, until within radius.
    bool DriveTo(engine::Transform* mover, engine::Vector3 to, float radius, float maxSeconds) {
        for (int i = 0; i < static_cast<int>(maxSeconds / kDt); ++i) {
            engine::Vector3 d = to - mover->position();
            d.y = 0;
            if (glm::length(d) < radius) break;
            const engine::Camera* cam = engine::Camera::main();
            const float yaw = cam ? cam->transform()->eulerAngles().y : 0.0f;
            const float angle = std::atan2(d.x, d.z) - glm::radians(yaw);
            engine->input().SetAxis("Joystick", {std::sin(angle), std::cos(angle)});
            Step();
        }
        engine->input().ClearAxis("Joystick");
        Step();
        engine::Vector3 d = to - mover->position();
        d.y = 0;
        return glm::length(d) < radius + 0.5f;
    }
};

TEST_F(ReplantingMapTest, BuyACommonSeedPlantEverySpotAndGetBackToTheLoader) {
    LoadDay(2);
    if (HasFatalFailure()) return;
    PlantableForest* spots = PlantableForest::Instance();
    ASSERT_TRUE(spots && spots->SpawnerForest());
    EXPECT_EQ(spots->SpawnerForest()->Id(), "Forest1");
    ASSERT_EQ(spots->plantAreas.size(), 12u);
    PlayerStats::Instance()->AddMoney(50);
    const int money = PlayerStats::Instance()->CurrentMoney();

    ASSERT_TRUE(DriveTo(loader->transform(), point->transform()->position(), 0.8f, 25))
        << "the point is not reachable";
    Run(2.0f);
    SeedUI* seeds = SeedUI::Instance();
    ASSERT_TRUE(seeds && seeds->IsShow()) << "the seed screen did not open";
    engine::GameObject::Find("UI/SeedCanvas/Window/Common")->GetComponent<SeedItem>()->SelectSeed();
    Run(0.5f);
    EXPECT_EQ(PlayerStats::Instance()->CurrentMoney(), money - 50);
    EXPECT_TRUE(spots->SpawnerForest()->TierSelected());
    EXPECT_EQ(Pawn(), point->vehiclePlanter.Get());

    engine::Transform* planter = point->vehiclePlanter->transform();
    for (auto& ref : spots->plantAreas) {
        if (ref->IsPlanted()) continue;  // the drum passed over it on the way
        if (Pawn() != point->vehiclePlanter.Get()) break;
        // Planting the last spot on the way hands the loader back before the planter stops.
        const bool reached = DriveTo(planter, ref->transform()->position(), 0.5f, 15);
        ASSERT_TRUE(reached || ref->IsPlanted()) << ref->gameObject()->name() << " not reached";
    }
    Run(1.5f);
    EXPECT_EQ(spots->GetPlantedCount(), 12);
    EXPECT_TRUE(spots->lockPlanting);
    EXPECT_TRUE(point->lockTrigger);
    EXPECT_EQ(Pawn(), loader);
    for (int i = 0; i < 12; ++i)
        EXPECT_TRUE(DataManager::Instance()
                        ->GetData<PlantArea_Data>("PlantArea_Forest1_" + std::to_string(i))
                        ->IsPlanted())
            << i;
}

}  // namespace
