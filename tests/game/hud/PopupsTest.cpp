// Tutorial popups (one at a time, the next one waiting its turn), the gear panel, the toast.
#include <set>

#include "HudFixture.h"
#include "engine/ui/EventSystem.h"
#include "game/foundation/ui/FloatingUI.h"
#include "game/foundation/ui/PopupUI.h"

using namespace engine;

namespace {

// The popups share one window, and each panel is named by its path below it.
const std::string kPopups = "UI/HUDCanvas/PopupScreen/Window/";

// Plays the tutorial for the popups. StartStep makes a step active and announces it, and the
// completion link takes it off again, so PopupUI gets consistent answers when it asks whether a
// waiting popup's step is still running.
struct PopupsTest : HudFixture {
    GameObject* owner = nullptr;
    std::vector<bool> stops;
    std::vector<std::string> completed;
    std::set<std::string> active;  // started and not completed

    void SetUp() override {
        HudFixture::SetUp();
        owner = GameObject::Create("Systems");
        GameplayLinks& l = Links();
        l.PlayerStop.Bind(owner, [this](bool on) { stops.push_back(on); });
        l.TutorialCompleteEvent.Bind(owner, [this](const std::string& a) {
            completed.push_back(a);
            active.erase(a);
        });
        l.TutorialEventIsActive.Bind(owner, [this](const std::string& a) { return active.count(a) > 0; });
    }
    void StartStep(const std::string& action) {
        // Inserted before the event goes out, because a listener may ask at once whether the step
        // is active.
        active.insert(action);
        Links().OnTutorialStepStarted.Raise({action, "", false});
    }
    PopupUI* Popups() { return PopupUI::Instance(); }
    FloatingUI* Toast() { return FloatingUI::Instance(); }
    bool Shown(const std::string& panel) { return Active(kPopups + panel); }
};

TEST_F(PopupsTest, StepStartOpensItsPanelStopsTheVehicleAndTheCloseCompletesIt) {
    StartStep("DebarkerPopup");
    EXPECT_TRUE(Shown("DebarkerPanel"));
    EXPECT_TRUE(Shown("DebarkerBand"));
    // Every PlayerStop call is recorded, so this also proves that opening stopped the vehicle just
    // once.
    EXPECT_EQ(stops, (std::vector<bool>{true}));
    Step(0.5f);
    ASSERT_TRUE(EventSystem::Get().Click(Find(kPopups + "DebarkerPanel/Close")));
    // The step completes within the click, while the panel is still closing; the panel, its band
    // and the canvas are checked only after the close has run.
    EXPECT_EQ(completed, (std::vector<std::string>{"DebarkerPopup"}));
    Step(0.5f);
    EXPECT_EQ(stops, (std::vector<bool>{true, false}));
    EXPECT_FALSE(Shown("DebarkerPanel"));
    EXPECT_FALSE(Shown("DebarkerBand"));
    EXPECT_FALSE(Popups()->viewer()->canvas()->enabled());
}

TEST_F(PopupsTest, ClosingCompletesTheStepOfItsPanelOrNone) {
    struct Case {
        const char* step;
        const char* panel;
        void (PopupUI::*close)();
        // The steps PlantTrees and ResawForkliftBought open a panel, but closing it does not
        // complete them. The magnet panel has no step at all and is opened by a direct call.
        const char* completes;  // null: none
    };
    const Case cases[] = {
        {"DebarkerPopup", "DebarkerPanel", &PopupUI::HideDebarkerPanel, "DebarkerPopup"},
        {"CantingPopup", "CantPanel", &PopupUI::HideCantPanel, "CantingPopup"},
        {"ResawPopup", "ResawPanel", &PopupUI::HideResawPanel, "ResawPopup"},
        {"PlantTrees", "PlanterPanel", &PopupUI::HidePlanterPanel, nullptr},
        {"HousePopup", "HousePanel", &PopupUI::HideHousePanel, "HousePopup"},
        {"ResawForkliftBought", "ForkliftPanel", &PopupUI::HideForkliftPanel, nullptr},
        {"AutoHarvesterPopup", "AutoHarvesterPanel", &PopupUI::HideAutoHarvesterPanel, "AutoHarvesterPopup"},
        {nullptr, "MagnetPanel", &PopupUI::HideMagnetPanel, nullptr},
    };
    for (const Case& c : cases) {
        // All cases run in one scene, so what the last one completed must be dropped first.
        completed.clear();
        if (c.step)
            StartStep(c.step);
        else
            Popups()->ShowMagnetPanel();
        EXPECT_TRUE(Shown(c.panel)) << c.panel;
        (Popups()->*c.close)();
        // The close has to end before the next case starts, or the next panel would be queued
        // instead of opened and the check on it would fail.
        Step(0.5f);
        EXPECT_FALSE(Shown(c.panel)) << c.panel;
        if (c.completes)
            EXPECT_EQ(completed, (std::vector<std::string>{c.completes})) << c.panel;
        else
            EXPECT_TRUE(completed.empty()) << c.panel;
    }
}

// Two popups asked for at once: the second waits and opens when the first has closed.
TEST_F(PopupsTest, PopupAskedForWhileAnotherIsUpOpensWhenThatOneCloses) {
    StartStep("DebarkerPopup");
    StartStep("HousePopup");
    StartStep("HousePopup");  // asked twice: waits once
    EXPECT_TRUE(Shown("DebarkerPanel"));
    EXPECT_FALSE(Shown("HousePanel"));
    // Three requests leave one open and one waiting: the repeated one is merged with the entry
    // already in the queue.
    EXPECT_EQ(Popups()->Waiting(), 1u);

    Popups()->HideDebarkerPanel();
    Step(0.05f);
    EXPECT_FALSE(Shown("HousePanel")) << "not before the first one's close has ended";
    Step(0.5f);
    EXPECT_FALSE(Shown("DebarkerPanel"));
    EXPECT_TRUE(Shown("HousePanel"));
    EXPECT_TRUE(Popups()->viewer()->canvas()->enabled());
    // Releasing the vehicle between two popups would let the player drive off under the second
    // one, so the last call stays true until the queue is empty.
    EXPECT_EQ(stops.back(), true) << "the vehicle stays stopped for the next popup";

    Popups()->HideHousePanel();
    Step(0.5f);
    // HousePopup completes once although it was asked for twice.
    EXPECT_EQ(completed, (std::vector<std::string>{"DebarkerPopup", "HousePopup"}));
    EXPECT_EQ(stops.back(), false);
}

TEST_F(PopupsTest, WaitingPopupWhoseStepEndedMeanwhileIsSkipped) {
    StartStep("DebarkerPopup");
    StartStep("CantingPopup");
    // The popup is already queued at this point. Whether its step still runs is asked when its
    // turn comes, not when it was queued.
    active.erase("CantingPopup");  // finished elsewhere
    Popups()->HideDebarkerPanel();
    Step(0.5f);
    EXPECT_FALSE(Shown("CantPanel"));
    // Nothing was left to open after the skipped entry, so no popup counts as open.
    EXPECT_FALSE(Popups()->Open().has_value());
}

TEST_F(PopupsTest, GearPanelFliesTheGearToTheCounterThenCompletesItsStep) {
    int credited = 0;
    GameObject* gear = GameObject::Create("Gear");
    StartStep("PlantTrees");  // another popup is up: the gear waits
    // The callback is the credit for the gear. It must run once, and only after the gear has
    // reached the counter.
    Popups()->ShowGearPanel(gear->transform(), [&] { ++credited; });
    EXPECT_FALSE(Shown("GearPanel"));
    Popups()->HidePlanterPanel();
    Step(0.5f);
    ASSERT_TRUE(Shown("GearPanel"));
    EXPECT_TRUE(Shown("GearPanel/GearIcon"));

    Popups()->GoToCurrencyPanel();
    // Here the gear is still in flight, so a credit at this point would come too early.
    Step(0.3f);
    EXPECT_EQ(credited, 0);
    Step(1.0f);
    EXPECT_EQ(credited, 1);
    // Closing the planter panel completes nothing, so the gear's step is the only entry.
    EXPECT_EQ(completed, (std::vector<std::string>{"GearCollect"}));
    EXPECT_FALSE(Shown("GearPanel"));
    EXPECT_FALSE(Find(kPopups + "GearPanel/GearIcon")->activeSelf());

    // A gear panel without a gear still completes its step.
    completed.clear();
    Popups()->ShowGearPanel(nullptr);
    Step(0.5f);
    // With no gear to fly and no callback given, the close alone must complete the step; the
    // credit count stays at 1.
    Popups()->HideGearPanel();
    Step(1.5f);
    EXPECT_EQ(completed, (std::vector<std::string>{"GearCollect"}));
    EXPECT_EQ(credited, 1);
}

TEST_F(PopupsTest, MachinePanelsShowTheValueOfTenPiecesInAndOut) {
    GameConfig* config = DataManager::Instance()->Config();
    // Gives each common type its own price in steps of 5, so a panel that reads the wrong row
    // shows a different number. Other tiers keep their prices.
    for (auto& row : config->ResourceStats)
        if (row.Tier == ResourceTier::COMMON) row.MoneyAmount = 5 * (static_cast<int>(row.Type) + 1);
    Popups()->Start();  // the scene start's pass, again on these prices
    // Ten pieces at a price of 5 make 50, at 10 they make 100 and at 15 they make 150. One
    // machine's output can be the next one's input, which is why the 100 shows up on two panels.
    EXPECT_EQ(Get<Text>(kPopups + "DebarkerPanel/InValue")->text, "50");
    EXPECT_EQ(Get<Text>(kPopups + "DebarkerPanel/OutValue")->text, "100");
    EXPECT_EQ(Get<Text>(kPopups + "CantPanel/InValue")->text, "100");
    EXPECT_EQ(Get<Text>(kPopups + "CantPanel/OutValue")->text, "300");
    EXPECT_EQ(Get<Text>(kPopups + "ResawPanel/InValue")->text, "150");
    EXPECT_EQ(Get<Text>(kPopups + "ResawPanel/OutValue")->text, "400");
}

TEST_F(PopupsTest, SameToastWhileItRisesIsIgnoredAnotherRestartsTheRise) {
    Transform* panel = Toast()->panel.Get();
    EXPECT_FALSE(Toast()->IsShowing());
    Toast()->Show("Not Enough Money!", 150, 0);
    EXPECT_TRUE(Toast()->IsShowing());
    Step(0.5f);
    // Taken in the middle of the rise: an unchanged height after the next call means ignored, a
    // height of 0 means restarted.
    const float risen = panel->rect().anchoredPosition.y;
    EXPECT_GT(risen, 10);
    Toast()->Show("Not Enough Money!", 150, 0);
    EXPECT_FLOAT_EQ(panel->rect().anchoredPosition.y, risen) << "ignored: no restart";
    Toast()->Show("No trees left to cut!", 150, 0);
    EXPECT_FLOAT_EQ(panel->rect().anchoredPosition.y, 0);
    EXPECT_EQ(Toast()->CurrentText(), "No trees left to cut!");
    // The time on screen plus the fade that follows it; only after both is the toast gone and its
    // text cleared.
    Step(Toast()->duration + 0.4f);
    EXPECT_FALSE(Toast()->IsShowing());
    EXPECT_EQ(Toast()->CurrentText(), "");
}

// A new toast while the last one fades: the fade stops and the new text stays its full time.
TEST_F(PopupsTest, ToastShownDuringTheLastOnesFadeStaysItsFullTime) {
    // The second round repeats the same text. It is ignored during the rise, but once the fade has
    // begun it has to count as a new toast.
    for (const char* second : {"Ad is not ready!", "Not Enough Money!"}) {
        Toast()->Show("Not Enough Money!", 150, 0);
        Step(Toast()->duration + 0.1f);
        // Without a running fade the rest would prove nothing, so the test stops here.
        ASSERT_TRUE(Toast()->IsFading()) << second;
        Toast()->Show(second, 150, 0);
        auto* group = Toast()->gameObject()->GetComponent<CanvasGroup>();
        EXPECT_FLOAT_EQ(group->alpha(), 1) << second;
        Step(0.3f);  // past the old fade's end
        EXPECT_TRUE(Toast()->IsShowing()) << second;
        EXPECT_EQ(Toast()->CurrentText(), second);
        EXPECT_FLOAT_EQ(group->alpha(), 1) << second;
        // The full duration counts from the second call, so the toast must still end by itself
        // after that.
        Step(Toast()->duration + 0.3f);
        EXPECT_FALSE(Toast()->IsShowing()) << second;
    }
}

TEST_F(PopupsTest, ToastRisesOnRealTime) {
    Time::SetTimeScale(0);  // a rewarded video is up
    Toast()->Show("Ad is not ready!", 150, 0);
    Step(Toast()->duration + 0.4f);
    EXPECT_FALSE(Toast()->IsShowing());
    // The time scale is global, so it is put back for whatever runs next.
    Time::SetTimeScale(1);
}

}  // namespace
