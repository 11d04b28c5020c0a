#pragma once
// Map_1 with its progression root, in a temp data folder, stepped at 60 frames a second.
#include "../hud/HudFixture.h"
#include "game/ads/AdManager.h"
#include "game/foundation/DataManager.h"
#include "game/progression/days/DayManager.h"
#include "game/progression/tasks/LevelTaskManager.h"
#include "game/progression/tasks/TaskManager.h"
#include "game/progression/tutorial/TutorialManager.h"

// The HUD suite's Map_1 fixture, with the progression managers at hand.
struct ProgressionFixture : HudFixture {
    void Frames(int n) {
        for (int i = 0; i < n; ++i) engine->Step(kDt);
    }
    // The connectivity check answers `result`.
    void Online(engine::WebResult result = engine::WebResult::Success, int polls = 1) {
        auto t = std::make_unique<engine::ScriptedTransport>();
        t->SetFallback({result, result == engine::WebResult::Success ? 200 : 0, "", ""});
        (void)polls;
        engine::Platform().connectivity().SetAddress("http://127.0.0.1:9/check");
        engine::Platform().SetHttpTransport(std::move(t));
    }
    void CloseStartOverlay() {
        if (HUD* hud = HUD::Instance()) hud->HideJoystickPanel();
    }

    TaskSystem::TaskManager* Tasks() { return TaskSystem::TaskManager::Instance(); }
    TaskSystem::LevelTaskManager* Levels() { return TaskSystem::LevelTaskManager::Instance(); }
    TutorialManager* Tutorial() { return TutorialManager::Instance(); }
    DaySystem::DayManager* Days() { return DaySystem::DayManager::Instance(); }
    Monetization::AdManager* Ads() { return Monetization::AdManager::Instance(); }
    GameConfig* Config() { return DataManager::Instance()->Config(); }
};
