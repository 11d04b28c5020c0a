#pragma once
// Object pool: spawn and despawn instances of a template (prefab or live object). A spawn
// re-activates a free instance (OnEnable) or makes a new one; Start runs only once.
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Resources.h"

namespace engine {

class PoolManager {
public:
    explicit PoolManager(Engine& e);
    ~PoolManager();

    GameObject* Spawn(std::string_view prefabPath, const Vector3& pos, const Quaternion& rot, Transform* parent = nullptr);
    GameObject* Spawn(const Prefab& prefab, const Vector3& pos, const Quaternion& rot, Transform* parent = nullptr);
    GameObject* Spawn(GameObject* templ, const Vector3& pos, const Quaternion& rot, Transform* parent = nullptr);
    // Deactivates and keeps the instance. An object the pool didn't make is destroyed instead.
    void Despawn(GameObject* obj, float delay = 0);
    bool IsSpawned(const GameObject* obj) const;
    bool IsPooled(const GameObject* obj) const;
    size_t FreeCount(std::string_view prefabPath) const;
    size_t FreeCount(const GameObject* templ) const;

private:
    struct Member {
        std::string key;
        Ref<GameObject> obj;
        bool spawned = false;
    };
    struct Delayed {
        Ref<GameObject> obj;
        double due;
        uint64_t seq;  // equal times go in the order asked
        // A min-heap on (due, seq) under the std heap functions, which keep the largest first.
        bool operator<(const Delayed& o) const { return due != o.due ? due > o.due : seq > o.seq; }
    };
    GameObject* TakeFree(const std::string& key, const Vector3& pos, const Quaternion& rot, Transform* parent);
    GameObject* Track(const std::string& key, GameObject* go);
    void RunDelayed();
    static std::string TemplateKey(const GameObject* t);

    Engine& engine_;
    int system_ = 0;
    std::map<std::string, std::vector<Ref<GameObject>>> free_;
    std::map<uint64_t, Member> members_;  // by slot << 32 | generation
    std::vector<Delayed> delayed_;  // heap, soonest first
    uint64_t delayedSeq_ = 0;
    size_t prunedAt_ = 0;  // members_ size after the last sweep of gone members
};

// The current engine's pool.
struct Pool {
    static PoolManager& Get() { return Engine::Current().Service<PoolManager>(); }
    static GameObject* Spawn(std::string_view path, const Vector3& pos, const Quaternion& rot, Transform* parent = nullptr) {
        return Get().Spawn(path, pos, rot, parent);
    }
    static GameObject* Spawn(GameObject* templ, const Vector3& pos, const Quaternion& rot, Transform* parent = nullptr) {
        return Get().Spawn(templ, pos, rot, parent);
    }
    static void Despawn(GameObject* obj, float delay = 0) { Get().Despawn(obj, delay); }
};

}  // namespace engine
