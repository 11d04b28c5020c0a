#include "game/Game.h"

#include <memory>

#include "engine/core/Engine.h"
#include "engine/platform/Platform.h"
#include "game/progression/dailyrewards/DailyRewardData.h"

namespace game {

void Install(engine::Engine& engine) {
    VurnGames::Internal::Orvane::PackageInfo_DailyRewards::RuntimeRegister(engine.Service<engine::PlatformServices>().meta());
    // The skin choices of the daily rewards start afresh once the first scene is in.
    auto done = std::make_shared<bool>(false);
    engine.sceneLoaded.SubscribeForever([done](engine::Scene&) {
        if (*done) return;
        *done = true;
        VurnGames::Internal::Orvane::DailyRewardUnlockableAsset::ResetListOnPlay();
    });
}
void Uninstall(engine::Engine& engine) { (void)engine; }

}  // namespace game
