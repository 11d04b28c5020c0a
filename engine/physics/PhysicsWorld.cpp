/*
 * Keeps one proxy slot per registered collider in step with its transform, and answers trigger
 * contacts and spatial queries from the cached shapes. A step syncs moved proxies, queries the
 * grid around those with a body, merges the sorted result with the previous contacts and sends
 * exits, enters and stays. Raycasts and sphere queries sync if stale, then take candidates from
 * the grid and use a fresh stamp to test each proxy once. The grid, dirty_ and dynamic_ refer to
 * proxies by slot index, and freed slots are reused, so an index means something only while its
 * proxy is alive.
 */
#include "engine/physics/PhysicsWorld.h"

#include <algorithm>
#include <cmath>

#include "engine/physics/CharacterController.h"
#include "engine/physics/Rigidbody.h"

namespace engine {
namespace {
// Handles to an object's components, kept inline up to a handful (sent for every contact
// every step, so no allocation in the common case).
class SmallRefs {
public:
    // The first eight go inline and the ninth onwards into the vector. ForEach visits them in that
    // same order, so callbacks run in the order the components were added here.
    void push_back(Component* c) {
        if (n_ < kInline) inline_[n_++] = c;
        else more_.emplace_back(c);
    }
    template <typename F>
    void ForEach(F&& f) {
        for (size_t i = 0; i < n_; ++i) f(inline_[i]);
        for (auto& r : more_) f(r);
    }

private:
    static constexpr size_t kInline = 8;
    Ref<Component> inline_[kInline];
    size_t n_ = 0;
    std::vector<Ref<Component>> more_;
};

// World pose in one walk up the parents (the same sums as Transform's own queries);
// `chain` hashes the transforms seen, so a re-parenting is noticed.
void WorldPose(const Transform* t, Vector3& pos, Quaternion& rot, Vector3& scale, uintptr_t& chain) {
    // Chains of up to 32 transforms fit the stack array. A deeper one falls back to Transform's
    // own queries, though the loop still runs to the root so that the hash covers the whole chain.
    constexpr int kMax = 32;
    const Transform* stack[kMax];
    int n = 0;
    chain = 0;
    bool deep = false;
    for (const Transform* c = t; c; c = c->parent()) {
        chain = chain * 1099511628211ull + reinterpret_cast<uintptr_t>(c);
        if (n < kMax)
            stack[n++] = c;
        else
            deep = true;
    }
    if (deep) {
        pos = t->position();
        rot = t->rotation();
        scale = t->lossyScale();
        return;
    }
    pos = Vector3(0);
    rot = Quaternion(1, 0, 0, 0);
    scale = Vector3(1);
    // Runs from the root down. Position must be updated before rotation and scale, because a local
    // position is expressed in the parent's space. With a parent at x = 10 and scale 2, a child at
    // local x = 1 ends up at 10 + 2 * 1 = 12.
    for (int i = n - 1; i >= 0; --i) {
        const Transform* c = stack[i];
        pos += rot * (scale * c->localPosition());
        rot = rot * c->localRotation();
        scale *= c->localScale();
    }
}

bool Finite(const Vector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// Clips the ray to a box; false when it misses.
bool ClipRay(const Bounds& b, const Vector3& o, const Vector3& d, float& t0, float& t1) {
    for (int i = 0; i < 3; ++i) {
        // Nearly parallel to this pair of faces: dividing would blow up, so the ray either lies
        // between them for its whole length or misses.
        if (std::abs(d[i]) < 1e-12f) {
            if (o[i] < b.min[i] || o[i] > b.max[i]) return false;
            continue;
        }
        float a = (b.min[i] - o[i]) / d[i], c = (b.max[i] - o[i]) / d[i];
        // A negative direction meets the max face first. From x = 3 towards -x, a box spanning
        // 0..2 gives a = 3 and c = 1, swapped to enter at 1 and leave at 3.
        if (a > c) std::swap(a, c);
        t0 = std::max(t0, a);
        t1 = std::min(t1, c);
        if (t0 > t1) return false;
    }
    return true;
}

}  // namespace

PhysicsWorld::PhysicsWorld(Engine& e) : engine_(e) {
    // After fixed tweens and FixedUpdate, so contacts see where things were moved to.
    system_ = engine_.AddSystem(
        Phase::Fixed, [this] { Step(); }, 100);
}

PhysicsWorld::~PhysicsWorld() {
    // The system's callback captures this, so it has to go before the world does.
    engine_.RemoveSystem(system_);
    for (auto& p : proxies_)
        if (p.alive)
            if (Collider* c = p.ref.Get()) {
                // Colliders may outlive the world; clearing the back link leaves them unregistered
                // rather than pointing at a dead world. The Ref is asked instead of the raw
                // pointer, as it yields null once the collider is gone.
                c->world_ = nullptr;
                c->proxy_ = -1;
            }
}

// ---------------------------------------------------------------- settings
void PhysicsWorld::IgnoreLayerCollision(int a, int b, bool ignore) {
    if (a < 0 || a > 31 || b < 0 || b > 31) {
        Log::Error("Physics: layer {} or {} is outside 0..31", a, b);
        return;
    }
    // Written in both rows to keep the table symmetric, so a reader may look up either layer
    // first. Ignoring 3 and 5 sets bit 5 in row 3 and bit 3 in row 5.
    uint32_t ba = 1u << a, bb = 1u << b;
    if (ignore) {
        layerIgnore_[a] |= bb;
        layerIgnore_[b] |= ba;
    } else {
        layerIgnore_[a] &= ~bb;
        layerIgnore_[b] &= ~ba;
    }
}

bool PhysicsWorld::GetIgnoreLayerCollision(int a, int b) const {
    if (a < 0 || a > 31 || b < 0 || b > 31) return false;
    return (layerIgnore_[a] >> b) & 1u;
}

// ---------------------------------------------------------------- registration
void PhysicsWorld::Register(Collider* c) {
    // Registering twice is harmless: a collider that already has a slot here keeps it.
    if (!c || !c->IsAlive()) return;
    if (c->world_ == this && c->proxy_ >= 0) return;
    int index;
    if (!free_.empty()) {
        index = free_.back();
        free_.pop_back();
    } else {
        index = static_cast<int>(proxies_.size());
        proxies_.emplace_back();
    }
    Proxy& p = proxies_[static_cast<size_t>(index)];
    // A reused slot still holds its former collider's values. The reset also sets bodyDirty, which
    // makes the sync below look up the body, and bodyId 0, which matches the slot's absence from
    // dynamic_.
    p = Proxy{};
    p.collider = c;
    p.ref = Ref<Collider>(c);
    p.transform = c->transform();
    p.object = c->gameObject();
    p.id = c->GetInstanceID();
    p.objectId = c->gameObject()->GetInstanceID();
    p.alive = true;
    c->world_ = this;
    c->proxy_ = index;
    ++live_;
    // TakeMovedTransforms skips transforms without this mark, so without it later moves of the
    // collider would go unnoticed.
    c->transform()->MarkHoldsCollider();
    // Forced, because a blank proxy has no earlier pose worth comparing with and must enter the
    // grid whatever its values.
    SyncProxy(index, true);
}

void PhysicsWorld::Unregister(Collider* c, bool silent) {
    if (!c || c->world_ != this || c->proxy_ < 0) return;
    int index = c->proxy_;
    Proxy& p = proxies_[static_cast<size_t>(index)];
    // Must come before the slot is freed: p.cells records where the grid holds this index, and the
    // next Register wipes it.
    grid_.Remove(index, p.cells);
    p.alive = false;
    p.collider = nullptr;
    p.ref.Reset();
    free_.push_back(index);
    c->world_ = nullptr;
    c->proxy_ = -1;
    --live_;
    std::erase(dynamic_, index);
    // When not silent, the contacts stay listed. The next step no longer finds them and treats
    // them as exits, which Dispatch then sends or withholds.
    if (silent) DropContacts(c);
}

void PhysicsWorld::DropContacts(const Collider* c) {
    if (!c) return;
    int id = c->GetInstanceID();
    std::erase_if(contacts_, [id](const Contact& k) { return k.a == id || k.b == id; });
}

void PhysicsWorld::BodyChanged(Component* body) {
    if (!body || !body->gameObject()) return;
    for (Collider* c : body->gameObject()->GetComponentsInChildren<Collider>(true))
        if (c->world_ == this && c->proxy_ >= 0) {
            // The body is looked up at the next sync, not here. The separate flag matters because
            // a proxy whose transform hasn't moved would otherwise return early and keep its old
            // bodyId.
            proxies_[static_cast<size_t>(c->proxy_)].bodyDirty = true;
            MarkDirty(c->proxy_);
        }
}

bool PhysicsWorld::Registered(const Collider* c) const { return c && c->world_ == this && c->proxy_ >= 0; }

// ---------------------------------------------------------------- sync
void PhysicsWorld::ResolveBody(int index) {
    Proxy& p = proxies_[static_cast<size_t>(index)];
    const bool was = p.bodyId != 0;
    p.bodyDirty = false;
    p.bodyId = 0;
    if (Component* b = p.collider->attachedBody()) p.bodyId = b->GetInstanceID();
    const bool now = p.bodyId != 0;
    if (was == now) return;
    // dynamic_ is kept ascending, so the binary search gives both the membership test and the
    // insertion point.
    auto it = std::lower_bound(dynamic_.begin(), dynamic_.end(), index);
    const bool listed = it != dynamic_.end() && *it == index;
    if (now && !listed) dynamic_.insert(it, index);
    if (!now && listed) dynamic_.erase(it);
}

void PhysicsWorld::MarkDirty(int index) {
    Proxy& p = proxies_[static_cast<size_t>(index)];
    // The flag keeps an index from being queued twice, however many of its ancestors moved.
    if (!p.alive || p.dirty) return;
    p.dirty = true;
    dirty_.push_back(index);
}

void PhysicsWorld::TakeMovedTransforms(std::vector<Transform*>& scratch) {
    Transform::TakeMoved(scratch);
    if (scratch.empty()) return;
    // Kept between frames: this runs every step something moved.
    static std::vector<Transform*> stack;
    for (Transform* moved : scratch) {
        // A move carries the whole subtree along, so the walk goes down from each moved transform,
        // entering just the children marked as having colliders at or below them.
        stack.push_back(moved);
        while (!stack.empty()) {
            Transform* t = stack.back();
            stack.pop_back();
            if (t->holdsCollider())
                for (auto& comp : t->gameObject()->components())
                    if (auto* c = detail::As<Collider>(comp.get()); c && c->world_ && c->proxy_ >= 0)
                        c->world_->MarkDirty(c->proxy_);
            for (Transform* child : t->children())
                if (child->holdsColliderBelow()) stack.push_back(child);
        }
    }
}

// Re-reads one collider and rebuilds its shape, box and grid cells if an input changed. Force
// skips the comparisons and re-inserts it.
void PhysicsWorld::SyncProxy(int index, bool force) {
    Proxy& p = proxies_[static_cast<size_t>(index)];
    Collider* c = p.collider;
    Vector3 pos, scale, ka, kb;
    Quaternion rot;
    c->ShapeKey(ka, kb);
    // Read before any early return, so a new layer or trigger flag takes effect even when the pose
    // and shape stand.
    p.layer = p.object->layer();
    p.trigger = c->isTrigger;
    // Nothing above it moved or was re-parented since the last sync: the pose stands, and
    // a static collider costs only this check.
    const uint64_t stamp = p.transform->worldChangeStamp();
    if (!force && stamp <= p.synced) {
        if (p.bodyDirty) ResolveBody(index);
        // The pose is current; if the shape parameters differ, the cached pose is reused below
        // without walking the parents.
        if (ka == p.shapeA && kb == p.shapeB) return;
        pos = p.pos;
        rot = p.rot;
        scale = p.scale;
    } else {
        uintptr_t chain;
        WorldPose(p.transform, pos, rot, scale, chain);
        p.synced = stamp;
        // A different chain means a re-parenting, which may have put the collider under another
        // body even if its world pose came out equal.
        if (chain != p.chain) {
            p.chain = chain;
            p.bodyDirty = true;
        }
        if (p.bodyDirty) ResolveBody(index);
        if (!force && pos == p.pos && rot == p.rot && scale == p.scale && ka == p.shapeA && kb == p.shapeB)
            return;
    }
    p.pos = pos;
    p.rot = rot;
    p.scale = scale;
    p.shapeA = ka;
    p.shapeB = kb;
    p.shape = c->ShapeAt(pos, rot, scale);
    p.box = geom::BoundsOf(p.shape);
    if (!Finite(p.box.min) || !Finite(p.box.max)) {
        // A broken pose can't be placed; keep it out of the grid until it is sane again.
        grid_.Remove(index, p.cells);
        p.box = Bounds{};
        return;
    }
    if (force) {
        grid_.Remove(index, p.cells);
        grid_.Insert(index, p.box, p.cells);
    } else {
        grid_.Move(index, p.box, p.cells);
    }
    // Only ever grows between full syncs: a loose box just walks a few more cells.
    if (!p.cells.oversize) worldBounds_.Encapsulate(p.box);
}

void PhysicsWorld::SyncTransforms() {
    // A shape edit isn't tied to a transform: read them all once.
    if (shapeClock_ != ShapeClock()) {
        SyncAll();
        return;
    }
    TakeMovedTransforms(moved_);
    for (int i : dirty_) {
        Proxy& p = proxies_[static_cast<size_t>(i)];
        // A slot can be listed twice if it was freed and registered again while queued, since
        // Register clears its flag. The first visit syncs it and later ones stop here.
        if (!p.dirty) continue;
        p.dirty = false;
        if (p.alive) SyncProxy(i, false);
    }
    dirty_.clear();
    syncedFrame_ = engine_.time().frameCount;
}

void PhysicsWorld::SyncAll() {
    shapeClock_ = ShapeClock();
    // Moves are still collected so that colliders of other worlds get marked. This world's own
    // marks can then be cleared, as the loop below visits each live proxy anyway.
    TakeMovedTransforms(moved_);
    for (int i : dirty_) proxies_[static_cast<size_t>(i)].dirty = false;
    dirty_.clear();
    bool first = true;
    const size_t n = proxies_.size();
    for (size_t i = 0; i < n; ++i) {
        // The walk is bound by fetching scattered transforms; ask for the next ones early.
        if (i + 4 < n && proxies_[i + 4].alive) {
            __builtin_prefetch(proxies_[i + 4].transform);
            __builtin_prefetch(proxies_[i + 4].collider);
            __builtin_prefetch(proxies_[i + 4].object);
        }
        Proxy& p = proxies_[i];
        if (!p.alive) continue;
        SyncProxy(static_cast<int>(i), false);
        if (p.cells.oversize) continue;
        if (first) {
            // Starting from the first box instead of the old bounds is what lets them shrink
            // again.
            worldBounds_ = p.box;
            first = false;
        } else {
            worldBounds_.Encapsulate(p.box);
        }
    }
    if (first) worldBounds_ = Bounds{};
    syncedFrame_ = engine_.time().frameCount;
}

void PhysicsWorld::SyncIfStale() {
    if (!autoSyncTransforms) return;
    // Inside a frame, the first query syncs and later ones just compare frame numbers. A move made
    // after that first query shows up at the next step, frame or explicit SyncTransforms.
    if (!engine_.inFrame() || syncedFrame_ != engine_.time().frameCount) SyncTransforms();
}

void PhysicsWorld::Refresh(Collider* c) {
    if (Registered(c)) SyncProxy(c->proxy_, false);
}

uint32_t PhysicsWorld::NextStamp() {
    // Zero is the stamp of a fresh proxy, so it is never handed out. On wrap-around all stamps are
    // cleared, or an old mark could equal a new one and hide its proxy from a query.
    if (++stamp_ == 0) {
        for (auto& p : proxies_) p.stamp = 0;
        stamp_ = 1;
    }
    return stamp_;
}

// ---------------------------------------------------------------- contacts
void PhysicsWorld::FindContacts(std::vector<Contact>& out) {
    out.clear();
    // Only proxies with a body search, so two static colliders never make a contact, even when one
    // is a trigger.
    for (int i : dynamic_) {
        const Proxy& p = proxies_[static_cast<size_t>(i)];
        if (!p.alive) continue;
        uint32_t stamp = NextStamp();
        grid_.Query(p.box, [&](int j) {
            if (j == i) return;
            Proxy& q = proxies_[static_cast<size_t>(j)];
            // A proxy spanning several cells is reported once per cell; the stamp lets the first
            // through.
            if (!q.alive || q.stamp == stamp) return;
            q.stamp = stamp;
            // With bodies on proxies 3 and 8, the query of 3 records the pair and that of 8 skips
            // it. A static neighbour makes no query of its own, so it is taken whatever its index.
            if (q.bodyId != 0 && j < i) return;  // the other body's own query finds this pair
            if (!p.trigger && !q.trigger) return;
            // Colliders of one body, or on one object, don't trigger each other.
            if (p.bodyId == q.bodyId || p.objectId == q.objectId) return;
            if ((layerIgnore_[p.layer & 31] >> (q.layer & 31)) & 1u) return;
            if (!p.box.Intersects(q.box) || !geom::Overlap(p.shape, q.shape)) return;
            // The trigger first; the lower id first when both are.
            bool pFirst = p.trigger && (!q.trigger || p.id < q.id);
            const Proxy& f = pFirst ? p : q;
            const Proxy& s = pFirst ? q : p;
            out.push_back(Contact{f.id, s.id, f.ref, s.ref});
        });
    }
    // Step's merge and EraseContact's binary search both rely on this order.
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
}

void PhysicsWorld::EraseContact(const Contact& c) {
    auto it = std::lower_bound(contacts_.begin(), contacts_.end(), c);
    if (it != contacts_.end() && *it == c) contacts_.erase(it);
}

bool PhysicsWorld::InContact(const Collider* a, const Collider* b) const {
    if (!a || !b) return false;
    int x = a->GetInstanceID(), y = b->GetInstanceID();
    // Both orders are tried because a contact is stored trigger first, and the caller needn't know
    // which side that is.
    for (auto& c : contacts_)
        if ((c.a == x && c.b == y) || (c.a == y && c.b == x)) return true;
    return false;
}

void PhysicsWorld::Step() {
    if (dispatching_) {
        Log::Error("Physics: Step called from a trigger callback; ignored");
        return;
    }
    SyncTransforms();
    FindContacts(scratch_);
    std::vector<Contact> exits, enters, stays;
    size_t i = 0, j = 0;
    // Merges two sorted lists. Old {1-5, 2-7} against new {2-7, 3-4} gives exit 1-5, stay 2-7 and
    // enter 3-4.
    while (i < contacts_.size() || j < scratch_.size()) {
        if (j == scratch_.size() || (i < contacts_.size() && contacts_[i] < scratch_[j])) {
            exits.push_back(contacts_[i++]);
        } else if (i == contacts_.size() || scratch_[j] < contacts_[i]) {
            enters.push_back(scratch_[j++]);
        } else {
            stays.push_back(scratch_[j]);
            ++i;
            ++j;
        }
    }
    // Swapped before any callback runs, so InContact already answers for this step. The three
    // lists are copies, which lets callbacks register or drop colliders without disturbing the
    // loops below.
    contacts_.swap(scratch_);
    // Exits first, so something moving from one zone into the next leaves before it enters.
    dispatching_ = true;
    for (auto& c : exits) Dispatch(Kind::Exit, c);
    for (auto& c : enters) Dispatch(Kind::Enter, c);
    for (auto& c : stays) Dispatch(Kind::Stay, c);
    dispatching_ = false;
    ++steps_;
}

void PhysicsWorld::Dispatch(Kind kind, const Contact& c) {
    Collider* a = c.ra.Get();
    Collider* b = c.rb.Get();
    if (!a || !b) return;
    if (kind == Kind::Exit) {
        // An exit only for a contact that ended while both objects stayed around.
        for (Collider* x : {a, b}) {
            GameObject* go = x->gameObject();
            if (!go->activeInHierarchy() || go->IsDestroyPending() || x->IsDestroyPending()) return;
        }
    } else if (!Registered(a) || !Registered(b)) {
        // Switched off by an earlier callback of this step: an unsent enter never happened.
        if (kind == Kind::Enter) EraseContact(c);
        return;
    }
    auto send = [kind](GameObject* go, Collider* other) {
        // A copy, as callbacks may add or remove components; most objects hold a few.
        const Transform* own = go->transform();
        SmallRefs comps;
        for (auto& comp : go->components())
            if (comp.get() != own) comps.push_back(comp.get());
        comps.ForEach([&](const Ref<Component>& r) {
            Component* comp = r.Get();
            // Null when an earlier callback removed this component.
            if (!comp) return;
            switch (kind) {
                case Kind::Enter:
                    comp->OnTriggerEnter(other);
                    break;
                case Kind::Stay:
                    comp->OnTriggerStay(other);
                    break;
                case Kind::Exit:
                    comp->OnTriggerExit(other);
                    break;
            }
        });
    };
    send(a->gameObject(), b);
    // The first side may have switched the second off: it then hears nothing more.
    a = c.ra.Get();
    b = c.rb.Get();
    if (!a || !b) return;
    GameObject* other = b->gameObject();
    // An exit asks just for an active object, since a collider that was switched off is no longer
    // registered yet its exit is still due. Enter and stay need the collider registered.
    if (kind == Kind::Exit ? !other->activeInHierarchy() : !Registered(b)) return;
    send(other, a);
}

// ---------------------------------------------------------------- queries
bool PhysicsWorld::Accepts(const Proxy& p, int layerMask, QueryTriggerInteraction q) const {
    if (!p.alive) return false;
    // Bit n of the mask admits layer n: a mask of 8 accepts layer 3 alone, and kAllLayers, being
    // -1, has all bits set.
    if (!((static_cast<uint32_t>(layerMask) >> (p.layer & 31)) & 1u)) return false;
    if (p.trigger) {
        if (q == QueryTriggerInteraction::Ignore) return false;
        if (q == QueryTriggerInteraction::UseGlobal && !queriesHitTriggers) return false;
    }
    return true;
}

bool PhysicsWorld::Raycast(const Vector3& origin, const Vector3& direction, RaycastHit& hit,
                           float maxDistance, int layerMask, QueryTriggerInteraction q) {
    // Cleared first, so a miss leaves an empty hit and not the caller's previous one.
    hit = RaycastHit{};
    float len = glm::length(direction);
    if (!Finite(origin) || !std::isfinite(len) || len < 1e-12f) {
        Log::Warning("Physics.Raycast: bad origin or zero direction; no hit");
        return false;
    }
    // Written as a negation so that NaN is turned away along with zero and negative distances.
    if (!(maxDistance > 0)) return false;
    SyncIfStale();
    // Normalised, so distances are world units whatever the length of the caller's direction.
    Vector3 d = direction / len;
    float best = maxDistance;
    int bestId = 0;
    int bestIndex = -1;
    Vector3 bestNormal(0);
    uint32_t stamp = NextStamp();
    auto test = [&](int j) {
        Proxy& p = proxies_[static_cast<size_t>(j)];
        if (p.stamp == stamp) return;
        p.stamp = stamp;
        if (!Accepts(p, layerMask, q)) return;
        float t;
        Vector3 n;
        if (!geom::Raycast(p.shape, origin, d, best, t, n)) return;
        // The running best is also the limit passed to the shape test, so candidates further away
        // drop out. Equal distances go to the lower id, keeping the result independent of the
        // order in which cells list proxies.
        if (bestIndex < 0 || t < best || (t == best && p.id < bestId)) {
            best = t;
            bestId = p.id;
            bestIndex = j;
            bestNormal = n;
        }
    };
    // These lie outside worldBounds_, so they are tested even if the ray misses that box. A hit
    // here also shortens the grid walk.
    for (int j : grid_.oversize()) test(j);
    float t0 = 0, t1 = maxDistance;
    if (live_ > 0 && ClipRay(worldBounds_, origin, d, t0, t1)) {
        t1 = std::min(t1, best);
        grid_.WalkRay(origin, d, t0, t1, [&](const std::vector<int>& ids, float tExit) {
            for (int j : ids) test(j);
            // Stop once the best hit lies within the current cell. A shape found here may be hit
            // beyond it: with best 7 and a cell exit at 5, the next cell could still hold a hit at
            // 6.
            return !(bestIndex >= 0 && best <= tExit);
        });
    }
    if (bestIndex < 0) return false;
    hit.distance = best;
    hit.point = origin + d * best;
    hit.normal = bestNormal;
    hit.collider = proxies_[static_cast<size_t>(bestIndex)].collider;
    return true;
}

std::vector<Collider*> PhysicsWorld::OverlapSphere(const Vector3& center, float radius, int layerMask,
                                                   QueryTriggerInteraction q) {
    std::vector<Collider*> out;
    // The negated comparison rejects a NaN radius too; a radius of zero is allowed.
    if (!Finite(center) || !(radius >= 0) || !std::isfinite(radius)) {
        Log::Warning("Physics.OverlapSphere: bad centre or radius {}; nothing found", radius);
        return out;
    }
    SyncIfStale();
    geom::Shape s = geom::Shape::Sphere(center, radius);
    Bounds area = geom::BoundsOf(s);
    uint32_t stamp = NextStamp();
    grid_.Query(area, [&](int j) {
        Proxy& p = proxies_[static_cast<size_t>(j)];
        if (p.stamp == stamp) return;
        p.stamp = stamp;
        if (!Accepts(p, layerMask, q) || !p.box.Intersects(area) || !geom::Overlap(p.shape, s)) return;
        out.push_back(p.collider);
    });
    // Sorted because the grid reports proxies by cell, an order that would otherwise leak to
    // callers.
    std::sort(out.begin(), out.end(),
              [](Collider* a, Collider* b) { return a->GetInstanceID() < b->GetInstanceID(); });
    return out;
}

bool PhysicsWorld::CheckSphere(const Vector3& center, float radius, int layerMask,
                               QueryTriggerInteraction q) {
    // Does the full search, sorting included, so it costs as much as OverlapSphere. Bad input logs
    // its warning and gives false.
    return !OverlapSphere(center, radius, layerMask, q).empty();
}

// Appends copies to `out` without clearing it. Nothing is synced here, so the shapes are those of
// the last sync and the caller must bring them up to date first.
void PhysicsWorld::CollectStatic(const Bounds& area, int layer, std::vector<geom::Shape>& out) {
    std::vector<std::pair<int, int>> found;  // (id, proxy), sorted so push-outs run in a fixed order
    uint32_t stamp = NextStamp();
    grid_.Query(area, [&](int j) {
        Proxy& p = proxies_[static_cast<size_t>(j)];
        if (!p.alive || p.stamp == stamp) return;
        p.stamp = stamp;
        // Leaves out triggers, which don't block, and colliders with a body, which aren't static.
        if (p.bodyId != 0 || p.trigger || !p.box.Intersects(area)) return;
        if ((layerIgnore_[layer & 31] >> (p.layer & 31)) & 1u) return;
        found.emplace_back(p.id, j);
    });
    std::sort(found.begin(), found.end());
    for (auto& [id, j] : found) out.push_back(proxies_[static_cast<size_t>(j)].shape);
}

}  // namespace engine
