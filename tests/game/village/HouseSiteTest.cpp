// The construction site: plank hand-over from the loader and the forklift, the model's growth,
// the bar and the finish.
#include "HouseFixture.h"

namespace {
struct HouseSite : HouseFixture {};
}  // namespace

TEST_F(HouseSite, PiecesGrowWithThePlanksAndTheFinishedModelReplacesThem) {
    Building* site = TestSite(4, 10);
    ASSERT_NE(site, nullptr);
    EXPECT_EQ(PartsShown(site), 0);
    LoadPlanks(10);
    Enter(site);
    // Planks in -> pieces shown: ceil(4 x planks / 10), the first plank already shows one.
    const struct {
        int planks, parts;
    } table[] = {{1, 1}, {3, 2}, {6, 3}, {8, 4}};
    for (const auto& row : table) {
        site->Dropping();
        DeliverUpTo(site, row.planks);
        ASSERT_EQ(site->ProcessValue(), row.planks);
        EXPECT_EQ(PartsShown(site), row.parts) << row.planks << " planks";
        if (row.planks == 3) {
            EXPECT_EQ(site->bottomUI->amountText->text, "3/10");
        }
    }
    EXPECT_TRUE(site->visual->gameObject()->activeSelf());
    site->Dropping();
    DeliverUpTo(site, 10);
    EXPECT_TRUE(site->IsCompleted());
    EXPECT_FALSE(site->visual->gameObject()->activeSelf());
    EXPECT_FALSE(site->floor->gameObject()->activeSelf());
    EXPECT_TRUE(site->combine->gameObject()->activeSelf());
    EXPECT_TRUE(site->hud->gameObject()->activeSelf());
    EXPECT_EQ(site->bottomUI->amountText->text, "10/10");
}

TEST_F(HouseSite, HandsOverOnEvenFramesOnlyAndStopsWhenTheLoaderLeaves) {
    Building* site = TestSite(4, 40);
    LoadPlanks(12);
    Enter(site);
    const int before = engine::Time::frameCount();
    for (int i = 0; i < 9; ++i) engine->Step(kDt);
    int evens = 0;
    for (int f = before + 1; f <= before + 9; ++f) evens += f % 2 == 0;
    EXPECT_EQ(site->ProcessValue(), evens);

    // Leaving mid-delivery stops at once; coming back needs a new stand-still.
    Leave(site);
    const int left = site->ProcessValue();
    Step(0.5f);
    EXPECT_EQ(site->ProcessValue(), left);
    site->TriggerEvent(true, LoaderBody());
    site->interaction->OnExit();
    Step(0.2f);
    EXPECT_EQ(site->ProcessValue(), left) << "no hand-over before the zone fires again";
    site->Dropping();
    Step(0.2f);
    EXPECT_GT(site->ProcessValue(), left);
}

TEST_F(HouseSite, ALoaderWithoutPlanksGetsNoFocusButLeavingReturnsTheFollowCamera) {
    Building* site = Place("House_1");
    ASSERT_NE(site, nullptr);
    Step(1.5f);  // the placing glance is over
    ASSERT_EQ(Camera(), "FollowCamera");
    site->TriggerEvent(true, LoaderBody());
    EXPECT_EQ(Camera(), "FollowCamera");
    EXPECT_FALSE(site->interaction->processing) << "the zone is not armed without planks";
    Step(1.0f);
    EXPECT_EQ(site->ProcessValue(), 0);

    LoadPlanks(2);
    site->TriggerEvent(true, LoaderBody());
    EXPECT_EQ(Camera(), "BuildingCamera");
    Leave(site);
    EXPECT_EQ(Camera(), "FollowCamera");
}

TEST_F(HouseSite, TheForkliftsLastPlankFinishesTheHouseAndSendsItBack) {
    Building* site = Place("House_1");
    ASSERT_NE(site, nullptr);
    Step(1.0f);  // the placing glance is over
    ASSERT_EQ(Camera(), "FollowCamera");
    site->data->SetItemAmount(Row("House_1")->ResourceAmount - 2);
    bool byForklift = false;
    site->OnCompleted.Subscribe(site, [&](bool f) { byForklift = f; });

    engine::GameObject* body = engine::GameObject::Create("Forklift");
    body->SetTag("Agent");
    auto* box = body->AddComponent<engine::BoxCollider>();
    auto* forklift = body->AddComponent<FakeForklift>();
    forklift->load = 5;
    site->TriggerEvent(true, box);
    Step(0.2f);
    EXPECT_TRUE(site->IsCompleted());
    EXPECT_TRUE(byForklift);
    EXPECT_EQ(forklift->load, 3) << "two planks were missing";
    EXPECT_EQ(forklift->returns, 1);

    // The rented house departs without touching the camera the player holds.
    Step(2.0f);
    EXPECT_FALSE(Slot()->NotEmpty());
    EXPECT_EQ(Camera(), "FollowCamera");

    // A forklift that reaches a finished site goes back rather than parking on it.
    Building* other = TestSite(2, 2);
    other->Complete();
    forklift->load = 2;
    other->TriggerEvent(true, box);
    EXPECT_EQ(forklift->returns, 2);
    Step(0.2f);
    EXPECT_EQ(forklift->load, 2);
}

TEST_F(HouseSite, WhenTheLoadersPlankFinishesTheHouseTheForkliftKeepsItsLoad) {
    Building* site = TestSite(2, 3);
    site->data->SetItemAmount(2);
    bool byForklift = true;
    site->OnCompleted.Subscribe(site, [&](bool f) { byForklift = f; });
    engine::GameObject* body = engine::GameObject::Create("Forklift");
    body->SetTag("Agent");
    auto* box = body->AddComponent<engine::BoxCollider>();
    auto* forklift = body->AddComponent<FakeForklift>();
    forklift->load = 4;
    LoadPlanks(2);
    // Both arrive before an even frame: the loader hands over first.
    if (engine::Time::frameCount() % 2 == 0) engine->Step(kDt);
    Enter(site);
    site->TriggerEvent(true, box);
    engine->Step(kDt);
    EXPECT_TRUE(site->IsCompleted());
    EXPECT_EQ(site->ProcessValue(), 3);
    EXPECT_FALSE(byForklift);
    EXPECT_EQ(forklift->load, 4);
}

TEST_F(HouseSite, AnOverfullCountStillFinishesTheHouse) {
    // A save written with more planks than the house needs (the table was lowered since).
    Building* site = TestSite(2, 4);
    site->data->SetItemAmount(6);
    LoadPlanks(1);
    Enter(site);
    DeliverUpTo(site, 7);
    EXPECT_TRUE(site->IsCompleted());
}
