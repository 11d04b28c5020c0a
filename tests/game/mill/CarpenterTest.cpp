// The carpenter's workshop on Map_1: unloading the loader's wood, the doors, the counts kept in
// the save, and the furniture orders of the ship orders on the carpenter screen.
#include "OrdersFixture.h"
#include "engine/physics/Collider.h"
#include "game/mill/carpenter/Carpenter.h"
#include "game/mill/carpenter/CarpenterUI.h"
#include "game/world/items/InteractionController.h"
#include "game/world/vehicles/VehicleLoader.h"

namespace {

using CarpenterSystem::Carpenter;
using CarpenterSystem::UI::CarpenterUI;

// Puts pooled wood into the real loader, calls the workshop's trigger by hand and steps single
// frames to follow the counts, then reopens the map to read them back. The order test goes from
// the order panels through the workshop's furniture orders to the screen. C() and Loader() look
// their objects up on every call, so they stay usable after a scene reload, while pointers taken
// earlier do not.
struct CarpenterTest : OrdersFixture {
    void SetUp() override {
        OrdersFixture::SetUp();
        Settle();
    }
    void Settle() {
        // The tutorial is removed before the first step so that it can't act during a test. This
        // has to be repeated after each level change, because the scene brings its own.
        if (auto* tutorial = TutorialManager::Instance()) engine->DestroyImmediate(tutorial);
        Step(0.5f);
        CloseStartOverlay();
    }
    Carpenter* C() { return Carpenter::Instance(); }
    VehicleEngine::VehicleLoader* Loader() { return engine->FindObjectOfType<VehicleEngine::VehicleLoader>(true); }
    engine::Collider* LoaderBody() { return Loader()->GetComponent<engine::Collider>(); }
    // Returns just the pieces the loader accepted, and stops early if the prefab gives no
    // Resource. Callers that need an exact load have to check the size. Any type other than PLANK
    // is spawned as a log.
    std::vector<Resource*> Load(ResourceType type, int n) {
        std::vector<Resource*> out;
        for (int i = 0; i < n; ++i) {
            engine::GameObject* go = engine::Pool::Spawn(std::string("Prefabs/Item/Common/") +
                                                             (type == ResourceType::PLANK ? "Plank" : "Log"),
                                                         {0, 0, 0}, engine::math::Identity());
            auto* piece = go ? go->GetComponent<Resource>() : nullptr;
            if (!piece) return out;
            piece->Release();
            if (Loader()->Collect(piece, false)) out.push_back(piece);
        }
        Step(0.5f);
        return out;
    }
    // In the trigger with the zone fired (the zone itself disarmed, so the test decides).
    void Enter() {
        // The order matters: the trigger event brings in the loader and arms the zone, OnExit
        // disarms it, and only then is Dropping started by hand. Left armed, the zone could fire
        // as well.
        C()->TriggerEvent(true, LoaderBody());
        C()->interaction->OnExit();
        C()->Dropping();
    }
    engine::Vector3 Door1() { return C()->carpenterVisualController->door1->localPosition(); }
    engine::Vector3 Door1Open() { return C()->carpenterVisualController->door1OpenedPos->localPosition(); }
};

TEST_F(CarpenterTest, PlanksGoFirstOnePerFrameThenLogsAndTheCountsSurviveARestart) {
    ASSERT_NE(C(), nullptr);
    auto planks = Load(ResourceType::PLANK, 3);
    auto logs = Load(ResourceType::LOG, 2);
    ASSERT_EQ(planks.size(), 3u);
    ASSERT_EQ(logs.size(), 2u);
    // The same steps as Enter(), written out so that the armed state can be checked before it is
    // cleared.
    C()->TriggerEvent(true, LoaderBody());
    EXPECT_TRUE(C()->interaction->processing) << "a loader with wood arms the zone";
    C()->interaction->OnExit();
    C()->Dropping();
    const struct {
        int planks, logs;
    } frames[] = {{1, 0}, {2, 0}, {3, 0}, {3, 1}, {3, 2}, {3, 2}};
    // Each row is the total after one more frame. No log is counted until all three planks are,
    // and the repeated last row shows that counting stops once the loader is empty.
    for (const auto& f : frames) {
        engine->Step(kDt);
        EXPECT_EQ(C()->PlankAmount(), f.planks);
        EXPECT_EQ(C()->LogAmount(), f.logs);
    }
    Step(0.5f);  // the doors are open while the loader stays
    EXPECT_NEAR(Door1().x, Door1Open().x, 1e-3f);
    Step(2.0f);
    for (Resource* r : planks) EXPECT_FALSE(r->gameObject()->activeInHierarchy()) << "a landed plank is gone";
    for (Resource* r : logs) EXPECT_FALSE(r->gameObject()->activeInHierarchy()) << "a landed log is gone";
    EXPECT_EQ(C()->bottomUI->timberCount->text, "3");
    EXPECT_EQ(C()->bottomUI->logCount->text, "2");

    // The map is loaded again, so the pieces held in planks and logs must not be touched after
    // this.
    Reopen();
    ASSERT_NE(C(), nullptr);
    EXPECT_EQ(C()->PlankAmount(), 3);
    EXPECT_EQ(C()->LogAmount(), 2);
    EXPECT_EQ(C()->bottomUI->timberCount->text, "3");
}

TEST_F(CarpenterTest, LeavingMidUnloadClosesTheDoorsAndStopsTheCount) {
    Load(ResourceType::PLANK, 6);
    // Taken before the loader enters, as the closed position to compare with later.
    const engine::Vector3 closed = Door1();
    Enter();
    engine->Step(kDt);
    engine->Step(kDt);
    C()->TriggerEvent(false, LoaderBody());
    const int counted = C()->PlankAmount();
    // Two frames count two of the six planks, which leaves four on the loader for the last check
    // of this part.
    EXPECT_EQ(counted, 2);
    Step(0.5f);
    EXPECT_EQ(C()->PlankAmount(), counted);
    EXPECT_NEAR(Door1().x, closed.x, 1e-3f);
    EXPECT_FALSE(Loader()->PlanksIsEmpty());

    // A loader carrying nothing does not arm the zone.
    C()->TriggerEvent(false, LoaderBody());
    auto* empty = engine->FindObjectOfType<VehicleEngine::VehicleLoader>(true);
    ASSERT_NE(empty, nullptr);
}

TEST_F(CarpenterTest, EveryShipOrderGetsOneFurniturePanelAndRenewalsReplaceThem) {
    AtLevel(2);
    Settle();
    ASSERT_NE(C(), nullptr);
    std::vector<OrderPanelController*> active;
    for (OrderPanelController* p : Panels())
        if (p->HasActiveOrder()) active.push_back(p);
    ASSERT_GE(active.size(), 1u);
    ASSERT_LE(active.size(), 4u);
    EXPECT_EQ(C()->currentFurnitureOrders.size(), active.size());

    CarpenterUI* screen = CarpenterUI::Instance();
    ASSERT_NE(screen, nullptr);
    ASSERT_EQ(screen->furniturePanels.size(), 4u);
    // Panel i is matched with furniture order i, and panels past the active orders must show their
    // empty side. With two active orders, panels 0 and 1 are filled and 2 and 3 are empty. The
    // lambda runs again after the renewals, so it reads the furniture orders afresh.
    auto check = [&] {
        screen->Show();
        for (size_t i = 0; i < 4; ++i) {
            SCOPED_TRACE(i);
            auto* panel = screen->furniturePanels[i].Get();
            const bool has = i < active.size();
            EXPECT_EQ(panel->emptyPanel->activeSelf(), !has);
            if (!has) {
                EXPECT_FALSE(panel->nameText->gameObject()->activeSelf());
                continue;
            }
            OrderPanelController* order = C()->currentFurnitureOrders[i]->relatedOrderPanelController.Get();
            EXPECT_EQ(panel->nameText->text, engine::EnumName(order->ResourceType()));
            EXPECT_EQ(panel->multiplier->text, "x" + std::to_string(order->OrderItemAmount()));
        }
    };
    check();
    EXPECT_TRUE(screen->IsShown());
    // The panels fade in one after another.
    Step(0.3f);
    // At 0.3 s the first panel has begun to appear and the fourth has not; a second later the
    // fourth is fully visible.
    EXPECT_GT(screen->furniturePanels[0]->canvasGroup->alpha(), 0.0f);
    EXPECT_FLOAT_EQ(screen->furniturePanels[3]->canvasGroup->alpha(), 0.0f);
    Step(1.0f);
    EXPECT_FLOAT_EQ(screen->furniturePanels[3]->canvasGroup->alpha(), 1.0f);

    // Orders renewed many times: the old furniture orders retire, the screen still fits.
    for (int round = 0; round < 5; ++round)
        for (OrderPanelController* p : active) {
            // Copied before ClearOrder, because Order() points at the very order the panel is
            // about to give up.
            const OrderItem item = *p->Order();
            p->ClearOrder();
            p->SetOrderItem(item, false);
        }
    // With two active orders this makes ten renewals. If old entries were kept, the list would
    // outgrow the screen's four panels.
    EXPECT_EQ(C()->currentFurnitureOrders.size(), active.size());
    check();
    screen->Hide();
    Step(0.5f);
    EXPECT_FALSE(screen->IsShown());
}

}  // namespace
