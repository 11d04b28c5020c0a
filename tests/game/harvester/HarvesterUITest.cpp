// The harvester overlay: the heat bar's share and freeze, what the overlay shows when the
// harvester is taken (back button, bars, warning, repair hand), the power badges with their
// 5-s extend offer, and the first-overheat lesson at a tenth of the speed.
#include "HarvesterFixture.h"
#include "engine/core/Time.h"
#include "game/foundation/PlayerPrefs.h"
#include "game/world/harvester/HarvesterUI.h"
#include "game/world/vehicles/VehiclePowerUp.h"

namespace {
using VehicleEngine::VehiclePowerUp;

// Puts the harvester overlay next to a docked harvester in a one-day forest and checks which of
// its parts are shown, where they stand and what they read. Build creates the tutorial steps
// below, then the dock scene, then the overlay, so that the cuts and the lesson state are in place
// before the overlay starts. The tests then take the harvester, or feed heat and events straight
// to the overlay, and let time run for its slides and bars. Tutorial steps, preferences and the
// time scale are shared state that the tests set by hand.
constexpr const char* kTutorial =
    R"({"name": "Tutorial", "components": [{"type": "TutorialManager", "events": [
    {"Action": "OpenUpgradeUI", "Description": "", "shouldTriggerNextStep": false},
    {"Action": "ShowTemperature", "Description": "", "shouldTriggerNextStep": false}]}]})";

struct HarvesterUITest : HarvesterFixture {
    HarvesterUI* ui = nullptr;
    VehiclePowerUp* power = nullptr;

    // This hides the fixture's Build(bool), and the flag means something else: Build(false) here
    // still makes the forest and leaves the heat lesson undone. A failed ASSERT ends only this
    // method, so a caller that must not go on has to check HasFatalFailure itself.
    void Build(bool lessonDone = true, int cuts = HarvesterUI::kTutorialCuts) {
        Make("Test/Tutorial", kTutorial);
        HarvesterFixture::Build(true);
        power = harvester->HarvesterPowerUp();
        rig.forest->data->SetNumberOfCuts(cuts);
        SetStep("ShowTemperature", lessonDone);
        ui = engine::Instantiate(std::string_view("Prefabs/UI/HarvesterUI"))->GetComponent<HarvesterUI>();
        ASSERT_TRUE(ui && power);
        Step();
    }
    // Returns a pointer into the manager's own list, so changes through it reach the live step. An
    // action that is not in kTutorial gives null, and SetStep uses the result unchecked, so pass
    // it just the two names listed there.
    TutorialManager::TutorialStep* StepOf(const std::string& action) {
        for (auto& s : TutorialManager::Instance()->events)
            if (s.Action == action) return &s;
        return nullptr;
    }
    // Sets both flags together, which gives a step that is either untouched or finished. A step
    // that is running, started but not completed, needs SetIsStarted on top.
    void SetStep(const std::string& action, bool done) {
        auto* s = StepOf(action);
        s->data->SetIsStarted(done);
        s->data->SetIsCompleted(done);
    }
    // A null reference counts as not shown, and so does an active object under a hidden parent.
    static bool Shown(const engine::Ref<engine::Transform>& t) {
        return t && t->gameObject()->activeInHierarchy();
    }
    static bool Shown(const engine::Ref<engine::GameObject>& o) { return o && o->activeInHierarchy(); }
    std::string Text(const engine::Ref<engine::Text>& t) { return t ? t->text : "?"; }
};

TEST_F(HarvesterUITest, HeatShowsItsShareAndAFullBarFreezesGreyUntilAZero) {
    Build();
    ui->SetValue(0.5f, 1.0f);
    EXPECT_EQ(Text(ui->amountText), "50%");
    EXPECT_EQ(Text(ui->amountTextEngineer), "75%");
    EXPECT_FLOAT_EQ(ui->fill->fillAmount(), 0.5f);
    EXPECT_FALSE(ui->isFull);

    // A heat equal to the durability sets isFull, and from then on other values are ignored until
    // a 0 arrives. The 100% therefore stays readable while the harvester's heat is already going
    // down.
    ui->SetValue(harvester->Durability(), harvester->Durability());
    EXPECT_EQ(Text(ui->amountText), "100%");
    EXPECT_TRUE(ui->isFull);
    Run(0.25f);
    EXPECT_LT(ui->fill->color.r, 0.99f) << "the full bar pulses grey";

    ui->SetValue(0.3f, 1.0f);  // frozen while full
    EXPECT_EQ(Text(ui->amountText), "100%");
    ui->SetValue(0.0f, 1.0f);
    EXPECT_EQ(Text(ui->amountText), "0%");
    EXPECT_FALSE(ui->isFull);
    ui->SetValue(0.3f, 0.0f);  // no durability reads as full, never a division by zero
    EXPECT_EQ(Text(ui->amountText), "100%");
}

TEST_F(HarvesterUITest, WhatTheOverlayShowsWhenTheHarvesterIsTaken) {
    struct Case {
        const char* name;
        int cuts;
        bool lessonDone, megaBlade, broken, upgradeStepDone;
        int firstRepair;
        bool back, heat, brokenBar, warning, hand;
    };
    // The back button needs 12 cuts and a finished lesson, but an owned mega blade offers it
    // without the lesson. The heat bar gives way to the broken bar on a break, and disappears with
    // the owned blade. The hand needs three things at once: a broken blade, the upgrade step done
    // and no first repair yet, as the last two rows show by differing only in firstRepair.
    const Case cases[] = {
        {"tutorial forest under 12 cuts", 11, true, false, false, false, 0, false, true, false, false, false},
        {"at 12 cuts, lesson not done", 12, false, false, false, false, 0, false, true, false, false, false},
        {"lesson done", 12, true, false, false, false, 0, true, true, false, false, false},
        {"owned mega blade, lesson not done", 12, false, true, false, false, 0, true, false, false, false,
         false},
        {"broken blade", 12, true, false, true, false, 0, true, false, true, true, false},
        {"broken after the upgrade step, first repair to come", 12, true, false, true, true, 0, true, false,
         true, true, true},
        {"broken after the first repair", 12, true, false, true, true, 1, true, false, true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Restart();
        Build(c.lessonDone, c.cuts);
        if (HasFatalFailure()) return;
        // The state is set up before docking because the overlay chooses what to show at the
        // moment the harvester is taken.
        SetStep("OpenUpgradeUI", c.upgradeStepDone);
        PlayerPrefs::SetInt(HarvesterUI::kFirstRepairPref, c.firstRepair);
        if (c.megaBlade) power->ActivatePermanenetMegaBlade();
        if (c.broken) harvester->Break();
        Run(0.5f);
        DockAndDriveIn();
        EXPECT_TRUE(ui->canvas->enabled());
        EXPECT_EQ(Shown(ui->backButton), c.back);
        EXPECT_EQ(Shown(ui->colldownView), c.heat);
        EXPECT_EQ(Shown(ui->brokenView), c.brokenBar);
        EXPECT_EQ(Shown(ui->warningPanel), c.warning);
        EXPECT_EQ(Shown(ui->hand), c.hand);
        EXPECT_FALSE(Shown(ui->megabladeView)) << "the owned blade has no badge";
        if (c.back) {
            EXPECT_NEAR(ui->backButton->rect().anchoredPosition.x, 40, 1e-3f);
        }
    }
}

TEST_F(HarvesterUITest, LeavingSlidesTheButtonAtOnceAndTheBarsAfterTheDelay) {
    Build();
    DockAndDriveIn();
    ASSERT_TRUE(Shown(ui->backButton));
    // The overlay is told directly that the loader is back in 2 s. At 0.5 s the button has gone
    // while the bar still stands at 0; at 2.5 s the bar has slid out to -320 and the canvas is
    // off.
    ui->VehicleChanged(loader, 2);
    Run(0.5f);
    EXPECT_FALSE(Shown(ui->backButton));
    EXPECT_NEAR(ui->colldownView->rect().anchoredPosition.x, 0, 1e-3f);
    EXPECT_TRUE(ui->canvas->enabled());
    Run(2.0f);
    EXPECT_NEAR(ui->colldownView->rect().anchoredPosition.x, -320, 1e-3f);
    EXPECT_FALSE(ui->canvas->enabled());
}

TEST_F(HarvesterUITest, BadgesRunDownAndOfferTheExtensionFiveSecondsInUnlessExtendedOrDismissed) {
    Build();
    engine::GameObject* offer = Make("Test/Offer", R"({"name": "Offer", "active": false})");
    // A bare inactive object takes the place of the extend offer, so its active flag alone tells
    // whether the overlay opened it.
    ui->adPowerUpExtendUI = offer->transform();
    DockAndDriveIn();
    struct Case {
        const char* name;
        PowerType type;
        bool isExtended;
        std::function<void()> before;  // within the 5 s
        bool offered;
    };
    const Case cases[] = {
        {"no-cooldown", PowerType::NoCooldown, false, nullptr, true},
        {"boomerang", PowerType::Boomerang, false, nullptr, true},
        {"extended no-cooldown", PowerType::NoCooldown, true, nullptr, false},
        {"timed mega blade", PowerType::MegaBlade, false, nullptr, false},
        {"left the harvester", PowerType::NoCooldown, false, [&] { ui->Hide(0); }, false},
        {"another power event", PowerType::NoCooldown, false,
         [&] { power->PowerUp(PowerType::Boomerang, true, false); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        offer->SetActive(false);
        power->PowerUp(c.type, c.isExtended, false);
        Run(0.5f);
        auto& badge = c.type == PowerType::NoCooldown  ? ui->noCooldownView
                      : c.type == PowerType::Boomerang ? ui->boomerangView
                                                       : ui->megabladeView;
        EXPECT_TRUE(Shown(badge));
        EXPECT_FALSE(Shown(ui->colldownView));
        auto& fill = c.type == PowerType::NoCooldown  ? ui->noCooldownFill
                     : c.type == PowerType::Boomerang ? ui->boomerangFill
                                                      : ui->megaBladeFill;
        EXPECT_LT(fill->fillAmount(), 1.0f);
        EXPECT_GT(fill->fillAmount(), 0.9f);
        if (c.before) c.before();
        // Together with the 0.5 s above this makes 5.5 s, just past the moment of the offer. The
        // case's own action runs at 0.5 s, early enough to call the offer off.
        Run(5.0f);
        EXPECT_EQ(offer->activeSelf(), c.offered);
        power->CancelPowerUps(true, true, true);
        // CancelPowerUps leaves the timed mega blade to be ended through its row; otherwise its
        // badge would remain into the next case.
        if (auto* row = power->Row(PowerType::MegaBlade)) row->CancelPowerUp();  // the timed one ends too
        Run(0.5f);
        EXPECT_FALSE(Shown(badge));
        EXPECT_TRUE(Shown(ui->colldownView) || !ui->canvas->enabled());
        if (!ui->canvas->enabled()) DockAndDriveIn();
    }
}

TEST_F(HarvesterUITest, AnExtensionRewardRefillsTheBadgeForTheRestPlusTheVideoTime) {
    Build();
    DockAndDriveIn();
    power->PowerUp(PowerType::NoCooldown, false, false);
    Run(5.0f);
    ASSERT_TRUE(ui->noCooldownPower);
    // The rest is read before the reward, because the new run is this rest plus the video time.
    // With 25 s left and a 30 s reward the bar would start full again and stand at half after 27.5
    // s.
    const float rest = ui->noCooldownPower->TimeRemaining();
    ui->PowerUpExtendeRewarded(AdType::POWERUP_EXTEND_NOCOOLDOWN, {});
    EXPECT_FLOAT_EQ(ui->noCooldownFill->fillAmount(), 1.0f);
    const float total = rest + static_cast<float>(RecordConfig().PowerupRVTime);
    Run(total / 2);
    EXPECT_NEAR(ui->noCooldownFill->fillAmount(), 0.5f, 0.05f);
    // A badge that is closed, and other placements, change nothing.
    ui->PowerUpExtendeRewarded(AdType::POWERUP_EXTEND_BOOMERANG, {});
    ui->PowerUpExtendeRewarded(AdType::SEED_REWARD, {});
    EXPECT_FALSE(Shown(ui->boomerangView));
}

TEST_F(HarvesterUITest, TheHeatLessonRunsThreeRealSecondsAtATenthThenBreaksAndRestoresTheSpeed) {
    Build(false);
    DockAndDriveIn();
    // The lesson must give back the scale it found rather than 1, so the second pass starts it
    // with the game held at 0. Its three seconds count real time: at a tenth of the speed, 3.1 s
    // would be just 0.31 s of game time.
    for (float found : {1.0f, 0.0f}) {
        SCOPED_TRACE(found);
        SetStep("ShowTemperature", false);
        StepOf("ShowTemperature")->data->SetIsStarted(true);  // as the overheat starts it
        engine::Time::SetTimeScale(found);  // a video or the level-up screen may hold the game at 0
        TutorialManager::Instance()->OnStepStarted.Raise(*StepOf("ShowTemperature"));
        ASSERT_TRUE(ui->ShowTutorialPanel());
        EXPECT_FLOAT_EQ(engine::Time::timeScale(), HarvesterUI::kLessonTimeScale);
        EXPECT_EQ(ui->colldownView->parent(), ui->tutorialView.Get());
        for (auto& panel : ui->tutorialPanels) EXPECT_TRUE(panel->activeSelf());
        // The overheat during the lesson leaves the exit to the lesson's break.
        harvester->OnUsed.Raise();
        EXPECT_TRUE(dock->used);
        Run(2.9f);
        EXPECT_TRUE(ui->ShowTutorialPanel());
        EXPECT_FALSE(harvester->IsRepairNeed());
        Run(0.2f);
        EXPECT_FALSE(ui->ShowTutorialPanel());
        EXPECT_FLOAT_EQ(engine::Time::timeScale(), found);
        EXPECT_EQ(ui->colldownView->parent(), ui->inGameView.Get());
        for (auto& panel : ui->tutorialPanels) EXPECT_FALSE(panel->activeSelf());
        EXPECT_TRUE(TutorialManager::Instance()->EventIsCompleted("ShowTemperature"));
        EXPECT_TRUE(harvester->IsRepairNeed());
        // After the second pass the restored scale is 0, which would hold up the exit and the
        // cooldown that follow.
        engine::Time::SetTimeScale(1);
        Run(1.0f);
        EXPECT_EQ(Pawn(), loader);
        // A broken blade freezes the dock's re-entry bar, so the repair has to come before the
        // wait, or the next docking would be refused.
        harvester->Repair();
        Run(3.0f);  // the leave's re-entry cooldown
        DockAndDriveIn();
    }
}

}  // namespace
