#pragma once
// Marks a map scene for the publisher's debug console; nothing in the game reads it.
#include "game/foundation/Singleton.h"

class VurnConsoleController : public Singleton<VurnConsoleController> {
public:
    static void Describe(engine::TypeBuilder<VurnConsoleController>&) {}
};
