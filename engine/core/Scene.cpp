/*
 * Takes scenes apart, lists their root objects in a fixed order, and settles asynchronous
 * operations.
 */
#include "engine/core/Scene.h"

#include <algorithm>

#include "engine/core/GameObject.h"

namespace engine {

Scene::~Scene() {
    // Unlink before freeing so no object walks a dead parent.
    for (auto& o : objects_)
        if (o) {
            o->transform()->SetParent(nullptr, false);
        }
    objects_.clear();
}

std::vector<GameObject*> Scene::GetRootGameObjects() const {
    std::vector<GameObject*> v;
    for (auto& o : objects_)
        if (o && o->IsAlive() && !o->transform()->parent()) v.push_back(o.get());
    // Sorting by instance ID makes the result independent of the order in objects_.
    std::sort(v.begin(), v.end(), [](GameObject* a, GameObject* b) { return a->GetInstanceID() < b->GetInstanceID(); });
    return v;
}

void AsyncOperation::Complete() {
    // The first outcome wins: a later Complete or Fail does nothing, so `completed` isn't raised
    // twice.
    if (done_) return;
    done_ = true;
    progress_ = 1.0f;
    completed.Raise(*this);
}

void AsyncOperation::Fail(std::string error) {
    if (done_) return;
    failed_ = true;
    error_ = std::move(error);
    // The flags and the error are set before the event, so listeners see the final state.
    done_ = true;
    completed.Raise(*this);
}

}  // namespace engine
