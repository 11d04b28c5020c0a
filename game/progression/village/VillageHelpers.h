#pragma once
// Small shared steps of the house road: the shared timer, a named sound, the player's level
// in design events, the camera switch.
#include <string>

#include "engine/tween/Tween.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "game/foundation/AudioManager.h"
#include "game/foundation/CameraController.h"
#include "game/foundation/GameManager.h"
#include "game/foundation/PlayerStats.h"
#include "game/foundation/Timer.h"

namespace BuildingSystem::detail {

inline void SetActive(const engine::Ref<engine::GameObject>& go, bool on) {
    if (engine::GameObject* g = go.Get()) g->SetActive(on);
}
inline void SetActive(const engine::Ref<engine::Transform>& t, bool on) {
    if (engine::Transform* x = t.Get()) x->gameObject()->SetActive(on);
}

inline ::Timer* SharedTimer() {
    GameManager* gm = GameManager::Instance();
    return gm ? gm->Timer() : nullptr;
}

// A name the scene has no sound for plays nothing.
inline void PlaySound(std::string_view name) {
    if (AudioManager* audio = AudioManager::Instance())
        if (audio->HasItem(name))
            if (AudioItem* item = audio->GetItem(name)) item->Play();
}

inline int PlayerLevel() {
    const PlayerStats* stats = PlayerStats::Instance();
    return stats ? stats->Level() : 1;
}

inline void ShowCamera(const std::string& name, engine::Transform* target) {
    if (CameraController* cams = CameraController::Instance()) cams->ShowCamera(name, target);
}

// The building camera on `target`, and the follow camera again 1.25 s later.
inline void GlanceAt(engine::Transform* target, engine::Object* owner) {
    ShowCamera("BuildingCamera", target);
    if (::Timer* timer = SharedTimer()) timer->Add(owner, [] { ShowCamera("FollowCamera", nullptr); }, 1.25f);
}

}  // namespace BuildingSystem::detail

namespace BuildingSystem::detail {

// A canvas group's alpha to `to` on scaled time; the group owns the tween.
inline engine::Tweener FadeGroup(engine::CanvasGroup* group, float to, float duration) {
    return engine::Tween::Fade(
        group, [group] { return group->alpha(); }, [group](float a) { group->SetAlpha(a); }, to, duration);
}

inline void SetText(const engine::Ref<engine::Text>& t, const std::string& value) {
    if (engine::Text* x = t.Get()) x->text = value;
}

inline std::string Dollars(int amount) { return "$" + std::to_string(amount); }

}  // namespace BuildingSystem::detail
