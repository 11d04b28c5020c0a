// Map_1's forest as shipped: the day's forest stands beside the yard with its rows of trees,
// and a felled log lies ready for the loader.
#include "WorldFixture.h"
#include "engine/core/Serialization.h"
#include "game/progression/tasks/LevelTaskManager.h"
#include "game/world/forest/ForestManager.h"
#include "game/world/forest/LogsPickController.h"
#include "game/world/forest/TreeArea.h"
#include "game/world/forest/TreeController.h"
#include "game/world/vehicles/VehicleLoader.h"

struct ForestContentTest : WorldFixture {
    void LoadMap() {
        engine::InstallContentSceneSource(*engine);
        engine->SetBuildList({"Map_1"});
        ASSERT_TRUE(engine->LoadScene("Map_1"));
        Run(0.5f);
    }
};

TEST_F(ForestContentTest, TheDaysForestStandsAndItsFelledLogReachesTheLoader) {
    LoadMap();
    ForestManager* manager = ForestManager::Instance();
    ASSERT_TRUE(manager);
    EXPECT_EQ(manager->forests.size(), 3u);
    TreeSystem::Forest* forest = manager->CurrentForest();
    ASSERT_TRUE(forest);
    EXPECT_EQ(forest->day, ForestManager::TempDay());
    for (auto& other : manager->forests) EXPECT_EQ(other->gameObject()->activeSelf(), other.Get() == forest);
    TreeSystem::TreeArea* front = forest->GetTreeArea(false);
    ASSERT_TRUE(front);
    ASSERT_EQ(front->Trees.size(), 5u);
    EXPECT_EQ(front->GenerateCount(), 2);
    TreeSystem::TreeController* tree = front->Trees[2].Get();
    ASSERT_TRUE(tree && tree->IsUsed());
    tree->Enter(nullptr, 0.0f, {}, true);
    Run(1.3f);
    ASSERT_EQ(forest->LogsInForest().size(), 1u);
    Resource* log = forest->LogsInForest()[0].Get();
    ASSERT_TRUE(log && log->IsReleased());
    // The driving lesson lets the loader pass over logs; past it, the log is picked up.
    if (auto* tasks = TaskSystem::LevelTaskManager::Instance(); tasks && tasks->IsCurrent(1, 0)) return;
    auto* loader = engine->FindObjectOfType<VehicleEngine::VehicleLoader>();
    ASSERT_TRUE(loader);
    const engine::Vector3 at = log->transform()->position();
    loader->transform()->SetPosition(engine::Vector3(at.x, 0, at.z - 3));
    engine->input().SetAxis("Joystick", {0, 1});
    Run(1.5f);
    engine->input().ClearAxis("Joystick");
    EXPECT_TRUE(log->IsCollected());
    EXPECT_EQ(forest->CuttedLogsInForestCount(), 0);
}

TEST_F(ForestContentTest, TheLogPilesBesideTheForestAreTakenByTheLoader) {
    // Each pile with an empty loader (one pile's load fills it), on a freshly loaded map.
    for (const std::string name : {"LogPile", "CantPile"}) {
        SCOPED_TRACE(name);
        LoadMap();
        auto piles = engine->FindObjectsOfType<LogsPickController>();
        ASSERT_EQ(piles.size(), 2u);
        LogsPickController* pile = nullptr;
        for (LogsPickController* p : piles)
            if (p->gameObject()->name() == name) pile = p;
        ASSERT_TRUE(pile);
        // Past the driving lesson, in which the loader passes over wood.
        if (auto* tasks = TaskSystem::LevelTaskManager::Instance(); tasks && tasks->IsCurrent(1, 0)) {
            tasks->NextTask();
            Step();
            ASSERT_FALSE(tasks->IsCurrent(1, 0));
        }
        auto* loader = engine->FindObjectOfType<VehicleEngine::VehicleLoader>();
        ASSERT_TRUE(loader);
        ASSERT_FALSE(pile->logs.empty());
        Resource* piece = pile->logs[0].Get();
        ASSERT_TRUE(piece && piece->IsReleased());
        const engine::Vector3 at = piece->transform()->position();
        // Inside the yard's fence, so the loader can drive there.
        EXPECT_LT(std::abs(at.x), 38.0f);
        EXPECT_LT(at.z, 38.0f);
        loader->transform()->SetPosition(engine::Vector3(at.x, 0, at.z - 3));
        engine->input().SetAxis("Joystick", {0, 1});
        Run(1.5f);
        engine->input().ClearAxis("Joystick");
        EXPECT_TRUE(piece->IsCollected());
    }
}

// Every tree template keeps the renderers of its two whole-tree models at hand once they show,
// and the trees standing in the day's forest carry them as spawned.
TEST_F(ForestContentTest, TreeModelsKeepTheirOwnMeshRenderer) {
    LoadMap();
    auto check = [](engine::GameObject* tree, const std::string& what) {
        ASSERT_TRUE(tree) << what;
        auto meshes = tree->GetComponentsInChildren<TreeSystem::TreeMesh>(true);
        ASSERT_EQ(meshes.size(), 2u) << what << ": the whole tree and its top";
        for (TreeSystem::TreeMesh* m : meshes) {
            m->gameObject()->SetActive(true);  // the top shows only once the tree falls: it wakes then
            EXPECT_TRUE(m->mesh.Get()) << what;
            EXPECT_EQ(m->mesh.Get(), m->gameObject()->GetComponent<engine::MeshRenderer>()) << what;
        }
    };
    std::vector<std::string> templates = {"Prefabs/Trees/STree"};
    for (const char* folder : {"Common", "Rare", "Map_2/Common", "Map_3/Common", "Map_4/Common"})
        for (int level = 1; level <= 4; ++level)
            templates.push_back(std::string("Prefabs/Trees/") + folder + "/Tree_" + std::to_string(level));
    for (const std::string& path : templates) check(engine::Instantiate(std::string_view(path)), path);
    TreeSystem::Forest* forest = ForestManager::Instance()->CurrentForest();
    ASSERT_TRUE(forest);
    TreeSystem::TreeArea* front = forest->GetTreeArea(false);
    ASSERT_TRUE(front && !front->Trees.empty());
    for (auto& tree : front->Trees) check(tree->gameObject(), "a standing tree");
}
