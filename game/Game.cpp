#include "game/Game.h"

#include "engine/core/Engine.h"

namespace game {

void Install(engine::Engine& engine) { (void)engine; }
void Uninstall(engine::Engine& engine) { (void)engine; }

}  // namespace game
