// Mill machines: the queue order, one output per input of the input's tier, the register,
// pick-up bookkeeping, refusal at a full input, waiting outputs and restore.
#include "MillFixture.h"

using MachineSystem::Machine;
using MillMachineTest = MillFixture;

namespace {
constexpr auto C = ResourceTier::COMMON;
constexpr auto R = ResourceTier::RARE;
}  // namespace

TEST_F(MillMachineTest, WorksTheNewestInputFirstAndMakesOneOutputOfItsTierEach) {
    auto* m = Spawn<MachineSystem::DebarkerController>("Prefabs/Mill/Debarker");
    ASSERT_NE(m, nullptr);
    // The loader gets room for more pieces than it will carry, so nothing is turned away at
    // loading and the test sees just the machine's order.
    LoaderRig rig = LoaderRig::Build(*this, 6, 0, false);
    // Collected A, B, C: dropped C, B, A. C lands first and is worked at once; A, the newest
    // of the two waiting, goes before B.
    Load(rig, ResourceType::LOG, {C, R, C});
    m->vehicle = rig.loader;
    m->Drop();
    std::vector<ResourceTier> made;
    // The loop gives up after 1200 steps, about 20 seconds at 60 steps a second, so a machine that
    // stalls fails the size check below instead of hanging the test.
    for (int i = 0; i < 60 * 20 && made.size() < 3; ++i) {
        Step();
        made = Tiers(m->resources);
    }
    ASSERT_EQ(made.size(), 3u);
    // Loaded as C, R, C and dropped from the end: the last C is worked at once, then the first C,
    // and the R that landed between them goes last. Working the oldest input first would give C,
    // R, C instead.
    EXPECT_EQ(made, (std::vector<ResourceTier>{C, C, R}));
    // The loop above can end in the very step that lists the third output, so the saved lists, the
    // register and Spawning are read a second later.
    Run(1.0f);
    for (auto& r : m->resources) EXPECT_EQ(r->Type(), ResourceType::DEBARKED_LOG);
    EXPECT_EQ(m->data->Resources(), (std::vector<ResourceTier>{C, C, R}));
    EXPECT_TRUE(m->data->Recipes().empty());
    // The count is kept apart from the saved recipe list, so both must come back to zero once the
    // inputs are used up.
    EXPECT_EQ(m->recipeCount, 0);
    EXPECT_EQ(m->ResourceCount(), 3);
    EXPECT_FALSE(m->Spawning());
    // The register counts every usable piece: no logs are left, three debarked logs are.
    EXPECT_EQ(Register()->GetResourceCount(ResourceType::LOG), 0);
    EXPECT_EQ(Register()->GetResourceCount(ResourceType::DEBARKED_LOG), 3);
}

TEST_F(MillMachineTest, ChainTurnsLogsIntoPlanksThatTheLoaderCollects) {
    // Each stage: the machine, its input and what one input yields.
    struct Stage {
        const char* prefab;
        ResourceType in, out;
        int perInput;
    };
    // The stages are not fed from one another. Each starts after a Reboot with one rare piece of
    // its own input loaded by hand, so a fault in one machine does not change what the next one is
    // given.
    for (Stage s : {Stage{"Prefabs/Mill/Debarker", ResourceType::LOG, ResourceType::DEBARKED_LOG, 1},
                    Stage{"Prefabs/Mill/Canting", ResourceType::DEBARKED_LOG, ResourceType::CANT, 1},
                    Stage{"Prefabs/Mill/Resaw", ResourceType::CANT, ResourceType::PLANK, 3}}) {
        SCOPED_TRACE(s.prefab);
        Reboot();
        auto* m = Spawn<Machine>(s.prefab);
        ASSERT_NE(m, nullptr);
        LoaderRig rig = LoaderRig::Build(*this, 6, 0, false);
        Load(rig, s.in, {R});
        m->vehicle = rig.loader;
        m->Drop();
        Run(8.0f);
        // One cant gives three planks, so the resaw must show 3 here and the other two machines 1.
        ASSERT_EQ(m->ResourceCount(), s.perInput);
        EXPECT_EQ(Register()->GetResourceCount(s.in), 0);
        EXPECT_EQ(Register()->GetResourceCount(s.out), s.perInput);
        Resource* out = m->resources.front().Get();
        EXPECT_EQ(out->Type(), s.out);
        EXPECT_EQ(out->Tier(), R);
        // Picked up: off the machine, still in its record until used.
        m->vehicle = {};
        // The drop is ended by hand, with the vehicle reference cleared too, before the same
        // loader collects from this machine.
        m->dropping = false;
        EXPECT_TRUE(rig.loader->Collect(out, false));
        EXPECT_EQ(m->ResourceCount(), s.perInput - 1);
        // At the resaw the two counts part here: after the pick-up the machine holds 2 planks
        // while its record still lists 3. The record falls to 2 when Clear reports the plank as
        // used.
        EXPECT_EQ(static_cast<int>(m->data->Resources().size()), s.perInput);
        out->Clear();  // used elsewhere
        EXPECT_EQ(static_cast<int>(m->data->Resources().size()), s.perInput - 1);
    }
}

TEST_F(MillMachineTest, AnOrderTakingAnOutputRemovesItFromTheRecordOnce) {
    auto* m = Spawn<Machine>("Prefabs/Mill/Debarker");
    Step();
    m->AddOutputs(2, true, {0, 0, 0});
    ASSERT_EQ(m->data->Resources().size(), 2u);
    Resource* piece = m->resources.front().Get();
    // An order takes the piece off the machine and out of the record in one go, 2 to 1 in both,
    // while a loader's pick-up leaves the record alone until Clear.
    piece->AddToOrder();
    EXPECT_EQ(m->ResourceCount(), 1);
    EXPECT_EQ(m->data->Resources().size(), 1u);
    piece->Clear();  // the order consumes it later
    // Clear normally ends a piece's record entry, but this entry has already gone with the order.
    // Removing by tier a second time would strike out the entry of the piece still on the machine
    // and leave 0.
    EXPECT_EQ(m->data->Resources().size(), 1u);
}

TEST_F(MillMachineTest, AFullInputStackRefusesTheDropAndThePieceStaysOnTheLoader) {
    auto* m = Spawn<Machine>("Prefabs/Mill/Debarker");
    Step();
    m->SetProductionSpeed(0);  // clamped: the machine is slow but keeps a finite time
    EXPECT_FLOAT_EQ(m->ProductionSpeed(), Machine::kMinProductionSpeed);
    // The capacity comes from the prefab's stack, so the test still overfills the input by two if
    // the stack layout changes.
    const int slots = m->inputStack->Capacity();
    LoaderRig rig = LoaderRig::Build(*this, slots + 2, 0, false);
    // The round brackets matter: they make slots + 2 copies of C, whereas braces could be read as
    // a list of elements.
    Load(rig, ResourceType::LOG, std::vector<ResourceTier>(slots + 2, C));
    m->vehicle = rig.loader;
    m->Drop();
    Run(3.0f);
    // At the minimum speed no input is used up within the three seconds, so the count stays at the
    // capacity and the two surplus pieces have nowhere to go.
    EXPECT_EQ(m->recipeCount, slots);
    EXPECT_EQ(static_cast<int>(m->data->Recipes().size()), slots);
    EXPECT_FALSE(rig.loader->LogsEmpty());
}

TEST_F(MillMachineTest, DropsDuringProductionLeaveNoInputSlotBooked) {
    auto* m = Spawn<Machine>("Prefabs/Mill/Debarker");
    Step();
    const int slots = m->inputStack->Capacity();
    const int total = slots + 3;  // more than fit at once: drops keep landing while inputs are used up
    // Outputs without room would stay waiting on the machine and the loop below would run to its
    // limit, so the output stack has to hold the whole load first.
    ASSERT_GE(m->outputStack->Capacity(), total);
    LoaderRig rig = LoaderRig::Build(*this, total, 0, false);
    Load(rig, ResourceType::LOG, std::vector<ResourceTier>(total, C));
    m->vehicle = rig.loader;
    m->Drop();
    // Waits for the last output and for the work to end, since bookings are checked on an idle
    // machine. The limit is 3600 steps, a minute at 60 steps a second.
    for (int i = 0; i < 60 * 60 && (m->ResourceCount() < total || m->Spawning()); ++i) Step();
    EXPECT_TRUE(rig.loader->LogsEmpty());
    EXPECT_EQ(m->ResourceCount(), total);
    EXPECT_TRUE(m->data->Recipes().empty());
    EXPECT_EQ(m->recipeCount, 0);
    // Sums the count of each input point. A drop that books a point without its release would
    // leave a positive rest here, even with no piece on the stack.
    int booked = 0;
    for (auto& p : m->inputStack->points) booked += p->Count;
    EXPECT_EQ(booked, 0) << "an empty input stack holds no bookings";
    // With nothing booked the stack offers its first point again; a leftover booking there could
    // push new pieces to a later one.
    EXPECT_EQ(m->inputStack->GetPoint(2, false), m->inputStack->points.front());
}

TEST_F(MillMachineTest, ProductionSpeedIsClampedToASmallPositiveMinimum) {
    auto* m = Spawn<Machine>("Prefabs/Mill/Debarker");
    // The production time is divided by the speed, so zero would give an endless time and a
    // negative speed a negative one. NaN compares false with every number, so a clamp can let it
    // through depending on how its comparison is written.
    for (float bad : {0.0f, -2.0f, std::numeric_limits<float>::quiet_NaN()}) {
        m->SetProductionSpeed(bad);
        EXPECT_FLOAT_EQ(m->ProductionSpeed(), Machine::kMinProductionSpeed) << bad;
    }
    m->SetProductionSpeed(2);
    // A normal speed passes unclamped: 1.6 s at speed 1 becomes 0.8 s at speed 2.
    EXPECT_NEAR(m->_productionTime(), 1.6f / 2, 1e-4f);
}

TEST_F(MillMachineTest, AnOutputWithoutRoomWaitsOnTheMachine) {
    auto* m = Spawn<Machine>("Prefabs/Mill/Debarker");
    Step();
    const int slots = m->outputStack->Capacity();
    // Fills the output stack to its last place, so the one rare input is worked but its output
    // cannot come out.
    m->AddOutputs(slots, true, {0, 0, 0});
    LoaderRig rig = LoaderRig::Build(*this, 4, 0, false);
    Load(rig, ResourceType::LOG, {R});
    m->vehicle = rig.loader;
    m->Drop();
    Run(4.0f);
    EXPECT_TRUE(m->OutputWaiting());
    EXPECT_EQ(m->ResourceCount(), slots);
    // The input stays in the saved list while its output is held, so a save made now still
    // accounts for the piece.
    EXPECT_EQ(m->data->Recipes().size(), 1u);
    // Room again: the held output comes out.
    m->vehicle = {};
    m->dropping = false;
    ASSERT_TRUE(rig.loader->Collect(m->resources.front().Get(), false));
    Run(1.5f);
    EXPECT_FALSE(m->OutputWaiting());
    EXPECT_TRUE(m->data->Recipes().empty());
    // The held output joins at the end of the list and keeps the rare tier of the input it was
    // made from.
    EXPECT_EQ(m->resources.back()->Tier(), R);
}

TEST_F(MillMachineTest, SavedInputsAndOutputsComeBackAfterARestart) {
    auto* m = Spawn<Machine>("Prefabs/Mill/Debarker");
    Step();
    // The entries go straight into the record without pieces in the scene, so whatever shows after
    // the restart was rebuilt from the saved tiers alone.
    m->data->AddRecipe(R);
    m->data->AddResource(C);
    m->data->AddResource(R);
    DataManager::Instance()->SaveData();
    Reboot();
    // The machine has to be spawned anew after Reboot, and m must point to the new one before it
    // is used again.
    m = Spawn<Machine>("Prefabs/Mill/Debarker");
    Step();
    EXPECT_EQ(m->ResourceCount(), 2);
    EXPECT_EQ(Tiers(m->resources), (std::vector<ResourceTier>{C, R}));
    // The restored input cannot be picked up, is out of the register and is worked at once.
    EXPECT_TRUE(m->Spawning());
    Run(0.5f);
    EXPECT_EQ(Register()->GetResourceCount(ResourceType::LOG), 0);
    Run(3.0f);
    // Two restored outputs plus the one made from the restored input.
    EXPECT_EQ(m->ResourceCount(), 3);
    EXPECT_TRUE(m->data->Recipes().empty());
}

TEST_F(MillMachineTest, AWorkClipThatCannotStartOrMakeAnOutputIsReportedAtLoad) {
    struct Case {
        const char* parameters;
        const char* events;
        const char* error;
    };
    // The first clip can start but its event makes no output. The other two have the right event
    // but no usable trigger: in one 'Use' is a Bool, in the other there is no parameter at all.
    // Each case therefore has one fault and expects one error.
    const Case cases[] = {
        {R"([{"name": "Use", "type": "Trigger"}])", R"([{"time": 0.2, "function": "PlayEffect"}])", "SpawnResource"},
        {R"([{"name": "Use", "type": "Bool"}])", R"([{"time": 0.2, "function": "SpawnResource"}])", "trigger 'Use'"},
        {"[]", R"([{"time": 0.2, "function": "SpawnResource"}])", "trigger 'Use'"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error);
        std::vector<std::string> errors;
        const int sink = engine::Log::AddSink([&](const engine::LogLine& l) {
            if (l.level == engine::LogLevel::Error) errors.push_back(l.text);
        });
        // The counter gives each case its own prefab name, from Test/BadDebarker0 to
        // Test/BadDebarker2, so no case meets the definition of an earlier one.
        Make("Test/BadDebarker" + std::to_string(n++),
             std::string(R"({"name": "Bad", "components": [{"type": "MachineSystem.DebarkerController", "id": "Bad"},
               {"type": "Animator", "controller": {"parameters": )") +
                 c.parameters + R"(, "states": [{"name": "Work", "clip": {"name": "Work", "length": 1, "events": )" +
                 c.events + "}}]}}]}");
        // The sink writes into this pass's errors vector by reference, so it must go before the
        // vector does. It is removed ahead of the ASSERT because a failing ASSERT returns from the
        // test at once.
        engine::Log::RemoveSink(sink);
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_NE(errors[0].find(c.error), std::string::npos) << errors[0];
    }
}
