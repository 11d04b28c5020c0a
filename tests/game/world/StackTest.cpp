// Stack grids: slot layout, counted capacity by pile id, slot searches and the full test.
#include "WorldFixture.h"
#include "game/world/items/StackController.h"

namespace {

StackController* Grid(const std::string& id, int points, int maxWidth, int maxHeight, int pointSize = 2,
                      float widthStep = 1.5f, float heightStep = 1, float floorStep = 0.5f) {
    auto* go = engine::GameObject::Create("Grid_" + id);
    auto* s = go->AddComponent<StackController>();
    s->id = id;
    s->pointAmount = points;
    s->maxWidth = maxWidth;
    s->maxHeight = maxHeight;
    s->pointSize = pointSize;
    s->widthStep = widthStep;
    s->heightStep = heightStep;
    s->floorStep = floorStep;
    s->Layout();
    return s;
}

}  // namespace

using StackTest = WorldFixture;

TEST_F(StackTest, SlotsFillAColumnThenTheNextColumnThenTheNextFloor) {
    StackController* s = Grid("Pile", 7, 3, 2);
    const std::vector<engine::Vector3> expected = {{0, 0, 0}, {0, 0, 1}, {1.5f, 0, 0}, {1.5f, 0, 1},
                                                   {3, 0, 0}, {3, 0, 1}, {0, 0.5f, 0}};
    ASSERT_EQ(s->points.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        ExpectNear(s->points[i]->Position, expected[i]);
        EXPECT_TRUE(s->points[i]->IsEmpty);
        EXPECT_EQ(s->points[i]->size, 2);
    }
    // A height of 0 or 1 puts every slot in a new column.
    for (int maxHeight : {0, 1}) {
        StackController* flat = Grid("Flat", 4, 2, maxHeight, 2, 1, 1, 1);
        ExpectNear(flat->points[1]->Position, {1, 0, 0});
        ExpectNear(flat->points[2]->Position, {0, 1, 0});
    }
}

TEST_F(StackTest, CountedCapacityComesFromThePileId) {
    const GameConfig& c = Config();
    const std::vector<std::pair<std::string, int>> cases = {
        {"LoaderStack", c.LoaderCapacity},
        {"TrailerStack", c.LoaderCapacity},
        {"TruckStack", c.TruckCapacity},
        {"DebardForkliftStack", c.ForkliftCapacity},
        {"CantingForkliftStack", c.ForkliftCapacity},
        {"ResawForkliftStack", c.ForkliftCapacity},
        {"DebarkerInput", 9},
    };
    for (auto& [id, capacity] : cases) EXPECT_EQ(Grid(id, 9, 3, 3)->Capacity(), capacity) << id;
}

TEST_F(StackTest, SearchesAndTheFullTestFollowTheUnitsOfEachSlot) {
    StackController* s = Grid("Pile", 4, 1, 4);
    s->SetCapacity(2);
    // Two planks share a slot; a log needs a whole one.
    auto first = s->GetPoint(1, false);
    first->Add(1);
    EXPECT_EQ(s->GetPoint(1, false), first);
    EXPECT_TRUE(first->IsEmpty);  // half full still reads empty
    first->Add(1);
    EXPECT_FALSE(first->IsEmpty);
    EXPECT_EQ(s->GetPoint(2, false), s->points[1]);
    s->points[1]->Add(1);
    // Only half-slots left among the counted: full, although a plank still fits.
    EXPECT_TRUE(s->CheckCapacity(false));
    EXPECT_FALSE(s->CheckCapacity(true));
    EXPECT_EQ(s->GetPoint(1, false), s->points[1]);
    EXPECT_EQ(s->GetPoint(2, false), nullptr);
    EXPECT_EQ(s->GetPoint(2, true), s->points[2]);
    EXPECT_EQ(s->AmountRemaning(), 1);    // the half-full slot still reads empty
    EXPECT_EQ(s->FilledPointCount(), 3);  // every slot minus the counted empty ones
    // The last occupied slot, whichever piece left.
    EXPECT_EQ(s->FindPoint(false), s->points[1]);
    s->points[1]->Remove(5);
    EXPECT_TRUE(s->points[1]->IsEmpty);
    EXPECT_EQ(s->points[1]->Count, 0);
    // Filled to 2 and back to 1: not counted as empty.
    first->Remove(1);
    EXPECT_FALSE(first->IsEmpty);
    EXPECT_EQ(s->AmountRemaning(), 1);
    s->Clear();
    EXPECT_EQ(s->FindPoint(true), nullptr);
    EXPECT_EQ(s->GetLastPoint(true), s->points[0]);
}

TEST_F(StackTest, SmallSlotsAndOversizedCapacityStayInsideTheGrid) {
    StackController* ones = Grid("Pile", 3, 1, 3, 1);
    EXPECT_EQ(ones->GetPoint(2, true), nullptr);  // no log fits a one-unit slot
    EXPECT_TRUE(ones->CheckCapacity(false));      // and such a pile always reads full
    StackController* s = Grid("Pile", 2, 1, 2);
    s->SetCapacity(500);
    s->points[0]->Add(2);
    s->points[1]->Add(2);
    EXPECT_EQ(s->GetPoint(2, false), nullptr);
    EXPECT_TRUE(s->CheckCapacity(false));
    EXPECT_EQ(s->FindPoint(false), s->points[1]);
    s->SetCapacity(-3);
    EXPECT_EQ(s->AmountRemaning(), 0);
    EXPECT_EQ(s->FindPoint(false), nullptr);
    EXPECT_EQ(s->RowItemCount(), 2);
}
