// The chain of maps from Map_1: which maps the level unlocks, the picker's cards, the new-map
// notice, the start-of-map bookkeeping, and the travel to Map_2 that saves first and that the
// next launch resumes.
#include "ProgressionFixture.h"
#include "engine/core/Log.h"
#include "game/foundation/Loader.h"
#include "game/foundation/PlayerPrefs.h"
#include "game/foundation/TransitionUI.h"
#include "game/foundation/ui/FloatingUI.h"
#include "game/progression/maps/MapTransition.h"
#include "game/progression/maps/MapUI.h"
#include "game/progression/rewards/RewardElement.h"

using namespace engine;
using MapSystem::MapManager;
using MapSystem::MapTransition;
using MapSystem::UI::MapElement;

namespace {

// Drives the chain of maps on a loaded Map_1 by setting levels, pressing cards and stepping time,
// then reads back map states, card views, raised events, logged analytics and the save file.
// SetLevel is the usual way in: it raises the level event that makes the maps check themselves,
// and it clears the reward screen so that later steps run in moving time. Travel needs an unlocked
// map that is also in the engine's build list, and it ends with a new scene whose managers must be
// fetched again through their Instance calls. For that reason the helpers look managers up on each
// call and keep no pointers.
struct MapChainTest : ProgressionFixture {
    std::vector<Subscription> subs;

    void SetUp() override {
        ProgressionFixture::SetUp();
        Step(2.5f);  // the map's start waits for its delivered content, then its card fades
        ASSERT_TRUE(MapTransition::Instance()->mapChecked);
    }

    MapManager* Maps() { return MapManager::Instance(); }
    MapManager::MapEvent* Map(int index) { return Maps()->FindMap(index); }
    MapUI* Picker() { return MapUI::Instance(); }
    // Map indexes start at 1 and the list at 0, so Card(1) reads elements[0]. An index outside the
    // list throws from at() and fails the test at once.
    MapElement* Card(int index) { return Picker()->elements.at(static_cast<size_t>(index - 1)).Get(); }
    // A null reference and a switched-off object both give false, and the state of the parents is
    // not looked at.
    static bool On(const Ref<GameObject>& go) { return go && go->activeSelf(); }
    // Writes the level straight into the data without any experience, so the event has to be
    // raised by hand. An open reward screen stops the world's time, so it is claimed here without
    // a video before the test goes on.
    void SetLevel(int level) {
        Stats()->data->SetLevel(level);
        Stats()->OnLevelUpdated.Raise();
        if (auto* reward = RewardSystem::UI::RewardUI::Instance(); reward && reward->IsOpen()) reward->Claim(false);
    }
    // Gives one letter per map, in the manager's order. The unlock flag is asked first, so a map
    // that is opened but not yet unlocked still shows as '-'.
    std::string Unlocked() {
        std::string s;
        for (const auto& m : Maps()->Maps()) s += m->IsUnlock() ? (m->IsOpen() ? 'O' : 'U') : '-';
        return s;
    }
    // Counts only design events whose name begins with "Map:", since rfind with position 0 can
    // match nowhere but at the start.
    size_t MapEvents() {
        size_t n = 0;
        for (auto& e : Analytics()->events())
            if (e.kind == "design" && e.name.rfind("Map:", 0) == 0) ++n;
        return n;
    }
    std::filesystem::path SaveFile() { return DataManager::Instance()->SavePath(); }
    // Steps until the active scene is `scene` (or the limit).
    bool StepUntilScene(const std::string& scene, int limit = 600) {
        // The scene is tested before each step, so a scene that is already active costs no frame.
        // The default limit of 600 frames is ten seconds at 60 frames a second.
        for (int i = 0; i < limit; ++i) {
            if (engine->activeSceneName() == scene) return true;
            engine->Step(kDt);
        }
        // The last step of the loop has no test after it, so a switch on exactly that frame is
        // caught here.
        return engine->activeSceneName() == scene;
    }
};

}  // namespace

TEST_F(MapChainTest, TheLevelUnlocksEachMapAndThePlaceholderNever) {
    // O: unlocked and opened, U: unlocked, new; -: locked. Rows: maps 1 to 4 and the placeholder.
    EXPECT_EQ(Unlocked(), "O----");
    EXPECT_EQ(Maps()->GetMapCount(), 5);
    EXPECT_EQ(Picker()->totalText->text, "Total Factories: 1");
    int updates = 0;
    subs.push_back(Maps()->OnUpdated.Subscribe([&] { ++updates; }));
    // Levels 7 and 14 sit one below a threshold, 8 and 15 on it. Level 40 is far past the last one
    // and still leaves the fifth entry locked. The new map stays 2 even when 3 and 4 are unlocked
    // too, because the lowest unentered one is given.
    struct Case {
        int level;
        const char* states;
        int newMap;  // 0: none
    } cases[] = {{7, "O----", 0}, {8, "OU---", 2}, {14, "OU---", 2}, {15, "OUU--", 2}, {40, "OUUU-", 2}};
    for (const Case& c : cases) {
        SetLevel(c.level);
        EXPECT_EQ(Unlocked(), c.states) << c.level;
        MapManager::MapEvent* fresh = Maps()->GetNewMap();
        EXPECT_EQ(fresh ? fresh->Index() : 0, c.newMap) << c.level;
    }
    // One update for each SetLevel, also for level 14, where no map changes its state.
    EXPECT_EQ(updates, static_cast<int>(std::size(cases)));
    EXPECT_EQ(Picker()->totalText->text, "Total Factories: 4");
    // Only the first entry into a map announces it.
    int opened = 0;
    // Adds up indexes instead of counting calls, so the sum tells which map was announced: 3 means
    // map 3 once, while a repeat would give 6 and an announcement of map 1 would give 4.
    subs.push_back(Maps()->OnOpened.Subscribe([&](MapManager::MapEvent* m) { opened += m->Index(); }));
    Maps()->OpenMap(1);
    Maps()->OpenMap(3);
    Maps()->OpenMap(3);
    EXPECT_EQ(opened, 3);
    // Entering map 3 does not use up map 2, which is still unlocked and unentered.
    EXPECT_EQ(Maps()->GetNewMap()->Index(), 2);
}

TEST_F(MapChainTest, AMapEnteredOnceUnlocksAtTheNextCheckWhateverTheLevel) {
    // Sets only the saved open flag. The unlock state does not follow until CheckMaps runs, which
    // is why the next line still expects a locked map.
    Map(3)->data->SetIsOpen(true);
    EXPECT_FALSE(Map(3)->IsUnlock());
    Maps()->CheckMaps();
    EXPECT_TRUE(Map(3)->IsUnlock());
    EXPECT_FALSE(Map(2)->IsUnlock());
    EXPECT_FALSE(Map(5)->IsUnlock());
}

TEST_F(MapChainTest, OnlyTheLastRealMapIsLast) {
    EXPECT_FALSE(Maps()->CheckIsLastMap());
    // The fallback is true, so a false answer can only come from a bound link.
    EXPECT_FALSE(Links().MapIsLast.Or(true));
    // Map 4 counts as last although the placeholder row follows it, and so does the placeholder
    // itself. Index 9 has no row and gives false.
    const struct {
        int index;
        bool last;
    } cases[] = {{1, false}, {2, false}, {3, false}, {4, true}, {5, true}, {9, false}};
    for (const auto& c : cases) {
        MapTransition::Instance()->mapIndex = c.index;
        EXPECT_EQ(Maps()->CheckIsLastMap(), c.last) << c.index;
    }
    // Without the placeholder row, map 4 is the last row: nothing after it to travel to.
    MapTransition::Instance()->mapIndex = 4;
    Config()->MapStats.pop_back();
    // The manager is created after the row is removed, so it works from four rows, as its count
    // confirms.
    auto* fresh = GameObject::Create("Register")->AddComponent<MapManager>();
    ASSERT_EQ(fresh->GetMapCount(), 4);
    EXPECT_TRUE(fresh->CheckIsLastMap());
}

TEST_F(MapChainTest, TheCardsTellEachMapsState) {
    SetLevel(8);
    Step(0.2f);  // the badges follow 0.15 s later
    // The play button's own flag stays on for locked maps; what hides it from the player is the
    // active view being off. The check mark belongs to the map already entered and the new panel
    // to the one unlocked but not entered, so at level 8 only card 2 carries the panel.
    struct Case {
        int index;
        bool active, play, completed, check, fresh;
        const char* unlockText;
    } cases[] = {
        {1, true, false, false, true, false, "UNLOCK LEVEL 1"},
        {2, true, true, false, false, true, "UNLOCK LEVEL 8"},
        {3, false, true, false, false, false, "UNLOCK LEVEL 15"},
        {4, false, true, false, false, false, "UNLOCK LEVEL 22"},
        {5, false, true, false, false, false, "COMING SOON.."},
    };
    ASSERT_EQ(Picker()->elements.size(), std::size(cases));
    for (const Case& c : cases) {
        MapElement* card = Card(c.index);
        EXPECT_EQ(On(card->activeView), c.active) << c.index;
        EXPECT_EQ(On(card->unlockView), !c.active) << c.index;
        EXPECT_EQ(On(card->playButton), c.play) << c.index;
        EXPECT_EQ(On(card->completedView), c.completed) << c.index;
        EXPECT_EQ(On(card->checkView), c.check) << c.index;
        EXPECT_EQ(On(card->newPanel), c.fresh) << c.index;
        EXPECT_EQ(card->unlockText->text, c.unlockText) << c.index;
        EXPECT_EQ(card->nameText->text, Map(c.index)->Stat->Name) << c.index;
    }
    // On map 2, map 1's card has its completed view and no play button.
    MapTransition::Instance()->mapIndex = 2;
    // Changing mapIndex does not redraw a card, so its content is set again before it is read.
    Card(1)->SetContent(Map(1));
    EXPECT_TRUE(On(Card(1)->completedView));
    EXPECT_FALSE(On(Card(1)->playButton));
}

TEST_F(MapChainTest, TravelIsRefusedToThisMapToALockedMapAndToAMapOutsideTheBuild) {
    MapTransition* transition = MapTransition::Instance();
    // The file has to exist before its time can be read, as last_write_time throws on a missing
    // path. Later saves would show as a newer time.
    DataManager::Instance()->SaveData();
    const auto written = std::filesystem::last_write_time(SaveFile());
    Stats()->SetMoney(4321);

    auto* card = Find("TransitionCanvas/Map")->GetComponent<CanvasGroup>();
    ASSERT_TRUE(card);
    EXPECT_EQ(card->alpha(), 0.0f) << "the opening card has faded";
    transition->OpenMap(Map(1));
    Step(1.0f);
    EXPECT_EQ(engine->activeSceneName(), "Map_1");

    // A locked map only shows the toast.
    Card(3)->Play();
    Step(0.1f);
    auto* toast = FloatingUI::Instance();
    ASSERT_TRUE(toast);
    bool toastShown = false;
    for (Text* t : toast->gameObject()->GetComponentsInChildren<Text>(true))
        if (t->text == MapTransition::kLockedMessage) toastShown = true;
    EXPECT_TRUE(toastShown);

    // Unlocked, but this build holds Map_1 only.
    SetLevel(8);
    // Capturing starts only now, so the message must come from the travel to map 2 and not from
    // the earlier attempts.
    LogCapture log;
    transition->OpenMap(Map(2));
    Step(1.0f);
    EXPECT_TRUE(log.Contains("not in the build"));
    EXPECT_EQ(engine->activeSceneName(), "Map_1");
    EXPECT_EQ(card->alpha(), 0.0f) << "no loading card left up";
    // The time was taken before all three attempts, so this covers each of them and the level
    // change in between.
    EXPECT_EQ(std::filesystem::last_write_time(SaveFile()), written) << "nothing saved for a refused travel";
}

TEST_F(MapChainTest, TheStartOfAMapRunsOnceAndNamesTheSceneForTheNextLaunch) {
    EXPECT_EQ(MapEvents(), 1u);
    const AnalyticsEvent* e = Analytics()->Find("design", "Map:Pine Hollow:1");
    EXPECT_TRUE(e);
    EXPECT_EQ(PlayerPrefs::GetString(MapTransition::kSceneNameKey, ""), "Map_1");
    // SetUp has already run the start of the map. Calling both entry points again must leave the
    // count at 1.
    MapTransition::Instance()->LoadMap();
    MapTransition::Instance()->MapLoadingEvent(false);
    EXPECT_EQ(MapEvents(), 1u);
}

TEST_F(MapChainTest, TheNewMapNoticeStartsTheStepOfTheMapsIndex) {
    std::vector<std::string> started;
    // The test answers the tutorial link itself: it notes the step asked for and returns true as
    // if the step had started.
    Links().TutorialStartEvent.Bind(Find("UI"), [&](const std::string& step) {
        started.push_back(step);
        return true;
    });
    auto* button = MapSystem::UI::MapButtonView::Instance();
    ASSERT_TRUE(button);
    Transform* dot = button->redDotImage.Get();
    ASSERT_TRUE(dot);
    // Indexes 2 to 4 have steps of their own, while index 5 falls back to the step of map 2.
    const std::pair<int, const char*> cases[] = {{2, "MapUI2"}, {3, "MapUI3"}, {4, "MapUI4"}, {5, "MapUI2"}};
    for (const auto& [index, step] : cases) {
        // Unlocks every map and marks all but one as entered, so that the new map is exactly the
        // one of this case.
        for (const auto& m : Maps()->Maps()) {
            m->data->SetIsUnlock(true);
            m->data->SetIsOpen(m->Index() != index);
        }
        started.clear();
        button->HandleMaps();
        EXPECT_EQ(started, std::vector<std::string>{step}) << index;
        EXPECT_TRUE(dot->gameObject()->activeSelf()) << index;
        Step(0.35f);
        EXPECT_NEAR(dot->localScale().x, 1, 1e-3) << index;
    }
    // Every map entered: the dot goes and no step starts.
    Map(5)->data->SetIsOpen(true);
    started.clear();
    button->HandleMaps();
    EXPECT_TRUE(started.empty());
    EXPECT_FALSE(dot->gameObject()->activeSelf());
}

TEST_F(MapChainTest, ClaimingALevelThatOpensAMapShowsTheCongratulationThenTheDot) {
    auto* completed = CompletedUI::Instance();
    ASSERT_TRUE(completed);
    int done = 0;
    subs.push_back(completed->OnCompleted.Subscribe([&] { ++done; }));
    Stats()->data->SetLevel(8);
    Stats()->OnLevelUpdated.Raise();
    auto* reward = RewardSystem::UI::RewardUI::Instance();
    ASSERT_TRUE(reward->IsOpen());
    reward->Claim(false);
    // The congratulation must end between 3.0 and 3.6 seconds after the claim, so the two steps
    // check both that it lasts and that it ends.
    Step(3.0f);
    EXPECT_EQ(done, 0);
    Step(0.6f);
    EXPECT_EQ(done, 1);
    EXPECT_TRUE(Active("UI/HUDCanvas/SidePanel/MapView/MapButton/Dot"));
    // Without a new map the next claim shows nothing.
    Map(2)->data->SetIsOpen(true);
    Stats()->data->SetLevel(9);
    Stats()->OnLevelUpdated.Raise();
    reward->Claim(false);
    // Four seconds is longer than the whole notice took above, so a second one would have been
    // counted by now.
    Step(4.0f);
    EXPECT_EQ(done, 1);
}

TEST_F(MapChainTest, TravelSavesFirstAndTheNextLaunchResumesTheNewMap) {
    // Without Map_2 in the list the travel would be refused, so this comes before the card is
    // pressed.
    engine->SetBuildList({"Map_1", "Map_2"});
    SetLevel(8);
    // Coins still in flight would be added on top of the amount set next and spoil the comparison
    // with 1234.
    Step(3.0f);  // the claimed coins land
    Stats()->SetMoney(1234);
    Card(2)->Play();
    EXPECT_EQ(engine->activeSceneName(), "Map_1") << "the loading card fades in first";
    ASSERT_TRUE(StepUntilScene("Map_2"));
    // Map_2's records were read from the file written before the switch.
    EXPECT_EQ(Stats()->CurrentMoney(), 1234);
    EXPECT_EQ(Stats()->Level(), 8);
    Step(2.5f);
    EXPECT_EQ(MapTransition::Current(), 2);
    EXPECT_TRUE(Map(2)->IsOpen());
    EXPECT_EQ(Maps()->GetNewMap(), nullptr);
    EXPECT_EQ(PlayerPrefs::GetString(MapTransition::kSceneNameKey, ""), "Map_2");
    // The last part of the name is the level, 8 here, and not the map's index, which is 2.
    EXPECT_TRUE(Analytics()->Find("design", "Map:Birch Ridge:8"));
    // No way back: map 1's card has no play button here.
    EXPECT_FALSE(On(Card(1)->playButton));
    EXPECT_TRUE(On(Card(1)->completedView));

    // The next launch: the loader picks the saved map.
    Stats()->SetMoney(999);
    DataManager::Instance()->SaveData();
    auto* loader = GameObject::Create("Loader")->AddComponent<Loader>();
    EXPECT_EQ(loader->ChooseScene(), "Map_2");
    // The old engine is destroyed first. Assigning the new one directly would build it while the
    // old one was still alive.
    engine.reset();
    engine = std::make_unique<Engine>();
    InstallContentSceneSource(*engine);
    engine->SetBuildList({"Map_1", "Map_2"});
    ASSERT_TRUE(engine->LoadScene("Map_2"));
    Step(kDt);
    EXPECT_EQ(MapTransition::Current(), 2);
    EXPECT_EQ(Stats()->CurrentMoney(), 999);
    EXPECT_TRUE(Map(2)->IsOpen());
}
