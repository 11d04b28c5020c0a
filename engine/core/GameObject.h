/*
 * Owns an object's components and answers typed queries over them, on the object itself, down its
 * subtree or up its ancestors. Queries skip components that are no longer alive but still sit in
 * the list, and tree queries skip inactive objects unless told otherwise. They walk Transform
 * links and read the cached activeInHierarchy_, so that flag must be refreshed when an ancestor
 * changes. The Component templates at the end forward to the owning object.
 */
#pragma once
// A scene object: name, tag, layer, active flag, a Transform and components.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Transform.h"

namespace engine {

class Scene;

class GameObject final : public Object {
public:
    // Use Engine::CreateGameObject / Instantiate; objects belong to a scene.
    explicit GameObject(std::string name);
    ~GameObject() override;

    Transform* transform() const { return transform_; }
    Scene* scene() const { return scene_; }

    const std::string& tag() const { return tag_; }
    void SetTag(std::string t) { tag_ = std::move(t); }
    bool CompareTag(std::string_view t) const { return tag_ == t; }
    int layer() const { return layer_; }
    void SetLayer(int l) {
        // Setting the same layer again must not report a collider change.
        if (l == layer_) return;
        layer_ = l;
        if (transform_) transform_->NoteColliderChange();
    }

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    void SetActive(bool active);

    // T is fully constructed before AddComponentRaw links it, so its constructor can't reach this
    // object through go_. The result is owned by components_; callers must not delete it.
    template <typename T, typename... A>
    T* AddComponent(A&&... args) {
        return static_cast<T*>(detail::AddComponentRaw(*this, std::make_unique<T>(std::forward<A>(args)...), &TypeOf<T>()));
    }
    Component* AddComponent(const TypeInfo& type);

    // Returns the first match in the order of adding, or null.
    template <typename T>
    T* GetComponent() const {
        for (auto& c : components_)
            if (auto* t = detail::As<T>(c.get()); t && c->IsAlive()) return t;
        return nullptr;
    }
    template <typename T>
    bool TryGetComponent(T*& out) const {
        // On a miss this overwrites out with null, so an earlier value is not kept.
        out = GetComponent<T>();
        return out != nullptr;
    }
    template <typename T>
    std::vector<T*> GetComponents() const {
        std::vector<T*> v;
        for (auto& c : components_)
            if (auto* t = detail::As<T>(c.get()); t && c->IsAlive()) v.push_back(t);
        return v;
    }
    // Depth first, this object first.
    template <typename T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        // Stopping here prunes the whole subtree, which loses nothing: below an inactive object no
        // descendant is active in the hierarchy.
        if (!includeInactive && !activeInHierarchy_) return nullptr;
        if (auto* t = GetComponent<T>()) return t;
        for (Transform* c : transform_->children())
            if (auto* t = c->gameObject()->GetComponentInChildren<T>(includeInactive)) return t;
        return nullptr;
    }
    template <typename T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> v;
        CollectInChildren<T>(v, includeInactive);
        return v;
    }
    template <typename T>
    T* GetComponentInParent(bool includeInactive = false) const {
        for (const Transform* t = transform_; t; t = t->parent()) {
            GameObject* g = t->gameObject();
            // Skips this object but keeps climbing, since an inactive child can still have an
            // active parent. The walk starts at the object itself, not at its parent.
            if (!includeInactive && !g->activeInHierarchy()) continue;
            if (auto* c = g->GetComponent<T>()) return c;
        }
        return nullptr;
    }
    // The raw list, in order of adding; unlike the queries it can include components that are no
    // longer alive.
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

    // Static helpers on the current engine.
    static GameObject* Create(std::string name, Transform* parent = nullptr);
    static GameObject* Find(std::string_view nameOrPath);
    static GameObject* FindWithTag(std::string_view tag);
    static std::vector<GameObject*> FindGameObjectsWithTag(std::string_view tag);

private:
    friend class Engine;
    friend class Scene;
    friend class Transform;
    friend class Component;
    friend Component* detail::AddComponentRaw(GameObject&, std::unique_ptr<Component>, const TypeInfo*);
    // Appends to one shared vector, so the result is depth first with each object's components
    // ahead of its children's.
    template <typename T>
    void CollectInChildren(std::vector<T*>& v, bool includeInactive) const {
        if (!includeInactive && !activeInHierarchy_) return;
        for (auto& c : components_)
            if (auto* t = detail::As<T>(c.get()); t && c->IsAlive()) v.push_back(t);
        for (Transform* c : transform_->children()) c->gameObject()->CollectInChildren<T>(v, includeInactive);
    }
    void RefreshActiveInHierarchy();
public:
    // Being built by a loader (no lifecycle calls yet).
    bool isBuilding() const { return building_; }
    // Only flips the flag: components added while it was set are not registered or woken by this
    // call.
    void SetBuilding(bool b) { building_ = b; }

private:

    std::vector<std::unique_ptr<Component>> components_;
    Transform* transform_ = nullptr;
    Scene* scene_ = nullptr;
    std::string tag_ = "Untagged";
    int layer_ = 0;
    bool activeSelf_ = true;
    // Cached result of activeSelf_ combined with the parent's value. It starts true, so an object
    // placed under an inactive parent needs RefreshActiveInHierarchy to correct it.
    bool activeInHierarchy_ = true;
    bool building_ = false;  // being built by a loader: no lifecycle calls yet
    size_t sceneIndex_ = 0;
};

// Defined here because the bodies need the complete GameObject. A component with no owner gets
// null.
template <typename T>
T* Component::GetComponent() const {
    return go_ ? go_->GetComponent<T>() : nullptr;
}
template <typename T>
T* Component::GetComponentInChildren(bool includeInactive) const {
    return go_ ? go_->GetComponentInChildren<T>(includeInactive) : nullptr;
}
template <typename T>
T* Component::GetComponentInParent(bool includeInactive) const {
    return go_ ? go_->GetComponentInParent<T>(includeInactive) : nullptr;
}

}  // namespace engine
