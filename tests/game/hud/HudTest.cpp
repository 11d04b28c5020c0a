// The HUD: joystick hint and OnStarted, views on vehicle switches, full banner, tutorial
// overlay and description, unlock cards, auto harvester widget, house card.
#include "HudFixture.h"
#include "engine/core/Pool.h"
#include "engine/tween/Tween.h"
#include "engine/ui/EventSystem.h"
#include "game/foundation/AudioManager.h"

using namespace engine;

namespace {

// Ends in a slash so that a test appends only the path below the canvas. Group adds this prefix
// itself and must be given the path without it.
const std::string kHud = "UI/HUDCanvas/";

// Plays the gameplay side of the HUD. The links bound in SetUp answer from the fields below, so a
// test sets a field, raises an event and checks the scene. A field must be set before the event
// that makes the HUD read it.
struct HudTest : HudFixture {
    int started = 0;
    Subscription onStarted;
    GameObject* owner = nullptr;  // answers the links like the gameplay systems would
    VehicleKind pawn = VehicleKind::Loader;
    bool pawnUsed = false;
    std::vector<std::string> tutorialStarts, tutorialCompletes;

    void SetUp() override {
        HudFixture::SetUp();
        onStarted = Hud()->OnStarted.Subscribe([this] { ++started; });
        owner = GameObject::Create("Systems");
        GameplayLinks& l = Links();
        l.PawnType.Bind(owner, [this] { return pawn; });
        l.PawnUsed.Bind(owner, [this] { return pawnUsed; });
        // Both tutorial links record every action in call order, so comparing the whole vector
        // also catches a step that was started or completed twice.
        l.TutorialStartEvent.Bind(owner, [this](const std::string& a) {
            tutorialStarts.push_back(a);
            return true;
        });
        l.TutorialCompleteEvent.Bind(owner, [this](const std::string& a) { tutorialCompletes.push_back(a); });
    }
    // The kind is stored before the event is raised, so a listener that asks PawnType while
    // handling it already gets the new vehicle.
    void Switch(VehicleKind to) {
        pawn = to;
        Links().OnVehicleChanged.Raise(to, 0.0f);
    }
    CanvasGroup* Group(const std::string& path) { return Get<CanvasGroup>(kHud + path); }
};

TEST_F(HudTest, JoystickHintShowsAtTheFirstDayStartAndItsCloseStartsPlay) {
    EXPECT_FALSE(Hud()->IsCompleted());
    EXPECT_FALSE(Active(kHud + "JoystickPanel"));
    Links().OnDayStarted.Raise();
    Step(0.3f);
    EXPECT_TRUE(Active(kHud + "JoystickPanel"));
    EXPECT_FLOAT_EQ(Group("JoystickPanel")->alpha(), 1);

    Hud()->HideJoystickPanel();  // the loader's first move
    // The close counts at once: IsCompleted and OnStarted are checked before any frame runs, while
    // the panel needs the 0.3 s below to go inactive.
    EXPECT_TRUE(Hud()->IsCompleted());
    EXPECT_EQ(started, 1);
    Step(0.3f);
    EXPECT_FALSE(Active(kHud + "JoystickPanel"));

    // Once per scene from the day start; every close raises OnStarted.
    Links().OnDayStarted.Raise();
    // Showing the hint sets IsCompleted back to false, as the next call proves, so true here means
    // that the second day start did not show it.
    EXPECT_TRUE(Hud()->IsCompleted());
    Hud()->ShowJoystickPanel();  // the harvester sent out unsteered
    EXPECT_FALSE(Hud()->IsCompleted());
    Hud()->HideJoystickPanel();
    Hud()->HideJoystickPanel();  // every drive-out of the harvester
    // One close above and two here. The last one finds the hint already closed and still raises
    // OnStarted, so a listener must cope with repeats.
    EXPECT_EQ(started, 3);
}

TEST_F(HudTest, DayStartAfterTheLoaderWasDrivenShowsNoHint) {
    // Must be set before the day start is raised, because the answer decides whether the hint
    // shows.
    pawnUsed = true;
    Links().OnDayStarted.Raise();
    Step(0.3f);
    EXPECT_FALSE(Active(kHud + "JoystickPanel"));
    // Skipping the hint is not completing it: without a close IsCompleted stays false.
    EXPECT_FALSE(Hud()->IsCompleted());
}

TEST_F(HudTest, HarvesterHidesThePanelsAndClosingTheHintInItKeepsThemHidden) {
    Switch(VehicleKind::Harvester);
    Step(0.3f);
    EXPECT_FALSE(Active(kHud + "SidePanel"));
    EXPECT_FALSE(Active(kHud + "BottomPanel"));
    // The settings button is hidden by its alpha, while the two panels are deactivated. A check of
    // its active flag would not notice the change.
    EXPECT_FLOAT_EQ(Group("SettingsView")->alpha(), 0);

    Hud()->HideJoystickPanel();  // the harvester's first steering
    EXPECT_EQ(started, 1);
    // Closing the hint outside the harvester leads into normal play, but here it must not bring
    // the panels back over the cockpit.
    EXPECT_FALSE(Active(kHud + "SidePanel"));

    Switch(VehicleKind::Planter);  // other vehicles change nothing
    EXPECT_FALSE(Active(kHud + "SidePanel"));
    // Only this switch restores what the harvester hid; the planter just before it left the panels
    // as they were.
    Switch(VehicleKind::Loader);
    Step(0.3f);
    EXPECT_TRUE(Active(kHud + "SidePanel"));
    EXPECT_TRUE(Active(kHud + "BottomPanel"));
    EXPECT_FLOAT_EQ(Group("SettingsView")->alpha(), 1);
}

TEST_F(HudTest, ContentCompletedWhenTheLoopTasksRunOnTheLastMap) {
    // Both answers are needed before the hint closes. No frame runs between the close and the
    // checks, so the label and the level bar's alpha must change within that call.
    Links().LevelTaskChapterIndex.Bind(owner, [] { return std::optional<int>(-1); });
    Links().MapIsLast.Bind(owner, [] { return true; });
    Hud()->HideJoystickPanel();
    EXPECT_TRUE(Active(kHud + "TopBar/ContentCompleted"));
    EXPECT_FLOAT_EQ(Group("TopBar/LevelBar")->alpha(), 0);
}

TEST_F(HudTest, FullBannerFadesInOnceAndOutOnlyWhenUp) {
    // Hiding a banner that was never shown must do nothing, not even activate it for a fade out.
    Hud()->HideFullView();
    EXPECT_FALSE(Active(kHud + "Full"));
    Hud()->ShowFullView();
    Step(0.1f);
    Hud()->ShowFullView();  // no restart of the fade
    // The two steps make 0.25 s from the first call but only 0.15 s from the second, so a
    // restarted fade would have had less time to reach full alpha.
    Step(0.15f);
    EXPECT_FLOAT_EQ(Group("Full")->alpha(), 1);
    EXPECT_EQ(Find(kHud + "Full")->transform()->rect().sizeDelta, Vector2(650, 170));
    Hud()->HideFullView();
    Step(0.3f);
    EXPECT_FALSE(Active(kHud + "Full"));
    EXPECT_FALSE(Hud()->ShowingFullView());
}

TEST_F(HudTest, TutorialStepsMoveTheButtonsAboveTheOverlayAndDriveTheDescription) {
    // Kept as a pointer because the step below moves the button to another parent, where this path
    // no longer leads to it.
    Transform* village = Find(kHud + "SidePanel/VillageView/VillageButton")->transform();
    bool villageDone = false;
    Links().TutorialEventIsCompleted.Bind(
        owner, [&](const std::string& a) { return a == "VillageButtonUI" && villageDone; });
    Hud()->Start();  // the scene start's check, with a tutorial in the scene
    EXPECT_FALSE(Active(kHud + "SidePanel/VillageView")) << "hidden until its tutorial step is done";
    villageDone = true;
    Hud()->Start();
    EXPECT_TRUE(Active(kHud + "SidePanel/VillageView"));
    // Puts the view back to hidden, so that the step raised next has to show it by itself.
    villageDone = false;
    Hud()->Start();

    Links().OnTutorialStepStarted.Raise({"ReturnToFactory", "Drive back to the factory", false});
    EXPECT_TRUE(Active(kHud + "TutorialPanel"));
    EXPECT_TRUE(Active(kHud + "TutorialPanel/VillageHand"));
    // The view the button came from is switched on as well, so the button has a visible place to
    // return to when the step ends.
    EXPECT_TRUE(Find(kHud + "SidePanel/VillageView")->activeSelf());
    EXPECT_EQ(village->parent(), Find(kHud + "TutorialPanel/VillageTutorialView")->transform());
    EXPECT_TRUE(Active(kHud + "Description"));
    EXPECT_EQ(Get<Text>(kHud + "Description")->text, "Drive back to the factory");

    // The same text is sent again on purpose: a completed step hides the description even when it
    // carries one.
    Links().OnTutorialStepCompleted.Raise({"ReturnToFactory", "Drive back to the factory", true});
    EXPECT_FALSE(Active(kHud + "TutorialPanel"));
    EXPECT_EQ(village->parent(), Find(kHud + "SidePanel/VillageView")->transform());
    EXPECT_FALSE(Active(kHud + "Description")) << "a completed step always hides it";

    // The map button takes the same route as the village button: while its step runs, it sits
    // under its own holder in the overlay.
    Links().OnTutorialStepStarted.Raise({"MapUI2", "", false});
    EXPECT_EQ(Find(kHud + "TutorialPanel/MapTutorialView/MapButton")->transform()->parent(),
              Find(kHud + "TutorialPanel/MapTutorialView")->transform());
    EXPECT_TRUE(Active(kHud + "TutorialPanel/MapHand"));
    EXPECT_FALSE(Active(kHud + "Description")) << "an empty description hides it";
}

TEST_F(HudTest, VillageButtonTranslatesTheViewAndCompletesItsStep) {
    int translated = 0;
    Links().VillageTranslateView.Bind(owner, [&](bool special) {
        EXPECT_FALSE(special);
        ++translated;
    });
    Links().OnTutorialStepStarted.Raise({"VillageButtonUI", "", false});
    Step(kDt);
    // The button is looked up under the overlay because the started step has moved it there.
    ASSERT_TRUE(EventSystem::Get().Click(Find(kHud + "TutorialPanel/VillageTutorialView/VillageButton")));
    EXPECT_EQ(translated, 1);
    EXPECT_EQ(tutorialCompletes, (std::vector<std::string>{"VillageButtonUI"}));
    // The bound link only records the completion and raises no event in return, so the HUD has to
    // close the overlay on its own when the button is clicked.
    EXPECT_FALSE(Active(kHud + "TutorialPanel"));
}

TEST_F(HudTest, UnlockCardsShareOneCloseTimerThatTheLastCardRestarts) {
    // An empty asset path stands for a card without a picture; only the text and the timing matter
    // here.
    Hud()->ShowBladePanel(AssetPath{}, 3);
    Step(1.0f);
    Hud()->ShowTreePanel(AssetPath{}, "Birch", 2);
    EXPECT_EQ(Get<Text>(kHud + "UnlockPanel/TreePanel/Context")->text, "Birch");
    Step(1.5f);  // past the blade card's own 3 s
    EXPECT_TRUE(Active(kHud + "UnlockPanel/BladePanel"));
    EXPECT_TRUE(Active(kHud + "UnlockPanel/TreePanel"));
    // The second card came at 1.0 s with a time of 2, which puts the shared close at 3.0 s. The
    // clock goes from 2.5 s, with both cards up, to 3.5 s, with the whole panel gone.
    Step(1.0f);
    EXPECT_FALSE(Active(kHud + "UnlockPanel"));
    // Reads the card's own flag, since the inactive panel above would hide the card anyway. A card
    // left on would reappear with the next unlock.
    EXPECT_FALSE(Find(kHud + "UnlockPanel/BladePanel")->activeSelf());
}

TEST_F(HudTest, AutoHarvesterWidgetShowsItsStateAndAnEmptyBarAtCapacity) {
    Hud()->SetPermanentAutoHarvesterUI(true);
    EXPECT_TRUE(Active(kHud + "AutoHarvesterWidget"));
    Image* fill = Get<Image>(kHud + "AutoHarvesterWidget/Bar/Fill");
    struct Case {
        float value, max, fill;
    };
    // Below capacity the fill is value / max, so 2.5 of 5 gives 0.5. At or over capacity it drops
    // to 0 instead of staying full, a negative value gives 0, and a max of 0 gives 0 rather than a
    // division by zero.
    for (Case c : {Case{5, 5, 0}, Case{6, 5, 0}, Case{-1, 5, 0}, Case{2.5f, 5, 0.5f}, Case{1, 0, 0}}) {
        Hud()->SetAutoHarvesterContent(c.value, c.max);
        EXPECT_FLOAT_EQ(fill->fillAmount(), c.fill) << c.value << " of " << c.max;
    }
    // The first argument stays 40 in both calls, so the second alone decides: a count of 0 shows
    // the off state, 12 the on state.
    Hud()->HandlePermanentAutoHarvester(40, 0);
    EXPECT_FALSE(Active(kHud + "AutoHarvesterWidget/On"));
    EXPECT_TRUE(Active(kHud + "AutoHarvesterWidget/Off"));
    EXPECT_EQ(Get<Text>(kHud + "AutoHarvesterWidget/LogCount")->text, "0");
    Hud()->HandlePermanentAutoHarvester(40, 12);
    EXPECT_TRUE(Active(kHud + "AutoHarvesterWidget/On"));
    EXPECT_EQ(Get<Text>(kHud + "AutoHarvesterWidget/LogCount")->text, "12");
}

TEST_F(HudTest, HouseCardPopsUpFliesToTheVillageButtonAndStartsItsStep) {
    auto* out = Platform().headlessAudio();
    // Drops what the scene has played so far, so the list below holds only the sounds of the card.
    out->ClearHistory();
    BuildingStats stats;
    stats.Name = "Cottage";
    Hud()->GenerateBuildingCard(stats);
    EXPECT_TRUE(Find(kHud + "SidePanel/VillageView")->activeSelf());
    GameObject* card = Find(kHud + "BuildingCard");
    ASSERT_TRUE(card);
    // Checked before any frame runs: the card starts in the middle of a 1080 x 1920 screen, not at
    // the button it flies to.
    EXPECT_EQ(card->transform()->position(), Vector3(540, 960, 0));
    EXPECT_EQ(Get<Text>(kHud + "BuildingCard/Panel/Name")->text, "Cottage");
    // Long enough for the pop-up and the flight together; the order of the two sounds shows that
    // the card was sent after it had appeared.
    Step(4.0f);
    EXPECT_EQ(out->started(), (std::vector<std::string>{"sounds/HouseCard", "sounds/HouseCardSent"}));
    EXPECT_EQ(tutorialStarts, (std::vector<std::string>{"VillageButtonUI"}));
    // The pointer is still good after the flight because a pooled card is switched off, not
    // destroyed.
    EXPECT_FALSE(card->activeSelf()) << "back in the pool";
}

}  // namespace
