#pragma once
// The engine context: objects, lifecycle, frame loop, scenes, delayed calls and routines.
// One engine is current at a time (tests make a fresh one each).
#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/FieldCodecs.h"
#include "engine/core/GameObject.h"
#include "engine/core/Input.h"
#include "engine/core/Log.h"
#include "engine/core/Math.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"

namespace engine {

// Points of the frame where other engine modules (tweens, physics, UI, cameras, render) run.
enum class Phase {
    Input,       // UI events, before time advances
    Fixed,       // after each fixed step's FixedUpdate (fixed tweens, physics, triggers)
    Tweens,      // after Update and routines
    LateTweens,  // after LateUpdate
    Camera,
    UILayout,
    Render,
    EndOfFrame,  // before deferred destroys
};

// Builds a scene's objects (in building mode: no lifecycle calls); false stops the load.
using SceneBuilder = std::function<bool(Scene& scene, std::string& error)>;

class Engine {
public:
    Engine();
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    static Engine& Current();
    static Engine* TryCurrent();

    TimeState& time() { return time_; }
    InputState& input() { return input_; }

    // --- frame ---
    // Runs one frame of `unscaledDt` seconds (clamped to the maximum delta).
    void Step(float unscaledDt);
    bool inFrame() const { return inFrame_; }
    int AddSystem(Phase phase, std::function<void()> fn, int order = 0);
    void RemoveSystem(int id);

    // --- objects ---
    GameObject* CreateGameObject(std::string name, Transform* parent = nullptr);
    // Deferred to the end of the frame (or after `delay` scaled seconds).
    void Destroy(Object* obj, float delay = 0);
    // Now: OnDisable/OnDestroy run at once. Not for use inside an object's own callbacks.
    void DestroyImmediate(Object* obj);

    template <typename T>
    std::vector<T*> FindObjectsOfType(bool includeInactive = false) {
        std::vector<Component*> raw;
        CollectOfType(raw, includeInactive, [](Component* c) { return detail::IsA<T>(c); },
                      IsACache<T>());
        std::vector<T*> out;
        out.reserve(raw.size());
        for (auto* c : raw) out.push_back(detail::As<T>(c));
        return out;
    }
    template <typename T>
    T* FindObjectOfType(bool includeInactive = false) {
        auto v = FindObjectsOfType<T>(includeInactive);
        return v.empty() ? nullptr : v.front();
    }
    GameObject* FindGameObject(std::string_view nameOrPath);
    std::vector<GameObject*> FindGameObjectsWithTag(std::string_view tag);
    size_t LiveObjectCount() const;

    // Sent to every component (the game saves on pause).
    void SendApplicationPause(bool paused);

    // --- scenes ---
    void SetBuildList(std::vector<std::string> names);
    const std::vector<std::string>& buildList() const { return buildList_; }
    int BuildIndexOf(std::string_view name) const;
    // Code-built scenes (tests); files under content/scenes are found through the scene source.
    void RegisterScene(const std::string& name, SceneBuilder builder);
    // Default scene source: fills a scene from a content file; set by the data layer.
    void SetSceneSource(std::function<bool(Scene&, std::string& error)> src) { sceneSource_ = std::move(src); }
    // Synchronous load: now when outside a frame, else at the end of this frame. False for an
    // unknown scene (logged).
    bool LoadScene(std::string_view name);
    bool LoadScene(int buildIndex);
    // Asynchronous load: progress climbs to 0.9 over a few frames, then the scene activates at
    // the end of a frame once allowSceneActivation is true. Null for an unknown scene.
    std::shared_ptr<AsyncOperation> LoadSceneAsync(std::string_view name);
    std::shared_ptr<AsyncOperation> LoadSceneAsync(int buildIndex);
    Scene* activeScene() { return active_.get(); }
    std::string activeSceneName() const { return active_ ? active_->name() : std::string(); }
    int asyncLoadFrames = 3;
    Event<Scene&> sceneLoaded;

    // Objects created while building a scene or prefab go into this scene.
    Scene* buildTarget() { return buildTarget_; }
    // While building, new objects get no lifecycle calls until CommitBuilt.
    void BeginBuild() { ++buildDepth_; }
    void EndBuild() { --buildDepth_; }
    bool building() const { return buildDepth_ > 0; }

    // Per-engine services of other modules (pool, tweens, physics...), made on first use.
    // Looked up by a slot number per type (asked for many times a frame).
    template <typename T>
    T& Service() {
        const size_t slot = ServiceSlot<T>();
        if (slot < services_.size() && services_[slot]) return *static_cast<T*>(services_[slot]);
        auto p = std::make_shared<T>(*this);
        T& ref = *p;
        if (slot >= services_.size()) services_.resize(slot + 1, nullptr);
        services_[slot] = p.get();
        serviceOrder_.push_back(std::shared_ptr<void>(p, p.get()));
        return ref;
    }
    template <typename T>
    T* TryService() {
        const size_t slot = ServiceSlot<T>();
        return slot < services_.size() ? static_cast<T*>(services_[slot]) : nullptr;
    }

    // --- internal (used by components and the data layer) ---
    void RegisterComponent(Component* c);
    void WakeComponent(Component* c);
    // Registers and wakes a finished build: Awake/OnEnable in execution order, then creation order.
    void CommitBuilt(const std::vector<GameObject*>& objects);
    // Drops objects built for a load that failed (no lifecycle calls).
    void DiscardBuilt(const std::vector<GameObject*>& objects);
    void OnActivated(GameObject* go);
    void OnDeactivated(GameObject* go);
    void QueueStart(Component* c);
    void TrackRoutines(Component* c);
    void AddInvoke(Component* owner, std::string key, std::function<void()> fn, float delay, float interval,
                   bool repeat);
    void CancelInvoke(const Component* owner, std::string_view key, bool all);
    bool IsInvoking(const Component* owner, std::string_view key, bool any) const;
    uint64_t NextSeq() { return ++seq_; }
    int RuntimeTypeId(const TypeInfo* t);
    static void SetSceneIndex(GameObject* go, size_t idx);

private:
    struct System {
        int id;
        Phase phase;
        int order;
        std::function<void()> fn;
    };
    struct InvokeEntry {
        Ref<Component> owner;
        const Component* ownerPtr;
        std::string key;
        std::function<void()> fn;
        double due;
        float interval;
        bool repeat;
        uint64_t order;
        bool cancelled = false;
    };
    struct TimedDestroy {
        Ref<Object> target;
        double due;
    };
    struct PendingLoad {
        std::string name;
        int index;
        std::shared_ptr<AsyncOperation> op;  // null for a sync load
        std::unique_ptr<Scene> staged;
        std::vector<GameObject*> built;
        int frames = 0;
    };
    enum UpdateList { kFixed = 0, kUpdate = 1, kLate = 2, kPause = 3, kLists = 4 };

    template <typename T>
    static std::vector<signed char>& IsACache() {
        static std::vector<signed char> cache;  // per runtime type id: -1 unknown, 0 no, 1 yes
        return cache;
    }
    void CollectOfType(std::vector<Component*>& out, bool includeInactive, bool (*isA)(Component*),
                       std::vector<signed char>& cache);
    void RunSystems(Phase p);
    void RunList(UpdateList l);
    void MergePendingAdds();
    void FlushStarts();
    void RunRoutines(bool endOfFrame);
    void RunInvokes();
    void ProcessDestroys();
    void DestroyNow(GameObject* go);
    void DestroyComponentNow(Component* c);
    void UnregisterComponent(Component* c);
    void CompactLists();
    bool BuildScene(PendingLoad& load, std::string& error);
    void ActivateLoad(PendingLoad& load);
    void UnloadActive();
    bool ResolveScene(std::string_view name, int& index) const;

    TimeState time_;
    InputState input_;
    int buildDepth_ = 0;
    static size_t NextServiceSlot();
    template <typename T>
    static size_t ServiceSlot() {
        static const size_t slot = NextServiceSlot();
        return slot;
    }
    std::vector<void*> services_;  // by ServiceSlot, owned by serviceOrder_
    std::vector<std::shared_ptr<void>> serviceOrder_;
    bool inFrame_ = false;
    uint64_t seq_ = 0;
    int nextSystem_ = 1;
    std::vector<System> systems_;

    std::unique_ptr<Scene> active_;
    Scene* buildTarget_ = nullptr;
    std::vector<std::string> buildList_;
    std::map<std::string, SceneBuilder, std::less<>> builders_;
    std::function<bool(Scene&, std::string&)> sceneSource_;
    std::unique_ptr<PendingLoad> syncLoad_;
    std::vector<std::unique_ptr<PendingLoad>> asyncLoads_;

    std::vector<Component*> lists_[kLists];
    std::vector<Component*> pendingAdds_[kLists];
    bool iterating_[kLists] = {};
    bool listsDirty_ = false;
    std::vector<std::vector<Component*>> byType_;
    std::vector<const TypeInfo*> typeById_;
    std::vector<Ref<Component>> startQueue_;
    std::vector<Ref<Component>> routineOwners_;
    std::vector<InvokeEntry> invokes_;
    uint64_t invokeOrder_ = 0;
    std::vector<TimedDestroy> timedDestroys_;
    std::vector<Ref<Object>> pendingDestroy_;
};

// Convenience on the current engine.
inline void Destroy(Object* o, float delay = 0) { Engine::Current().Destroy(o, delay); }

}  // namespace engine
