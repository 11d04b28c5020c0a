#pragma once
// The game as the runner boots it, once per fuzzing process: content from the source tree, a
// scratch data folder, quiet logs, and the first map loaded so prefabs find their managers.
#include <string>

#include "engine/core/Engine.h"

namespace fuzz {

engine::Engine& Host();
// Runs frames of the host, 1/30 s each.
void Frames(int n);

}  // namespace fuzz
