#pragma once
// Drawing shared by the line arrows: two points from the owner to just above the target, or
// nothing; and the texture scroll that runs the arrows along the line.
#include "engine/render/Renderer.h"

namespace GuidanceLine {

// Texture lengths per second the arrows run along the line.
inline constexpr float kScrollSpeed = 3.0f;

inline void Draw(engine::LineRenderer* line, engine::Transform* from, engine::Transform* target) {
    if (!line) return;
    line->SetEnabled(true);
    line->SetPositionCount(2);
    if (target && from) {
        line->SetPosition(0, from->position());
        line->SetPosition(1, target->position() + engine::Vector3(0, 0.1f, 0));
    }
}

inline void Hide(engine::LineRenderer* line) {
    if (!line) return;
    line->SetPositionCount(0);
    line->SetEnabled(false);
}

// Advances a scroll offset and keeps it in [0, 1): the texture repeats every unit, and a float
// that grew for hours would lose the precision a smooth scroll needs.
inline float Scroll(float offset, float dt) {
    float next = offset + kScrollSpeed * dt;
    next -= static_cast<float>(static_cast<long long>(next));
    return next < 0 ? next + 1.0f : next;
}

}  // namespace GuidanceLine
