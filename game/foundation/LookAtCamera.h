#pragma once
// Keeps an object turned away from the main camera, so a world label reads the right way round.
#include "engine/camera/Camera.h"

class LookAtCamera : public engine::Component {
public:
    static void Describe(engine::TypeBuilder<LookAtCamera>&) {}

    void Start() override;
    void LateUpdate() override;

private:
    engine::Ref<engine::Camera> cam;
};
