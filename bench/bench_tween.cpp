// One frame of a busy yard: 3,125 running tweens and 312 sequences, the capacity the game sets
// (goal: under 150 microseconds a frame). Tweens are a mix of what the game runs all day: local
// and world moves, full-turn spins, scale pulses, jumps, paths, colour values; the sequences
// are three-step moves with a callback. Everything loops so the count stays put.
#include <benchmark/benchmark.h>

#include <vector>

#include "engine/core/Engine.h"
#include "engine/tween/Tween.h"
#include "engine/tween/TweenManager.h"

namespace {

using namespace engine;

constexpr int kTweens = 3125;
constexpr int kSequences = 312;
constexpr int kStepsPerSequence = 3;

struct Yard {
    Engine engine;
    int callbacks = 0;
    Color tint;

    // `standalone`: tweens outside the sequences.
    explicit Yard(int standalone, UpdateType timing = UpdateType::Normal) {
        Tween::SetCapacity(kTweens, kSequences);
        Transform* stack = GameObject::Create("Stack")->transform();
        stack->SetPosition({5, 0, 5});
        stack->SetEulerAngles({0, 30, 0});
        for (int i = 0; i < standalone; ++i) {
            const bool parented = i % 3 == 0;
            Transform* t = GameObject::Create("Plank", parented ? stack : nullptr)->transform();
            t->SetLocalPosition({static_cast<float>(i % 50), 0, static_cast<float>(i / 50)});
            const float d = 0.5f + static_cast<float>(i % 7) * 0.1f;
            Tweener tw;
            switch (i % 10) {
                case 0:
                case 1:
                case 2:
                    tw = Tween::LocalMove(t, t->localPosition() + Vector3(0, 1, 0), d);
                    break;
                case 3:
                    tw = Tween::Move(t, t->position() + Vector3(1, 0, 1), d);
                    break;
                case 4:
                    tw = Tween::LocalRotate(t, {0, 180, 0}, d, RotateMode::FullTurns).SetRelative();
                    break;
                case 5:
                    tw = Tween::Rotate(t, {0, 90, 0}, d);
                    break;
                case 6:
                    tw = Tween::Scale(t, 1.1f, d);
                    break;
                case 7:
                    tw = Tween::Jump(t, t->position() + Vector3(0, 0, 2), 2, 1, d);
                    break;
                case 8:
                    tw = Tween::Path(t, {t->position() + Vector3(3, 0, 0), t->position() + Vector3(3, 0, 3)},
                                     d, PathOptions{PathType::CatmullRom, PathMode::Full3D, 10, 0.1f});
                    break;
                default:
                    tw = Tween::ToColor([this] { return tint; }, [this](Color c) { tint = c; },
                                        Color(1, 0, 0, 0.5f), d);
                    break;
            }
            tw.SetLoops(-1, (i % 10 == 4) ? LoopType::Incremental : LoopType::Yoyo).SetUpdate(timing);
        }
        for (int s = 0; s < kSequences; ++s) {
            Transform* t = GameObject::Create("Token")->transform();
            TweenSequence seq = Tween::Sequence();
            seq.Append(Tween::LocalMoveY(t, 1, 0.3f).SetEase(Ease::OutCubic))
                .Join(Tween::Scale(t, 1.2f, 0.3f))
                .Append(Tween::LocalMoveY(t, 0, 0.3f).SetEase(Ease::OutBounce))
                .AppendCallback([this] { ++callbacks; })
                .AppendInterval(0.1f)
                .SetLoops(-1)
                .SetUpdate(timing);
        }
        // Past every start, so the frames measured are steady ones.
        for (int i = 0; i < 3; ++i) engine.Step(1.0f / 60.0f);
        if (timing == UpdateType::Manual) Tween::ManualUpdate(1.0f / 60.0f);
    }
};

// Whole engine frames: the tween pass plus the frame loop around it.
void BM_TweenFrame(benchmark::State& state) {
    Yard yard(static_cast<int>(state.range(0)));
    for (auto _ : state) yard.engine.Step(1.0f / 60.0f);
    TweenManager& m = Tween::Manager();
    state.counters["tweens"] = m.liveTweens();
    state.counters["sequences"] = m.liveSequences();
}
// Within the capacity (standalone + nested = 3,125), then 3,125 standalone on top of the sequences.
BENCHMARK(BM_TweenFrame)
    ->Arg(kTweens - kSequences * kStepsPerSequence)
    ->Arg(kTweens)
    ->Unit(benchmark::kMicrosecond);

// The tween pass alone, on manual timing.
void BM_TweenPass(benchmark::State& state) {
    Yard yard(static_cast<int>(state.range(0)), UpdateType::Manual);
    for (auto _ : state) Tween::ManualUpdate(1.0f / 60.0f);
}
BENCHMARK(BM_TweenPass)
    ->Arg(kTweens - kSequences * kStepsPerSequence)
    ->Arg(kTweens)
    ->Unit(benchmark::kMicrosecond);

// Kill and restart by target, as a screen or a fly-in does many times a frame.
void BM_KillByTargetAndRestart(benchmark::State& state) {
    Yard yard(kTweens - kSequences * kStepsPerSequence);
    std::vector<Transform*> cards;
    for (int i = 0; i < 64; ++i) cards.push_back(GameObject::Create("Card")->transform());
    for (auto _ : state) {
        for (Transform* c : cards) {
            Tween::Kill(c);
            Tween::Scale(c, 1.0f, 0.2f).SetEase(Ease::OutBack);
        }
        yard.engine.Step(1.0f / 60.0f);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(cards.size()));
}
BENCHMARK(BM_KillByTargetAndRestart)->Unit(benchmark::kMicrosecond);

// The floor: one kind of tween only (a local move), to separate the bookkeeping from the math.
// 300 of them fit in the caches: a yardstick for how fast the machine is running right now.
void BM_TweenPassLocalMovesOnly(benchmark::State& state) {
    Engine engine;
    Tween::SetCapacity(kTweens, kSequences);
    for (int i = 0; i < state.range(0); ++i) {
        Transform* t = GameObject::Create("Plank")->transform();
        Tween::LocalMove(t, Vector3(0, 1, 0), 0.5f + static_cast<float>(i % 7) * 0.1f)
            .SetLoops(-1, LoopType::Yoyo)
            .SetUpdate(UpdateType::Manual);
    }
    Tween::ManualUpdate(1.0f / 60.0f);
    for (auto _ : state) Tween::ManualUpdate(1.0f / 60.0f);
}
BENCHMARK(BM_TweenPassLocalMovesOnly)->Arg(300)->Arg(kTweens)->Unit(benchmark::kMicrosecond);

}  // namespace
