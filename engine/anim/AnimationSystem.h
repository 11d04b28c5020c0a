#pragma once
// Per-engine service that advances every enabled Animator and Animation once a frame, after
// Update and the routines (before LateUpdate), and keeps controllers loaded from files.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/anim/AnimatorController.h"

namespace engine {

class AnimationSystem {
public:
    using TickFn = void (*)(Component*, float scaledDt, float unscaledDt);

    explicit AnimationSystem(Engine& e);
    ~AnimationSystem();
    AnimationSystem(const AnimationSystem&) = delete;
    AnimationSystem& operator=(const AnimationSystem&) = delete;

    void Add(Component* c, TickFn tick);
    void Remove(Component* c);
    // A controller file under the content root, read once; null (logged) when it is bad.
    std::shared_ptr<const AnimatorController> LoadController(const std::string& path);

    void Tick();

private:
    struct Entry {
        int id;
        Ref<Component> ref;
        TickFn tick;
    };
    Engine& engine_;
    int system_ = 0;
    std::vector<Entry> entries_;  // by instance id: a fixed order
    std::map<std::string, std::shared_ptr<const AnimatorController>> controllers_;
};

}  // namespace engine
