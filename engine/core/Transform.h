#pragma once
// Placement in the hierarchy: parent, children, local and world pose. UI objects also carry
// rect data (anchors, pivot, anchored position, size), laid out by the UI layer.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine {

struct RectData {
    Vector2 anchorMin{0.5f, 0.5f};
    Vector2 anchorMax{0.5f, 0.5f};
    Vector2 pivot{0.5f, 0.5f};
    Vector3 anchoredPosition{0, 0, 0};
    Vector2 sizeDelta{100, 100};
};

class Transform final : public Component {
public:
    Transform() = default;
    ~Transform() override;

    Transform* parent() const { return parent_; }
    const std::vector<Transform*>& children() const { return children_; }
    int childCount() const { return static_cast<int>(children_.size()); }
    // Checked: out of range logs and gives null.
    Transform* GetChild(int index) const;
    // "a/b/c" under this transform, by object name.
    Transform* Find(std::string_view path) const;
    Transform* root();
    bool IsChildOf(const Transform* other) const;

    // Keeps the world pose by default. A cycle (parenting under itself or a descendant) is refused.
    void SetParent(Transform* parent, bool worldPositionStays = true);
    int GetSiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsFirstSibling() { SetSiblingIndex(0); }
    void SetAsLastSibling();

    // Local pose. Writing the value already held (bit for bit) is no change: no new stamp,
    // no layout, so callers need not check first. The UI's layout reads rects and local
    // positions only, so turning or scaling a rect (a label facing the camera, a pulse)
    // leaves it alone.
    const Vector3& localPosition() const { return localPosition_; }
    void SetLocalPosition(const Vector3& p) { Assign(localPosition_, p); }
    const Quaternion& localRotation() const { return localRotation_; }
    void SetLocalRotation(const Quaternion& q) { Assign(localRotation_, glm::normalize(q), false); }
    Vector3 localEulerAngles() const { return math::ToEuler(localRotation_); }
    void SetLocalEulerAngles(const Vector3& deg) { Assign(localRotation_, math::Euler(deg), false); }
    const Vector3& localScale() const { return localScale_; }
    void SetLocalScale(const Vector3& s) { Assign(localScale_, s, false); }

    // World pose.
    Vector3 position() const;
    void SetPosition(const Vector3& p);
    Quaternion rotation() const;
    void SetRotation(const Quaternion& q);
    Vector3 eulerAngles() const { return math::ToEuler(rotation()); }
    void SetEulerAngles(const Vector3& deg) { SetRotation(math::Euler(deg)); }
    Vector3 lossyScale() const;
    void SetPositionAndRotation(const Vector3& p, const Quaternion& q) {
        SetPosition(p);
        SetRotation(q);
    }

    Vector3 forward() const { return rotation() * Vector3(0, 0, 1); }
    Vector3 right() const { return rotation() * Vector3(1, 0, 0); }
    Vector3 up() const { return rotation() * Vector3(0, 1, 0); }

    Vector3 TransformPoint(const Vector3& p) const;
    Vector3 InverseTransformPoint(const Vector3& p) const;
    Vector3 TransformDirection(const Vector3& d) const { return rotation() * d; }
    Vector3 InverseTransformDirection(const Vector3& d) const { return glm::inverse(rotation()) * d; }
    Matrix4 localToWorldMatrix() const;

    void Translate(const Vector3& d, bool worldSpace = false);
    void Rotate(const Vector3& eulerDeg, bool worldSpace = false);
    void LookAt(const Vector3& worldPoint, const Vector3& up = Vector3(0, 1, 0));

    // UI objects.
    bool isRect() const { return isRect_; }
    void MakeRect() {
        isRect_ = true;
        ++LayoutClock();
    }
    // Handing out the rect for writing counts as a change of the UI's layout.
    RectData& rect() {
        ++LayoutClock();
        return rect_;
    }
    const RectData& rect() const { return rect_; }

    // Change stamps, so per-frame work can skip what didn't move. Every change of local pose
    // or parent takes a new value of one process-wide clock; a world pose changed since
    // stamp S exactly when `worldChangeStamp() > S`.
    uint64_t changeStamp() const { return stamp_; }
    uint64_t worldChangeStamp() const {
        uint64_t s = 0;
        for (const Transform* t = this; t; t = t->parent_) s = std::max(s, t->stamp_);
        return s;
    }
    static uint64_t ChangeClock() { return Clock(); }

    // Physics marks the transforms that hold a collider (and their parents), so a move of
    // one of them is queued for the collider sync instead of every collider being checked.
    // The marks stay once set: a stale one costs only a look at a subtree without colliders.
    void MarkHoldsCollider();
    bool holdsCollider() const { return colliderMarks_ & kColliderHere; }
    bool holdsColliderBelow() const { return colliderMarks_ != 0; }
    // A change a collider here must be re-read for (its layer): queued as a move.
    void NoteColliderChange() {
        if (colliderMarks_ && !queued_) Queue();
    }
    // Takes the transforms moved since the last call (each once), marked ones only.
    static void TakeMoved(std::vector<Transform*>& out);
    // Moves on any change that can move a rect: its local position, parent, order, rect
    // data or activity. The UI skips its layout while it stands still.
    static uint64_t& LayoutClock() {
        static uint64_t clock = 1;
        return clock;
    }

private:
    static uint64_t& Clock() {
        static uint64_t clock = 1;
        return clock;
    }
    static std::vector<Transform*>& Moved() {
        static std::vector<Transform*> moved;
        return moved;
    }
    template <typename T>
    void Assign(T& field, const T& value, bool movesLayout = true) {
        if (std::memcmp(&field, &value, sizeof(T)) == 0) return;
        field = value;
        Touch(movesLayout);
    }
    void Touch(bool movesLayout = true) {
        stamp_ = ++Clock();
        if (isRect_ && movesLayout) ++LayoutClock();
        if (colliderMarks_ && !queued_) Queue();
    }
    void Queue();
    static constexpr uint8_t kColliderHere = 1, kColliderBelow = 2;

    friend class GameObject;
    friend class Engine;
    friend class Scene;
    Transform* parent_ = nullptr;
    std::vector<Transform*> children_;
    Vector3 localPosition_{0, 0, 0};
    Quaternion localRotation_{1, 0, 0, 0};
    Vector3 localScale_{1, 1, 1};
    bool isRect_ = false;
    bool queued_ = false;  // in Moved()
    uint8_t colliderMarks_ = 0;
    RectData rect_;
    uint64_t stamp_ = ++Clock();
};

}  // namespace engine
