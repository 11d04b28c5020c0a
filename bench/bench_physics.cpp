// One physics step on a yard of 1,000 colliders with 20 bodies driving through it.
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>

#include "engine/physics/Physics.h"

using namespace engine;

namespace {

// The engine is the first member, so it exists before the constructor body creates objects and is
// destroyed after both vectors. The vectors hold plain pointers and delete nothing.
struct Yard {
    Engine engine;
    std::vector<Transform*> movers;
    std::vector<CharacterController*> drivers;

    // The fixed seed gives the same layout on each run, so timings can be compared. Adding or
    // reordering a draw from rng shifts every later position and size.
    explicit Yard(int colliders = 1000, int bodies = 20) {
        Log::SetConsoleLevel(LogLevel::Warning);
        std::mt19937 rng(1);
        std::uniform_real_distribution<float> pos(-100, 100), size(0.5f, 3);
        // The total includes the moving bodies: 1000 - 20 leaves 980 static objects.
        int statics = colliders - bodies;
        for (int i = 0; i < statics; ++i) {
            auto* g = GameObject::Create("S" + std::to_string(i));
            g->transform()->SetPosition({pos(rng), 0.5f, pos(rng)});
            // The tenths are tested first, so i = 30 becomes a zone although it also divides by 3.
            // Of 980 statics, 98 are zones, 294 capsules and 588 boxes.
            if (i % 10 == 0) {
                // Service zones: triggers the bodies drive through.
                auto* b = g->AddComponent<BoxCollider>();
                b->size = {4, 2, 4};
                b->isTrigger = true;
            } else if (i % 3 == 0) {
                auto* c = g->AddComponent<CapsuleCollider>();  // trees
                c->radius = 0.4f;
                c->height = 6;
            } else {
                g->AddComponent<BoxCollider>()->size = {size(rng), size(rng), size(rng)};
            }
        }
        for (int i = 0; i < bodies; ++i) {
            auto* g = GameObject::Create("B" + std::to_string(i));
            g->transform()->SetPosition({pos(rng), 0, pos(rng)});
            // Even bodies get a controller and odd ones a rigidbody, ten of each by default. Both
            // kinds go into movers, only the controllers into drivers.
            if (i % 2 == 0) {
                auto* cc = g->AddComponent<CharacterController>();
                cc->center = {0, 1, 0};
                drivers.push_back(cc);
            } else {
                g->AddComponent<SphereCollider>()->radius = 0.8f;
                g->AddComponent<Rigidbody>();
            }
            movers.push_back(g->transform());
        }
        // The first step over the new colliders happens here, outside the timed loops.
        Physics::World().Step();
    }

    void Drive(int frame) {
        for (size_t i = 0; i < movers.size(); ++i) {
            // Each body starts one radian after the one before. The heading turns 0.01 radians a
            // frame at 0.1 units a step, so a body circles with a radius of about 10 units and
            // returns after some 628 frames.
            float a = 0.01f * static_cast<float>(frame) + static_cast<float>(i);
            Vector3 step{std::cos(a) * 0.1f, 0, std::sin(a) * 0.1f};
            movers[i]->SetPosition(movers[i]->position() + step);
        }
    }
};

void BM_PhysicsStep(benchmark::State& state) {
    Yard yard;
    PhysicsWorld& world = Physics::World();
    int frame = 0;
    for (auto _ : state) {
        yard.Drive(frame++);
        world.Step();
    }
    state.counters["colliders"] = static_cast<double>(world.colliderCount());
    // Read after the loop, so this describes the world after the last step, not an average.
    state.counters["contacts"] = static_cast<double>(world.contactCount());
}
BENCHMARK(BM_PhysicsStep)->Unit(benchmark::kMicrosecond);

// The controllers' own moves, resolved against the static yard.
void BM_ControllerMoves(benchmark::State& state) {
    Yard yard;
    Physics::World().autoSyncTransforms = false;  // the step already synced; time the moves alone
    int frame = 0;
    for (auto _ : state) {
        float a = 0.01f * static_cast<float>(frame++);
        // One iteration moves all the drivers, so the reported time is for ten moves, not one.
        for (auto* cc : yard.drivers) cc->Move({std::cos(a) * 0.1f, -0.03f, std::sin(a) * 0.1f});
    }
    state.counters["controllers"] = static_cast<double>(yard.drivers.size());
}
BENCHMARK(BM_ControllerMoves)->Unit(benchmark::kMicrosecond);

void BM_Raycast(benchmark::State& state) {
    Yard yard;
    Physics::World().autoSyncTransforms = false;
    std::mt19937 rng(3);
    std::uniform_real_distribution<float> pos(-100, 100), unit(-1, 1);
    RaycastHit hit;
    int hits = 0;
    for (auto _ : state) {
        Vector3 o{pos(rng), 0.5f, pos(rng)};
        // The direction is level but not of unit length. Drawing the random numbers is part of the
        // measured time.
        Vector3 d{unit(rng), 0, unit(rng)};
        hits += Physics::Raycast(o, d, hit, 50.0f) ? 1 : 0;
    }
    benchmark::DoNotOptimize(hits);
}
BENCHMARK(BM_Raycast)->Unit(benchmark::kMicrosecond);

void BM_OverlapSphere(benchmark::State& state) {
    Yard yard;
    Physics::World().autoSyncTransforms = false;
    std::mt19937 rng(4);
    std::uniform_real_distribution<float> pos(-100, 100);
    size_t found = 0;
    // Summing the result sizes uses each query's result, and DoNotOptimize below keeps the sum
    // alive.
    for (auto _ : state) found += Physics::OverlapSphere({pos(rng), 0.14f, pos(rng)}, 0.28f).size();
    benchmark::DoNotOptimize(found);
}
BENCHMARK(BM_OverlapSphere)->Unit(benchmark::kMicrosecond);

}  // namespace
