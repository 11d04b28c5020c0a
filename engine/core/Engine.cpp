/*
 * Runs the frame loop and owns the scenes, the game objects and the order in which component hooks
 * fire. Step drives each frame: input, starts, fixed steps, updates, routines, delayed calls, late
 * work and rendering phases, then destroys and scene activation. Objects are built silently into a
 * staged scene and woken together by CommitBuilt. Hooks can create or destroy things while lists
 * are being walked, so additions are parked, removals leave null slots, and many loops work on
 * copies or handles. Destroys and scene switches asked for inside a frame wait for its end;
 * outside a frame they happen at once.
 */
#include "engine/core/Engine.h"

#include "engine/core/Application.h"

#include <atomic>
#include <cmath>
#include <unordered_map>

namespace engine {
namespace {
Engine* g_current = nullptr;

// Process-wide runtime ids for types, in first-use order (deterministic).
std::unordered_map<const TypeInfo*, int>& TypeIds() {
    // Ids are the map size at insertion, so they run 0, 1, 2 without gaps and can index byType_
    // directly.
    static std::unordered_map<const TypeInfo*, int> m;
    return m;
}

// Lower execution order goes first, and equal orders fall back to instance id: order -10 with id 9
// comes before order 0 with id 3.
bool SortKeyLess(const Component* a, const Component* b) {
    int oa = a->Type().executionOrder, ob = b->Type().executionOrder;
    if (oa != ob) return oa < ob;
    return a->GetInstanceID() < b->GetInstanceID();
}
}  // namespace

// Being nested in Component, it can hand the private lifecycle flags to this file as references.
// The flags have to change together with the lists and hooks below.
struct Component::Internal {
    static uint64_t& seq(Component* c) { return c->seq_; }
    static bool& awoken(Component* c) { return c->awoken_; }
    static bool& started(Component* c) { return c->started_; }
    static bool& startQueued(Component* c) { return c->startQueued_; }
    static bool& onEnable(Component* c) { return c->onEnableCalled_; }
    static bool& registered(Component* c) { return c->registered_; }
    static size_t& typeSlot(Component* c) { return c->typeIndexSlot_; }
    static std::vector<std::shared_ptr<RoutineState>>& routines(Component* c) { return c->routines_; }
};
using CI = Component::Internal;

Engine::Engine() {
    if (g_current) Log::Warning("Engine: a second engine replaces the current one");
    g_current = this;
    // An empty scene exists from the start, so CreateGameObject has an owner for objects made
    // before any load.
    active_ = std::make_unique<Scene>("Untitled", -1);
    active_->loaded_ = true;
}

Engine::~Engine() {
    // Tear down without lifecycle calls beyond OnDisable/OnDestroy of live objects.
    UnloadActive();
    // Staged scenes were built but not woken, so they are dropped without any hooks.
    for (auto& l : asyncLoads_)
        if (l->staged) DiscardBuilt(l->built);
    if (syncLoad_ && syncLoad_->staged) DiscardBuilt(syncLoad_->built);
    asyncLoads_.clear();
    syncLoad_.reset();
    // Services go in reverse order of creation, while this engine is still current.
    std::fill(services_.begin(), services_.end(), nullptr);
    while (!serviceOrder_.empty()) serviceOrder_.pop_back();
    // A newer engine may have taken over; its pointer must survive this destructor.
    if (g_current == this) g_current = nullptr;
}

size_t Engine::NextServiceSlot() {
    // The counter is shared by all engines in the process, so a slot number means the same service
    // in each of them.
    static std::atomic<size_t> next{0};
    return next++;
}

Engine& Engine::Current() {
    if (!g_current) {
        // Game code must never run without an engine; make one rather than crash.
        Log::Error("Engine: no current engine; creating one");
        // The constructor sets g_current itself, so the next call takes the normal path.
        static Engine* fallback = new Engine();
        return *fallback;
    }
    return *g_current;
}
Engine* Engine::TryCurrent() { return g_current; }

int Engine::RuntimeTypeId(const TypeInfo* t) {
    auto& m = TypeIds();
    auto it = m.find(t);
    if (it != m.end()) return it->second;
    int id = static_cast<int>(m.size());
    m[t] = id;
    return id;
}

// ---------------------------------------------------------------- systems
int Engine::AddSystem(Phase phase, std::function<void()> fn, int order) {
    int id = nextSystem_++;
    System s{id, phase, order, std::move(fn)};
    // upper_bound places a new system after those with the same phase and order, so ties run in
    // the order they were added.
    auto it = std::upper_bound(systems_.begin(), systems_.end(), s, [](const System& a, const System& b) {
        if (a.phase != b.phase) return a.phase < b.phase;
        return a.order < b.order;
    });
    systems_.insert(it, std::move(s));
    return id;
}

void Engine::RemoveSystem(int id) {
    std::erase_if(systems_, [id](const System& s) { return s.id == id; });
}

void Engine::RunSystems(Phase p) {
    // Copy: a system may add or remove systems.
    std::vector<std::function<void()>> run;
    for (auto& s : systems_)
        if (s.phase == p) run.push_back(s.fn);
    // A system removed by an earlier one in this pass still runs this time; one added waits for
    // the next pass of its phase.
    for (auto& f : run) f();
}

// ---------------------------------------------------------------- frame
void Engine::Step(float unscaledDt) {
    // A hook calling Step would walk the lists and advance time a second time within one frame.
    if (inFrame_) {
        Log::Error("Engine::Step called inside a frame; ignored");
        return;
    }
    // NaN, infinite and negative steps count as 0, so the clocks can't be corrupted or run
    // backwards.
    if (!std::isfinite(unscaledDt) || unscaledDt < 0) unscaledDt = 0;
    inFrame_ = true;
    RunSystems(Phase::Input);

    // A long hitch is capped for game time but not for realtimeSinceStartup. With a maximum of
    // 0.1, a step of 0.5 moves unscaledTime by 0.1 and realtimeSinceStartup by 0.5.
    float dt = std::min(unscaledDt, time_.maximumDeltaTime);
    time_.frameCount++;
    time_.unscaledDeltaTime = dt;
    time_.deltaTime = dt * time_.timeScale;
    time_.unscaledTime += dt;
    time_.realtimeSinceStartup += unscaledDt;
    time_.time += time_.deltaTime;

    // Objects made since the last frame get their Start before the first fixed step can reach
    // them.
    FlushStarts();
    time_.fixedAccumulator += time_.deltaTime;
    int steps = 0;
    const double fixed = time_.fixedDeltaTime;
    // With a fixed step of 0.02 and 0.05 accumulated, two steps run and 0.01 carries over to the
    // next frame. The 1e-9 absorbs rounding, so an exact multiple doesn't lose a step. A fixed
    // step of 0 or less turns the loop off.
    while (fixed > 0 && time_.fixedAccumulator + 1e-9 >= fixed && steps < 8) {
        time_.inFixedStep = true;
        time_.fixedTime += fixed;
        RunList(kFixed);
        RunSystems(Phase::Fixed);
        time_.inFixedStep = false;
        time_.fixedAccumulator -= fixed;
        ++steps;
        // Whatever the fixed step created must be started before the next step or Update.
        FlushStarts();
    }
    // After 8 steps the remaining backlog is thrown away, so slow fixed steps can't pile up more
    // work for each following frame. With a step of 0.02, one frame simulates at most 0.16
    // seconds.
    if (steps == 8) time_.fixedAccumulator = 0;  // spiral guard

    FlushStarts();
    RunList(kUpdate);
    // Routines resume after every Update and before LateUpdate; those waiting for the end of the
    // frame are left to the second pass after Render.
    RunRoutines(false);
    RunInvokes();
    // Due targets join the normal destroy queue and are freed by ProcessDestroys later in this
    // frame. Resetting the handle marks the entry as spent for the erase that follows.
    for (auto& t : timedDestroys_)
        if (t.target && time_.time + 1e-9 >= t.due) {
            pendingDestroy_.push_back(t.target);
            t.target.Reset();
        }
    std::erase_if(timedDestroys_, [](const TimedDestroy& t) { return !t.target; });

    RunSystems(Phase::Tweens);
    RunList(kLate);
    RunSystems(Phase::LateTweens);
    RunSystems(Phase::Camera);
    RunSystems(Phase::UILayout);
    RunSystems(Phase::Render);
    RunRoutines(true);
    RunSystems(Phase::EndOfFrame);
    // Objects destroyed during the frame stay allocated up to here, so pointers held by the
    // earlier phases remain usable, except after DestroyImmediate.
    ProcessDestroys();

    // Scene activation happens at the end of a frame.
    if (syncLoad_) {
        // Moved out first, so a LoadScene called from a hook of the waking scene fills a fresh
        // slot for the next frame instead of touching this load.
        auto load = std::move(syncLoad_);
        ActivateLoad(*load);
    }
    for (size_t i = 0; i < asyncLoads_.size();) {
        auto& l = *asyncLoads_[i];
        l.frames++;
        // The scene is already built, so progress only counts frames. With asyncLoadFrames at 3 it
        // reads 0.3, 0.6 and 0.9, then stays at 0.9 until activation is allowed. The max with 1
        // prevents division by zero.
        float p = std::min(0.9f, 0.9f * static_cast<float>(l.frames) / std::max(1, asyncLoadFrames));
        l.op->SetProgress(p);
        if (p >= 0.9f && l.op->allowSceneActivation) {
            // Taken out of the list before activation, because waking hooks may call
            // LoadSceneAsync and make asyncLoads_ grow.
            auto load = std::move(asyncLoads_[i]);
            asyncLoads_.erase(asyncLoads_.begin() + static_cast<long>(i));
            ActivateLoad(*load);
            load->op->SetProgress(1.0f);
            load->op->Complete();
            // Only one activation per frame.
            break;
        }
        ++i;
    }
    CompactLists();
    input_.EndFrame();
    inFrame_ = false;
}

void Engine::RunList(UpdateList l) {
    auto& list = lists_[l];
    iterating_[l] = true;
    // The size is fixed up front. While iterating_ is set, new components go to pendingAdds_ and
    // removed ones become null, so the indices stay valid throughout the loop.
    const size_t n = list.size();
    for (size_t i = 0; i < n; ++i) {
        Component* c = list[i];
        // Skips removed slots, components whose Start hasn't run, and those currently disabled or
        // inactive.
        if (!c || !CI::started(c) || !CI::onEnable(c)) continue;
        switch (l) {
            case kFixed: c->FixedUpdate(); break;
            case kUpdate: c->Update(); break;
            case kLate: c->LateUpdate(); break;
            default: break;
        }
    }
    iterating_[l] = false;
    MergePendingAdds();
}

void Engine::MergePendingAdds() {
    for (int l = 0; l < kLists; ++l) {
        // A list being walked keeps its pending entries; RunList calls this again once it has
        // finished.
        if (iterating_[l] || pendingAdds_[l].empty()) continue;
        for (Component* c : pendingAdds_[l]) {
            if (!c) continue;
            auto& list = lists_[l];
            auto it = std::upper_bound(list.begin(), list.end(), c, [](const Component* a, const Component* b) {
                // Slots nulled by UnregisterComponent have no sort key, so the search moves past
                // them without reading them.
                if (!b) return false;
                return SortKeyLess(a, b);
            });
            list.insert(it, c);
        }
        pendingAdds_[l].clear();
    }
}

void Engine::FlushStarts() {
    // Loop: a Start may create objects whose Start must also run before the first Update.
    for (int guard = 0; guard < 64 && !startQueue_.empty(); ++guard) {
        // The queue is taken whole, so components queued by a Start land in a new queue for the
        // next pass. The limit of 64 passes stops an endless chain of creations; what is left
        // stays queued for the next flush.
        auto queue = std::move(startQueue_);
        startQueue_.clear();
        std::vector<Component*> live;
        for (auto& r : queue)
            if (Component* c = r.Get()) live.push_back(c);
        std::stable_sort(live.begin(), live.end(), SortKeyLess);
        for (Component* c : live) {
            if (!c->IsAlive()) continue;
            // Cleared even if Start is skipped, so a component that was disabled in the meantime
            // can be queued again when WakeComponent enables it.
            CI::startQueued(c) = false;
            if (CI::started(c) || !CI::onEnable(c) || c->IsDestroyPending()) continue;
            CI::started(c) = true;
            c->Start();
        }
    }
}

void Engine::QueueStart(Component* c) {
    // The two flags keep a component from being queued twice and Start from running more than
    // once.
    if (CI::started(c) || CI::startQueued(c)) return;
    CI::startQueued(c) = true;
    startQueue_.emplace_back(c);
}

// ---------------------------------------------------------------- objects
GameObject* Engine::CreateGameObject(std::string name, Transform* parent) {
    // A parent's scene wins, then the scene being built, then the active one.
    Scene* scene = buildTarget_ ? buildTarget_ : active_.get();
    if (parent && parent->gameObject() && parent->gameObject()->scene()) scene = parent->gameObject()->scene();
    auto go = std::make_unique<GameObject>(std::move(name));
    GameObject* raw = go.get();
    raw->scene_ = scene;
    // The object remembers its position in the scene's list, so it can be removed later without a
    // search.
    raw->sceneIndex_ = scene->objects_.size();
    // During a build no component may wake; CommitBuilt clears this flag once the whole set
    // exists.
    raw->building_ = buildDepth_ > 0;
    scene->objects_.push_back(std::move(go));
    raw->transform_ = raw->AddComponent<Transform>();
    if (parent) raw->transform_->SetParent(parent, false);
    raw->RefreshActiveInHierarchy();
    return raw;
}

void Engine::RegisterComponent(Component* c) {
    if (CI::registered(c)) return;
    CI::registered(c) = true;
    int tid = RuntimeTypeId(&c->Type());
    if (static_cast<size_t>(tid) >= byType_.size()) byType_.resize(static_cast<size_t>(tid) + 1);
    if (static_cast<size_t>(tid) >= typeById_.size()) typeById_.resize(static_cast<size_t>(tid) + 1, nullptr);
    typeById_[static_cast<size_t>(tid)] = &c->Type();
    auto& bucket = byType_[static_cast<size_t>(tid)];
    // The position in the bucket is stored on the component, so UnregisterComponent can swap it
    // out directly.
    CI::typeSlot(c) = bucket.size();
    bucket.push_back(c);
    const TypeInfo& t = c->Type();
    // Must follow the order of the UpdateList values, since the index picks the list that RunList
    // walks.
    bool in[kLists] = {t.hasFixedUpdate, t.hasUpdate, t.hasLateUpdate, t.hasPause};
    for (int l = 0; l < kLists; ++l) {
        if (!in[l]) continue;
        pendingAdds_[l].push_back(c);
    }
    MergePendingAdds();
}

void Engine::UnregisterComponent(Component* c) {
    if (!CI::registered(c)) return;
    CI::registered(c) = false;
    int tid = RuntimeTypeId(&c->Type());
    auto& bucket = byType_[static_cast<size_t>(tid)];
    size_t slot = CI::typeSlot(c);
    if (slot < bucket.size() && bucket[slot] == c) {
        // The last entry fills the hole and learns its new slot. If c is itself the last, it is
        // copied onto itself and then popped.
        bucket[slot] = bucket.back();
        CI::typeSlot(bucket[slot]) = slot;
        bucket.pop_back();
    }
    for (int l = 0; l < kLists; ++l) {
        for (auto& p : pendingAdds_[l])
            if (p == c) p = nullptr;
        for (auto& p : lists_[l])
            if (p == c) {
                // Nulled rather than erased, because RunList may be walking this list by index;
                // CompactLists removes the holes at the end of the frame.
                p = nullptr;
                listsDirty_ = true;
            }
    }
}

void Engine::CompactLists() {
    if (!listsDirty_) return;
    for (int l = 0; l < kLists; ++l)
        if (!iterating_[l]) std::erase(lists_[l], nullptr);
    listsDirty_ = false;
}

void Engine::CollectOfType(std::vector<Component*>& out, bool includeInactive, bool (*isA)(Component*),
                           std::vector<signed char>& cache) {
    // The cache is indexed by runtime type id and grows with byType_; -1 means not tested yet.
    if (cache.size() < byType_.size()) cache.resize(byType_.size(), -1);
    for (size_t t = 0; t < byType_.size(); ++t) {
        auto& bucket = byType_[t];
        if (bucket.empty()) continue;
        // A bucket holds a single concrete type, so testing its first component answers for all of
        // them, and the result is reused by later calls.
        if (cache[t] < 0) cache[t] = isA(bucket.front()) ? 1 : 0;
        if (!cache[t]) continue;
        for (Component* c : bucket) {
            if (!c->IsAlive()) continue;
            if (!includeInactive && !(c->gameObject()->activeInHierarchy())) continue;
            out.push_back(c);
        }
    }
    // Swap removal shuffles the buckets, so the result is sorted by instance id to be repeatable.
    // Entries already in out are sorted along with it.
    std::sort(out.begin(), out.end(), [](Component* a, Component* b) { return a->GetInstanceID() < b->GetInstanceID(); });
}

// Brings a component as far as its state allows: Awake once in its life, OnEnable on each
// activation, then Start queued for the next flush. Calling it again on an awake, enabled
// component does nothing.
void Engine::WakeComponent(Component* c) {
    GameObject* go = c->gameObject();
    if (!go || go->building_ || !go->activeInHierarchy() || !c->IsAlive()) return;
    // Outside a frame a destroy runs at once, so Awake or OnEnable can free the component
    // (a second singleton destroying itself): read it again only through a handle.
    const Ref<Component> alive(c);
    if (!CI::awoken(c)) {
        CI::awoken(c) = true;
        c->Awake();
        if (!alive.Get()) return;
    }
    // Checked again after Awake, which may have disabled the component or deactivated its object.
    if (c->enabled() && go->activeInHierarchy() && !CI::onEnable(c)) {
        // Set before the hook, so a component that disables itself inside OnEnable still gets its
        // OnDisable.
        CI::onEnable(c) = true;
        c->OnEnable();
        if (alive.Get() && !CI::started(c)) QueueStart(c);
    }
}

void Engine::CommitBuilt(const std::vector<GameObject*>& objects) {
    std::vector<Component*> all;
    // Every component is registered before the first one wakes, so an Awake can find any other
    // object of the same build by type.
    for (GameObject* go : objects) {
        go->building_ = false;
        for (auto& c : go->components_) {
            RegisterComponent(c.get());
            all.push_back(c.get());
        }
    }
    for (GameObject* go : objects) go->RefreshActiveInHierarchy();
    std::stable_sort(all.begin(), all.end(), SortKeyLess);
    // Snapshot: Awake may create more objects, which wake at once on their own.
    std::vector<Ref<Component>> refs(all.begin(), all.end());
    for (auto& r : refs)
        if (Component* c = r.Get()) WakeComponent(c);
}

namespace {
// Swap-removes an object from its scene's list and hands back its ownership.
std::unique_ptr<GameObject> DetachFromScene(GameObject* go, Scene* s, size_t idx,
                                            std::vector<std::unique_ptr<GameObject>>& objs) {
    (void)s;
    // The index must still point at this object; otherwise the list is left alone and the caller
    // gets null.
    if (idx >= objs.size() || objs[idx].get() != go) return nullptr;
    std::unique_ptr<GameObject> keep = std::move(objs[idx]);
    if (idx + 1 != objs.size()) {
        // Removing index 1 of 4 moves the object at index 3 into slot 1, and its stored index
        // becomes 1. Without that update its own later removal would fail the check above.
        objs[idx] = std::move(objs.back());
        Engine::SetSceneIndex(objs[idx].get(), idx);
    }
    objs.pop_back();
    return keep;
}
}  // namespace

void Engine::SetSceneIndex(GameObject* go, size_t idx) { go->sceneIndex_ = idx; }

// Frees objects that were built but not committed. No hooks run, because none of their components
// has been awake.
void Engine::DiscardBuilt(const std::vector<GameObject*>& objects) {
    std::vector<std::unique_ptr<GameObject>> owned;
    // A failed prefab may have been parented under a live object: unlink it first.
    for (GameObject* go : objects) {
        Transform* p = go->transform_->parent_;
        // Only links from objects outside the build matter here; parents still being built are
        // discarded along with their children.
        if (p && !p->gameObject()->building_) std::erase(p->children_, go->transform_);
    }
    for (GameObject* go : objects) {
        go->MarkDead();
        for (auto& c : go->components_) c->MarkDead();
        if (Scene* s = go->scene_) {
            // Ownership is collected first and nothing is freed yet, so later objects in the loop
            // can still be read.
            auto keep = DetachFromScene(go, s, go->sceneIndex_, s->objects_);
            if (keep) owned.push_back(std::move(keep));
        }
    }
    for (auto& o : owned) {
        // All links are cut before the first object is freed, so none is left pointing at a freed
        // relative.
        o->transform_->children_.clear();
        o->transform_->parent_ = nullptr;
    }
    owned.clear();
}

void Engine::OnActivated(GameObject* go) {
    std::vector<Ref<Component>> comps;
    // Handles instead of iterators, because Awake or OnEnable may add or remove components on this
    // same object.
    for (auto& c : go->components_) comps.emplace_back(c.get());
    for (auto& r : comps)
        if (Component* c = r.Get()) WakeComponent(c);
}

void Engine::OnDeactivated(GameObject* go) {
    std::vector<Ref<Component>> comps;
    for (auto& c : go->components_) comps.emplace_back(c.get());
    for (auto& r : comps) {
        Component* c = r.Get();
        if (!c) continue;
        if (CI::onEnable(c)) {
            CI::onEnable(c) = false;
            c->OnDisable();
        }
        // Routines end on deactivation even for a disabled component, while delayed calls are left
        // in place. The awoken flag also stays, so reactivation runs OnEnable but not Awake.
        c->StopAllRoutines();
    }
}

// Dead or null objects are ignored. A Transform is refused because its game object relies on
// having one.
void Engine::Destroy(Object* obj, float delay) {
    if (!obj || !obj->IsAlive()) return;
    if (dynamic_cast<Transform*>(obj)) {
        Log::Error("Destroy: a Transform can't be destroyed; destroy its GameObject instead");
        return;
    }
    if (delay > 0) {
        // The due moment is in scaled time, so the countdown stands still while timeScale is 0.
        timedDestroys_.push_back(TimedDestroy{Ref<Object>(obj), time_.time + delay});
        return;
    }
    // Repeated calls for the same object queue it only once.
    if (obj->destroyPending_) return;
    obj->destroyPending_ = true;
    pendingDestroy_.emplace_back(obj);
    if (!inFrame_) ProcessDestroys();
}

// Frees the object during the call, even inside a frame, so the caller's pointers to it are
// invalid afterwards.
void Engine::DestroyImmediate(Object* obj) {
    if (!obj || !obj->IsAlive()) return;
    if (auto* go = dynamic_cast<GameObject*>(obj)) DestroyNow(go);
    else if (auto* c = dynamic_cast<Component*>(obj)) DestroyComponentNow(c);
}

void Engine::ProcessDestroys() {
    // OnDestroy may request more destroys, which the next pass picks up. After 16 passes the rest
    // waits for the next call.
    for (int guard = 0; guard < 16 && !pendingDestroy_.empty(); ++guard) {
        auto list = std::move(pendingDestroy_);
        pendingDestroy_.clear();
        for (auto& r : list) {
            Object* o = r.Get();
            // An object already freed with its parent earlier in the list reads as null here.
            if (!o) continue;
            if (auto* go = dynamic_cast<GameObject*>(o)) DestroyNow(go);
            else if (auto* c = dynamic_cast<Component*>(o)) DestroyComponentNow(c);
        }
    }
}

void Engine::DestroyComponentNow(Component* c) {
    if (!c->IsAlive() || dynamic_cast<Transform*>(c)) return;
    if (CI::onEnable(c)) {
        CI::onEnable(c) = false;
        c->OnDisable();
    }
    // A component that wasn't woken gets no OnDestroy, just as it got no Awake.
    if (CI::awoken(c)) c->OnDestroy();
    // The engine's lists and delayed calls have to forget the component before erasing it from its
    // object frees it.
    UnregisterComponent(c);
    CancelInvoke(c, "", true);
    c->StopAllRoutines();
    c->MarkDead();
    GameObject* go = c->gameObject();
    auto& comps = go->components_;
    for (auto it = comps.begin(); it != comps.end(); ++it)
        if (it->get() == c) {
            comps.erase(it);
            break;
        }
}

void Engine::DestroyNow(GameObject* root) {
    if (!root->IsAlive()) return;
    // Whole subtree, parents before children.
    std::vector<GameObject*> order;
    std::vector<Transform*> stack{root->transform()};
    while (!stack.empty()) {
        Transform* t = stack.back();
        stack.pop_back();
        order.push_back(t->gameObject());
        // Children are pushed in reverse so the first is popped first. A root with children A and
        // B, where A has child C, gives root, A, C, B.
        for (auto it = t->children().rbegin(); it != t->children().rend(); ++it) stack.push_back(*it);
    }
    // OnDisable runs across the whole subtree before the first OnDestroy, and nothing is freed
    // until both rounds are done, so hooks can still reach relatives.
    for (GameObject* go : order) {
        go->destroyPending_ = true;
        for (auto& c : go->components_)
            if (CI::onEnable(c.get())) {
                CI::onEnable(c.get()) = false;
                c->OnDisable();
            }
    }
    for (GameObject* go : order)
        for (auto& c : go->components_)
            if (CI::awoken(c.get())) c->OnDestroy();
    for (GameObject* go : order) {
        for (auto& c : go->components_) {
            UnregisterComponent(c.get());
            CancelInvoke(c.get(), "", true);
            c->StopAllRoutines();
            c->MarkDead();
        }
        // The whole subtree is marked dead before any of it is freed, so handles into it stop
        // resolving together.
        go->MarkDead();
    }
    // Detach the root from its parent, then free every object of the subtree.
    if (Transform* p = root->transform()->parent()) {
        auto& ch = p->children_;
        std::erase(ch, root->transform());
        root->transform()->parent_ = nullptr;
        // Removing a rect from a surviving parent changes the UI layout, so the layout clock has
        // to move.
        if (root->transform()->isRect()) ++Transform::LayoutClock();
    }
    for (GameObject* go : order) {
        Scene* s = go->scene_;
        if (!s) continue;
        auto keep = DetachFromScene(go, s, go->sceneIndex_, s->objects_);
        if (keep) {
            // The links are cut before keep goes out of scope and frees the object.
            keep->transform_->children_.clear();
            keep->transform_->parent_ = nullptr;
        }
    }
}

GameObject* Engine::FindGameObject(std::string_view nameOrPath) {
    if (!active_) return nullptr;
    auto slash = nameOrPath.find('/');
    std::vector<GameObject*> candidates;
    for (auto& o : active_->objects_)
        if (o && o->IsAlive() && o->activeInHierarchy()) candidates.push_back(o.get());
    // Scene order changes with swap removal, so sorting by instance id makes the lowest id win
    // among equal names.
    std::sort(candidates.begin(), candidates.end(),
              [](GameObject* a, GameObject* b) { return a->GetInstanceID() < b->GetInstanceID(); });
    if (slash == std::string_view::npos) {
        for (GameObject* g : candidates)
            if (g->name() == nameOrPath) return g;
        return nullptr;
    }
    std::string_view first = nameOrPath.substr(0, slash);
    std::string_view rest = nameOrPath.substr(slash + 1);
    // In "A/B/C" the part "A" must be an active object without a parent, and "B/C" is looked up
    // below it. If one root has no match, the next root of the same name is tried.
    for (GameObject* g : candidates)
        if (!g->transform()->parent() && g->name() == first)
            if (Transform* t = g->transform()->Find(rest); t && t->gameObject()->activeInHierarchy()) return t->gameObject();
    return nullptr;
}

std::vector<GameObject*> Engine::FindGameObjectsWithTag(std::string_view tag) {
    std::vector<GameObject*> out;
    if (!active_) return out;
    for (auto& o : active_->objects_)
        if (o && o->IsAlive() && o->activeInHierarchy() && o->tag() == tag) out.push_back(o.get());
    std::sort(out.begin(), out.end(), [](GameObject* a, GameObject* b) { return a->GetInstanceID() < b->GetInstanceID(); });
    return out;
}

size_t Engine::LiveObjectCount() const { return active_ ? active_->objects_.size() : 0; }

void Engine::SendApplicationPause(bool paused) {
    // The hook may create or destroy components, so it works on a copy and checks each handle
    // before the call. Unlike RunList, it doesn't look at the started or enabled state.
    auto list = lists_[kPause];
    std::vector<Ref<Component>> refs(list.begin(), list.end());
    for (auto& r : refs)
        if (Component* c = r.Get()) c->OnApplicationPause(paused);
}

// ---------------------------------------------------------------- delayed calls
void Engine::AddInvoke(Component* owner, std::string key, std::function<void()> fn, float delay, float interval,
                       bool repeat) {
    if (!std::isfinite(delay)) delay = 0;
    // Written as a negated comparison so that NaN is rejected too.
    if (repeat && !(interval > 0)) {
        Log::Error("InvokeRepeating '{}': interval must be above 0; called once", key);
        repeat = false;
    }
    // The handle tells whether the owner still lives, the raw pointer is only compared, and the
    // growing order number identifies the entry and breaks ties.
    InvokeEntry e{Ref<Component>(owner), owner, std::move(key), std::move(fn), time_.time + std::max(0.0f, delay),
                  interval, repeat, ++invokeOrder_};
    invokes_.push_back(std::move(e));
}

void Engine::CancelInvoke(const Component* owner, std::string_view key, bool all) {
    // Only flagged, because this may be called from inside a callback of RunInvokes, which erases
    // cancelled entries when it is done.
    for (auto& e : invokes_)
        if (e.ownerPtr == owner && (all || e.key == key)) e.cancelled = true;
}

bool Engine::IsInvoking(const Component* owner, std::string_view key, bool any) const {
    // A single call is flagged before its callback runs, so from inside that callback it no longer
    // counts as pending.
    for (auto& e : invokes_)
        if (!e.cancelled && e.ownerPtr == owner && e.owner && (any || e.key == key)) return true;
    return false;
}

void Engine::RunInvokes() {
    // Due calls in due-time order; calls added meanwhile wait for the next frame.
    std::vector<size_t> due;
    for (size_t i = 0; i < invokes_.size(); ++i) {
        auto& e = invokes_[i];
        if (!e.cancelled && e.owner && time_.time + 1e-9 >= e.due) due.push_back(i);
    }
    std::sort(due.begin(), due.end(), [this](size_t a, size_t b) {
        if (invokes_[a].due != invokes_[b].due) return invokes_[a].due < invokes_[b].due;
        return invokes_[a].order < invokes_[b].order;
    });
    // Indices are exchanged for order numbers, which still identify an entry if callbacks change
    // the vector.
    std::vector<uint64_t> dueOrders;
    for (size_t i : due) dueOrders.push_back(invokes_[i].order);
    for (uint64_t ord : dueOrders) {
        // Look up again: the vector may have grown.
        InvokeEntry* e = nullptr;
        for (auto& x : invokes_)
            if (x.order == ord) {
                e = &x;
                break;
            }
        if (!e || e->cancelled || !e->owner) continue;
        // Copied, because the callback may add calls and reallocate the vector that holds the
        // original.
        std::function<void()> fn = e->fn;
        if (e->repeat) {
            // Counting from the old due time avoids drift: due 5, interval 1, run at 5.3 gives 6.
            // If that is already past, missed calls are dropped instead of caught up: run at 7.5
            // gives 8.5.
            e->due += e->interval;
            if (e->due < time_.time) e->due = time_.time + e->interval;
        } else {
            e->cancelled = true;
        }
        fn();
    }
    std::erase_if(invokes_, [](const InvokeEntry& e) { return e.cancelled || !e.owner; });
}

// ---------------------------------------------------------------- routines
void Engine::TrackRoutines(Component* c) {
    // Listed once per component, or its routines would be visited twice in one pass.
    for (auto& r : routineOwners_)
        if (r.Get() == c) return;
    routineOwners_.emplace_back(c);
}

void Engine::RunRoutines(bool endOfFrame) {
    auto owners = routineOwners_;
    for (auto& ref : owners) {
        Component* c = ref.Get();
        if (!c) continue;
        // The snapshot keeps the states alive while they run and leaves routines started meanwhile
        // for a later pass.
        auto snapshot = CI::routines(c);
        for (auto& st : snapshot) {
            if (st->finished || st->stopped || !st->handle) continue;
            auto& p = st->handle.promise();
            bool ready = false;
            // Holds back timed, next-frame and condition waits while the frame count still equals
            // the one recorded in the promise.
            bool laterFrame = time_.frameCount > p.frame;
            if (endOfFrame) {
                ready = p.wait == WaitKind::EndOfFrame;
            } else {
                switch (p.wait) {
                    case WaitKind::None:
                    case WaitKind::NextFrame: ready = laterFrame; break;
                    case WaitKind::ScaledSeconds: ready = laterFrame && time_.time + 1e-9 >= p.until; break;
                    // Uses the unscaled clock, so the wait still ends while timeScale is 0.
                    case WaitKind::RealSeconds: ready = laterFrame && time_.unscaledTime + 1e-9 >= p.until; break;
                    case WaitKind::Until: ready = laterFrame && (!p.condition || p.condition()); break;
                    case WaitKind::While: ready = laterFrame && (!p.condition || !p.condition()); break;
                    case WaitKind::EndOfFrame: ready = false; break;
                    // Waits on an operation or another routine have no later-frame condition, so
                    // they can end in the same frame as what they wait for.
                    case WaitKind::Async: ready = !p.async || p.async->isDone(); break;
                    case WaitKind::Routine: ready = !p.child || p.child->finished || p.child->stopped; break;
                }
            }
            // The condition just evaluated may itself have stopped this routine.
            if (!ready || st->stopped) continue;
            // The old wait is cleared before resuming, because the body writes its next wait into
            // the same promise.
            p.wait = WaitKind::None;
            p.condition = nullptr;
            p.async.reset();
            p.child.reset();
            st->running = true;
            st->handle.resume();
            st->running = false;
            if (st->handle.promise().done) st->finished = true;
        }
        // The routine may have destroyed its own component, so the owner is looked up again before
        // its list is touched.
        if (Component* live = ref.Get()) {
            std::erase_if(CI::routines(live), [](const std::shared_ptr<RoutineState>& s) { return s->finished || s->stopped; });
        }
    }
    // Owners with nothing left to run are dropped; StartRoutine adds them back through
    // TrackRoutines.
    std::erase_if(routineOwners_, [](const Ref<Component>& r) { return !r || CI::routines(r.Get()).empty(); });
}

// ---------------------------------------------------------------- scenes
void Engine::SetBuildList(std::vector<std::string> names) { buildList_ = std::move(names); }

int Engine::BuildIndexOf(std::string_view name) const {
    for (size_t i = 0; i < buildList_.size(); ++i)
        if (buildList_[i] == name) return static_cast<int>(i);
    return -1;
}

void Engine::RegisterScene(const std::string& name, SceneBuilder builder) { builders_[name] = std::move(builder); }

bool Engine::ResolveScene(std::string_view name, int& index) const {
    index = BuildIndexOf(name);
    if (index >= 0) return true;
    // A scene with its own builder can load without being in the build list; its index then stays
    // -1.
    if (builders_.count(name)) return true;
    Log::Error("Scene '{}' couldn't be loaded because it has not been added to the build list", name);
    return false;
}

bool Engine::BuildScene(PendingLoad& load, std::string& error) {
    load.staged = std::make_unique<Scene>(load.name, load.index);
    // The previous target is restored afterwards, so a build started inside another one returns to
    // the right scene. While the depth is above 0, new objects are created asleep.
    Scene* prev = buildTarget_;
    buildTarget_ = load.staged.get();
    ++buildDepth_;
    bool ok;
    auto it = builders_.find(load.name);
    // A builder registered under the name takes precedence over the general scene source.
    if (it != builders_.end()) ok = it->second(*load.staged, error);
    else if (sceneSource_) ok = sceneSource_(*load.staged, error);
    else {
        error = "no scene source for '" + load.name + "'";
        ok = false;
    }
    --buildDepth_;
    buildTarget_ = prev;
    for (auto& o : load.staged->objects_) load.built.push_back(o.get());
    if (!ok) {
        // A partly built scene is thrown away whole, so a failed load leaves the active scene as
        // it was.
        DiscardBuilt(load.built);
        load.built.clear();
        load.staged.reset();
    }
    return ok;
}

void Engine::UnloadActive() {
    if (!active_) return;
    // Roots first; DestroyNow takes each whole subtree.
    std::vector<Ref<GameObject>> roots;
    for (auto& o : active_->objects_)
        if (o && !o->transform()->parent()) roots.emplace_back(o.get());
    // Hooks of one root may destroy another, so each is reached through a handle.
    for (auto& r : roots)
        if (GameObject* g = r.Get()) DestroyNow(g);
    // Also drops whatever the hooks created during the teardown.
    active_->objects_.clear();
}

void Engine::ActivateLoad(PendingLoad& load) {
    if (!load.staged) return;
    // The old scene goes first; then the new one wakes.
    UnloadActive();
    // Starts queued by the old scene must not carry over; CommitBuilt fills the queue anew.
    startQueue_.clear();
    // The new scene becomes active before it wakes, so parentless objects created in Awake end up
    // in it.
    active_ = std::move(load.staged);
    active_->loaded_ = true;
    CommitBuilt(load.built);
    Log::Info("Scene '{}' loaded ({} objects)", active_->name(), active_->objects_.size());
    // Listeners run after Awake and OnEnable of the new scene, but its queued Start calls wait for
    // the next frame's flush.
    sceneLoaded.Raise(*active_);
}

bool Engine::LoadScene(std::string_view name) {
    int index = -1;
    if (!ResolveScene(name, index)) return false;
    auto load = std::make_unique<PendingLoad>();
    load->name = std::string(name);
    load->index = index;
    std::string error;
    // Building happens at once even inside a frame, so content errors reach the caller directly. A
    // true result means the scene was built, not that it is already active.
    if (!BuildScene(*load, error)) {
        Log::Error("Scene '{}' failed to load: {}", name, error);
        Application::ReportContentError("scene '" + std::string(name) + "' failed to load: " + error);
        return false;
    }
    if (inFrame_) {
        // The last request in a frame wins; the scene staged before it is discarded unwoken.
        if (syncLoad_ && syncLoad_->staged) DiscardBuilt(syncLoad_->built);
        syncLoad_ = std::move(load);
    } else {
        ActivateLoad(*load);
    }
    return true;
}

bool Engine::LoadScene(int buildIndex) {
    if (buildIndex < 0 || static_cast<size_t>(buildIndex) >= buildList_.size()) {
        Log::Error("Scene with build index {} couldn't be loaded: the build list has {} scenes", buildIndex,
                   buildList_.size());
        return false;
    }
    return LoadScene(buildList_[static_cast<size_t>(buildIndex)]);
}

std::shared_ptr<AsyncOperation> Engine::LoadSceneAsync(std::string_view name) {
    int index = -1;
    // An unknown name gives null, while a scene that fails to build gives a failed operation, so
    // callers have both to handle.
    if (!ResolveScene(name, index)) return nullptr;
    auto load = std::make_unique<PendingLoad>();
    load->name = std::string(name);
    load->index = index;
    load->op = std::make_shared<AsyncOperation>();
    std::string error;
    // The whole build happens inside this call; only the switch to the new scene is spread over
    // later frames by Step.
    if (!BuildScene(*load, error)) {
        Log::Error("Scene '{}' failed to load: {}", name, error);
        Application::ReportContentError("scene '" + std::string(name) + "' failed to load: " + error);
        load->op->Fail(error);
        return load->op;
    }
    auto op = load->op;
    asyncLoads_.push_back(std::move(load));
    return op;
}

std::shared_ptr<AsyncOperation> Engine::LoadSceneAsync(int buildIndex) {
    if (buildIndex < 0 || static_cast<size_t>(buildIndex) >= buildList_.size()) {
        Log::Error("Scene with build index {} couldn't be loaded: the build list has {} scenes", buildIndex,
                   buildList_.size());
        return nullptr;
    }
    return LoadSceneAsync(buildList_[static_cast<size_t>(buildIndex)]);
}

}  // namespace engine
