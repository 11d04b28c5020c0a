#pragma once
// What the game adds to an engine before the first scene loads, and takes away after.
namespace engine {
class Engine;
}

namespace game {

void Install(engine::Engine& engine);
void Uninstall(engine::Engine& engine);

}  // namespace game
