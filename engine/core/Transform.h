#pragma once
// Placement in the hierarchy: parent, children, local and world pose. UI objects also carry
// rect data (anchors, pivot, anchored position, size), laid out by the UI layer.
#include <algorithm>
#include <cstdint>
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

    // Local pose.
    const Vector3& localPosition() const { return localPosition_; }
    void SetLocalPosition(const Vector3& p) {
        localPosition_ = p;
        Touch();
    }
    const Quaternion& localRotation() const { return localRotation_; }
    void SetLocalRotation(const Quaternion& q) {
        localRotation_ = glm::normalize(q);
        Touch();
    }
    Vector3 localEulerAngles() const { return math::ToEuler(localRotation_); }
    void SetLocalEulerAngles(const Vector3& deg) {
        localRotation_ = math::Euler(deg);
        Touch();
    }
    const Vector3& localScale() const { return localScale_; }
    void SetLocalScale(const Vector3& s) {
        localScale_ = s;
        Touch();
    }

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
    // Moves on any change that can move a rect: its pose, parent, order, rect data or
    // activity. The UI skips its layout while it stands still.
    static uint64_t& LayoutClock() {
        static uint64_t clock = 1;
        return clock;
    }

private:
    static uint64_t& Clock() {
        static uint64_t clock = 1;
        return clock;
    }
    void Touch() {
        stamp_ = ++Clock();
        if (isRect_) ++LayoutClock();
    }

    friend class GameObject;
    friend class Engine;
    friend class Scene;
    Transform* parent_ = nullptr;
    std::vector<Transform*> children_;
    Vector3 localPosition_{0, 0, 0};
    Quaternion localRotation_{1, 0, 0, 0};
    Vector3 localScale_{1, 1, 1};
    bool isRect_ = false;
    RectData rect_;
    uint64_t stamp_ = ++Clock();
};

}  // namespace engine
