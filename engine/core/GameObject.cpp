/*
 * Attaches components to scene objects, keeps each object's cached active state in step with its
 * ancestors, and forwards creation and lookup to the current engine. A component is linked to its
 * owner first, then registered and possibly woken through the engine, unless the object is still
 * being built. A change of the active flag runs down the transform tree, parent before child, and
 * the engine is told of objects whose effective state flipped.
 */
#include "engine/core/GameObject.h"

#include "engine/core/Engine.h"

namespace engine {

namespace detail {
Component* AddComponentRaw(GameObject& go, std::unique_ptr<Component> c, const TypeInfo* type) {
    Component* raw = c.get();
    // Owner, type and name are filled in before the engine hears of the component, so code run by
    // registration or waking can already use them.
    raw->go_ = &go;
    raw->type_ = type;
    raw->name_ = go.name();
    go.components_.push_back(std::move(c));
    if (go.transform_ && go.transform_->isRect()) ++Transform::LayoutClock();  // a layout group or canvas may come
    if (!go.building_) {
        Engine& e = Engine::Current();
        raw->seq_ = e.NextSeq();
        e.RegisterComponent(raw);
        if (go.activeInHierarchy()) e.WakeComponent(raw);
    }
    return raw;
}
}  // namespace detail

GameObject::GameObject(std::string name) { name_ = std::move(name); }

// Newest components go first, an order that clear() alone doesn't promise.
GameObject::~GameObject() {
    // Components die before the object; their handles are already empty when destroyed by
    // the engine, this covers discarded builds.
    for (auto it = components_.rbegin(); it != components_.rend(); ++it) it->reset();
    components_.clear();
}

Component* GameObject::AddComponent(const TypeInfo& type) {
    if (!type.add) {
        Log::Error("AddComponent: type '{}' can't be added (abstract or not a component)", type.name);
        return nullptr;
    }
    return type.add(*this);
}

void GameObject::RefreshActiveInHierarchy() {
    Transform* p = transform_ ? transform_->parent() : nullptr;
    // An object whose own flag is true still gets false under an inactive parent; a root depends
    // on its own flag alone.
    bool now = activeSelf_ && (!p || p->gameObject()->activeInHierarchy_);
    bool was = activeInHierarchy_;
    // Stored before the callbacks, so they and the children's refresh read the new value.
    activeInHierarchy_ = now;
    // Flags still propagate down the tree here, but the engine gets no callbacks.
    if (building_ || !IsAlive()) {
        for (Transform* c : transform_->children()) c->gameObject()->RefreshActiveInHierarchy();
        return;
    }
    Engine* e = Engine::TryCurrent();
    if (now && !was && e) e->OnActivated(this);
    if (!now && was && e) e->OnDeactivated(this);
    // Children: copy, a callback may re-parent.
    auto kids = transform_->children();
    for (Transform* c : kids) c->gameObject()->RefreshActiveInHierarchy();
}

void GameObject::SetActive(bool active) {
    if (activeSelf_ == active) return;
    activeSelf_ = active;
    if (transform_ && transform_->isRect()) ++Transform::LayoutClock();
    RefreshActiveInHierarchy();
}

GameObject* GameObject::Create(std::string name, Transform* parent) {
    return Engine::Current().CreateGameObject(std::move(name), parent);
}
GameObject* GameObject::Find(std::string_view nameOrPath) { return Engine::Current().FindGameObject(nameOrPath); }
GameObject* GameObject::FindWithTag(std::string_view tag) {
    auto v = Engine::Current().FindGameObjectsWithTag(tag);
    return v.empty() ? nullptr : v.front();
}
std::vector<GameObject*> GameObject::FindGameObjectsWithTag(std::string_view tag) {
    return Engine::Current().FindGameObjectsWithTag(tag);
}

}  // namespace engine
