#pragma once
// The per-engine physics service: registered colliders in a broad-phase grid, trigger
// contacts found after each fixed step, and the queries behind the Physics facade.
#include <cstdint>
#include <limits>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/physics/BroadPhase.h"
#include "engine/physics/Collider.h"

namespace engine {

constexpr int kAllLayers = -1;

enum class QueryTriggerInteraction { UseGlobal, Ignore, Collide };

struct RaycastHit {
    Vector3 point{0, 0, 0};
    Vector3 normal{0, 0, 0};
    float distance = 0;
    Collider* collider = nullptr;  // valid for the current call only
    Transform* transform() const { return collider ? collider->transform() : nullptr; }
};

class PhysicsWorld {
public:
    explicit PhysicsWorld(Engine& e);
    ~PhysicsWorld();
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    // --- settings ---
    // An endless floor that stops controllers from sinking below `groundHeight`.
    bool groundEnabled = true;
    float groundHeight = 0;
    bool queriesHitTriggers = true;
    // Queries and controller moves first re-read poses: once per frame inside a frame, every
    // time outside one. Off: only Step and SyncTransforms do (for batches of queries).
    bool autoSyncTransforms = true;
    void IgnoreLayerCollision(int a, int b, bool ignore = true);
    bool GetIgnoreLayerCollision(int a, int b) const;

    // --- step ---
    // Brings every collider to its object's pose, then finds and sends trigger contacts.
    // Runs after each fixed step; callable directly (tests, benchmarks).
    void Step();
    // Brings colliders up to date (done by Step, and by queries once per frame): only those
    // whose transforms moved (or were re-parented) or whose layer or body changed are
    // visited; every collider is re-read after an edit of any collider's shape parameters.
    void SyncTransforms();

    // --- queries ---
    bool Raycast(const Vector3& origin, const Vector3& direction, RaycastHit& hit,
                 float maxDistance = std::numeric_limits<float>::infinity(), int layerMask = kAllLayers,
                 QueryTriggerInteraction q = QueryTriggerInteraction::UseGlobal);
    // In instance-id order; valid for the current call only.
    std::vector<Collider*> OverlapSphere(const Vector3& center, float radius, int layerMask = kAllLayers,
                                         QueryTriggerInteraction q = QueryTriggerInteraction::UseGlobal);
    bool CheckSphere(const Vector3& center, float radius, int layerMask = kAllLayers,
                     QueryTriggerInteraction q = QueryTriggerInteraction::UseGlobal);

    // --- state ---
    size_t colliderCount() const { return live_; }
    size_t contactCount() const { return contacts_.size(); }
    long long stepCount() const { return steps_; }
    bool InContact(const Collider* a, const Collider* b) const;

    // --- used by colliders and bodies ---
    void Register(Collider* c);
    void Unregister(Collider* c, bool silent);
    void DropContacts(const Collider* c);
    // A body appeared or went: the colliders under it look for their body again.
    void BodyChanged(Component* body);
    // Static solid shapes near `area` that a controller on `layer` collides with.
    void CollectStatic(const Bounds& area, int layer, std::vector<geom::Shape>& out);
    // Refreshes one collider now (a controller after its move).
    void Refresh(Collider* c);
    void SyncIfStale();

private:
    struct Proxy {
        Collider* collider = nullptr;
        Ref<Collider> ref;
        Transform* transform = nullptr;
        GameObject* object = nullptr;
        int id = 0;      // instance id of the collider
        int bodyId = 0;  // instance id of the attached body, 0 when static
        int objectId = 0;
        int layer = 0;
        bool trigger = false;
        bool bodyDirty = true;
        bool alive = false;
        bool dirty = false;  // in dirty_
        uint32_t stamp = 0;
        uintptr_t chain = 0;  // hash of the transforms above it, to notice re-parenting
        uint64_t synced = 0;  // the transform's world change stamp when last synced
        // Inputs of the cached shape: pose and shape parameters.
        Vector3 pos{0}, scale{0}, shapeA{0}, shapeB{0};
        Quaternion rot{1, 0, 0, 0};
        geom::Shape shape;
        Bounds box;
        BroadPhase::CellRange cells;
    };
    struct Contact {
        int a, b;  // instance ids: the trigger first (the lower id when both are triggers)
        Ref<Collider> ra, rb;
        bool operator<(const Contact& o) const { return a != o.a ? a < o.a : b < o.b; }
        bool operator==(const Contact& o) const { return a == o.a && b == o.b; }
    };
    enum class Kind { Enter, Stay, Exit };

    void SyncProxy(int index, bool force);
    void SyncAll();
    void ResolveBody(int index);
    void MarkDirty(int index);
    // Hands the colliders under the transforms moved since the last sync to their worlds.
    static void TakeMovedTransforms(std::vector<Transform*>& scratch);
    void FindContacts(std::vector<Contact>& out);
    void Dispatch(Kind kind, const Contact& c);
    bool Registered(const Collider* c) const;
    bool Accepts(const Proxy& p, int layerMask, QueryTriggerInteraction q) const;
    uint32_t NextStamp();
    void EraseContact(const Contact& c);

    Engine& engine_;
    int system_ = 0;
    BroadPhase grid_;
    std::vector<Proxy> proxies_;
    std::vector<int> free_;
    std::vector<int> dynamic_;       // proxies with a body, ascending
    std::vector<int> dirty_;         // proxies to re-read at the next sync
    std::vector<Transform*> moved_;  // scratch of TakeMovedTransforms
    uint64_t shapeClock_ = 0;        // ShapeClock() at the last sync
    std::vector<Contact> contacts_;  // sorted
    std::vector<Contact> scratch_;
    Bounds worldBounds_;
    uint32_t layerIgnore_[32] = {};
    uint32_t stamp_ = 0;
    size_t live_ = 0;
    long long steps_ = 0;
    int syncedFrame_ = -1;
    bool dispatching_ = false;
};

}  // namespace engine
