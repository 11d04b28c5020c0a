// The upgrade centre and its screen: what each purchase costs and reports, which vehicle the
// screen opens on, the free tutorial repair, the daily video limit, the level bar and captions,
// and the repair centre's blade hand-over.
#include "LoaderRig.h"
#include "engine/core/Serialization.h"
#include "engine/platform/Analytics.h"
#include "engine/platform/Platform.h"
#include "game/foundation/PlayerPrefs.h"
#include "game/progression/tasks/LevelTaskManager.h"
#include "game/progression/tutorial/TutorialManager.h"
#include "game/world/vehicles/RepairCenter.h"
#include "game/world/vehicles/UpgradeCenter.h"

using VehicleEngine::UpgradeType;
using VehicleEngine::VehicleUpgrade;

namespace {
// Sets up one harvester, one loader, the screen and the centre. Tests either call the centre
// directly or press through a panel, then compare the vehicle's lines, the player's balances and
// what the screen shows.
struct CenterFixture : WorldFixture {
    LoaderRig rig;
    VehicleUpgrade* harvester = nullptr;
    UpgradeCenter* center = nullptr;
    UpgradeUI* ui = nullptr;

    void SetUp() override {
        WorldFixture::SetUp();
        // The video counter belongs to the class and not to a panel, so it outlives the objects of
        // a test. It is cleared on both sides to keep counts from leaking in or out.
        UpgradePanel::ResetAdCounter();
        Restart([] { engine::GameObject::Create("Tasks")->AddComponent<TaskSystem::LevelTaskManager>(); });
        ui = engine::Instantiate(std::string_view("Prefabs/UI/UpgradeUI"))->GetComponent<UpgradeUI>();
        harvester = Make("Test/Harvester", R"({"name": "Harvester", "components": [
            {"type": "VehicleEngine.VehicleUpgrade", "vehicleType": "Harvester"}]})")
                        ->GetComponent<VehicleUpgrade>();
        rig = LoaderRig::Build(*this, 2, 2, false);
        center = engine::Instantiate(std::string_view("Prefabs/Buildings/UpgradeCenter"))->GetComponent<UpgradeCenter>();
        Step(2);
    }
    void TearDown() override {
        UpgradePanel::ResetAdCounter();
        WorldFixture::TearDown();
    }
    VehicleUpgrade* Loader() { return rig.loader->Upgrade(); }
    // Puts a bare task of the given type in place, or none for nullopt, without going through the
    // manager's own start of a task. The ASSERT leaves only this helper, so the calling test runs
    // on after a failure.
    void SetTask(std::optional<TaskType> type) {
        auto* tasks = TaskSystem::LevelTaskManager::Instance();
        ASSERT_TRUE(tasks);
        if (!type) {
            tasks->currentLevelTaskStatEvent.reset();
            return;
        }
        auto task = std::make_shared<TaskSystem::LevelTaskStatEvent>();
        task->Stat = std::make_shared<LevelTaskStats>();
        task->Stat->Type = *type;
        tasks->currentLevelTaskStatEvent = task;
    }
    // Gives the panels held at this moment, without empty entries. Ask again after a tab switch,
    // since the old panels go back to the pool and may come back with another line.
    std::vector<UpgradePanel*> Panels() {
        std::vector<UpgradePanel*> out;
        for (auto& p : ui->panels)
            if (p) out.push_back(p.Get());
        return out;
    }
    // Returns null when no panel shows the type, which is also the case while the list is still
    // filling. Callers let time run first.
    UpgradePanel* PanelOf(UpgradeType type) {
        for (UpgradePanel* p : Panels())
            if (p->CurrentEvent() && p->CurrentEvent()->stats->Type == type) return p;
        return nullptr;
    }
};
}  // namespace

// Walks through the price rules. A loader speed line at level 3 costs three times its row price,
// while a repair at level 4 still costs the row price once. The price must come from the level
// before the purchase: charging after the rise would take four times the price for that speed
// line.
TEST_F(CenterFixture, EachPurchaseChargesItsPriceBeforeTheLevelRisesAndReportsIt) {
    // Flat repair, price times level for money rows, flat gears.
    struct Case {
        VehicleUpgrade* vehicle;
        UpgradeType type;
        int levelBefore;
    };
    const std::vector<Case> cases = {{harvester, UpgradeType::BladeRepair, 1},
                                     {harvester, UpgradeType::BladeRepair, 4},
                                     {Loader(), UpgradeType::VehicleSpeed, 3},
                                     {harvester, UpgradeType::BladeDurability, 2}};
    for (const auto& c : cases) {
        auto* line = c.vehicle->FindEvent(c.type);
        ASSERT_TRUE(line);
        // Written straight into the record, so the line reaches its starting level without a
        // charge.
        line->data->SetCurrentLevel(c.levelBefore);
        const UpgradeStats& row = *line->Stat();
        const int price = row.UseMoney && c.type != UpgradeType::BladeRepair ? row.Price * c.levelBefore : row.Price;
        center->currentVehicle = c.vehicle;
        Stats()->SetMoney(1000);
        // AddBladeCurrency takes a difference, so removing the present balance first leaves
        // exactly 100, whatever the previous case left over.
        Stats()->AddBladeCurrency(-Stats()->BladeCurrency() + 100);
        center->UpgradeEvent(line, false);
        EXPECT_EQ(line->CurrentLevel(), c.levelBefore + 1) << row.Name;
        if (row.UseMoney)
            EXPECT_EQ(Stats()->CurrentMoney(), 1000 - price) << row.Name;
        else
            EXPECT_EQ(Stats()->BladeCurrency(), 100 - price) << row.Name;
        // Short of the price: nothing is bought, charged or reported.
        Stats()->SetMoney(0);
        Stats()->AddBladeCurrency(-Stats()->BladeCurrency());
        // Read after the successful purchase, so the refused one is measured against the raised
        // level.
        const int level = line->CurrentLevel();
        int raised = 0;
        // Subscribed only after the paid purchase, so the count covers the refused attempt alone
        // and has to stay at 0.
        auto watch = center->OnUpgraded.Subscribe([&](UpgradeCenter::Line*) { ++raised; });
        center->UpgradeEvent(line, false);
        EXPECT_EQ(line->CurrentLevel(), level) << row.Name;
        EXPECT_EQ(raised, 0) << row.Name;
    }
}

// An upgrade task overrules the vehicle shown last, so the first two cases start from the wrong
// vehicle on purpose. Without a task, or with one that has nothing to do with upgrades such as
// LOG_PROCESS, the last vehicle stays.
TEST_F(CenterFixture, OpenChoosesTheVehicleByTaskAndMissingTabsAreNotOffered) {
    struct Case {
        std::optional<TaskType> task;
        VehicleUpgrade* last;
        VehicleUpgrade* expected;
    };
    const std::vector<Case> cases = {{TaskType::UPGRADE_LOADER_CAPACITY, harvester, Loader()},
                                     {TaskType::UPGRADE_BLADE_POWER, Loader(), harvester},
                                     {std::nullopt, harvester, harvester},
                                     {std::nullopt, Loader(), Loader()},
                                     {TaskType::LOG_PROCESS, harvester, harvester}};
    for (const auto& c : cases) {
        SetTask(c.task);
        center->currentVehicle = c.last;
        center->Open();
        EXPECT_EQ(center->currentVehicle.Get(), c.expected);
        EXPECT_EQ(ui->contentTitle->text, std::string(engine::EnumName(c.expected->Type())));
        EXPECT_TRUE(center->isOpen);
        center->Open();  // re-entering while open does nothing
        // The list needs time to fill, so the panels are counted a second after opening. A second
        // Open that built the list again would show up here as too many panels.
        Run(1.0f);
        EXPECT_EQ(Panels().size(), c.expected->Events.size());
        center->Close();
        EXPECT_FALSE(center->isOpen);
        Run(0.5f);
    }
    // No forklift and no auto harvester in this yard: their tabs are hidden and keep the vehicle.
    EXPECT_FALSE(ui->TabOffered(UpgradeUI::ForkliftTab));
    EXPECT_FALSE(ui->forkliftButton->gameObject()->activeSelf());
    center->Open();
    VehicleUpgrade* before = center->currentVehicle.Get();
    center->SelectVehicle(UpgradeUI::AutoHarvesterTab);
    EXPECT_EQ(center->currentVehicle.Get(), before);
    // A quick switch leaves only the last vehicle's panels.
    center->SelectVehicle(UpgradeUI::HarvesterTab);
    // A single step lies between the two switches, far less than the second other checks allow, so
    // the harvester's list is interrupted by the loader's.
    Step();
    center->SelectVehicle(UpgradeUI::LoaderTab);
    Run(1.0f);
    ASSERT_EQ(Panels().size(), Loader()->Events.size());
    // Compares line objects and not just types. A leftover harvester panel fails too, because the
    // loader either has no line of that type or has a different object for it.
    for (UpgradePanel* p : Panels()) EXPECT_TRUE(Loader()->FindEvent(p->CurrentEvent()->stats->Type) == p->CurrentEvent());
}

// With no money the panel offers a video in place of the buy button. The count is shared by all
// panels, so two rewards earned on the loader also close the offer on every harvester panel.
TEST_F(CenterFixture, DailyVideoLimitHoldsAcrossTabsUntilTheReset) {
    SetTask(std::nullopt);
    center->currentVehicle = Loader();
    Stats()->SetMoney(0);
    center->Open();
    Run(1.0f);
    UpgradePanel* speed = PanelOf(UpgradeType::VehicleSpeed);
    ASSERT_TRUE(speed);
    EXPECT_TRUE(speed->_adButton->gameObject()->activeSelf());
    EXPECT_FALSE(speed->buyButton->gameObject()->activeSelf());
    // Two rewards: two free levels of the line the payload names.
    for (int i = 0; i < 2; ++i)
        center->HandleRewardedAd(AdType::UPGRADE_AD, {UpgradeType::VehicleSpeed});
    // Level 1 plus two rewards makes 3, and the balance of 0 shows that neither was charged.
    EXPECT_EQ(Loader()->FindEvent(UpgradeType::VehicleSpeed)->CurrentLevel(), 3);
    EXPECT_EQ(Stats()->CurrentMoney(), 0);
    EXPECT_EQ(UpgradePanel::CurrentDayAdCounter(), 2);
    EXPECT_FALSE(speed->_adButton->gameObject()->activeSelf());
    center->SelectVehicle(UpgradeUI::HarvesterTab);
    Run(1.0f);
    for (UpgradePanel* p : Panels()) EXPECT_FALSE(p->_adButton->gameObject()->activeSelf());
    // A reward without a line counts but upgrades nothing.
    center->HandleRewardedAd(AdType::UPGRADE_AD, {});
    EXPECT_EQ(UpgradePanel::CurrentDayAdCounter(), 3);
    UpgradePanel::ResetAdCounter();
    // CheckPrice makes the panel work out its buttons again. With the counter back at 0 and still
    // no money, the video is on offer once more.
    PanelOf(UpgradeType::BladePower)->CheckPrice(0);
    EXPECT_TRUE(PanelOf(UpgradeType::BladePower)->_adButton->gameObject()->activeSelf());
}

// The bar shows one page of five cells at a time. Level 7 lies on the second page and fills 7 - 5
// = 2 cells. Level 5 completes the first page, so the bar already turns to an empty second one,
// but level 10 is the maximum and stays at 5 filled. The milestones 7 and 10 stand at places 2 and
// 5 of the second page, which is why levels 1 and 3 show no stars.
TEST_F(CenterFixture, BarPagesStarsAndCaptions) {
    auto* power = harvester->FindEvent(UpgradeType::BladePower);
    // The row is edited in place, so page size, maximum and milestones are fixed here and don't
    // follow the configured table.
    UpgradeStats* row = power->Stat();
    row->VisibleCellCount = 5;
    row->MaxLevel = 10;
    row->VisualUpgrades.resize(2);
    row->VisualUpgrades[0].Level = 7;
    row->VisualUpgrades[1].Level = 10;
    auto panelGo = engine::Pool::Spawn("Prefabs/UI/UpgradePanel", {0, 0, 0}, engine::math::Identity());
    auto* panel = panelGo->GetComponent<UpgradePanel>();
    // SetContent takes shared ownership while FindEvent gives a bare pointer, so the owning entry
    // is looked up in Events. Wrapping the bare pointer in a new shared_ptr would create a second
    // owner and delete the line twice.
    std::shared_ptr<VehicleUpgrade::UpgradeEvent> line;
    for (auto& l : harvester->Events)
        if (l.get() == power) line = l;
    struct Case {
        int level;
        int filled;
        std::vector<int> stars;
        std::string caption;
    };
    // The captions grow by 5 per level from a base of 10: level 3 gives 10 + 15 = 25 and level 10
    // gives 60.
    const std::vector<Case> cases = {{1, 1, {}, "15 Power"},
                                     {3, 3, {}, "25 Power"},
                                     {5, 0, {2, 5}, "35 Power"},
                                     {7, 2, {2, 5}, "45 Power"},
                                     {10, 5, {2, 5}, "60 Power"}};
    for (const auto& c : cases) {
        power->data->SetCurrentLevel(c.level);
        panel->SetContent(line);
        EXPECT_EQ(panel->upgradeBar->cells.size(), 5u) << c.level;
        EXPECT_EQ(panel->upgradeBar->FilledCount(), c.filled) << c.level;
        EXPECT_EQ(panel->upgradeBar->StarPositions(), c.stars) << c.level;
        EXPECT_EQ(panel->levelText->text, c.caption) << c.level;
    }
    // The panel still holds the last case, level 10 of 10, so it shows no price.
    EXPECT_EQ(panel->moneyText->text, "MAX");
    // Makes a new vehicle of the given kind for each call and reads the caption of one of its
    // lines. The wording depends on the line's type, and a repair line has none.
    auto caption = [&](const char* vehicle, UpgradeType type) {
        auto* v = Make(std::string("Test/Caption") + vehicle,
                       std::string(R"({"name": "V", "components": [{"type": "VehicleEngine.VehicleUpgrade", "vehicleType": ")") +
                           vehicle + R"("}]})")
                      ->GetComponent<VehicleUpgrade>();
        return UpgradePanel::Caption(*v->FindEvent(type));
    };
    EXPECT_EQ(caption("AutoHarvester", UpgradeType::AutoHarvesterSpeed), "15 CUT SPEED");
    EXPECT_EQ(caption("AutoHarvester", UpgradeType::AutoHarvesterCapacity),
              std::to_string(ABParameters::AUTO_HARVESTER_DEFAULT_AMOUNT) + " CAPACITY");
    EXPECT_EQ(UpgradePanel::Caption(*Loader()->FindEvent(UpgradeType::Capacity)),
              std::to_string(Config().LoaderCapacity) + " Capacity");
    EXPECT_EQ(UpgradePanel::Caption(*harvester->FindEvent(UpgradeType::BladeRepair)), "");
    EXPECT_EQ(caption("Forklift", UpgradeType::ForkliftEnergy), "15 Energy");
}

TEST_F(CenterFixture, BadgeLightsForAnAffordableHarvesterOrLoaderMoneyLine) {
    Stats()->SetMoney(0);
    EXPECT_FALSE(center->notification->activeSelf());
    // Exactly the next price is enough. The badge follows the balance by itself: nothing here
    // calls the centre between setting the money and reading the badge.
    Stats()->SetMoney(Loader()->FindEvent(UpgradeType::VehicleSpeed)->NextPrice());
    EXPECT_TRUE(center->notification->activeSelf());
    Stats()->SetMoney(0);
    Stats()->AddBladeCurrency(1000);  // gear lines don't light it
    EXPECT_FALSE(center->notification->activeSelf());
}

TEST_F(CenterFixture, RepairCentreRefusesAFullSlotAndHandsABladeOver) {
    auto* repair = engine::Instantiate(std::string_view("Prefabs/Buildings/RepairCenter"))->GetComponent<RepairCenter>();
    Step();
    int handed = 0;
    auto watch = repair->OnTakeBlade.Subscribe([&] { ++handed; });
    repair->vehicle = rig.loader;
    repair->GenerateBlade();
    EXPECT_TRUE(repair->taking);
    Run(0.6f);
    EXPECT_FALSE(repair->taking);
    EXPECT_TRUE(rig.loader->TakeBlade());
    EXPECT_EQ(handed, 1);
    // The centre lets go of the loader once the blade is over, so the second round has to set it
    // again.
    EXPECT_FALSE(repair->vehicle);
    // A loader that carries a blade gets no second one.
    repair->vehicle = rig.loader;
    repair->GenerateBlade();
    Run(0.6f);
    EXPECT_EQ(handed, 1);
    // A refused request must not leave the interaction marked as busy.
    EXPECT_FALSE(repair->interaction->processing);
}

// The free price applies while the tutorial step OpenUpgradeUI is running. The purchase itself
// completes that step, so the next repair is an ordinary paid one, and the test follows both in
// this order.
TEST_F(CenterFixture, TheTutorialRepairIsFreeYetReportsItsFullPrice) {
    auto* tutorial = Make("Test/Tutorial", R"({"name": "Tutorial", "components": [{"type": "TutorialManager", "events": [
        {"Action": "UpgradeCenter", "Description": "", "shouldTriggerNextStep": true},
        {"Action": "OpenUpgradeUI", "Description": "", "shouldTriggerNextStep": false}]}]})")
                         ->GetComponent<TutorialManager>();
    Step();
    ASSERT_TRUE(tutorial->StartEvent("OpenUpgradeUI"));
    engine::LocalAnalytics* log = engine::Platform().localAnalytics();
    ASSERT_TRUE(log);
    // Cleared after the setup, so the records found below come from opening the screen and buying.
    log->ClearMemory();
    SetTask(std::nullopt);
    Stats()->SetMoney(0);
    center->Open();
    Run(1.0f);
    EXPECT_EQ(center->currentVehicle.Get(), harvester);
    EXPECT_TRUE(ui->tutorialPanel->activeSelf());
    UpgradePanel* repair = PanelOf(UpgradeType::BladeRepair);
    ASSERT_TRUE(repair);
    EXPECT_EQ(repair->moneyText->text, "FREE");
    EXPECT_TRUE(repair->buyButton->interactable);
    EXPECT_TRUE(repair->hand->activeSelf());
    // Bought through the panel with a balance of 0, which can only succeed if the free price
    // reaches the purchase and not just the label.
    repair->Upgrade();
    EXPECT_EQ(harvester->FindEvent(UpgradeType::BladeRepair)->CurrentLevel(), 2);
    EXPECT_EQ(Stats()->CurrentMoney(), 0);
    EXPECT_TRUE(tutorial->EventIsCompleted("OpenUpgradeUI"));
    EXPECT_FALSE(ui->tutorialPanel->activeSelf());
    // The free repair must leave this mark unset, as only the paid one further down may set it.
    EXPECT_EQ(PlayerPrefs::GetInt(UpgradePanel::kFirstRepairPref, 0), 0);
    const engine::AnalyticsEvent* flow = log->Find("resource_flow", "money");
    ASSERT_TRUE(flow);
    EXPECT_EQ(flow->fields["flow"], "sink");
    // The report carries the row's full price although the balance never moved.
    EXPECT_EQ(flow->fields["amount"], harvester->FindEvent(UpgradeType::BladeRepair)->Stat()->Price);
    EXPECT_EQ(flow->fields["itemType"], "upgrade");
    EXPECT_EQ(flow->fields["itemId"], "BladeRepair");
    EXPECT_TRUE(log->Find("design", "Upgrade:Repair:2:1"));
    // The first paid purchase after the tutorial one ends the repair hint.
    Stats()->SetMoney(1000);
    repair->Upgrade();
    EXPECT_EQ(PlayerPrefs::GetInt(UpgradePanel::kFirstRepairPref, 0), 1);
}

// A panel taken from the pool can bring an old place among its siblings with it. Going back and
// forth between the tabs makes the lists reuse panels, and the order on screen must still match
// the order of Events each time.
TEST_F(CenterFixture, PanelsTheListGetsBackFromThePoolStandInTheLinesOrder) {
    center->Open();
    Run(1.0f);
    // The harvester's panels go back to the pool and the loader's come out of it in its place.
    for (int tab : {UpgradeUI::HarvesterTab, UpgradeUI::LoaderTab, UpgradeUI::HarvesterTab, UpgradeUI::LoaderTab}) {
        center->SelectVehicle(tab);
        Run(1.0f);
        VehicleUpgrade* vehicle = tab == UpgradeUI::LoaderTab ? Loader() : harvester;
        std::vector<engine::Transform*> shown;
        // Hidden children are left out, since only the order the player sees counts.
        for (engine::Transform* child : ui->content->children())
            if (child->gameObject()->activeSelf()) shown.push_back(child);
        ASSERT_EQ(shown.size(), vehicle->Events.size()) << tab;
        for (size_t i = 0; i < shown.size(); ++i) {
            auto* panel = shown[i]->gameObject()->GetComponent<UpgradePanel>();
            ASSERT_TRUE(panel && panel->CurrentEvent()) << tab << " " << i;
            // Compared place by place, so the right set of panels in the wrong order fails as
            // well.
            EXPECT_EQ(panel->CurrentEvent(), vehicle->Events[i].get()) << tab << " " << i;
        }
    }
}
