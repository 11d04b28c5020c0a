// The guidance decisions on small world states: the loader's direction arrow, the sub-task
// routines with their green or white lines and hint texts, the level rules and the line's scroll.
#include <gtest/gtest.h>

#include "game/progression/tasks/GuidanceLine.h"
#include "game/progression/tasks/SubTaskArrowController.h"
#include "game/progression/tasks/TargetIndicator.h"

namespace {

using State = TargetIndicator::State;
using Dir = TargetIndicator::Place;

// A full cab in a forest that still stands. The open forest alone would send the arrow to the
// dock, so the rows built from this also show that the cab's load is looked at first.
State Full(int logs, int debarked, int cants) {
    State s;
    s.cabFull = true;
    s.logs = logs;
    s.debarkedLogs = debarked;
    s.cants = cants;
    s.cabEmpty = false;
    s.forestCompleted = false;
    return s;
}

}  // namespace

// Decide is called on plain values with no scene, so the order of its rules can be checked row by
// row. Several states satisfy more than one rule on purpose. A cab with 2 logs, 1 debarked log and
// 1 cant could go to three machines, and the debarker wins because raw logs are asked about first.
TEST(DirectionArrowTest, NineRowsFirstMatchWins) {
    // Takes the state by value and sets which machines are unlocked. A locked machine turns its
    // load into goods for sale: 2 logs go to the debarker when it is open and to the sell point
    // when it is not.
    auto machines = [](State s, bool d, bool c, bool r) {
        s.debarker = d;
        s.canting = c;
        s.resaw = r;
        return s;
    };
    // Leaves cabFull at its default, so these rows reach the rules about the forest and the tasks.
    // The open-forest row also has its daily tasks done and still gets the dock, which places that
    // rule ahead of the one that hides the arrow.
    auto forest = [](bool completed, bool craft, bool empty, bool daily) {
        State s;
        s.forestCompleted = completed;
        s.forestCraftCompleted = craft;
        s.cabEmpty = empty;
        s.allDailyTasksCompleted = daily;
        return s;
    };
    // The name is printed when a row fails. The wanted colour is an index: 1 where the cab's load
    // is delivered or sold, 4 where the player has to fetch something, and -1 together with no
    // place at all.
    struct Row {
        const char* name;
        State state;
        TargetIndicator::Choice want;
    } rows[] = {
        {"1 logs to the debarker", machines(Full(2, 1, 1), true, true, true), {Dir::Debarker, 1}},
        {"1 logs, debarker locked: sell", machines(Full(2, 0, 0), false, true, true), {Dir::SellPoint, 1}},
        {"2 debarked to the canting machine", machines(Full(0, 3, 1), true, true, true), {Dir::Canting, 1}},
        {"2 debarked, canting locked: sell", machines(Full(0, 3, 0), true, false, true), {Dir::SellPoint, 1}},
        {"3 cants to the resaw", machines(Full(0, 0, 4), true, true, true), {Dir::Resaw, 1}},
        {"4 only cants, resaw locked: sell", machines(Full(0, 0, 4), true, true, false), {Dir::SellPoint, 1}},
        {"4 planks: sell", machines(Full(0, 0, 0), true, true, true), {Dir::SellPoint, 1}},
        {"5 forest open: dock", forest(false, false, true, true), {Dir::Dock, 4}},
        {"6 daily tasks done: hidden", forest(true, false, false, true), {Dir::None, -1}},
        {"7 all felled logs done, empty cab: hidden", forest(true, true, true, false), {Dir::None, -1}},
        {"8 all felled logs done, loaded cab: sell", forest(true, true, false, false), {Dir::SellPoint, 1}},
        {"9 felled logs still open: last area", forest(true, false, true, false), {Dir::LastArea, 4}},
    };
    for (const Row& r : rows) {
        auto got = TargetIndicator::Decide(r.state);
        EXPECT_EQ(got.place, r.want.place) << r.name;
        EXPECT_EQ(got.colour, r.want.colour) << r.name;
    }
    // A missing forest reads as finished with nothing open: an empty cab shows no arrow.
    EXPECT_EQ(TargetIndicator::Decide(State{}).place, Dir::None);
}

// The limit itself counts as far enough: at a distance of 6, 5.9 hides the arrow and 6.0 shows it.
TEST(DirectionArrowTest, HidesNearerThanTheTargetDistance) {
    EXPECT_FALSE(TargetIndicator::ShowsAt(5.9f, 6));
    EXPECT_TRUE(TargetIndicator::ShowsAt(6.0f, 6));
    EXPECT_TRUE(TargetIndicator::ShowsAt(20, 6));
}

TEST(LineScrollTest, OffsetAdvancesAndWrapsAtOne) {
    // The offset grows by 3 per second, so 0.1 s adds 0.3. From 0.9 that makes 1.2, which wraps to
    // 0.2.
    EXPECT_FLOAT_EQ(GuidanceLine::Scroll(0, 0.1f), 0.3f);
    EXPECT_NEAR(GuidanceLine::Scroll(0.9f, 0.1f), 0.2f, 1e-5f);
    float offset = 0;
    // Each result is fed into the next call, as a running line would do it. A step of 1/60 s adds
    // 0.05, so the offset goes round about once in twenty steps and must stay below 1 each time it
    // is wrapped.
    for (int i = 0; i < 60 * 60 * 5; ++i) offset = GuidanceLine::Scroll(offset, 1.0f / 60);
    EXPECT_GE(offset, 0.0f);
    EXPECT_LT(offset, 1.0f) << "five hours of play stay inside one texture length";
}

namespace {

using W = SubTaskArrowController::World;
using O = SubTaskArrowController::Outcome;
using P = SubTaskArrowController::Place;
using H = SubTaskArrowController::Hint;
using K = O::Kind;

// The common starting point, from which a case changes just what it is about. Level 7 is above the
// rules that apply up to level 5, ten registered logs keep the "nothing registered" answers away,
// and five remaining is the number the loads in the cases are measured against. The rowHasRoutine
// flag follows the name here; a routine that is already done is made by setting it by hand.
W Task(const std::string& routine) {
    W w;
    w.hasTask = true;
    w.routine = routine;
    w.rowHasRoutine = !routine.empty();
    w.level = 7;
    w.remaining = 5;
    w.registeredLogs = 10;
    w.forestCompleted = false;
    return w;
}

// A line to a place. The card's hint is hidden unless the case says otherwise: Keep leaves the
// card as it is, and Show goes together with a text.
O Line(P place, bool green, H hint = H::Hide, std::string text = {}) {
    return {K::Point, place, green, hint, text};
}
// A text on the card with no line, so the place is None and green stays false.
O Hint(std::string text) { return {K::Text, P::None, false, H::Show, text}; }

struct Case {
    const char* name;
    W world;
    O want;
};

// Works on a copy and returns it, so a shared base such as house or blade can be used for several
// rows without one row's change leaking into the next.
template <typename F>
W With(W w, F f) {
    f(w);
    return w;
}

// Compares the five fields separately and doesn't stop at the first difference, so a failing row
// shows everything that is wrong with it under its name.
void Check(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
        O got = SubTaskArrowController::Decide(c.world);
        EXPECT_EQ(got.kind, c.want.kind) << c.name;
        EXPECT_EQ(got.place, c.want.place) << c.name;
        EXPECT_EQ(got.green, c.want.green) << c.name;
        EXPECT_EQ(got.hint, c.want.hint) << c.name;
        EXPECT_EQ(got.text, c.want.text) << c.name;
    }
}

}  // namespace

// For the log sale the order of the questions matters. A full cab or 5 logs for the 5 remaining go
// straight to the sell point. With less aboard, an empty register sends the player to the dock and
// a cleared area sends him there to fetch more. If none of this holds, even a single log is sold.
TEST(SubTaskRoutineTest, CuttingAndFirstSales) {
    Check({
        {"cut: dock, green, hint kept", Task("CutTrees"), Line(P::Dock, true, H::Keep)},
        {"cut in a finished forest", With(Task("CutTrees"), [](W& w) { w.forestCompleted = true; }),
         Hint("Use Woods")},
        {"sell logs: a full cab sells", With(Task("CollectAndSellLog"), [](W& w) { w.cabFull = true; }),
         Line(P::SellPoint, true, H::Keep)},
        {"sell logs: enough for the rest", With(Task("CollectAndSellLog"), [](W& w) { w.cabLogs = 5; }),
         Line(P::SellPoint, true, H::Keep)},
        {"sell logs: nothing registered, back to the dock",
         With(Task("CollectAndSellLog"), [](W& w) { w.registeredLogs = 0; }), Line(P::Dock, false, H::Keep)},
        {"sell logs: fetch from the cleared area",
         With(Task("CollectAndSellLog"), [](W& w) { w.cabLogs = 1, w.lastClearedArea = true; }),
         Line(P::LastClearedArea, false, H::Keep)},
        {"sell logs: else sell", With(Task("CollectAndSellLog"), [](W& w) { w.cabLogs = 1; }),
         Line(P::SellPoint, true, H::Keep)},
    });
}

TEST(SubTaskRoutineTest, UnlockRoutinesReadTheMissingPrice) {
    // The four unlock routines must give the same answers, so they share one table. Having exactly
    // the missing price is enough: 300 against 300 draws the line, while 200 against 300 asks the
    // player to sell wood. As long as the price is unknown the line is drawn even with an empty
    // wallet.
    for (const char* routine : {"UnlockDebarker", "UnlockCanting", "UnlockResaw", "UnlockOffice"}) {
        Check({
            {"price not known yet", With(Task(routine), [](W& w) { w.wallet = 0; }),
             Line(P::SpotMoney, true, H::Keep)},
            {"300 missing, 200 in the wallet",
             With(Task(routine), [](W& w) { w.missingPrice = 300, w.wallet = 200; }),
             Hint("Sell Wood To Earn Money")},
            {"300 missing, 300 in the wallet",
             With(Task(routine), [](W& w) { w.missingPrice = 300, w.wallet = 300; }),
             Line(P::SpotMoney, true, H::Keep)},
        });
    }
}

TEST(SubTaskRoutineTest, DebarkerRoutines) {
    // Felled logs and a cleared area together give the "Collect Logs" text a line to walk along.
    // The row with neither gets the text alone.
    const W area = With(Task("DebarkLogs"), [](W& w) { w.felledLogs = true, w.lastClearedArea = true; });
    // Green marks the task's own last step, white the way to it. For the debarked sale the number
    // counts as well: 5 aboard for 5 remaining is green, 3 aboard is white although the place is
    // the same. A locked debarker comes before the load, so 3 logs aboard still lead to its pad.
    Check({
        {"debark: pick-up hint", With(Task("DebarkLogs"), [](W& w) { w.debarkerPickHint = true; }),
         Line(P::DebarkerPickHint, false)},
        {"debark: collect from the cleared area", area,
         Line(P::LastClearedArea, false, H::Show, "Collect Logs")},
        {"debark: collect with no cleared area", Task("DebarkLogs"), Hint("Collect Logs")},
        {"debark: nothing registered", With(Task("DebarkLogs"), [](W& w) { w.registeredLogs = 0; }),
         Line(P::Dock, false)},
        {"debark: logs aboard", With(Task("DebarkLogs"), [](W& w) { w.cabLogs = 2; }),
         Line(P::DebarkerInput, true)},
        {"sell debarked: 5 aboard for 5", With(Task("SellDebarkLogs"), [](W& w) { w.cabDebarkedLogs = 5; }),
         Line(P::SellPoint, true)},
        {"sell debarked: 3 aboard for 5", With(Task("SellDebarkLogs"), [](W& w) { w.cabDebarkedLogs = 3; }),
         Line(P::SellPoint, false)},
        {"sell debarked: output waits", With(Task("SellDebarkLogs"), [](W& w) { w.debarkerOutput = 2; }),
         Line(P::DebarkerOutput, false)},
        {"sell debarked: nothing registered",
         With(Task("SellDebarkLogs"), [](W& w) { w.registeredLogs = 0; }), Line(P::Dock, false)},
        {"sell debarked: no log aboard", Task("SellDebarkLogs"), Hint("Collect Logs")},
        {"sell debarked: logs aboard", With(Task("SellDebarkLogs"), [](W& w) { w.cabLogs = 1; }),
         Line(P::DebarkerInput, false)},
        {"debark: debarker still locked",
         With(Task("DebarkLogs"), [](W& w) { w.debarker = false, w.cabLogs = 3; }),
         Line(P::DebarkerPad, false)},
    });
}

TEST(SubTaskRoutineTest, CantingAndResawRoutines) {
    // Each routine looks for the most finished goods first and then steps back along the chain.
    // With 1 cant waiting at the canting machine and 1 debarked log aboard, the cant sale fetches
    // the cant. The plank sale does the same with a waiting plank and a cant aboard. For canting,
    // 5 debarked logs for 5 remaining are green and 2 are white.
    Check({
        {"cant: debarked aboard for the rest", With(Task("CantLogs"), [](W& w) { w.cabDebarkedLogs = 5; }),
         Line(P::CantingInput, true)},
        {"cant: fewer aboard", With(Task("CantLogs"), [](W& w) { w.cabDebarkedLogs = 2; }),
         Line(P::CantingInput, false)},
        {"cant: pick-up hint", With(Task("CantLogs"), [](W& w) { w.cantingPickHint = true; }),
         Line(P::CantingPickHint, false)},
        {"cant: debarker output", With(Task("CantLogs"), [](W& w) { w.debarkerOutput = 1; }),
         Line(P::DebarkerOutput, false)},
        {"cant: logs aboard", With(Task("CantLogs"), [](W& w) { w.cabLogs = 1; }),
         Line(P::DebarkerInput, false)},
        {"sell cants: cants aboard", With(Task("SellCantLogs"), [](W& w) { w.cabCants = 1; }),
         Line(P::SellPoint, true)},
        {"sell cants: canting output",
         With(Task("SellCantLogs"), [](W& w) { w.cantingOutput = 1, w.cabDebarkedLogs = 1; }),
         Line(P::CantingOutput, false)},
        {"sell cants: debarked aboard", With(Task("SellCantLogs"), [](W& w) { w.cabDebarkedLogs = 1; }),
         Line(P::CantingInput, false)},
        {"sell cants: no logs anywhere", With(Task("SellCantLogs"), [](W& w) { w.registeredLogs = 0; }),
         Line(P::Dock, false)},
        {"resaw: cants aboard", With(Task("ResawLogs"), [](W& w) { w.cabCants = 1; }),
         Line(P::ResawInput, true)},
        {"resaw: else as the cant sale", With(Task("ResawLogs"), [](W& w) { w.cantingOutput = 3; }),
         Line(P::CantingOutput, false)},
        {"resaw: resaw still locked", With(Task("ResawLogs"), [](W& w) { w.resaw = false, w.cabCants = 2; }),
         Line(P::ResawPad, false)},
        {"sell planks: planks aboard", With(Task("SellResawLogs"), [](W& w) { w.cabPlanks = 1; }),
         Line(P::SellPoint, true)},
        {"sell planks: resaw output",
         With(Task("SellResawLogs"), [](W& w) { w.resawOutput = 1, w.cabCants = 1; }),
         Line(P::ResawOutput, false)},
        {"sell planks: cants aboard", With(Task("SellResawLogs"), [](W& w) { w.cabCants = 1; }),
         Line(P::ResawInput, false)},
        {"sell planks: collect", Task("SellResawLogs"), Hint("Collect Logs")},
    });
}

TEST(SubTaskRoutineTest, BuildHouseRows) {
    // The base for rows (b) to (d). Row (a) starts from the plain task, whose slot is empty, and
    // that answer comes before any question about planks.
    const W house = With(Task("BuildHouse"), [](W& w) { w.slotHasBuilding = true; });
    Check({
        {"(a) empty slot: the office", Task("BuildHouse"), Line(P::Office, false, H::Show, "Add Building")},
        {"(b) no plank anywhere", house, Hint("Produce Plank")},
        {"(c) planks at the resaw", With(house, [](W& w) { w.resawOutput = 4; }),
         Line(P::ResawOutput, false, H::Show, "Use Planks To Build")},
        {"(d) planks aboard", With(house, [](W& w) { w.cabPlanks = 4; }),
         Line(P::Slot, true, H::Show, "Use Planks To Build")},
    });
}

TEST(SubTaskRoutineTest, LevelRulesAndTheFirstTask) {
    // Two logs aboard give the routine an answer of its own, the debarker's input in green. That
    // way the rows can tell whether the blade rule or the routine has decided.
    const W blade = With(Task("DebarkLogs"), [](W& w) { w.replaceBlade = true, w.cabLogs = 2; });
    // Level 5 is the last one with the early rules, so both sides of the limit are tried. A broken
    // blade leads to the upgrade centre at 5 and is ignored at 6. An empty routine name restores
    // the task's target at 5, unless rowHasRoutine says that the row had one; then just the colour
    // changes. Without a task nothing is decided, even at level 1 with a broken blade.
    Check({
        {"before the first task", With(blade, [](W& w) { w.hasTask = false, w.level = 1; }), O{}},
        {"level 5 broken blade: upgrade centre", With(blade, [](W& w) { w.level = 5; }),
         O{K::Blade, P::UpgradeCenter, false, H::Keep, {}}},
        {"level 6 broken blade: the routine", With(blade, [](W& w) { w.level = 6; }),
         Line(P::DebarkerInput, true)},
        {"level 5 no routine: the task's own target", With(Task(""), [](W& w) { w.level = 5; }),
         O{K::RestoreTask, P::None, false, H::Keep, {}}},
        {"level 6 no routine: green only", With(Task(""), [](W& w) { w.level = 6; }),
         O{K::ColourOnly, P::None, true, H::Keep, {}}},
        {"level 5, routine done: green only",
         With(Task(""), [](W& w) { w.level = 5, w.rowHasRoutine = true; }),
         O{K::ColourOnly, P::None, true, H::Keep, {}}},
    });
}
