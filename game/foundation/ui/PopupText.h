#pragma once
// A world-space money text ("$" and an amount) that floats up, fades and goes back to the pool.
#include "engine/render/TextMesh.h"

class PopupText : public engine::Component {
public:
    static void Describe(engine::TypeBuilder<PopupText>&) {}

    void SetAmount(int amount);

    void Awake() override;
    void OnEnable() override;

private:
    engine::Ref<engine::TextMesh> textMesh;
};
