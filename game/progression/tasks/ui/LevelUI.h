#pragma once
// HUD marker of the level area; it carries no behaviour of its own.
#include "engine/core/Component.h"

class LevelUI : public engine::Component {
public:
    static void Describe(engine::TypeBuilder<LevelUI>&) {}
};
