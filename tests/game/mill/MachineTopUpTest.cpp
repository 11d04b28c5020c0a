// The chapter-1 tutorial top-ups: each machine fills its output stack once, at its own task,
// only when few outputs wait.
#include "MillFixture.h"
#include "game/progression/tasks/LevelTaskManager.h"

using MachineSystem::Machine;

namespace {
struct MillTopUpTest : MillFixture {
    TaskSystem::LevelTaskManager* tasks = nullptr;
    // Calls WorldFixture's SetUp directly and then builds a scene of its own with the register and
    // a task manager. The tasks pointer can be fetched only after Restart has created that
    // manager.
    void SetUp() override {
        WorldFixture::SetUp();
        Restart([] {
            engine::GameObject::Create("Register")->AddComponent<InventorySystem::InventoryManager>();
            engine::GameObject::Create("Tasks")->AddComponent<TaskSystem::LevelTaskManager>();
        });
        tasks = TaskSystem::LevelTaskManager::Instance();
    }
    // Chapter and index are set before the event is raised, because it carries no data and
    // listeners have to read both from the manager.
    void SetTask(int chapter, int index) {
        auto ch = std::make_shared<TaskSystem::LevelTaskDataEvent>();
        ch->ChapterIndex = chapter;
        tasks->CurrentLevelTaskDataEvent = ch;
        tasks->TaskStatIndex = index;
        tasks->OnLevelTaskChanged.Raise(nullptr);
    }
};
}  // namespace

TEST_F(MillTopUpTest, EachMachineTopsUpOnceAtItsTaskWhenFewOutputsWait) {
    struct Case {
        const char* prefab;
        int task, waiting, added;
        bool raisesUpdated;
    };
    // Each machine is tried on both sides of its limit. A debarker with 8 waiting gets 9 more and
    // ends at 17, with 9 waiting it gets none; the resaw goes from 34 to 69 but adds nothing at
    // 35.
    const Case cases[] = {
        {"Prefabs/Mill/Debarker", 6, 8, 9, true},  {"Prefabs/Mill/Debarker", 6, 9, 0, false},
        {"Prefabs/Mill/Canting", 10, 8, 9, true},  {"Prefabs/Mill/Canting", 10, 9, 0, false},
        {"Prefabs/Mill/Resaw", 20, 34, 35, false}, {"Prefabs/Mill/Resaw", 20, 35, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.prefab) + " waiting " + std::to_string(c.waiting));
        auto* m = Spawn<Machine>(c.prefab);
        ASSERT_NE(m, nullptr);
        Step();
        m->AddOutputs(c.waiting, false, {0, 0, 0});
        ASSERT_EQ(m->ResourceCount(), c.waiting);
        int updated = 0;
        // Subscribed after the waiting outputs were added, so the count covers the top-up alone.
        // The resaw's top-up is expected to raise no update.
        m->OnUpdated.Subscribe(m, [&] { ++updated; });
        SetTask(2, c.task);  // another chapter: nothing, still listening
        SetTask(1, c.task - 1);  // another task of chapter 1: the same
        EXPECT_EQ(m->ResourceCount(), c.waiting);
        SetTask(1, c.task);
        EXPECT_EQ(m->ResourceCount(), c.waiting + c.added);
        EXPECT_EQ(static_cast<int>(m->data->Resources().size()), c.waiting + c.added);
        EXPECT_EQ(updated, c.raisesUpdated ? 1 : 0);
        // Once per scene, whether it added or not.
        for (int i = 0; i < c.added; ++i) m->resources.back()->AddToOrder();
        for (int i = 0; i < c.waiting; ++i) m->resources.back()->AddToOrder();
        // The machine is empty now, well under its limit, so the low count no longer holds the
        // top-up back and only the once-per-scene rule can.
        SetTask(1, c.task);
        EXPECT_EQ(m->ResourceCount(), 0);
        // Removed at once, so that the next case's task changes reach only the machine it spawns
        // itself.
        engine->DestroyImmediate(m->gameObject());
    }
}
