// The register of loose wood, its HUD counters and the warehouse on Map_1.
#include <climits>

#include "engine/core/Pool.h"
#include "game/mill/economy/InventoryManager.h"
#include "game/mill/orders/WarehouseController.h"
#include "game/world/items/Resource.h"
#include "tests/game/progression/ProgressionFixture.h"

using namespace engine;
using InventorySystem::InventoryManager;

namespace {

// Spawns wood from the pool or stores it as a reward on a running map, advances game time with
// Step, then compares counts, positions and saved data. The register and the warehouse are fetched
// through their singletons at each call, so a test can go on using the helpers after Restart.
// Tests of the register have to step past its listing delay before they read a count. Tests of the
// warehouse take Stored as a snapshot in list order, and their expectations about slots and types
// depend on that order.
struct WarehouseTest : ProgressionFixture {
    InventoryManager* Register() { return InventoryManager::Instance(); }
    WarehouseController* Warehouse() { return WarehouseController::Instance(); }
    Resource* SpawnPiece(const char* path) {
        GameObject* go = Pool::Spawn(path, {30, 0, 30}, math::Identity());
        return go ? go->GetComponent<Resource>() : nullptr;
    }
    std::vector<Resource*> Stored() {
        std::vector<Resource*> out;
        for (auto& r : Warehouse()->Resources()) out.push_back(r.Get());
        return out;
    }
};

TEST_F(WarehouseTest, RegisterListsPiecesAfterTheirDelayAndReportsEmptyTypes) {
    ASSERT_TRUE(Register());
    // A value outside the enum answers INT_MAX instead of 0, so it can't pass for a type that has
    // run out.
    EXPECT_EQ(Register()->GetResourceCount(static_cast<ResourceType>(99)), INT_MAX);

    // Returned to the pool within 0.3 s: never listed.
    Resource* quick = SpawnPiece("Prefabs/Item/Common/Plank");
    ASSERT_TRUE(quick);
    const int planks = Register()->PlankCount;
    Step(0.1f);
    Pool::Despawn(quick->gameObject());
    // The piece went back at 0.1 s, and this step runs well past 0.3 s, so a listing still pending
    // for it would show up in the count.
    Step(0.5f);
    EXPECT_EQ(Register()->PlankCount, planks);
    EXPECT_FALSE(Register()->Contains(quick));

    // The last type with a count of 0 wins. If there is none, CANT remains from the initialisation
    // and the assertion below stops the test.
    ResourceType empty = ResourceType::CANT;
    for (ResourceType t : {ResourceType::CANT, ResourceType::PLANK, ResourceType::DEBARKED_LOG, ResourceType::LOG})
        if (Register()->GetResourceCount(t) == 0) empty = t;
    ASSERT_EQ(Register()->GetResourceCount(empty), 0) << "Map_1 starts with some type unstocked";
    const std::string path = std::string("Prefabs/Item/Common/") + EnumName(empty);
    int changed = 0;
    auto sub = Register()->OnChanged.Subscribe([&] { ++changed; });
    Resource* a = SpawnPiece(path.c_str());
    Resource* b = SpawnPiece(path.c_str());
    Step(0.4f);
    EXPECT_EQ(Register()->GetResourceCount(empty), 2);
    EXPECT_EQ(Register()->GetResource(empty), a) << "the first registered piece";
    Register()->AddResource(a);  // listed once only
    EXPECT_EQ(Register()->GetResourceCount(empty), 2);
    Pool::Despawn(a->gameObject());
    Pool::Despawn(b->gameObject());
    Step(kDt);
    EXPECT_EQ(Register()->GetResourceCount(empty), 0);
    // One raise in total for two registrations, a repeated AddResource and two despawns: the count
    // went 0, 2, 0 and only the return to 0 notified.
    EXPECT_EQ(changed, 1) << "raised when the count hits 0";
    EXPECT_TRUE(Register()->isClear());
    EXPECT_EQ(Register()->GetResource(empty), nullptr);
    // The new piece is deliberately of another type: the emptied type stays at 0, and the clear
    // state ends all the same.
    Resource* other = SpawnPiece(empty == ResourceType::LOG ? "Prefabs/Item/Common/Plank" : "Prefabs/Item/Common/Log");
    ASSERT_TRUE(other);
    Step(0.4f);
    EXPECT_EQ(changed, 2) << "and again at the next registration of any type";
    EXPECT_FALSE(Register()->isClear());
}

TEST_F(WarehouseTest, HudCounterPopsUpWithTheFirstPieceAndShrinksAwayAtZero) {
    InventorySystem::UI::InventoryResourcePanel* panel = nullptr;
    // Inactive objects are searched too, because the panel is switched off while its count is 0.
    for (auto* p : engine->FindObjectsOfType<InventorySystem::UI::InventoryResourcePanel>(true))
        if (p->resourceType == ResourceType::DEBARKED_LOG) panel = p;
    ASSERT_TRUE(panel);
    ASSERT_EQ(Register()->DebarkedLogCount, 0);
    EXPECT_FALSE(panel->gameObject()->activeSelf());
    Resource* piece = SpawnPiece("Prefabs/Item/Common/Debarked_Log");
    // Long enough for the listing delay of 0.3 s and for the panel to appear after it.
    Step(0.7f);
    EXPECT_TRUE(panel->gameObject()->activeSelf());
    ASSERT_TRUE(panel->amountText);
    EXPECT_EQ(panel->amountText->text, "1");
    Pool::Despawn(piece->gameObject());
    Step(0.4f);
    EXPECT_FALSE(panel->gameObject()->activeSelf());
}

TEST_F(WarehouseTest, RewardFillsOnlyTheRoomLeftAndPiecesLieAtTheirOffsets) {
    ASSERT_TRUE(Warehouse());
    StackController* stack = Warehouse()->_stackController.Get();
    ASSERT_TRUE(stack);
    Warehouse()->AddResource(ResourceType::CANT, 2, false);
    Warehouse()->AddResource(ResourceType::PLANK, 2, false);
    Step(0.4f);
    auto pieces = Stored();
    ASSERT_EQ(pieces.size(), 4u);
    const Vector3 p0 = stack->points[0]->Position, p1 = stack->points[1]->Position;
    // Two cants share the first point and two planks the second. Each pair is spread along x by
    // offsets of its type, -0.1 and 0.1 for cants, -0.1 and 0.15 for planks, while z is that of
    // the point.
    struct Case {
        size_t piece;
        Vector3 at;
    } cases[] = {{0, p0 + Vector3(-0.1f, 0, 0)}, {1, p0 + Vector3(0.1f, 0, 0)},
                 {2, p1 + Vector3(-0.1f, 0, 0)}, {3, p1 + Vector3(0.15f, 0, 0)}};
    for (const Case& c : cases) {
        const Vector3 got = pieces[c.piece]->transform()->localPosition();
        EXPECT_NEAR(got.x, c.at.x, 1e-3f) << "piece " << c.piece;
        EXPECT_NEAR(got.z, c.at.z, 1e-3f) << "piece " << c.piece;
    }

    // Logs go in one at a time until room for exactly 3 planks is left, so that the 10 offered
    // next must be cut to 3. The limit of 100 ends the loop if the stack stops taking logs.
    for (int logs = 0; stack->AmountRemaning() > 3 && logs < 100; ++logs) Warehouse()->AddResource(ResourceType::LOG, 1, false);
    ASSERT_EQ(stack->AmountRemaning(), 3);
    const int planks = Warehouse()->Data()->PlankCount();
    Warehouse()->AddResource(ResourceType::PLANK, 10, false);
    EXPECT_EQ(Warehouse()->Data()->PlankCount(), planks + 3) << "only what fits is stored and counted";
    for (int i = 0; stack->AmountRemaning() > 0 && i < 100; ++i) Warehouse()->AddResource(ResourceType::PLANK, 1, false);
    const size_t stored = Stored().size();
    const int savedLogs = Warehouse()->Data()->LogCount();
    Warehouse()->AddResource(ResourceType::LOG, 5, false);
    EXPECT_EQ(Stored().size(), stored) << "a full warehouse takes nothing";
    EXPECT_EQ(Warehouse()->Data()->LogCount(), savedLogs);
}

TEST_F(WarehouseTest, SavedStockIsRebuiltInTypeOrderAndLeavesWithEachPickup) {
    ASSERT_TRUE(Warehouse());
    // Only the saved counts are set here, no pieces are made, so the 6 pieces found after Restart
    // must come from the data. Cants are set first, yet logs are expected at indices 0 to 3.
    Warehouse()->Data()->SetCantCount(2);
    Warehouse()->Data()->SetLogCount(4);
    DataManager::Instance()->SaveData();
    Restart();
    ASSERT_TRUE(Warehouse());
    Step(0.4f);
    auto pieces = Stored();
    ASSERT_EQ(pieces.size(), 6u);
    for (size_t i = 0; i < pieces.size(); ++i)
        EXPECT_EQ(pieces[i]->Type(), i < 4 ? ResourceType::LOG : ResourceType::CANT) << i;
    EXPECT_EQ(Warehouse()->Data()->LogCount(), 4) << "loading does not count twice";

    Transform* cab = engine->FindObjectOfType<PlayerStats>(true)->transform();  // any parent will do
    ASSERT_TRUE(pieces[0]->Collect({0, 0, 0}, {0, 0, 0}, cab, VehicleType::Loader, false));
    EXPECT_EQ(Warehouse()->Data()->LogCount(), 3);
    EXPECT_EQ(Stored().size(), 5u);
    pieces[4]->OnAddedToOrder.Raise(pieces[4]);
    EXPECT_EQ(Warehouse()->Data()->CantCount(), 1);
    pieces[4]->OnAddedToOrder.Raise(pieces[4]);  // already gone: counted once
    EXPECT_EQ(Warehouse()->Data()->CantCount(), 1);
    // The list in pieces predates the pickup, so index 1 is the first log still stored. It belongs
    // exactly on the first point, as a log has no sideways offset there.
    Step(0.5f);  // re-packed: the remaining logs fill the first points again
    StackController* stack = Warehouse()->_stackController.Get();
    EXPECT_NEAR(pieces[1]->transform()->localPosition().z, stack->points[0]->Position.z, 1e-3f);
    EXPECT_NEAR(pieces[1]->transform()->localPosition().x, stack->points[0]->Position.x, 1e-3f);
}

}  // namespace
