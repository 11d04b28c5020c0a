#pragma once
// The HUD experience bar: it fills after every experience change, and the end of that fill is
// the one place where the level rises.
#include "engine/ui/Graphic.h"
#include "game/foundation/Singleton.h"

class LevelProgressBarManager : public Singleton<LevelProgressBarManager> {
public:
    static constexpr float kFillTime = 0.25f;

    engine::Ref<engine::Image> slider;  // the bar's fill
    engine::Ref<engine::Text> levelText;

    static void Describe(engine::TypeBuilder<LevelProgressBarManager>& t) {
        t.Field("slider", &LevelProgressBarManager::slider).Field("levelText", &LevelProgressBarManager::levelText);
    }

    void Start() override;
    void UpdateProgressBar(int experience);

private:
    void FillEnded();
    void SetLevelText();
};
