/*
 * Animates the experience bar and lets the level rise when a fill ends. Each experience change
 * starts a fill towards the new share; its end asks PlayerStats for a level-up, and a gained level
 * empties the bar and starts the next fill with the remaining experience. This repeats until no
 * level is gained.
 */
#include "game/progression/rewards/LevelProgressBarManager.h"

#include <algorithm>

#include "engine/tween/Tween.h"
#include "game/foundation/PlayerStats.h"

TY_REGISTER(LevelProgressBarManager);

using engine::Tween;

void LevelProgressBarManager::Start() {
    PlayerStats* stats = PlayerStats::Instance();
    if (!stats) return;
    stats->OnExperienceUpdated.Subscribe(this, [this](int xp) { UpdateProgressBar(xp); });
    UpdateProgressBar(stats->Experience());
    SetLevelText();
}

void LevelProgressBarManager::SetLevelText() {
    const PlayerStats* stats = PlayerStats::Instance();
    if (engine::Text* t = levelText.Get()) t->text = "Lvl. " + std::to_string(stats ? stats->Level() : 1);
}

void LevelProgressBarManager::UpdateProgressBar(int experience) {
    engine::Image* bar = slider.Get();
    const PlayerStats* stats = PlayerStats::Instance();
    const int target = stats ? stats->TargetExperience() : 0;
    // 30 of 120 experience gives 0.25, and 150 of 120 is held at 1. A target of 0 gives an empty
    // bar instead of a division by zero.
    const float to = target > 0 ? std::clamp(static_cast<float>(experience) / static_cast<float>(target), 0.0f, 1.0f)
                                : 0.0f;
    engine::Ref<LevelProgressBarManager> self(this);
    if (!bar) {
        // Without a bar there is no fill to wait for, so the level check runs at once.
        FillEnded();
        return;
    }
    Tween::Kill(bar);
    engine::Ref<engine::Image> ref(bar);
    Tween::FillAmount(
        bar, [ref] { return ref ? ref->fillAmount() : 0.0f; },
        [ref](float v) {
            if (engine::Image* i = ref.Get()) i->SetFillAmount(v);
        },
        to, kFillTime)
        .SetEase(engine::Ease::Linear)
        .OnComplete([self] {
            if (LevelProgressBarManager* m = self.Get()) m->FillEnded();
        });
}

void LevelProgressBarManager::FillEnded() {
    PlayerStats* stats = PlayerStats::Instance();
    if (!stats) return;
    const int before = stats->Level();
    // Raises OnLevelUpdated (the reward screen) and then OnExperienceUpdated with what is left,
    // which starts the next fill: from empty.
    if (!stats->CheckLevelUp() || stats->Level() == before) return;
    SetLevelText();
    if (engine::Image* bar = slider.Get()) {
        // Stops the fill that the experience event has just started, so the bar can restart from
        // 0.
        engine::Tween::Kill(bar);
        bar->SetFillAmount(0);
        UpdateProgressBar(stats->Experience());
    }
}
