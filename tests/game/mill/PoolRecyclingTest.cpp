// Pieces go back to the pool when used and come out again at the next spawn: a recycled piece
// must be as new, or the loader refuses it (a used piece keeps its completed flag).
#include <set>

#include "MillFixture.h"
#include "engine/physics/CharacterController.h"

using MachineSystem::Machine;
using MillPoolTest = MillFixture;

namespace {
// Drops the loader's load into the machine and waits for one output on its stack.
Resource* Work(MillFixture& f, Machine* m, LoaderRig& rig) {
    m->vehicle = rig.loader;
    m->Drop();
    for (int i = 0; i < 60 * 10 && m->ResourceCount() == 0; ++i) f.Step();
    f.Run(1.0f);  // out of the machine and onto its output stack
    m->vehicle = {};
    m->dropping = false;
    return m->ResourceCount() == 1 ? m->resources.front().Get() : nullptr;
}
}  // namespace

TEST_F(MillPoolTest, ARecycledPieceIsTakenByTheLoaderEveryRound) {
    auto* debarker = Spawn<Machine>("Prefabs/Mill/Debarker");
    auto* canting = Spawn<Machine>("Prefabs/Mill/Canting");
    SellPoint* sell = Spawn<SellPoint>("Prefabs/Mill/SellPoint");
    ASSERT_TRUE(debarker && canting && sell);
    LoaderRig rig = LoaderRig::Build(*this, 6, 0, false);
    auto* body = rig.loader->GetComponent<engine::CharacterController>();
    std::set<engine::GameObject*> seen;
    int recycled = 0;
    constexpr int kRounds = 10;
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        // A log worked into a debarked log, which the canting machine uses up: both go back to
        // the pool, and the next round's spawns hand them out again.
        Load(rig, ResourceType::LOG, {ResourceTier::COMMON});
        Resource* debarked = Work(*this, debarker, rig);
        ASSERT_TRUE(debarked);
        if (!seen.insert(debarked->gameObject()).second) ++recycled;
        ASSERT_TRUE(rig.loader->Collect(debarked, false));
        Run(0.5f);
        Resource* cant = Work(*this, canting, rig);
        ASSERT_TRUE(cant);
        ASSERT_TRUE(rig.loader->Collect(cant, false));
        Run(0.5f);
        sell->OnTriggerEnter(body);
        Run(1.5f);
        sell->OnTriggerExit(body);
        EXPECT_TRUE(rig.loader->CantsIsEmpty());
    }
    EXPECT_GT(recycled, kRounds / 2);
}
