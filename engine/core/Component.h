#pragma once
// Base of everything attached to a game object.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/Reflection.h"
#include "engine/core/Routine.h"

namespace engine {

class GameObject;
class Transform;
class Collider;

class Component : public Object {
public:
    Component() = default;
    ~Component() override;

    GameObject* gameObject() const { return go_; }
    Transform* transform() const;
    const std::string& tag() const;
    bool CompareTag(std::string_view t) const;

    bool enabled() const { return enabled_; }
    void SetEnabled(bool e);
    // Enabled and its object active in the hierarchy.
    bool isActiveAndEnabled() const;

    const TypeInfo& Type() const { return *type_; }

    template <typename T>
    T* GetComponent() const;
    template <typename T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <typename T>
    T* GetComponentInParent(bool includeInactive = false) const;

    // Lifecycle hooks.
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void FixedUpdate() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnTriggerEnter(Collider* /*other*/) {}
    virtual void OnTriggerStay(Collider* /*other*/) {}
    virtual void OnTriggerExit(Collider* /*other*/) {}
    virtual void OnApplicationPause(bool /*paused*/) {}

    // Routines: run until their first wait at once; stop on deactivate or destroy.
    RoutineHandle StartRoutine(Routine r);
    void StopRoutine(const RoutineHandle& h);
    void StopAllRoutines();
    size_t RoutineCount() const;

    // Delayed calls by name: the name is a method registered on the type, or any key given
    // with an explicit callback. They survive deactivation and die with the object.
    void Invoke(std::string_view method, float delay);
    void InvokeRepeating(std::string_view method, float firstDelay, float interval);
    void Invoke(std::string key, std::function<void()> fn, float delay);
    void InvokeRepeating(std::string key, std::function<void()> fn, float firstDelay, float interval);
    template <typename T>
    void Invoke(void (T::*m)(), float delay);
    template <typename T>
    void InvokeRepeating(void (T::*m)(), float firstDelay, float interval);
    template <typename T>
    void CancelInvoke(void (T::*m)());
    template <typename T>
    bool IsInvoking(void (T::*m)()) const;
    void CancelInvoke(std::string_view key);
    void CancelInvoke();
    bool IsInvoking(std::string_view key) const;
    bool IsInvoking() const;

    // Internal: used by the engine.
    struct Internal;

private:
    friend class GameObject;
    friend class Engine;
    friend Component* detail::AddComponentRaw(GameObject&, std::unique_ptr<Component>, const TypeInfo*);
    template <typename T>
    std::string MethodKey(void (T::*m)()) const;

    GameObject* go_ = nullptr;
    const TypeInfo* type_ = nullptr;
    uint64_t seq_ = 0;           // creation order
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool startQueued_ = false;
    bool onEnableCalled_ = false;  // OnEnable ran and OnDisable not yet
    bool registered_ = false;      // in the engine's lists
    std::vector<std::shared_ptr<RoutineState>> routines_;
    size_t typeIndexSlot_ = 0;
};

namespace detail {

template <typename T>
TypeInfo* BuildTypeInfo() {
    auto* info = new TypeInfo();  // lives for the process
    info->id = NextTypeId();
    info->name = DemangledName(typeid(T));
    if constexpr (requires { T::kTypeName; }) info->name = T::kTypeName;
    if constexpr (requires { T::kExecutionOrder; }) info->executionOrder = T::kExecutionOrder;
    if constexpr (std::is_base_of_v<Component, T>) {
        info->isComponent = true;
        info->hasFixedUpdate = !std::is_same_v<decltype(&T::FixedUpdate), void (Component::*)()>;
        info->hasUpdate = !std::is_same_v<decltype(&T::Update), void (Component::*)()>;
        info->hasLateUpdate = !std::is_same_v<decltype(&T::LateUpdate), void (Component::*)()>;
        info->hasPause = !std::is_same_v<decltype(&T::OnApplicationPause), void (Component::*)(bool)>;
        if constexpr (!std::is_abstract_v<T> && std::is_default_constructible_v<T>) {
            info->add = [](GameObject& go) -> Component* {
                return AddComponentRaw(go, std::make_unique<T>(), &TypeOf<T>());
            };
        }
    }
    if constexpr (HasDescribe<T>) {
        TypeBuilder<T> b(*info);
        T::Describe(b);
    }
    return info;
}

// Whether `c` is a T, by the engine's own type id: a component's type is its concrete class,
// so the cast is tried once per concrete type and remembered.
template <typename T>
bool IsA(const Component* c) {
    static std::vector<signed char> cache;  // by type id: -1 not known yet, 0 no, 1 yes
    const auto id = static_cast<size_t>(c->Type().id);
    if (id >= cache.size()) cache.resize(id + 1, -1);
    signed char& known = cache[id];
    if (known < 0) known = dynamic_cast<const T*>(c) != nullptr ? 1 : 0;
    return known != 0;
}

// `c` as a T, null unless it is one.
template <typename T>
T* As(Component* c) {
    if (!c || !IsA<T>(c)) return nullptr;
    if constexpr (std::is_base_of_v<Component, T>) return static_cast<T*>(c);
    else return dynamic_cast<T*>(c);  // an interface beside Component
}

}  // namespace detail

template <typename T>
std::string Component::MethodKey(void (T::*m)()) const {
    // Prefer the registered name, so Invoke(&T::M) and Invoke("M") are the same call.
    std::string key = detail::MemberKey(m);
    for (auto& mi : TypeOf<T>().methods)
        if (mi.key == key) return mi.name;
    return key;
}

template <typename T>
void Component::Invoke(void (T::*m)(), float delay) {
    T* self = static_cast<T*>(this);
    Invoke(MethodKey(m), [self, m] { (self->*m)(); }, delay);
}
template <typename T>
void Component::InvokeRepeating(void (T::*m)(), float firstDelay, float interval) {
    T* self = static_cast<T*>(this);
    InvokeRepeating(MethodKey(m), [self, m] { (self->*m)(); }, firstDelay, interval);
}
template <typename T>
void Component::CancelInvoke(void (T::*m)()) {
    CancelInvoke(MethodKey(m));
}
template <typename T>
bool Component::IsInvoking(void (T::*m)()) const {
    return IsInvoking(MethodKey(m));
}

}  // namespace engine
