// The harvester's steering, heat, wear and breakage, and its blades' contact with trunks.
#include "HarvesterFixture.h"
#include "engine/core/Log.h"

namespace {
using VehicleEngine::UpgradeType;
using VehicleEngine::VehicleHarvester;

// Calls the shipped harvester, its blade and its cockpit panel directly and compares the state
// they end in, without docking first. Heat enters through UsedEvent, is kept in the harvester's
// data, is announced through OnUsed, OnRepaired and OnCooldown, and shows on the blade as glow and
// smoke. Build has to run first because it fills the fixture's pointers. Tests that heat the saw
// or read its speed then clear notUsed by hand, the state a drive in leaves behind, and several
// set a small round durability so that the expected heat can be worked out.
struct HarvesterTest : HarvesterFixture {};

TEST_F(HarvesterTest, TheDockHoldsAParkedHarvesterWithItsFirstBladeAndItsTuning) {
    Build(false);
    ASSERT_TRUE(harvester);
    EXPECT_TRUE(harvester->NotUsed());
    EXPECT_FALSE(harvester->IsMoving());
    EXPECT_NEAR(harvester->transform()->localPosition().z, VehicleHarvester::kParkZ, 1e-4f);
    ASSERT_TRUE(Blade());
    EXPECT_EQ(Blade()->gameObject()->name(), "Blade_1");
    EXPECT_EQ(Blade()->Harvester(), harvester);
    EXPECT_FLOAT_EQ(harvester->durability, Config().DefaultDurability);
    EXPECT_FLOAT_EQ(harvester->power, Config().DefaultBladePower);
    EXPECT_FLOAT_EQ(harvester->strength, static_cast<float>(Config().DefaultBladeStrength));
    // The power-up heads carry blades of their own, apart from the normal visual that Blade()
    // reads. Each must point back at this harvester too, or its contacts would have no harvester
    // to report to.
    for (auto* head : {harvester->powerUpMegaBladeVisual.Get(), harvester->powerUpNoCooldownVisual.Get(),
                       harvester->powerUpBoomerangVisual.Get()}) {
        ASSERT_TRUE(head && head->CurrentBlade());
        EXPECT_EQ(head->CurrentBlade()->Harvester(), harvester);
    }
    EXPECT_TRUE(harvester->joystick);  // the cockpit's, found while the cockpit is hidden
}

TEST_F(HarvesterTest, SteeringPushesTheCarrierToItsReachAndOnlySidewaysInputCountsAsMoving) {
    Build(false);
    harvester->notUsed = false;
    struct Case {
        engine::Vector2 move;
        float reach;
        float speed;
    };
    // The reach is 6.025 plus twice the forward stick, held between 5.025 and 8.025. A stick of
    // 0.25 gives 6.525 and 1 gives 8.025, while -0.5 gives 5.025 and -1, which would give 4.025,
    // stops at the same place. The speed column follows the sideways part alone, so pushing
    // forward or back leaves it at 0.
    const Case cases[] = {
        {{0.3f, 0.0f}, 6.025f, 0.3f},   // centred stick: rest reach
        {{0.0f, 1.0f}, 8.025f, 0.0f},   // full forward
        {{0.0f, -1.0f}, 5.025f, 0.0f},  // full back
        {{0.0f, -0.5f}, 5.025f, 0.0f},  // d = -1 is already the back stop
        {{0.0f, 0.25f}, 6.525f, 0.0f},
    };
    for (const Case& c : cases) {
        harvester->transform()->SetEulerAngles({0, 0, 0});
        // The carrier moves a limited step per call, so one Move would not reach the target; 120
        // calls leave time to settle. The yaw is zeroed before each case because the sideways case
        // turns the harvester.
        for (int i = 0; i < 120; ++i) harvester->Move(c.move);
        EXPECT_NEAR(harvester->Target()->localPosition().z, c.reach, 1e-3f) << c.move.x << "," << c.move.y;
        EXPECT_FLOAT_EQ(harvester->Speed(), c.speed);
    }
    // One call moves the carrier by at most a step's worth.
    const float step = engine::Time::fixedDeltaTime() * harvester->speed * 10.0f;
    const float before = harvester->Target()->localPosition().z;
    harvester->Move({0.0f, -1.0f});
    // The last case left the carrier at 6.525, so 1.5 remains to the back stop at 5.025. The
    // expected travel is the smaller of one step and that remainder, which keeps the check valid
    // for a tuning whose step is longer than the way left.
    EXPECT_NEAR(before - harvester->Target()->localPosition().z, std::min(step, before - 5.025f), 1e-4f);
}

// Euler angles read back in the range 0 to 360, while the limits are signed. Move therefore has to
// take 360 off a yaw above 180 before clamping: 250 becomes -110, is held at -60 and reads back as
// 300. Clamping the raw 350 would throw a legal -10 over to 60.
TEST_F(HarvesterTest, YawReadsAbove180AsNegativeAndStaysInsideTheLimits) {
    Build(false);
    harvester->limitAngle = {-60, 60};
    harvester->transform()->SetEulerAngles({0, 350, 0});
    harvester->Move({0, 0});
    EXPECT_NEAR(harvester->transform()->eulerAngles().y, 350, 1e-3f);  // -10 is 350
    harvester->transform()->SetEulerAngles({0, 100, 0});
    harvester->Move({0, 0});
    EXPECT_NEAR(harvester->transform()->eulerAngles().y, 60, 1e-3f);
    harvester->transform()->SetEulerAngles({0, 250, 0});  // -110
    harvester->Move({0, 0});
    EXPECT_NEAR(harvester->transform()->eulerAngles().y, 300, 1e-3f);  // -60
    // Slowed time (the temperature lesson) ignores the stick.
    engine->time().timeScale = 0.5f;
    // The yaw is zeroed first so that any turn caused by the full sideways stick would show.
    harvester->transform()->SetEulerAngles({0, 0, 0});
    harvester->Move({1, 0});
    EXPECT_NEAR(harvester->transform()->eulerAngles().y, 0, 1e-3f);
    engine->time().timeScale = 1.0f;
}

// The strength is the number of overheats the blade survives, and the next one breaks it. With
// strength 0 the single pass breaks it at once, giving no use and one break. With strength 2,
// passes 0 and 1 count a use each and pass 2 breaks it.
TEST_F(HarvesterTest, HeatIsClampedAndEachOverheatCountsAUseUntilTheBladeBreaks) {
    Build(false);
    harvester->notUsed = false;
    harvester->durability = 2;
    int used = 0, broke = 0;
    harvester->OnUsed.Subscribe(harvester, [&] { ++used; });
    harvester->OnRepaired.Subscribe(harvester, [&](bool b) { broke += b ? 1 : 0; });
    for (float strength : {0.0f, 2.0f}) {
        used = broke = 0;
        harvester->data->SetUseCount(0);
        harvester->data->SetBeRepaired(false);
        harvester->strength = strength;
        for (int overheat = 0; overheat <= static_cast<int>(strength); ++overheat) {
            // The latch and the heat are cleared by hand in place of a full cooling. With the
            // latch still set, the next UsedEvent would change nothing and the pass would not
            // count as an overheat.
            harvester->used = false;
            harvester->data->SetCooldown(0);
            harvester->UsedEvent(1.5f);
            EXPECT_FLOAT_EQ(harvester->CurrentCooldown(), 1.5f);
            // The heat would be 1.5 + 1.5 = 3 but is held at the durability of 2, and reaching
            // that limit is what makes this call the overheat.
            harvester->UsedEvent(1.5f);
            EXPECT_FLOAT_EQ(harvester->CurrentCooldown(), 2.0f);  // clamped to the durability
            harvester->UsedEvent(1.0f);                           // latched or broken: no change
            EXPECT_FLOAT_EQ(harvester->CurrentCooldown(), 2.0f);
        }
        EXPECT_EQ(used, static_cast<int>(strength)) << strength;
        EXPECT_EQ(broke, 1) << strength;
        EXPECT_TRUE(harvester->IsRepairNeed());
        // A broken blade still cuts, with a third of its power. Power() applies this on reading,
        // and the power field keeps its full value for after the repair.
        EXPECT_FLOAT_EQ(harvester->Power(), harvester->power / 3.0f);
    }
    // With replacing switched off the blade never breaks.
    DataManager::Instance()->Config()->ReplaceBladeOff = true;
    harvester->Repair();
    EXPECT_FALSE(harvester->IsRepairNeed());
    EXPECT_EQ(harvester->data->UseCount(), 0);
    used = broke = 0;
    // The strength is still 2 from the last pass above, so five overheats would be more than
    // enough to break the blade if replacing were on. Each UsedEvent of 3 passes the durability of
    // 2 in a single call.
    for (int i = 0; i < 5; ++i) {
        harvester->used = false;
        harvester->data->SetCooldown(0);
        harvester->UsedEvent(3.0f);
    }
    EXPECT_EQ(used, 5);
    EXPECT_EQ(broke, 0);
    DataManager::Instance()->Config()->ReplaceBladeOff = false;
}

// Cooling after a cut removes a share of the heat, not all of it. It starts 0.5 s after the
// contact ends and takes cooldownResetTime, so 4.0 ends at 4.0 times (1 - cooldownPercent). The
// durability of 10 keeps this heat well clear of an overheat.
TEST_F(HarvesterTest, CoolingTakesItsShareAfterTheCutAndANewContactStopsIt) {
    Build(false);
    harvester->notUsed = false;
    harvester->durability = 10;
    harvester->UsedEvent(4.0f);
    harvester->CuttingEvent(false, false);  // contact ended: cooling 0.5 s later
    Run(0.5f + harvester->cooldownResetTime + 0.1f);
    EXPECT_NEAR(harvester->CurrentCooldown(), 4.0f * (1 - harvester->cooldownPercent), 0.02f);
    // A contact half way through the next cooling holds the heat where it is.
    const float h = harvester->CurrentCooldown();
    harvester->CuttingEvent(false, false);
    Run(0.5f + harvester->cooldownResetTime * 0.5f);
    harvester->CuttingEvent(true, false);
    const float held = harvester->CurrentCooldown();
    // The held heat must lie strictly between the start and the end of this cooling, with 0.1 to
    // spare on both sides. That shows the cooling had begun and was then cut short; the further
    // wait below shows that it does not resume.
    EXPECT_LT(held, h - 0.1f);
    EXPECT_GT(held, h * (1 - harvester->cooldownPercent) + 0.1f);
    Run(harvester->cooldownResetTime);
    EXPECT_FLOAT_EQ(harvester->CurrentCooldown(), held);
    // A broken blade does not cool.
    harvester->Break();
    harvester->Cooldown();
    Run(harvester->cooldownResetTime + 0.1f);
    EXPECT_FLOAT_EQ(harvester->CurrentCooldown(), held);
}

// The cooling that follows a drive out differs from the one after a cut: it goes down to zero, and
// reaching zero is what releases the latch. The wait covers the 0.5 s drive, the cooling time and
// a small margin for both.
TEST_F(HarvesterTest, AFullCoolingAfterTheDriveOutLiftsTheOverheatLatch) {
    Build(false);
    harvester->notUsed = false;
    harvester->durability = 1;
    harvester->UsedEvent(1.0f);
    ASSERT_TRUE(harvester->IsUsed());
    harvester->MoveStart(0.5f, {});
    Run(0.6f + harvester->cooldownResetTime + 0.1f);
    EXPECT_FALSE(harvester->IsUsed());
    EXPECT_FLOAT_EQ(harvester->CurrentCooldown(), 0.0f);
}

TEST_F(HarvesterTest, TheDayChangeTellsTheStoredHeatAndKeepsIt) {
    Build(false);
    harvester->notUsed = false;
    harvester->durability = 10;
    harvester->UsedEvent(3.0f);
    std::vector<float> told;
    // Subscribed after the heating, so the single value recorded can come only from NextDay.
    harvester->OnCooldown.Subscribe(harvester, [&](float v, float) { told.push_back(v); });
    harvester->NextDay();
    ASSERT_EQ(told.size(), 1u);
    EXPECT_FLOAT_EQ(told[0], 3.0f);
    EXPECT_FLOAT_EQ(harvester->CurrentCooldown(), 3.0f);
}

// InitUpgrades works the durability out again from the upgrade levels, so a reward merely added to
// the field would be lost there. With a base of 10 the values would run 15, 15 and then 10. The
// reset brings its amount already negative, so -5 is added rather than subtracted.
TEST_F(HarvesterTest, TheCooldownRewardSurvivesTheUpgradeRecomputation) {
    Build(false);
    const float base = harvester->durability;
    auto* ads = engine::Engine::Current().FindObjectOfType<Monetization::AdManager>();
    (void)ads;  // the reward arrives through the handler whether or not an ad manager is here
    // The amount travels as an int inside std::any. Reading it back as another type would fail, so
    // sender and handler must agree on int.
    harvester->OnCooldownReward(AdType::TOOLBOX_VEHICLE_COOLDOWN, {std::any(5)});
    EXPECT_FLOAT_EQ(harvester->durability, base + 5);
    harvester->InitUpgrades();
    EXPECT_FLOAT_EQ(harvester->durability, base + 5);
    harvester->OnCooldownRewardReset(AdType::TOOLBOX_VEHICLE_COOLDOWN, {std::any(-5)});
    EXPECT_FLOAT_EQ(harvester->durability, base);
    EXPECT_FALSE(harvester->isRewarded);
    // Another ad type changes nothing.
    harvester->OnCooldownReward(AdType::TOOLBOX_VEHICLE_SPEED, {std::any(5)});
    EXPECT_FLOAT_EQ(harvester->durability, base);
}

TEST_F(HarvesterTest, TheBladeCutsOnlyUsableTrunksAndPassesTheHeatOn) {
    Build(true);
    auto* blade = Blade();
    ASSERT_TRUE(blade);
    TreeSystem::TreeController* tree = rig.Tree(rig.front, 0);
    TreeSystem::TreeController* notYet = rig.Tree(rig.back, 0);
    ASSERT_TRUE(tree && notYet && tree->IsUsed() && !notYet->IsUsed());
    auto* trunk = tree->collision->gameObject()->GetComponent<engine::Collider>();
    auto* otherTrunk = notYet->collision->gameObject()->GetComponent<engine::Collider>();
    ASSERT_TRUE(trunk && otherTrunk);
    std::vector<std::pair<bool, bool>> cutting;
    blade->OnCutting.Subscribe(blade, [&](bool e, bool done) { cutting.emplace_back(e, done); });
    blade->TriggerEvent(true, otherTrunk);  // not marked for cutting: ignored
    EXPECT_TRUE(cutting.empty());
    EXPECT_FALSE(notYet->cutting);
    blade->TriggerEvent(true, trunk);
    ASSERT_EQ(cutting.size(), 1u);
    EXPECT_TRUE(tree->cutting);
    EXPECT_EQ(tree->currentBlade.Get(), blade->transform());
    // The player steers the saw sideways: the trunk's timer runs and the saw heats.
    harvester->notUsed = false;
    PlayerController::Instance()->SetPawn(harvester, 0);
    PlayerController::Instance()->Move(true);
    harvester->SetSpeed(0.5f);
    float heat = harvester->CurrentCooldown();
    for (int i = 0; i < 10 && !tree->Completed; ++i) {
        // The stick is given again before every frame because Move also sets the speed that counts
        // as sawing. The loop ends early if the trunk falls, and the longer loop below bounds the
        // wait for a trunk that does not.
        harvester->Move({0.5f, 0});
        Step();
    }
    EXPECT_GT(tree->timer, 0.0f);
    EXPECT_GE(harvester->CurrentCooldown(), heat);  // the tutorial forest holds it until 12 cuts
    for (int i = 0; i < 240 && !tree->Completed; ++i) {
        harvester->Move({0.5f, 0});
        Step();
    }
    ASSERT_TRUE(tree->Completed);
    // The last message says that the contact is over and the cut is done. A blade that merely
    // slides off a trunk sends false for the second value.
    EXPECT_EQ(cutting.back(), std::make_pair(false, true));
    // A blade being replaced leaves every trunk it touches.
    TreeSystem::TreeController* second = rig.Tree(rig.front, 1);
    blade->TriggerEvent(true, second->collision->gameObject()->GetComponent<engine::Collider>());
    ASSERT_TRUE(second->cutting);
    // Disable has to release the trunk itself, since a blade that is taken away gets no exit
    // contact. Otherwise the tree would go on being cut by a blade that is gone.
    blade->Disable();
    EXPECT_FALSE(second->cutting);
    EXPECT_TRUE(blade->contactedTreeColliders.empty());
}

TEST_F(HarvesterTest, ABrokenBladeSpinsSlowlyAndKeepsItsRedGlow) {
    Build(false);
    auto* blade = Blade();
    ASSERT_TRUE(blade && blade->sawGlowMesh);
    // The blade must be running before it is heated, because SetGlow is ignored on a stopped one.
    blade->Run();
    harvester->durability = 10;
    harvester->notUsed = false;
    harvester->UsedEvent(5.0f);  // share 0.5: smoke on
    EXPECT_NEAR(blade->sawGlowMesh->GetMaterialColor(0).a, 0.5f, 1e-4f);
    EXPECT_TRUE(blade->smokeEffect->isPlaying());
    harvester->Break();
    EXPECT_FALSE(blade->sawVisual->activeSelf());
    EXPECT_TRUE(blade->brokenGlowMesh->gameObject()->activeSelf());
    // A heat share of 1/10 would set the glow to 0.1 on a whole blade. While the blade is broken
    // the alpha stays at 0.75 whatever the heat, and Stop is what brings it back to 0.
    blade->SetGlow(1, 10);
    EXPECT_NEAR(blade->sawGlowMesh->GetMaterialColor(0).a, 0.75f, 1e-4f);
    blade->ClearGlow();  // the broken look stays
    EXPECT_NEAR(blade->sawGlowMesh->GetMaterialColor(0).a, 0.75f, 1e-4f);
    blade->Stop();
    blade->SetGlow(9, 10);  // not running: no change
    EXPECT_NEAR(blade->sawGlowMesh->GetMaterialColor(0).a, 0.0f, 1e-4f);
}

TEST_F(HarvesterTest, UpgradesRepairRetuneAndRefitTheBladeAtItsVisualLevels) {
    Build(false);
    VehicleUpgrade* upgrade = harvester->upgrade.Get();
    ASSERT_TRUE(upgrade);
    harvester->Break();
    ASSERT_TRUE(harvester->IsRepairNeed());
    // Repair level 2 is a visual level: the blade is repaired and the next blade fitted.
    ASSERT_TRUE(upgrade->Upgrade(UpgradeType::BladeRepair));
    EXPECT_FALSE(harvester->IsRepairNeed());
    EXPECT_FLOAT_EQ(harvester->CurrentCooldown(), 0.0f);
    Step(2);
    ASSERT_TRUE(Blade());
    EXPECT_EQ(Blade()->gameObject()->name(), "Blade_2");
    EXPECT_EQ(Blade()->Harvester(), harvester);
    // Level 3 is not: the blade stays.
    ASSERT_TRUE(upgrade->Upgrade(UpgradeType::BladeRepair));
    Step(2);
    EXPECT_EQ(Blade()->gameObject()->name(), "Blade_2");
    // Power and durability follow their lines; the power line never changes the blade.
    ASSERT_TRUE(upgrade->Upgrade(UpgradeType::BladePower));
    ASSERT_TRUE(upgrade->Upgrade(UpgradeType::BladeDurability));
    const auto* dur = upgrade->FindEvent(UpgradeType::BladeDurability);
    EXPECT_GT(harvester->power, Config().DefaultBladePower);
    // The first level adds nothing, so level 2 is the default plus one increase. That is why the
    // level is reduced by one.
    EXPECT_FLOAT_EQ(harvester->durability,
                    Config().DefaultDurability + dur->stats->AmountOfIncrease * (dur->CurrentLevel() - 1));
    Step(2);
    EXPECT_EQ(Blade()->gameObject()->name(), "Blade_2");
    // HarvesterPower is a static shared by all trees, so an upgrade has to write it anew or the
    // trunks would keep falling at the old rate.
    EXPECT_FLOAT_EQ(TreeSystem::TreeController::HarvesterPower, harvester->Power());
}

TEST_F(HarvesterTest, TheCutProgressPanelShowsAWholePercentage) {
    Build(false);
    auto* cockpits = CockpitSystem::CockpitManager::Instance();
    ASSERT_TRUE(cockpits && cockpits->CurrentCockpit());
    cockpits->CurrentCockpit()->SetProcessContent(0, 1);
    auto* ui = cockpits->CurrentCockpit()->ui.Get();
    ASSERT_TRUE(ui && ui->amountText && ui->processBar);
    struct Case {
        float value, max;
        const char* text;
        float fill;
    };
    // The text cuts the fraction off instead of rounding, so 0.999 reads 99% and 100% is kept for
    // a finished cut, while the bar shows the exact share. Shares outside 0 to 1 are clamped: 3/2
    // is full and -1/2 is empty. A maximum of 0 reads as full.
    const Case cases[] = {{0.5f, 1, "50%", 0.5f},
                          {0.999f, 1, "99%", 0.999f},
                          {3, 2, "100%", 1},
                          {-1, 2, "0%", 0},
                          {1, 0, "100%", 1}};
    for (const Case& c : cases) {
        ui->SetContent(c.value, c.max);
        EXPECT_EQ(ui->amountText->text, c.text) << c.value << "/" << c.max;
        EXPECT_NEAR(ui->processBar->fillAmount(), c.fill, 1e-4f);
    }
}

}  // namespace
