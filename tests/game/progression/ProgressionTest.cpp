// Daily counting, the level hook, tutorial steps and the day cycle on Map_1.
#include "ProgressionFixture.h"
#include "game/world/forest/Forest.h"
#include "game/world/forest/TreeArea.h"

using namespace engine;

namespace {

// Checks the managers behind a day of play by feeding them small hand-made tables and comparing
// counters, raised events and money. Daily cases swap the configured task set and rebuild the task
// manager from it, while quest and tutorial cases first close the start overlay, which holds both
// back. Day cases end a day and either step through the night or save and restart in the middle of
// it. After a restart the managers are looked up again, and only what was saved carries over.
struct ProgressionTest : ProgressionFixture {
    std::vector<Subscription> subs;
    // Today's set replaced by `rows` (slot 1), counted from a fresh day.
    void DailySet(std::vector<DailyTaskStats> rows) {
        auto set = std::make_shared<DailyTaskData>();
        set->Day = 1;
        set->TaskStats = std::move(rows);
        // The whole configured list is replaced, so this one set is all the manager can choose
        // from.
        Config()->DailyTaskStats = {set};
        Days()->data->SetDay(1);  // an earlier case may have ended a day
        // The old events go first, then Awake builds from the new set, and only then can
        // CheckProcess work on the new rows.
        Tasks()->Events.clear();
        Tasks()->Awake();
        Tasks()->CheckProcess();
    }
    static DailyTaskStats Row(TaskType t, int n, bool optional) {
        DailyTaskStats r;
        r.Type = t;
        r.NumberOfProcess = n;
        r.IsOptional = optional;
        return r;
    }
};

TEST_F(ProgressionTest, DailyCountingTable) {
    ASSERT_TRUE(Tasks() && Days());
    // Within this test the name hides the fixture's Step(seconds), so time is not advanced here.
    struct Step {
        TaskType type;
        bool optional;
    };
    // counted and total are sums over the rows that apply today. In the first case two rows of 2
    // give a total of 4, but the first row fills up after two steps and the third step is lost,
    // leaving counters 2 and 0. In the third case the first step asks for a required gear task,
    // finds only an optional one and counts nothing, so three steps give 2 of 3. In the last case
    // the 5 trees are missing from the total, yet their row keeps its place among the counters.
    struct Case {
        const char* name;
        std::vector<DailyTaskStats> rows;
        std::vector<Step> steps;
        int counted, total, completedRaises;
        std::vector<int> counters;
    } cases[] = {
        {"duplicate type: only the first counts",
         {Row(TaskType::LOG_PROCESS, 2, false), Row(TaskType::LOG_PROCESS, 2, false)},
         {{TaskType::LOG_PROCESS, false}, {TaskType::LOG_PROCESS, false}, {TaskType::LOG_PROCESS, false}},
         2, 4, 0, {2, 0}},
        {"completed task takes no steps; required done raises",
         {Row(TaskType::LOG_PROCESS, 1, false)},
         {{TaskType::LOG_PROCESS, false}, {TaskType::LOG_PROCESS, false}},
         1, 1, 1, {1}},
        {"optional flag picks the task",
         {Row(TaskType::COLLECT_GEAR, 1, true), Row(TaskType::LOG_PROCESS, 2, false)},
         {{TaskType::COLLECT_GEAR, false}, {TaskType::COLLECT_GEAR, true}, {TaskType::LOG_PROCESS, false}},
         2, 3, 0, {1, 1}},
        {"day 1 leaves PLANT_TREES out",
         {Row(TaskType::PLANT_TREES, 5, false), Row(TaskType::LOG_PROCESS, 1, false)},
         {{TaskType::LOG_PROCESS, false}},
         1, 1, 1, {0, 1}},
    };
    for (Case& c : cases) {
        DailySet(c.rows);
        int raised = 0;
        // Subscribed after DailySet, so nothing raised while the set is being built is counted.
        auto sub = Tasks()->OnDailyTaskCompleted.Subscribe([&] { ++raised; });
        for (const Step& s : c.steps) Tasks()->Process(s.type, s.optional);
        EXPECT_EQ(Tasks()->ProcessCount(), c.counted) << c.name;
        EXPECT_EQ(Tasks()->TotalProcess(), c.total) << c.name;
        EXPECT_EQ(raised, c.completedRaises) << c.name;
        auto& events = Tasks()->GetDailyTask()->taskEvents;
        for (size_t i = 0; i < c.counters.size(); ++i) EXPECT_EQ(events[i].Counter(), c.counters[i]) << c.name;
    }
}

TEST_F(ProgressionTest, DailyValidationFlagsDuplicatesAndUnreachableRequiredTasks) {
    auto set = std::make_shared<DailyTaskData>();
    // One type may appear twice if one row is required and the other optional. The row added next
    // repeats both type and flag, and that is what makes the set invalid.
    set->TaskStats = {Row(TaskType::LOG_PROCESS, 1, false), Row(TaskType::LOG_PROCESS, 1, true)};
    EXPECT_TRUE(TaskSystem::TaskManager::ValidateDailySets({set}));
    set->TaskStats.push_back(Row(TaskType::LOG_PROCESS, 1, true));
    EXPECT_FALSE(TaskSystem::TaskManager::ValidateDailySets({set}));
    // The type stands alone here, so the refusal comes from the required task itself and not from
    // a duplicate.
    set->TaskStats = {Row(TaskType::CUT_TREE, 1, false)};
    EXPECT_FALSE(TaskSystem::TaskManager::ValidateDailySets({set}));
    // The configured sets and chapters must pass the same checks as the hand-made ones.
    EXPECT_TRUE(TaskSystem::TaskManager::ValidateDailySets(Config()->DailyTaskStats));
    EXPECT_TRUE(TaskSystem::LevelTaskManager::ValidateChapters(Config()->LevelTaskStats));
}

TEST_F(ProgressionTest, LevelHookFiltersByIdAndCompletesAtExactlyTheTarget) {
    ASSERT_TRUE(Levels());
    auto row = std::make_shared<LevelTaskStats>();
    row->Type = TaskType::SELL_RESOURCE;
    row->Id = "PLANK";
    row->NumberOfProcess = 2;
    Levels()->SetCurrentTask(1, 0, row);
    int completed = 0;
    auto done = [&] { ++completed; };
    // The type matches but the id does not; the next call has another type altogether. Neither may
    // move the counter.
    Levels()->Process(TaskType::SELL_RESOURCE, "LOG", done);
    Levels()->Process(TaskType::CUT_TREE, "", done);
    EXPECT_EQ(Levels()->currentLevelTaskStatEvent->Counter, 0);
    // The first match makes 1 of 2, so the callback must not run yet. It runs on the call that
    // reaches 2.
    Levels()->Process(TaskType::SELL_RESOURCE, "PLANK", done);
    EXPECT_EQ(completed, 0);
    Levels()->Process(TaskType::SELL_RESOURCE, "", done);
    EXPECT_EQ(completed, 1);
    // A matching call after completion neither runs the callback again nor takes the counter past
    // its target of 2.
    Levels()->Process(TaskType::SELL_RESOURCE, "PLANK", done);
    EXPECT_EQ(completed, 1);
    EXPECT_EQ(Levels()->currentLevelTaskStatEvent->Counter, 2);
}

TEST_F(ProgressionTest, QuestLineStartsAtTheOverlayAndClampsABadSavedIndex) {
    // The bad index has to be in the data before the overlay closes, because closing it is what
    // starts the quest line and reads the index.
    Levels()->_data->SetCurrentLevelTaskStatIndex(999);
    CloseStartOverlay();
    ASSERT_TRUE(Levels()->CurrentLevelTaskDataEvent);
    EXPECT_EQ(Levels()->CurrentLevelTaskDataEvent->ChapterIndex, 1);
    // An index past the end becomes the last task and not the first: with n tasks, 999 turns into
    // n - 1.
    EXPECT_EQ(Levels()->TaskStatIndex, Levels()->CurrentLevelTaskDataEvent->TaskEventCount() - 1);
    // The fallback is an empty optional, so an unbound link would fail the comparison.
    EXPECT_EQ(GameplayLinks::Get().LevelTaskChapterIndex.Or(std::nullopt), std::optional<int>(1));
    // Claiming the chapter's last task moves to the loop chapter.
    Levels()->ClaimLevelTask();
    EXPECT_EQ(Levels()->CurrentLevelTaskDataEvent->ChapterIndex, -1);
    EXPECT_EQ(Levels()->TaskStatIndex, 0);
    EXPECT_TRUE(Levels()->_data->IsLoopingTasks());
}

struct TutorialTest : ProgressionTest {
    // Three event sources write into this one list, so it shows their order relative to each other
    // and not only that each was raised.
    std::vector<std::string> log;
    void SetSteps() {
        auto step = [](const char* a, bool next, bool showStart = true) {
            TutorialManager::TutorialStep s;
            s.Action = a;
            s.shouldTriggerNextStep = next;
            s.showStart = showStart;
            return s;
        };
        // A leads on to B, B ends the chain, and C is the one step with showStart off. Awake runs
        // after the list is replaced so that the manager takes up these steps.
        Tutorial()->events = {step("A", true), step("B", false), step("C", false, false)};
        Tutorial()->Awake();
        subs.push_back(Tutorial()->OnStepStarted.Subscribe(
            [this](TutorialManager::TutorialStep& s) { log.push_back("start:" + s.Action); }));
        subs.push_back(Tutorial()->OnStepCompleted.Subscribe(
            [this](TutorialManager::TutorialStep& s) { log.push_back("done:" + s.Action); }));
        subs.push_back(GameplayLinks::Get().OnTutorialStepCompleted.Subscribe(
            [this](const TutorialStepView& v) { log.push_back("link-done:" + v.Action); }));
    }
};

TEST_F(TutorialTest, StatesChainingAndSilentCompletion) {
    ASSERT_TRUE(Tutorial());
    SetSteps();
    // The step exists and is not done, so the overlay alone is the reason for the refusal.
    EXPECT_FALSE(Tutorial()->StartEvent("A")) << "refused while the start overlay is up";
    CloseStartOverlay();
    // Drops whatever closing the overlay may have logged, so the final comparison holds only this
    // test's steps.
    log.clear();
    EXPECT_TRUE(Tutorial()->StartEvent("A"));
    EXPECT_TRUE(GameplayLinks::Get().TutorialActive("A"));
    EXPECT_FALSE(Tutorial()->StartEvent("nope"));
    // Completing A is the only call made here; the manager starts B by itself. Completing B starts
    // nothing, which leaves no step active.
    Tutorial()->CompleteEvent("A");  // chains to B
    EXPECT_TRUE(Tutorial()->EventIsCompleted("A"));
    EXPECT_TRUE(Tutorial()->EventIsActive("B"));
    EXPECT_TRUE(Tutorial()->IsActive());
    Tutorial()->CompleteEvent("B");
    EXPECT_FALSE(Tutorial()->IsActive());
    EXPECT_FALSE(Tutorial()->StartEvent("A")) << "done is final";
    // showStart false: a second start completes it silently, still telling the listeners.
    EXPECT_TRUE(Tutorial()->StartEvent("C"));
    // The call returns false although it does change the state: C goes from active to completed.
    EXPECT_FALSE(Tutorial()->StartEvent("C"));
    EXPECT_TRUE(Tutorial()->EventIsCompleted("C"));
    // The manager's own event comes before the link's for each step, and A's completion is told in
    // full before B starts. The refused starts leave no entry.
    EXPECT_EQ(log, (std::vector<std::string>{"start:A", "done:A", "link-done:A", "start:B", "done:B",
                                             "link-done:B", "start:C", "done:C", "link-done:C"}));
    EXPECT_EQ(Tutorial()->data->TutorialIndex(), 4);
}

TEST_F(TutorialTest, TutorialCloseTurnsEverythingOff) {
    SetSteps();
    CloseStartOverlay();
    // The flag is changed after Awake and still takes effect, so it is read at each question.
    Config()->TutorialClose = true;
    EXPECT_FALSE(Tutorial()->StartEvent("A"));
    EXPECT_TRUE(Tutorial()->EventIsCompleted("A"));
    EXPECT_TRUE(Tutorial()->EventIsCompleted("no such id"));
    EXPECT_FALSE(Tutorial()->EventIsActive("A"));
    Config()->TutorialClose = false;
    // With the flag off again A is not completed: the earlier answer came from the flag and was
    // not written to the step.
    EXPECT_FALSE(Tutorial()->EventIsCompleted("A"));
}

TEST_F(ProgressionTest, SlotCycleTable) {
    // After the slot equal to the refresh day the cycle goes back two slots and repeats from
    // there: with 5 it returns to 3, with 3 it returns to 1. Slots 1 and 2 of the longer cycle are
    // therefore seen only once.
    struct Case {
        int refresh;
        std::vector<int> slots;
    } cases[] = {{3, {1, 2, 3, 1, 2, 3, 1}}, {5, {1, 2, 3, 4, 5, 3, 4, 5, 3}}};
    for (const Case& c : cases) {
        // Zero stands before the first day, so the first call must give slot 1.
        int slot = 0;
        for (int expected : c.slots) {
            slot = DaySystem::DayManager::NextSlot(slot, c.refresh);
            EXPECT_EQ(slot, expected) << "RefreshDay " << c.refresh;
        }
        // The direct calculation from the day number must agree with stepping slot by slot. With a
        // refresh day of 5, day 6 gives slot 3 and day 9 gives slot 3 again.
        for (int d = 1; d <= static_cast<int>(c.slots.size()); ++d)
            EXPECT_EQ(DayManager_Data::CalculateTempDay(d, c.refresh), c.slots[static_cast<size_t>(d - 1)]);
    }
}

TEST_F(ProgressionTest, DayEndPaysOnceAndIgnoresASecondEnd) {
    ASSERT_TRUE(Days() && PlayerStats::Instance());
    std::vector<std::string> order;
    subs.push_back(Days()->OnNextDay.Subscribe([&] { order.push_back("next"); }));
    const int money = PlayerStats::Instance()->CurrentMoney();
    const int day = Days()->CurrentDay();
    Days()->DayCompleted();
    Days()->DayCompleted();  // the double end guard
    EXPECT_TRUE(Days()->DayEndPending());
    // The pay uses the number of the day that ended, taken before the call, since the current day
    // has already moved on by now.
    EXPECT_EQ(PlayerStats::Instance()->CurrentMoney(), money + Config()->RewardMoney * day);
    EXPECT_EQ(Days()->CurrentDay(), day + 1);
    // The night needs frames to pass. The limit of 400, under seven seconds, turns a night that
    // never ends into a failure instead of a hang.
    for (int i = 0; i < 400 && Days()->DayEndPending(); ++i) Frames(1);  // through the night
    EXPECT_FALSE(Days()->DayEndPending());
    EXPECT_EQ(order, (std::vector<std::string>{"next"}));
    // Neither the night nor the start of the next day may pay a second time.
    EXPECT_EQ(PlayerStats::Instance()->CurrentMoney(), money + Config()->RewardMoney * day);
}

TEST_F(ProgressionTest, RewardedClaimPaysTwiceAndIgnoresAWrongPayload) {
    const int money = PlayerStats::Instance()->CurrentMoney();
    const int reward = Config()->RewardMoney * Days()->CurrentDay();
    // The ad type is right but the payload is text where a number is expected. The next raise is
    // the reverse, a good number with another ad type, and must not pay either.
    Ads()->OnRewarded.Raise(AdType::DAY_COMPLETED_EXTRA_REWARD, {std::string("two")});
    EXPECT_EQ(PlayerStats::Instance()->CurrentMoney(), money) << "a wrong payload is ignored";
    Ads()->OnRewarded.Raise(AdType::MAGNET_REWARD, {2});
    EXPECT_EQ(PlayerStats::Instance()->CurrentMoney(), money);
    Ads()->OnRewarded.Raise(AdType::DAY_COMPLETED_EXTRA_REWARD, {2});
    EXPECT_EQ(PlayerStats::Instance()->CurrentMoney(), money + 2 * reward);
}

TEST_F(ProgressionTest, NightSaveLoadsIntoTheNextDaySlot) {
    const int refresh = Days()->refreshDay;
    // One past the refresh day is a slot outside the cycle, which a plain load could not use.
    Days()->data->SetTempDay(refresh + 1);  // saved between the day end and the next-day moment
    DataManager::Instance()->SaveData();
    Restart();
    ASSERT_TRUE(Days());
    // A refresh day of 5 saves slot 6 and loads slot 3. The lower bound keeps the slot at 1 or
    // above when the refresh day is 2 or less.
    EXPECT_EQ(Days()->TempDay(), std::max(1, refresh - 2));
}

TEST_F(ProgressionTest, NightSaveRunsTheNextDayAtLoadWithFreshForestsAndACountingDay) {
    using TreeSystem::Forest;
    const int refresh = Days()->refreshDay;
    // The first forest was cut on day 1; the save now stands in the last slot of the cycle.
    auto* first = Get<Forest>("Forest/Forest1");
    ASSERT_TRUE(first && !first->areas.empty());
    // Completes every slot of the forest, so a slot found uncompleted at the end must have grown
    // back.
    for (auto& area : first->areas)
        for (auto& slot : area->SpawnPoints) slot->OnCompleted();
    Days()->data->SetDay(refresh);
    Days()->data->SetTempDay(refresh);
    DataManager::Instance()->SaveData();
    Restart();
    // Confirms that the plain restart kept the last slot, so the change seen later comes from the
    // unfinished night.
    ASSERT_EQ(Days()->TempDay(), refresh);
    // The day ends and the game is saved before the next-day moment (the player quit at night).
    Days()->DayCompleted();
    EXPECT_TRUE(Days()->data->IsCompleted()) << "the night is marked in the save";
    // No frame is stepped between the day's end and this save, so the next-day moment cannot have
    // run yet.
    DataManager::Instance()->SaveData();
    Restart();
    Step(3.0f);  // the map card lifts and the day starts
    EXPECT_EQ(Days()->TempDay(), std::max(1, refresh - 2));
    EXPECT_EQ(Days()->CurrentDay(), refresh + 1);
    EXPECT_FALSE(Days()->data->IsCompleted());
    // The forest is fetched again, since the earlier pointer was taken before the restarts.
    first = Get<Forest>("Forest/Forest1");
    for (auto& area : first->areas)
        for (auto& slot : area->SpawnPoints) EXPECT_FALSE(slot->Completed()) << "the refreshed forest grew back";
    EXPECT_TRUE(first->gameObject()->activeSelf());
    // The new day counts: a required log of today's forest moves the count.
    ASSERT_GT(Tasks()->TotalProcess(), 0);
    EXPECT_EQ(Tasks()->ProcessCount(), 0);
    // Raised on the forest and not on the task manager, so the count moves only if the new day has
    // connected the two.
    first->OnLogProcessCompleted.Raise(false);
    EXPECT_EQ(Tasks()->ProcessCount(), 1);
}

}  // namespace
