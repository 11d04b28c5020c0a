// Map_1 as shipped, played headless: the loader drives into the harvester dock and stands
// still, the harvester takes over and drives in, the cockpit joystick works the saw through a
// trunk until the tree falls and its log comes loose, and the back button returns the loader.
#include <cmath>
#include <set>

#include "../world/WorldFixture.h"
#include "engine/camera/VirtualCamera.h"
#include "engine/core/Serialization.h"
#include "engine/ui/Selectable.h"
#include "game/foundation/CameraController.h"
#include "game/progression/tasks/LevelTaskManager.h"
#include "game/progression/tutorial/TutorialManager.h"
#include "game/world/forest/ForestManager.h"
#include "game/world/forest/TreeArea.h"
#include "game/world/forest/TreeController.h"
#include "game/world/harvester/Cockpit.h"
#include "game/world/harvester/HarvesterUI.h"
#include "game/world/harvester/VehicleChangerPoint.h"
#include "game/world/harvester/VehicleHarvester.h"
#include "game/world/vehicles/PlayerController.h"
#include "game/world/vehicles/VehicleLoader.h"

namespace {
constexpr const char* kBack = "UI/HarvesterCanvas/BackButton";

struct HarvesterMapTest : WorldFixture {
    VehicleEngine::VehicleLoader* loader = nullptr;
    VehicleChangerPoint* dock = nullptr;
    VehicleEngine::VehicleHarvester* harvester = nullptr;

    // The whole map, or only its yard, cameras, forest and dock (the rest of the map out of play).
    void LoadMap(bool whole = true) {
        engine::InstallContentSceneSource(*engine);
        engine->SetBuildList({"Map_1"});
        if (whole) {
            ASSERT_TRUE(engine->LoadScene("Map_1"));
        } else {
            engine->RegisterScene("Map_1Part", [](engine::Scene&, std::string& error) {
                auto map = engine::Resources::LoadJson("scenes/Map_1", &error, ".scene.json");
                if (!map) return false;
                static const std::set<std::string> kept{"GameManager", "Audio",  "Yard",
                                                        "Cameras",     "Forest", "HarvesterDock"};
                engine::Json roots = engine::Json::array();
                for (auto& o : (*map)["objects"])
                    if (kept.count(o.value("name", std::string()))) roots.push_back(o);
                // The loader's guidance names the mill's and the office's spots, left out here.
                for (auto& o : roots)
                    if (o.value("name", std::string()) == "Yard") o.erase("overrides");
                engine::LoadContext ctx;
                ctx.file = "Map_1 (part)";
                std::vector<engine::GameObject*> built;
                if (!engine::BuildObjects(roots, nullptr, ctx, built)) {
                    error = ctx.error;
                    return false;
                }
                return true;
            });
            ASSERT_TRUE(engine->LoadScene("Map_1Part"));
        }
        Step();
        loader = engine->FindObjectOfType<VehicleEngine::VehicleLoader>();
        dock = VehicleChangerPoint::Instance();
        ASSERT_TRUE(loader && dock);
        harvester = dock->VehicleHarvester();
        ASSERT_TRUE(harvester);
        Run(2.5f);  // the transition lifts and the day starts
        // The very first level task keeps the player out of the dock; this run is past it.
        if (auto* tasks = TaskSystem::LevelTaskManager::Instance()) engine->DestroyImmediate(tasks);
    }
    VehiclePawn* Pawn() { return PlayerController::Instance()->Pawn(); }
    engine::VirtualCamera* Shown() {
        for (auto* v : CameraController::Instance()->Cameras())
            if (v->priority == CameraController::kShownPriority) return v;
        return nullptr;
    }
    // Steers the loader with the joystick axis until it is within `radius` of the point.
    bool DriveTo(engine::Vector3 to, float radius, float maxSeconds) {
        for (int i = 0; i < static_cast<int>(maxSeconds / kDt); ++i) {
            engine::Vector3 d = to - loader->transform()->position();
            d.y = 0;
            if (glm::length(d) < radius) break;
            d = glm::normalize(d);
            engine->input().SetAxis("Joystick", {d.x, d.z});
            Step();
        }
        engine->input().ClearAxis("Joystick");
        Step();
        engine::Vector3 d = to - loader->transform()->position();
        d.y = 0;
        return glm::length(d) < radius + 0.5f;
    }
};

void Play(HarvesterMapTest& t);

TEST_F(HarvesterMapTest, DockCutATreeAndReturnByTheBackButton) {
    LoadMap();
    if (HasFatalFailure()) return;
    // The machines' first-drive popups hold the loader until closed; this test is about the dock.
    if (auto* tutorial = TutorialManager::Instance()) engine->DestroyImmediate(tutorial);
    Play(*this);
}

TEST_F(HarvesterMapTest, TheYardForestAndDockAloneDockCutAndReturn) {
    LoadMap(false);
    if (HasFatalFailure()) return;
    Play(*this);
}

void Play(HarvesterMapTest& t) {
    auto* engine = t.engine.get();
    auto* harvester = t.harvester;
    auto* dock = t.dock;
    auto* loader = t.loader;
    auto Pawn = [&] { return t.Pawn(); };
    auto Shown = [&] { return t.Shown(); };
    auto Run = [&](float s) { t.Run(s); };
    auto Step = [&] { t.Step(); };
    auto DriveTo = [&](engine::Vector3 to, float r, float m) { return t.DriveTo(to, r, m); };
    ASSERT_EQ(Pawn(), loader);
    ASSERT_TRUE(harvester->NotUsed());
    ForestManager* forests = ForestManager::Instance();
    ASSERT_TRUE(forests && forests->CurrentForest());
    TreeSystem::Forest* forest = forests->CurrentForest();
    // Past the first map's tutorial cuts, when the overlay offers the way back.
    forest->data->SetNumberOfCuts(HarvesterUI::kTutorialCuts);
    const int cutsBefore = forest->NumberOfCuts();

    // Drive into the dock and stand still: the zone fires and the harvester takes over.
    ASSERT_TRUE(DriveTo(dock->transform()->position(), 1.0f, 20.0f)) << "the dock is not reachable";
    Run(1.6f);
    EXPECT_TRUE(dock->used);
    EXPECT_EQ(Pawn(), harvester);
    ASSERT_TRUE(Shown());
    EXPECT_EQ(Shown()->gameObject()->name(), "FPVCamera");
    auto* cockpits = CockpitSystem::CockpitManager::Instance();
    ASSERT_TRUE(cockpits && cockpits->CurrentCockpit());
    EXPECT_TRUE(cockpits->CurrentCockpit()->gameObject()->activeSelf());
    Run(1.2f);  // 0.5 s wait, 0.5 s drive in
    ASSERT_FALSE(harvester->NotUsed()) << "the harvester did not reach the tree area";
    TreeSystem::TreeArea* area = forest->GetTreeArea(false);
    ASSERT_TRUE(area);
    EXPECT_NEAR(harvester->transform()->localPosition().z, area->zAxis, 1e-3f);

    // Work the saw sideways through the trunk in front of it.
    TreeSystem::TreeController* felled = nullptr;
    float dir = 0.12f;
    for (int i = 0; i < 60 * 12 && !felled; ++i) {
        const float yaw = harvester->transform()->eulerAngles().y;
        const float y = yaw > 180 ? yaw - 360 : yaw;
        if (y > 20) dir = -0.12f;
        if (y < -20) dir = 0.12f;
        engine->input().SetAxis("Joystick", {dir, 0.0f});
        Step();
        for (auto& t : area->Trees)
            if (t && t->Completed) felled = t.Get();
    }
    engine->input().ClearAxis("Joystick");
    ASSERT_TRUE(felled) << "no tree fell";
    EXPECT_EQ(forest->NumberOfCuts(), cutsBefore + 1);
    Run(1.2f);  // the fall, then the log comes loose
    ASSERT_TRUE(felled->normalVisual && felled->normalVisual->currentLog);
    EXPECT_TRUE(felled->normalVisual->currentLog->IsReleased());

    // The overlay's back button drives the harvester out and hands the loader back (the map
    // part without the HUD has no overlay: the dock's own cancel stands in).
    if (HarvesterUI::Instance()) {
        auto* back = engine::GameObject::Find(kBack);
        ASSERT_TRUE(back && back->activeInHierarchy());
        auto* button = back->GetComponent<engine::Button>();
        ASSERT_TRUE(button);
        button->Press();
    } else {
        dock->Cancel();
    }
    Step();
    EXPECT_FALSE(dock->used);
    EXPECT_EQ(Pawn(), loader);
    Run(1.0f);
    EXPECT_TRUE(harvester->NotUsed());
    EXPECT_FALSE(harvester->IsMoving());
    EXPECT_NEAR(harvester->transform()->localPosition().z, VehicleEngine::VehicleHarvester::kParkZ, 1e-3f);
    EXPECT_FALSE(cockpits->CurrentCockpit()->gameObject()->activeSelf());
    ASSERT_TRUE(Shown());
    EXPECT_EQ(Shown()->gameObject()->name(), CameraController::kFollowCamera);
}

}  // namespace
