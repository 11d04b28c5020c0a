/*
 * Builds the save file's path and reports the result of each write. Every failure is logged, but
 * only the first of a streak shows a toast; a successful write ends the streak.
 */
#include "game/foundation/SaveFile.h"

#include "engine/core/Log.h"
#include "game/foundation/GameConfig.h"
#include "game/foundation/ui/FloatingUI.h"

namespace SaveFile {
namespace {
// One game runs per process; a failure streak is told once.
bool failing = false;
}  // namespace

std::filesystem::path PathIn(const std::filesystem::path& folder, const GameConfig* config) {
    // A SaveLocation of "slot1" gives "slot1.es3" in the folder; a null config or empty name gives
    // "SaveFile.es3".
    std::string name = config && !config->SaveLocation.empty() ? config->SaveLocation : std::string("SaveFile");
    return folder / (name + ".es3");
}

void ReportWrite(const std::filesystem::path& file, bool ok) {
    if (ok) {
        failing = false;
        return;
    }
    engine::Log::Error("DataManager: the save file '{}' could not be written; trying again at the next save",
                       file.string());
    if (!failing)
        if (FloatingUI* toast = FloatingUI::Instance()) toast->Show(kFailedToast, 150, 0);
    failing = true;
}

bool Failing() { return failing; }
}  // namespace SaveFile
