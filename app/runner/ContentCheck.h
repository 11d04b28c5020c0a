#pragma once
// The content check: every scene and prefab is loaded and run for a few frames, the
// configuration is validated, and every map scene must hold each manager exactly once.
#include <filesystem>
#include <string>
#include <vector>

namespace app {

struct ContentProblem {
    std::string where;  // the file, and the object when known
    std::string what;
};

// Checks the content folder. Writes nothing there; saves go to a scratch folder that is
// removed afterwards. Map tasks whose reporter is not built yet go to `waiting` (not problems).
std::vector<ContentProblem> CheckContent(const std::filesystem::path& content,
                                         std::vector<ContentProblem>* waiting = nullptr);

}  // namespace app
