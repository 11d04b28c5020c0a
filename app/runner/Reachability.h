#pragma once
// Reachability of a map's tasks: every required daily task of every day slot and every level
// task of the map's chapter and of the loop chapter needs something in the scene that reports
// its type, and enough of it (trees, machines) to reach its count. A type whose reporter the
// game does not build yet is listed as waiting for it, never passed silently.
#include <string>
#include <vector>

#include "app/runner/ContentCheck.h"
#include "engine/core/Engine.h"

class GameConfig;

namespace app {

// Checks the loaded map scene of `eng` against `config`; `where` names the scene file.
void CheckReachability(engine::Engine& eng, const GameConfig& config, const std::string& where,
                       std::vector<ContentProblem>& problems, std::vector<ContentProblem>& waiting);

}  // namespace app
