/*
 * Advances the registered animation components once per frame and caches controllers by normalized
 * path. Components register a plain function that casts back to their own type, and Tick passes it
 * both scaled and unscaled time. Entries are sorted by instance id, so the update order doesn't
 * depend on the order of enabling.
 */
#include "engine/anim/AnimationSystem.h"

#include <algorithm>

namespace engine {

AnimationSystem::AnimationSystem(Engine& e) : engine_(e) {
    // Tweens run at order 0 of this phase; animation poses after them win on shared targets.
    system_ = engine_.AddSystem(
        Phase::Tweens, [this] { Tick(); }, 100);
}

AnimationSystem::~AnimationSystem() { engine_.RemoveSystem(system_); }

void AnimationSystem::Add(Component* c, TickFn tick) {
    if (!c) return;
    int id = c->GetInstanceID();
    auto it = std::lower_bound(entries_.begin(), entries_.end(), id,
                               [](const Entry& e, int v) { return e.id < v; });
    // A second Add of the same component keeps the existing entry, so it isn't advanced twice in a
    // frame.
    if (it != entries_.end() && it->id == id) return;
    entries_.insert(it, Entry{id, Ref<Component>(c), tick});
}

void AnimationSystem::Remove(Component* c) {
    if (!c) return;
    int id = c->GetInstanceID();
    std::erase_if(entries_, [id](const Entry& e) { return e.id == id; });
}

void AnimationSystem::Tick() {
    const TimeState& t = engine_.time();
    // Snapshot: a clip event may add or remove animators.
    auto run = entries_;
    // Components added during this loop wait for the next tick, and destroyed ones are skipped
    // through their empty reference.
    for (auto& e : run)
        if (Component* c = e.ref.Get()) e.tick(c, t.deltaTime, t.unscaledDeltaTime);
    std::erase_if(entries_, [](const Entry& e) { return !e.ref; });
}

std::shared_ptr<const AnimatorController> AnimationSystem::LoadController(const std::string& path) {
    std::string key = Resources::Normalize(path);
    auto it = controllers_.find(key);
    if (it != controllers_.end()) return it->second;
    std::string err;
    std::shared_ptr<const AnimatorController> result;
    if (auto json = Resources::LoadJson(path, &err)) {
        auto ctrl = std::make_shared<AnimatorController>();
        LoadContext ctx;
        ctx.file = path;
        if (ReadRecordFields(ctrl.get(), TypeOf<AnimatorController>(), *json, ctx))
            result = ctrl;
        else
            err = ctx.error;
    }
    if (!result) Log::Error("Animator controller '{}' can't be used: {}", path, err);
    // Failures are stored too, as null, so a bad file is read and logged once however many
    // animators name it.
    controllers_[key] = result;
    return result;
}

}  // namespace engine
