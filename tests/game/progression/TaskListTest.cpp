// The daily list on Map_1: its rows, the self-claim after a completion, the day change and the
// harvester switch.
#include "ProgressionFixture.h"
#include "game/progression/tasks/ui/TaskUI.h"
#include "game/world/harvester/VehicleChangerPoint.h"
#include "game/world/vehicles/PlayerController.h"
#include "game/world/vehicles/VehiclePawn.h"

using namespace engine;
using TaskSystem::UI::TaskPanel;
using TaskSystem::UI::TaskUI;

namespace {

// Tests install their own day set with DailySet, push progress through Complete, and read the
// result from the list itself: Layout for the order of the rows, the panels for claims, and the
// wallet for rewards. DailySet comes first in the tests that count rows or money, because it
// replaces the shipped tasks with known numbers and leaves no earlier events behind.
struct TaskListTest : ProgressionFixture {
    TaskUI* List() { return engine->FindObjectOfType<TaskUI>(true); }

    static DailyTaskStats Row(TaskType t, const char* text, int n, int reward, bool optional) {
        DailyTaskStats r;
        r.Type = t;
        r.Description = text;
        r.NumberOfProcess = n;
        r.Reward = reward;
        r.IsOptional = optional;
        return r;
    }
    // Slot `slot` of day `day` holds `rows`; the list is rebuilt for it.
    void DailySet(int day, int slot, std::vector<DailyTaskStats> rows) {
        // The day and the slot are two separate numbers. SetDay takes the day the header shows,
        // SetTempDay takes the slot, and the set's own Day field holds the slot. With day 3 and
        // slot 1 the list therefore reads "DAY 3" while it shows the rows stored for slot 1.
        auto set = std::make_shared<DailyTaskData>();
        set->Day = slot;
        set->TaskStats = std::move(rows);
        Config()->DailyTaskStats = {set};
        Days()->data->SetDay(day);
        Days()->data->SetTempDay(slot);
        // The old events are dropped before Awake and CheckProcess run on the new config, and the
        // list is cleared last, when the manager already holds the new tasks. Clearing it earlier
        // would let it be rebuilt from the previous set.
        Tasks()->Events.clear();
        Tasks()->Awake();
        Tasks()->CheckProcess();
        List()->Clear();
    }
    // "R" for a task row (with its description), "H" for the optional header.
    std::string Layout() {
        std::string out;
        for (auto& ref : List()->elements) {
            GameObject* go = ref.Get();
            // An element whose object is already destroyed reads as null and is skipped, so the
            // string describes living rows only.
            if (!go) continue;
            TaskPanel* p = go->GetComponent<TaskPanel>();
            out += p ? "R(" + p->descriptionText->text + ")" : std::string("H");
        }
        return out;
    }
    void Complete(TaskType t, bool optional, int n) {
        // One Process call is one unit of work, so n has to reach the row's NumberOfProcess to
        // finish it: 3 for planting, 4 for logs, 2 for gears.
        for (int i = 0; i < n; ++i) Tasks()->Process(t, optional);
    }
    int Money() { return PlayerStats::Instance()->CurrentMoney(); }
    std::vector<DailyTaskStats> ThreeRows() {
        return {Row(TaskType::PLANT_TREES, "plant", 3, 40, false), Row(TaskType::LOG_PROCESS, "logs", 4, 60, false),
                Row(TaskType::COLLECT_GEAR, "gears", 2, 20, true)};
    }
};

TEST_F(TaskListTest, RowsFollowTheDaySetWithOneOptionalHeader) {
    ASSERT_TRUE(List() && Tasks() && Days());
    EXPECT_TRUE(List()->isInit) << "the shipped list builds itself on start";
    struct Case {
        int day, slot;
        std::vector<DailyTaskStats> rows;
        std::string layout;
    };
    // The first two cases use the same three rows, yet day 1 leaves the planting row out and day 2
    // shows it. The third has two optional rows under a single header, and the fourth has none, so
    // no header appears. Going back from three rows to one also proves that nothing of the longer
    // list is left over.
    const std::vector<Case> cases = {
        {1, 1, ThreeRows(), "R(logs)HR(gears)"},
        {2, 2, ThreeRows(), "R(plant)R(logs)HR(gears)"},
        {3, 1,
         {Row(TaskType::LOG_PROCESS, "logs", 4, 60, false), Row(TaskType::COLLECT_GEAR, "gears", 2, 20, true),
          Row(TaskType::PLANT_TREES, "plant", 3, 40, true)},
         "R(logs)HR(gears)R(plant)"},
        {1, 1, {Row(TaskType::LOG_PROCESS, "logs", 4, 60, false)}, "R(logs)"},
    };
    for (const Case& c : cases) {
        DailySet(c.day, c.slot, c.rows);
        EXPECT_EQ(Layout(), c.layout) << "day " << c.day;
        EXPECT_EQ(List()->dayText->text, "DAY " + std::to_string(c.day));
        Frames(1);
    }
}

TEST_F(TaskListTest, TwoCompletionsWithinTheDelayAreClaimedTogether) {
    DailySet(2, 2, ThreeRows());
    const int before = Money();
    Complete(TaskType::COLLECT_GEAR, true, 2);
    EXPECT_TRUE(List()->isNotification);
    EXPECT_TRUE(List()->isShow) << "a completion pops the list open";
    // The second completion comes 0.2 s after the first and the claims are read at 0.55 s. The
    // planting task is then only 0.35 s old, but it is claimed along with the gears.
    Step(0.2f);
    Complete(TaskType::PLANT_TREES, false, 3);
    for (auto& p : List()->panels) EXPECT_FALSE(p->currentEvent.IsClaim()) << "nothing claimed before the delay";
    Step(0.35f);
    int claimed = 0;
    for (auto& p : List()->panels)
        if (p->currentEvent.IsClaim()) {
            ++claimed;
            EXPECT_TRUE(p->check->activeSelf());
            EXPECT_EQ(p->descriptionText->color, TaskPanel::kClaimedColor);
        }
    EXPECT_EQ(claimed, 2);
    EXPECT_FALSE(List()->isNotification) << "the last claim clears the badge";
    // The gears pay 20 and the planting pays 40. The log row, worth 60, made no progress and must
    // add nothing.
    EXPECT_EQ(Money() - before, 20 + 40) << "each claimed task pays its reward once";
    Step(1.2f);
    EXPECT_FALSE(List()->isShow) << "the list closes after the claim";
    // The wallet is read again once the list has closed, because a claim repeated during the
    // closing would only show up here.
    EXPECT_EQ(Money() - before, 60);
}

TEST_F(TaskListTest, DayChangePaysAnUnclaimedTaskAndRebuildsTheRows) {
    DailySet(1, 1, ThreeRows());
    // Day 1 gives the logs and gears rows. The optional header is counted in elements but not in
    // panels, hence 2 and not 3.
    ASSERT_EQ(List()->panels.size(), 2u);
    // The references are copied now because the rebuild replaces the list's elements. A Ref turns
    // null once its object is destroyed, which is what the check further down relies on.
    std::vector<Ref<GameObject>> old = List()->elements;
    const int before = Money();
    Complete(TaskType::COLLECT_GEAR, true, 2);  // the day ends before the list claims it
    // Both numbers are already at 2 when NextDay is called, and the header reads "DAY 2"
    // afterwards.
    Days()->data->SetDay(2);
    Days()->data->SetTempDay(2);
    Days()->NextDay();
    EXPECT_EQ(Money() - before, 20);
    EXPECT_EQ(Layout(), "R(plant)R(logs)HR(gears)") << "day 2 shows the planting row";
    EXPECT_EQ(List()->dayText->text, "DAY 2");
    EXPECT_FALSE(List()->isNotification);
    // One second is longer than the claim took in the test above, so a claim still pending from
    // day 1 would have paid a second 20 by now.
    Step(1.0f);
    for (auto& r : old) EXPECT_FALSE(r) << "the old rows are gone";
    EXPECT_EQ(Money() - before, 20) << "paid once, not again by the cancelled claim";
    for (auto& p : List()->panels) {
        EXPECT_FALSE(p->currentEvent.IsClaim());
        EXPECT_FLOAT_EQ(p->fill->fillAmount(), 0.0f) << "the new day starts empty";
    }
}

TEST_F(TaskListTest, TheListHidesForTheHarvesterAndReturnsWithTheLoader) {
    ASSERT_TRUE(VehicleChangerPoint::Instance());
    VehiclePawn* harvester = nullptr;
    VehiclePawn* loader = nullptr;
    for (VehiclePawn* p : engine->FindObjectsOfType<VehiclePawn>(true)) {
        if (p->type == VehicleEngine::VehicleType::Harvester && !harvester) harvester = p;
        if (p->type == VehicleEngine::VehicleType::Loader && !loader) loader = p;
    }
    ASSERT_TRUE(harvester && loader);
    // A null pawn counts as not being the harvester, so the list stays visible for it just as it
    // does for the loader.
    struct Case {
        VehiclePawn* pawn;
        bool enabled, shown;
    };
    // Two rides in a row: the tab comes back after each.
    for (const Case& c : {Case{nullptr, true, true}, Case{loader, true, true}, Case{harvester, false, false},
                          Case{loader, true, true}, Case{harvester, false, false}, Case{loader, true, true}}) {
        // The list is opened before each event and closed after it, so isShow can be false at the
        // check only because the event closed it.
        List()->Show();
        VehicleChangerPoint::Instance()->OnVehicleChanged.Raise(c.pawn, 0.0f);
        EXPECT_EQ(List()->canvas->enabled(), c.enabled);
        EXPECT_EQ(List()->isShow, c.shown) << "the harvester also closes the list";
        List()->Hide();
    }
    // A full-screen view hides it; ShowView brings it back.
    List()->HideView();
    // The last ride ended with the loader, so the canvas was enabled until HideView turned it off.
    EXPECT_FALSE(List()->canvas->enabled());
    List()->ShowView();
    EXPECT_TRUE(List()->canvas->enabled());
}

TEST_F(TaskListTest, TheTabIsBackAfterARealHarvesterRide) {
    auto* dock = VehicleChangerPoint::Instance();
    ASSERT_TRUE(dock);
    // The flag stands in for driving the loader into the zone. From there the dock makes the
    // change itself, whereas the test above raises the event by hand; four seconds leave time for
    // the whole change in each direction.
    dock->inside = true;
    Step(4.0f);
    EXPECT_EQ(PlayerController::Instance()->Pawn()->type, VehicleEngine::VehicleType::Harvester);
    EXPECT_FALSE(List()->canvas->enabled()) << "hidden while the harvester is driven";
    dock->inside = false;  // the loader has left the dock's zone
    dock->Cancel();
    Step(4.0f);
    EXPECT_EQ(PlayerController::Instance()->Pawn()->type, VehicleEngine::VehicleType::Loader);
    EXPECT_TRUE(List()->canvas->enabled()) << "the TASKS tab is back with the loader";
}

}  // namespace
