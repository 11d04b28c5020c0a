#pragma once
// Where the save file lives and what the player is told when it can't be written. Shared by
// the save owner and the start-up check of the runner.
#include <filesystem>

class GameConfig;

namespace SaveFile {
inline constexpr const char* kFailedToast = "Progress could not be saved";

// The save file's path in a data folder under this configuration (null: the default name).
std::filesystem::path PathIn(const std::filesystem::path& folder, const GameConfig* config);

// Reports one write: a failure logs an error (the console shows it) and shows the toast once
// until a write succeeds again. True while the last write failed.
void ReportWrite(const std::filesystem::path& file, bool ok);
bool Failing();
}  // namespace SaveFile
