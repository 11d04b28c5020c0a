/*
 * Decides by day and player level whether a feature's object is shown. One gate shows its object
 * once both are reached and puts a level marker in its place until then; the other shows its
 * object only below a level. Each gate checks itself at start and again on the events it
 * subscribes to.
 */
#include "game/progression/maps/UnlockGates.h"

#include "engine/core/Serialization.h"
#include "game/foundation/PlayerStats.h"
#include "game/progression/days/DayManager.h"

TY_REGISTER(UnlockSystem::UnlockObject);
TY_REGISTER(UnlockSystem::VisibleController);
TY_REGISTER(UnlockSystem::HiddenController);

namespace UnlockSystem {
namespace {
int Level() {
    const PlayerStats* stats = PlayerStats::Instance();
    return stats ? stats->Level() : 1;
}
}  // namespace

void UnlockObject::SetContent(int level) {
    const std::string text = "UNLOCK LEVEL " + std::to_string(level);
    if (engine::Text* t = levelText.Get()) t->text = text;
    if (engine::TextMesh* t = levelMesh.Get()) t->text = text;
}

void VisibleController::Start() {
    controller = GetComponent<UnlockController>();
    CheckVisible();
    if (auto* days = DaySystem::DayManager::Instance()) days->OnNextDay.Subscribe(this, [this] { CheckVisible(); });
    if (PlayerStats* stats = PlayerStats::Instance()) stats->OnLevelUpdated.Subscribe(this, [this] { CheckVisible(); });
}

// Starts by removing the last marker, so repeated checks never stack two. With required day 3 and
// level 5, day 4 at level 4 fails on the level, and the marker reads "UNLOCK LEVEL 5".
void VisibleController::CheckVisible() {
    if (engine::GameObject* marker = currentObj.Get()) engine::Destroy(marker);
    currentObj.Reset();
    // A pad already paid for stays hidden, whatever the day and level.
    if (UnlockController* c = controller.Get(); c && c->Unlocked()) {
        gameObject()->SetActive(false);
        return;
    }
    auto* days = DaySystem::DayManager::Instance();
    const int day = days ? days->CurrentDay() : 1;
    if (day >= requiredDay && Level() >= requiredLevel) {
        gameObject()->SetActive(true);
        return;
    }
    gameObject()->SetActive(false);
    if (unlockObject.path.empty()) return;
    // The marker goes under the parent, because a child of this object would be hidden along with
    // it.
    engine::GameObject* marker = engine::Instantiate(unlockObject.path, transform()->position(),
                                                     transform()->rotation(), transform()->parent());
    if (!marker) return;
    currentObj = marker;
    if (UnlockObject* o = marker->GetComponent<UnlockObject>()) o->SetContent(requiredLevel);
}

void HiddenController::Start() {
    if (PlayerStats* stats = PlayerStats::Instance()) stats->OnLevelUpdated.Subscribe(this, [this] { CheckHidden(); });
    CheckHidden();
}

void HiddenController::CheckHidden() { gameObject()->SetActive(Level() < requiredLevel); }

}  // namespace UnlockSystem
