#pragma once
// Map_1 with rented houses in its village, the view switch and the village's screens.
#include <string>

#include "HouseFixture.h"
#include "engine/camera/CameraBrain.h"
#include "game/foundation/AudioManager.h"
#include "game/foundation/ui/FloatingUI.h"
#include "game/progression/maps/MapTransition.h"
#include "game/progression/village/VillageRent.h"
#include "game/progression/village/VillageUI.h"
#include "game/world/vehicles/PlayerController.h"

struct VillageFixture : HouseFixture {
    void SetUp() override {
        HouseFixture::SetUp();
        PastDayStart();
    }
    // The day starts a second into the map and puts the joystick hint up again.
    void PastDayStart() {
        bool started = false;
        Links().OnDayStarted.Subscribe(Hud(), [&started] { started = true; });
        for (int i = 0; i < 100 && !started; ++i) Step(0.1f);
        Links().OnDayStarted.UnsubscribeAll(Hud());
        Step(0.1f);
        CloseStartOverlay();
    }
    void Play(bool keepTutorial) {
        Settle(keepTutorial);
        PastDayStart();
    }
    void Replay(bool keepTutorial) {
        Reload(keepTutorial);
        PastDayStart();
    }
    VillageViewManager* View() { return VillageViewManager::Instance(); }
    VillageBuildingUI* Panel() { return VillageBuildingUI::Instance(); }
    VillageUI* Screen() { return VillageUI::Instance(); }
    VillageBuilding* House(const std::string& id) { return Village()->FindVillageBuilding(id); }
    // Rented through the office's register, as a finished house is.
    VillageBuilding* Rent(const std::string& id) {
        EXPECT_TRUE(Rents()->AddRent(id)) << id;
        return House(id);
    }
    void SetMap(int index) { MapSystem::MapTransition::Instance()->mapIndex = index; }
    // The village view is up and steerable.
    void OpenVillage() {
        View()->TranslateView(false);
        Step(1.2f);
        ASSERT_TRUE(View()->IsAtVillage());
        ASSERT_FALSE(View()->InputPending());
    }
    void CloseVillage() {
        View()->TranslateView(false);
        Step(1.2f);
    }
    bool Playing(const std::string& sound) {
        AudioManager* audio = AudioManager::Instance();
        AudioItem* item = audio && audio->HasItem(sound) ? audio->GetItem(sound) : nullptr;
        return item && item->IsPlaying();
    }
    std::string Toast() {
        FloatingUI* toast = FloatingUI::Instance();
        return toast && toast->IsShowing() ? toast->CurrentText() : "";
    }
    std::string TextOf(const engine::Ref<engine::Text>& t) { return t ? t->text : "<none>"; }
};
