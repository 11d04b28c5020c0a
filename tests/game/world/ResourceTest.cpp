// Wood pieces: their prefabs, the collect refusal, moves between piles and the register.
#include "WorldFixture.h"
#include "game/mill/economy/InventoryManager.h"
#include "game/progression/tasks/LevelTaskManager.h"

using ResourceTest = WorldFixture;

TEST_F(ResourceTest, EveryTypeAndTierHasItsPrefabAndRow) {
    // The number is the size in stack units: a plank takes 1 and the other three kinds take 2, so
    // two planks fill the room of one log.
    const std::vector<std::tuple<std::string, ResourceType, int>> kinds = {
        {"Log", ResourceType::LOG, 2},
        {"Debarked_Log", ResourceType::DEBARKED_LOG, 2},
        {"Cant", ResourceType::CANT, 2},
        {"Plank", ResourceType::PLANK, 1}};
    for (const std::string tier : {"Common", "Rare"})
        for (auto& [name, type, size] : kinds) {
            // The piece is asked for unreleased at the origin; only its prefab data is read here.
            Resource* piece = Piece(name, {0, 0, 0}, false, tier);
            ASSERT_TRUE(piece) << tier << "/" << name;
            EXPECT_EQ(piece->Type(), type);
            EXPECT_EQ(piece->Tier(), tier == "Rare" ? ResourceTier::RARE : ResourceTier::COMMON);
            EXPECT_EQ(piece->Size(), size);
            EXPECT_EQ(piece->MoneyAmount(),
                      Config().GetResourceStats(piece->Type(), piece->Tier()).MoneyAmount);
            // The comparison above would also pass if piece and table both said 0, so the amount
            // has to be positive as well.
            EXPECT_GT(piece->MoneyAmount(), 0);
            ASSERT_TRUE(piece->meshRenderer);
            // The glow needs a material of its own after the ordinary ones, because the hint is
            // read from the last index.
            EXPECT_GT(piece->meshRenderer->materialCount(), 1);  // the last one glows
            ASSERT_TRUE(piece->_collider);
            // A trigger reports an overlap without physically blocking whatever drives into the
            // piece.
            EXPECT_TRUE(piece->_collider->isTrigger);
            EXPECT_TRUE(piece->gameObject()->CompareTag("Resource"));
        }
}

// The first row is the one accepted state. Each other row changes a single flag from it, so a
// failing row names the condition that was missed.
TEST_F(ResourceTest, OnlyAReleasedLoosePieceCanBeCollected) {
    struct Case {
        bool released, collected, dropped, accepted;
    };
    const std::vector<Case> cases = {{true, false, false, true},
                                     {false, false, false, false},
                                     {true, true, false, false},
                                     {true, false, true, false}};
    auto* parent = engine::GameObject::Create("Parent")->transform();
    for (const Case& c : cases) {
        Resource* piece = Piece("Log", {0, 0, 0}, c.released);
        piece->SetCollected(c.collected);
        // SetDropped takes no value, so it is called only for the row that needs it.
        if (c.dropped) piece->SetDropped();
        int raised = 0;
        piece->OnCollected.Subscribe(piece, [&](Resource*, VehicleType) { ++raised; });
        // The return value, the event and the parent must all tell the same story: a refused piece
        // raises nothing and is not moved under the new parent.
        EXPECT_EQ(piece->Collect({0, 1, 0}, {0, 0, 90}, parent, VehicleType::Loader, true), c.accepted);
        EXPECT_EQ(raised, c.accepted ? 1 : 0);
        EXPECT_EQ(piece->transform()->parent() == parent, c.accepted);
        // The parking form has the same refusal.
        piece->OnReset();
        // Holds for the accepted row too, where Collect had just marked the piece as collected.
        EXPECT_FALSE(piece->IsCollected());
        EXPECT_EQ(piece->IsReleased(), c.released);  // a reset keeps the release
    }
}

TEST_F(ResourceTest, APieceJumpsFromAnOutputPileToAVehicleAndFreesItsSlot) {
    auto* pileGo = engine::GameObject::Create("Output");
    auto* pile = pileGo->AddComponent<StackController>();
    pile->pointAmount = 2;
    pile->maxHeight = 2;
    pile->pointSize = 2;
    pile->Layout();
    auto* truck = engine::GameObject::Create("Truck");
    truck->transform()->SetPosition({10, 0, 0});

    Resource* piece = Piece("Cant");
    auto slot = pile->GetPoint(piece->Size(), false);
    // Stack sends the piece to the slot and SetSpawnPoint makes the piece remember it. Collect
    // relies on that link to free the slot later.
    piece->Stack(slot, pileGo->transform(), false);
    piece->SetSpawnPoint(slot);
    EXPECT_FALSE(slot->IsEmpty);
    Run(0.3f);
    // The slot's position is relative to its pile. The pile stands at the origin, so it can be
    // compared with a world position.
    ExpectNear(piece->transform()->position(), slot->Position);

    ASSERT_TRUE(piece->Collect({0, 2, 0}, {0, 0, 90}, truck->transform(), VehicleType::Forklift, true));
    // The slot is free as soon as Collect returns, before the piece has flown anywhere, so another
    // piece can take it at once.
    EXPECT_TRUE(slot->IsEmpty);
    // The pile and this test still hold the slot, so an expired link means that the piece let go
    // of it, not that the slot was destroyed.
    EXPECT_TRUE(piece->spawnPoint.expired());
    Run(0.5f);
    // The target is local to the truck: the truck at (10, 0, 0) plus (0, 2, 0) gives (10, 2, 0).
    ExpectNear(piece->transform()->position(), {10, 2, 0});
    EXPECT_TRUE(piece->IsCollected());
    // The piece now counts as collected, so a second vehicle request is turned down.
    EXPECT_FALSE(piece->Collect({0, 2, 0}, {0, 0, 90}, truck->transform(), VehicleType::Forklift, true));
}

TEST_F(ResourceTest, UseAndSellConsumeAtOnceAndLandLater) {
    auto* target = engine::GameObject::Create("Machine")->transform();
    target->SetPosition({0, 1, 5});
    Resource* used = Piece("Log");
    int started = 0, landed = 0, completed = 0;
    used->OnCompleted.Subscribe(used, [&](Resource*) { ++completed; });
    // This first call is made on a piece nobody has collected and must run none of the callbacks.
    used->Use(
        target, [&](Resource*) { ++landed; }, [&](Resource*) { ++started; });
    EXPECT_EQ(started + landed + completed, 0);  // not collected: nothing
    used->SetCollected(true);
    used->Use(
        target, [&](Resource*) { ++landed; }, [&](Resource*) { ++started; });
    // Start and completion are reported inside the call itself; only the landing waits for the
    // flight.
    EXPECT_EQ(started, 1);
    EXPECT_EQ(completed, 1);
    EXPECT_EQ(landed, 0);
    EXPECT_TRUE(used->IsCompleted());
    Run(0.5f);
    EXPECT_EQ(landed, 1);
    ExpectNear(used->transform()->position(), {0, 1, 5});

    Resource* sold = Piece("Plank");
    int money = 0;
    // The plank was never marked as collected, and with these arguments the sale still goes
    // through, unlike Use above.
    sold->Sell(
        target, [&](Resource*, int amount) { money += amount; }, true, nullptr);
    EXPECT_TRUE(sold->IsCompleted());
    // The piece is already completed, but its money is handed over only when it lands.
    EXPECT_EQ(money, 0);
    Run(0.5f);
    EXPECT_EQ(money, sold->MoneyAmount());

    // A missing target is refused without a crash.
    engine::LogCapture log;
    Resource* lost = Piece("Log");
    // Marked as collected so that the missing target is the only reason left for Use to refuse.
    lost->SetCollected(true);
    lost->Use(nullptr, nullptr, nullptr);
    lost->Sell(nullptr, nullptr, true, nullptr);
    EXPECT_FALSE(lost->IsCompleted());
}

TEST_F(ResourceTest, PiecesRegisterAFractionOfASecondAfterSpawnAndLeaveWhenDespawned) {
    // The inventory is created by the restart's setup function, so it exists before any piece is
    // spawned.
    Restart(
        [] { engine::GameObject::Create("Inventory")->AddComponent<InventorySystem::InventoryManager>(); });
    auto* inventory = InventorySystem::InventoryManager::Instance();
    ASSERT_TRUE(inventory);
    int changed = 0;
    inventory->OnChanged.Subscribe(inventory, [&] { ++changed; });
    Resource* a = Piece("Log");
    Resource* quick = Piece("Log");
    Step();
    EXPECT_EQ(inventory->LogCount, 0);
    engine::Pool::Despawn(quick->gameObject());  // gone before it registered: never counted
    // Long enough for both delays to run out; only the piece that is still in the scene may be
    // counted.
    Run(0.4f);
    EXPECT_EQ(inventory->LogCount, 1);
    EXPECT_TRUE(inventory->Contains(a));
    engine::Pool::Despawn(a->gameObject());
    // Leaving needs no delay: the count drops within the Despawn call.
    EXPECT_EQ(inventory->LogCount, 0);
    // Only the registration has raised the event so far; neither despawn added to it.
    EXPECT_EQ(changed, 1);
    Resource* again = Piece("Log");  // the same pooled instance comes back
    Run(0.4f);
    // Equal pointers prove the reuse, so the delayed registration has to start afresh on an object
    // that already went through it once.
    EXPECT_EQ(again, a);
    EXPECT_EQ(inventory->LogCount, 1);
    EXPECT_EQ(changed, 2);  // the register was clear, now it is not
    // 9 is not a known type. It reads as the largest int rather than 0, so it cannot be mistaken
    // for a resource that has run out.
    EXPECT_EQ(inventory->GetResourceCount(static_cast<ResourceType>(9)), std::numeric_limits<int>::max());
}

TEST_F(ResourceTest, TheHintedPieceGlowsDuringItsLevelTask) {
    Restart([] { engine::GameObject::Create("Tasks")->AddComponent<TaskSystem::LevelTaskManager>(); });
    auto* tasks = TaskSystem::LevelTaskManager::Instance();
    Resource* log = Piece("Log");
    Resource* plank = Piece("Plank");
    // Reads the opacity of the last material, the one that glows; 0 means no hint is visible.
    auto alpha = [](Resource* r) {
        return r->meshRenderer->GetMaterialColor(r->meshRenderer->materialCount() - 1).a;
    };
    tasks->SetCurrentTask(1, 1, std::make_shared<LevelTaskStats>());
    Run(0.7f);
    // Only a lower limit is checked, so the test does not depend on the exact strength of the glow
    // at 0.7 s.
    EXPECT_GT(alpha(log), 0.2f);
    EXPECT_EQ(alpha(plank), 0.0f);
    tasks->OnLevelTaskCompleted.Raise();
    // No step lies between the event and this check, so the glow must be switched off by the event
    // handler itself.
    EXPECT_EQ(alpha(log), 0.0f);
    tasks->SetCurrentTask(2, 1, std::make_shared<LevelTaskStats>());  // another chapter: no hint
    Run(0.7f);
    EXPECT_EQ(alpha(log), 0.0f);
}
