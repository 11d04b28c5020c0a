/*
 * Keeps the parent and child links of the object tree and converts between local and world poses.
 * Only the local pose is stored; world values are worked out on demand by recursing up the
 * parents, and world setters convert back to local before storing. Changes of pose or parent pass
 * through Touch, which stamps them and queues transforms with collider marks in one process-wide
 * list that TakeMoved drains.
 */
#include "engine/core/Transform.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"

namespace engine {

Transform::~Transform() {
    // The queue holds raw pointers, so an entry left behind would be dereferenced by the next
    // TakeMoved.
    if (queued_) std::erase(Moved(), this);
}

void Transform::Queue() {
    queued_ = true;
    Moved().push_back(this);
}

void Transform::TakeMoved(std::vector<Transform*>& out) {
    out.clear();
    // The swap leaves the caller's emptied vector as the new queue, so its capacity is reused.
    // Clearing queued_ afterwards lets each transform queue again.
    out.swap(Moved());
    for (Transform* t : out) t->queued_ = false;
}

void Transform::MarkHoldsCollider() {
    colliderMarks_ |= kColliderHere;
    // Stops at the first ancestor already marked, since whoever marked it went on up to the root.
    for (Transform* t = parent_; t && !(t->colliderMarks_ & kColliderBelow); t = t->parent_)
        t->colliderMarks_ |= kColliderBelow;
}

Transform* Transform::GetChild(int index) const {
    if (index < 0 || index >= childCount()) {
        Log::Error("Transform '{}': child index {} out of range ({} children)", name(), index, childCount());
        return nullptr;
    }
    return children_[static_cast<size_t>(index)];
}

// An empty path gives this transform, and a trailing slash is ignored: "a/" finds "a". Among
// siblings of the same name the first wins.
Transform* Transform::Find(std::string_view path) const {
    const Transform* cur = this;
    while (!path.empty()) {
        auto slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        const Transform* next = nullptr;
        for (Transform* c : cur->children_)
            if (c->gameObject()->name() == part) {
                next = c;
                break;
            }
        if (!next) return nullptr;
        cur = next;
        if (slash == std::string_view::npos) break;
        path = path.substr(slash + 1);
    }
    return const_cast<Transform*>(cur);
}

Transform* Transform::root() {
    Transform* t = this;
    while (t->parent_) t = t->parent_;
    return t;
}

bool Transform::IsChildOf(const Transform* other) const {
    for (const Transform* t = this; t; t = t->parent_)
        if (t == other) return true;
    return false;
}

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
    if (parent == parent_) return;
    // IsChildOf counts the transform itself, so this also refuses parenting under itself.
    if (parent && parent->IsChildOf(this)) {
        Log::Error("Transform '{}': can't be parented under '{}', its own descendant", name(), parent->name());
        return;
    }
    // The world pose must be read before the links change, because it is computed through the old
    // parent.
    Vector3 wp{};
    Quaternion wr{};
    Vector3 ws{};
    if (worldPositionStays) {
        wp = position();
        wr = rotation();
        ws = lossyScale();
    }
    if (parent_) std::erase(parent_->children_, this);
    parent_ = parent;
    if (parent_) parent_->children_.push_back(this);
    // The new ancestors need the mark as well, or they would not be queued when they move.
    if (colliderMarks_)
        for (Transform* t = parent_; t && !(t->colliderMarks_ & kColliderBelow); t = t->parent_)
            t->colliderMarks_ |= kColliderBelow;
    if (worldPositionStays) {
        SetPosition(wp);
        SetRotation(wr);
        Vector3 ps = parent_ ? parent_->lossyScale() : Vector3(1, 1, 1);
        // A world scale of 3 under a parent scale of 2 gives a local 1.5. On an axis where the
        // parent's scale is zero, the world value is stored as it is.
        localScale_ = Vector3(ps.x != 0 ? ws.x / ps.x : ws.x, ps.y != 0 ? ws.y / ps.y : ws.y, ps.z != 0 ? ws.z / ps.z : ws.z);
    }
    // Needed even when the local pose is unchanged, since the new parent alone can change the
    // world pose; localScale_ was also written without a stamp.
    Touch();
    if (gameObject()) gameObject()->RefreshActiveInHierarchy();
}

int Transform::GetSiblingIndex() const {
    if (!parent_) return 0;
    const auto& c = parent_->children_;
    for (size_t i = 0; i < c.size(); ++i)
        if (c[i] == this) return static_cast<int>(i);
    return 0;
}

void Transform::SetSiblingIndex(int index) {
    if (!parent_) return;
    auto& c = parent_->children_;
    std::erase(c, this);
    // Clamped after the removal: of three children two remain, so index 5 becomes 2, the last
    // place.
    index = std::clamp(index, 0, static_cast<int>(c.size()));
    c.insert(c.begin() + index, this);
    if (isRect_) ++LayoutClock();
}

void Transform::SetAsLastSibling() {
    if (!parent_) return;
    SetSiblingIndex(static_cast<int>(parent_->children_.size()));
}

Vector3 Transform::position() const { return parent_ ? parent_->TransformPoint(localPosition_) : localPosition_; }

void Transform::SetPosition(const Vector3& p) { Assign(localPosition_, parent_ ? parent_->InverseTransformPoint(p) : p); }

Quaternion Transform::rotation() const { return parent_ ? parent_->rotation() * localRotation_ : localRotation_; }

void Transform::SetRotation(const Quaternion& q) {
    // World rotation is parent times local, so the parent's inverse goes on the left. Normalizing
    // keeps rounding errors from building up.
    Assign(localRotation_, glm::normalize(parent_ ? glm::inverse(parent_->rotation()) * q : q), false);
}

// A product per axis that ignores rotation, so it is only approximate under a rotated parent with
// uneven scale.
Vector3 Transform::lossyScale() const { return parent_ ? parent_->lossyScale() * localScale_ : localScale_; }

Vector3 Transform::TransformPoint(const Vector3& p) const {
    Vector3 q = localPosition_ + localRotation_ * (localScale_ * p);
    return parent_ ? parent_->TransformPoint(q) : q;
}

Vector3 Transform::InverseTransformPoint(const Vector3& w) const {
    Vector3 l = parent_ ? parent_->InverseTransformPoint(w) : w;
    Vector3 r = glm::inverse(localRotation_) * (l - localPosition_);
    // A zero scale can't be undone, so that axis gives 0 instead of infinity or NaN.
    auto safe = [](float v, float s) { return s != 0 ? v / s : 0.0f; };
    return {safe(r.x, localScale_.x), safe(r.y, localScale_.y), safe(r.z, localScale_.z)};
}

Matrix4 Transform::localToWorldMatrix() const {
    // Translation * rotation * scale, put together directly: the renderer asks for every
    // drawn object's matrix each frame, up its whole chain of parents.
    Matrix4 m = glm::mat4_cast(localRotation_);
    // Scaling the rotation's columns equals multiplying by a scale matrix on the right.
    m[0] *= localScale_.x;
    m[1] *= localScale_.y;
    m[2] *= localScale_.z;
    m[3] = Vector4(localPosition_, 1.0f);
    return parent_ ? parent_->localToWorldMatrix() * m : m;
}

void Transform::Translate(const Vector3& d, bool worldSpace) {
    if (worldSpace) SetPosition(position() + d);
    else SetPosition(position() + rotation() * d);
}

void Transform::Rotate(const Vector3& eulerDeg, bool worldSpace) {
    Quaternion q = math::Euler(eulerDeg);
    // Multiplying on the left turns about the world axes, on the right about the object's own.
    if (worldSpace) SetRotation(q * rotation());
    else SetLocalRotation(localRotation_ * q);
}

void Transform::LookAt(const Vector3& worldPoint, const Vector3& up) {
    Vector3 d = worldPoint - position();
    // Too close to give a direction, so the rotation is kept.
    if (glm::length(d) < 1e-6f) return;
    SetRotation(math::LookRotation(d, up));
}

}  // namespace engine
