#include "game/progression/village/VillageViewManager.h"

#include "game/foundation/CameraController.h"
#include "game/world/vehicles/PlayerController.h"

TY_REGISTER(VillageViewManager);

void VillageViewManager::TranslateView(bool /*isFinalSpecial*/) {
    CameraController* cams = CameraController::Instance();
    PlayerController* player = PlayerController::Instance();
    isLookingVillage = !isLookingVillage;
    if (player) player->Stop(isLookingVillage);
    if (isLookingVillage) {
        if (cams) cams->ShowCamera("VillageCamera", nullptr);
        OnTranslateToVillageStarted.Raise(1.1f);
    } else if (cams) {
        cams->ShowCamera("FollowCamera", player && player->Pawn() ? player->Pawn()->transform() : nullptr);
    }
    OnViewChanged.Raise(isLookingVillage);
}
