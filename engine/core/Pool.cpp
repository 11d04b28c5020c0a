/*
 * Reuses game objects by keeping despawned ones inactive in free lists, one list per prefab path
 * or live template. A spawn works out its key, tries the free list and only then instantiates and
 * records a new member. Despawning finds that member, switches the object off and returns it to
 * the list named by its key. Delayed despawns wait in a heap that a system registered with the
 * engine empties as they fall due.
 */
#include "engine/core/Pool.h"

#include <algorithm>

#include "engine/core/Serialization.h"

namespace engine {
namespace {
// Slot 3 with generation 2 gives 0x0000000300000002, so a later object in the same slot has
// another key.
uint64_t KeyOf(const GameObject* g) { return (uint64_t{g->SlotIndex()} << 32) | g->SlotGeneration(); }
std::string Lower(std::string_view s) {
    std::string o(s);
    for (auto& c : o) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return o;
}
}  // namespace

PoolManager::PoolManager(Engine& e) : engine_(e) {
    system_ = engine_.AddSystem(Phase::Tweens, [this] { RunDelayed(); }, -100);
}

// The system's callback captures this, so it must not outlive the manager.
PoolManager::~PoolManager() { engine_.RemoveSystem(system_); }

// Holds the generation too, so a new object that reuses a template's slot doesn't inherit its free
// instances.
std::string PoolManager::TemplateKey(const GameObject* t) {
    return "@" + std::to_string(t->SlotIndex()) + ":" + std::to_string(t->SlotGeneration());
}

GameObject* PoolManager::TakeFree(const std::string& key, const Vector3& pos, const Quaternion& rot, Transform* parent) {
    auto it = free_.find(key);
    if (it == free_.end()) return nullptr;
    auto& list = it->second;
    while (!list.empty()) {
        GameObject* g = list.back().Get();
        list.pop_back();
        // Entries can outlive their objects; dead or doomed ones are dropped here and the search
        // goes on.
        if (!g || g->IsDestroyPending()) continue;
        auto m = members_.find(KeyOf(g));
        if (m == members_.end()) continue;
        m->second.spawned = true;
        g->transform()->SetParent(parent, false);
        g->transform()->SetPosition(pos);
        g->transform()->SetRotation(rot);
        // Activation comes last, so code that runs on enabling already sees the new parent,
        // position and rotation.
        g->SetActive(true);
        return g;
    }
    return nullptr;
}

// Stores the key with the member because Despawn gets only the object and must find its list. A
// null from a failed instantiation passes through unrecorded.
GameObject* PoolManager::Track(const std::string& key, GameObject* go) {
    if (!go) return nullptr;
    members_[KeyOf(go)] = Member{key, Ref<GameObject>(go), true};
    if (!go->activeSelf()) go->SetActive(true);
    return go;
}

GameObject* PoolManager::Spawn(std::string_view prefabPath, const Vector3& pos, const Quaternion& rot, Transform* parent) {
    // Lower-cased, so "Enemies/Bat" and "enemies/bat" share one free list.
    std::string key = Lower(Resources::Normalize(prefabPath));
    if (GameObject* g = TakeFree(key, pos, rot, parent)) return g;
    std::string err;
    auto prefab = Resources::LoadPrefab(prefabPath, &err);
    if (!prefab) {
        Log::Error("Pool: can't spawn '{}': {}", prefabPath, err);
        return nullptr;
    }
    return Track(key, Instantiate(*prefab, pos, rot, parent));
}

GameObject* PoolManager::Spawn(const Prefab& prefab, const Vector3& pos, const Quaternion& rot, Transform* parent) {
    std::string key = Lower(Resources::Normalize(prefab.path));
    if (GameObject* g = TakeFree(key, pos, rot, parent)) return g;
    return Track(key, Instantiate(prefab, pos, rot, parent));
}

GameObject* PoolManager::Spawn(GameObject* templ, const Vector3& pos, const Quaternion& rot, Transform* parent) {
    if (!templ || !templ->IsAlive()) {
        Log::Error("Pool: spawn from a template that is gone");
        return nullptr;
    }
    std::string key = TemplateKey(templ);
    if (GameObject* g = TakeFree(key, pos, rot, parent)) return g;
    GameObject* g = Instantiate(templ, pos, rot, parent);
    return Track(key, g);
}

void PoolManager::Despawn(GameObject* obj, float delay) {
    if (!obj || !obj->IsAlive()) return;
    if (delay > 0) {
        // Only a weak handle is queued: if the object is destroyed before the delay ends,
        // RunDelayed drops the entry.
        delayed_.push_back(Delayed{Ref<GameObject>(obj), engine_.time().time + delay, delayedSeq_++});
        std::push_heap(delayed_.begin(), delayed_.end());
        return;
    }
    auto m = members_.find(KeyOf(obj));
    if (m == members_.end()) {
        Log::Warning("Pool: '{}' wasn't spawned by the pool; destroyed instead", obj->name());
        engine_.Destroy(obj);
        return;
    }
    if (!m->second.spawned) return;  // already free
    // Cleared before SetActive, so a nested Despawn of the same object during deactivation returns
    // above instead of listing it twice. It joins the free list only once it is inactive.
    m->second.spawned = false;
    obj->SetActive(false);
    free_[m->second.key].emplace_back(obj);
}

bool PoolManager::IsSpawned(const GameObject* obj) const {
    if (!obj) return false;
    auto m = members_.find(KeyOf(obj));
    return m != members_.end() && m->second.spawned && m->second.obj;
}

bool PoolManager::IsPooled(const GameObject* obj) const { return obj && members_.count(KeyOf(obj)); }

size_t PoolManager::FreeCount(std::string_view prefabPath) const {
    auto it = free_.find(Lower(Resources::Normalize(prefabPath)));
    if (it == free_.end()) return 0;
    size_t n = 0;
    // Handles to destroyed instances stay listed until TakeFree pops them, so the list's size
    // alone could be too high.
    for (auto& r : it->second)
        if (r) ++n;
    return n;
}

size_t PoolManager::FreeCount(const GameObject* templ) const {
    auto it = free_.find(TemplateKey(templ));
    if (it == free_.end()) return 0;
    size_t n = 0;
    for (auto& r : it->second)
        if (r) ++n;
    return n;
}

void PoolManager::RunDelayed() {
    // Only what is due: the queue is ordered by time, so the rest is never looked at.
    const double now = engine_.time().time;
    while (!delayed_.empty() && now + 1e-9 >= delayed_.front().due) {
        std::pop_heap(delayed_.begin(), delayed_.end());
        // Copied and popped before Despawn runs, since code reacting to the deactivation may queue
        // more delayed despawns and change the heap.
        Ref<GameObject> obj = delayed_.back().obj;
        delayed_.pop_back();
        if (GameObject* g = obj.Get()) Despawn(g, 0);
    }
    // Members whose objects are gone (scene change) are swept once their number has doubled,
    // not every frame: their keys carry the slot generation, so a new object never meets them.
    if (members_.size() > 2 * prunedAt_ + 64) {
        std::erase_if(members_, [](auto& kv) { return !kv.second.obj; });
        prunedAt_ = members_.size();
    }
}

}  // namespace engine
