#pragma once
// A kinematic body: its colliders (and those of its children) move with it and take part in
// trigger contacts. It counts as a body as long as it exists, enabled or not. There is no
// force simulation; the game moves bodies itself.
#include "engine/core/Engine.h"
#include "engine/core/FieldCodecs.h"

namespace engine {

class Rigidbody : public Component {
public:
    bool isKinematic = true;
    bool useGravity = false;  // kept for content; nothing here applies forces

    Vector3 position() const;
    Quaternion rotation() const;
    void MovePosition(const Vector3& p);
    void MoveRotation(const Quaternion& q);

    void OnEnable() override;
    void OnDestroy() override;

    static void Describe(TypeBuilder<Rigidbody>& t) {
        t.Field("isKinematic", &Rigidbody::isKinematic);
        t.Field("useGravity", &Rigidbody::useGravity);
    }
};

}  // namespace engine
