#pragma once
// Map_1 with the ship orders on an injectable wall clock: the order rules, the screen, the ship.
#include <chrono>

#include "engine/core/Pool.h"
#include "engine/platform/Platform.h"
#include "game/mill/economy/InventoryManager.h"
#include "game/mill/orders/OrderManager.h"
#include "game/mill/orders/OrderPanelController.h"
#include "game/mill/orders/OrderUIController.h"
#include "game/mill/orders/ShipPopupController.h"
#include "game/mill/orders/ShipStackController.h"
#include "game/mill/orders/ShipViewController.h"
#include "game/mill/orders/ShipyardManager.h"
#include "game/progression/maps/UnlockController.h"
#include "game/world/items/Resource.h"
#include "tests/game/progression/ProgressionFixture.h"

struct OrdersFixture : ProgressionFixture {
    using Clock = std::chrono::system_clock;
    // A completed order counts once its celebration icons have landed in its box.
    static constexpr float kCelebration = 2.5f;
    Clock::time_point now = Clock::time_point(std::chrono::hours(24 * 20000));

    void SetUp() override {
        ProgressionFixture::SetUp();
        engine::Application::SetClock([this] { return now; });
    }
    void TearDown() override {
        ProgressionFixture::TearDown();
        engine::Application::ResetClock();
    }
    OrderManager* Orders() { return OrderManager::Instance(); }
    OrderUIController* Screen() { return OrderUIController::Instance(); }
    ShipyardManager* Yard() { return ShipyardManager::Instance(); }
    ShipMovementController* Ship() { return Yard() ? Yard()->Ship() : nullptr; }
    ShipStackController* Cargo() { return ShipStackController::Instance(); }
    ShipViewController* Button() { return ShipViewController::Instance(); }
    ShipPopupController* Popup() { return ShipPopupController::Instance(); }
    InventorySystem::InventoryManager* Register() { return InventorySystem::InventoryManager::Instance(); }

    // Saves and starts the game again, as a player closing and reopening it.
    void Reopen() {
        DataManager::Instance()->SaveData();
        Restart();
        Step(1.5f);  // the map card and the delivered content
    }
    // The mill's machines bought, as their pads pay out, so every wood can be ordered.
    void OpenMachines(std::initializer_list<const char*> ids = {"DebarkerMachine", "CantingMachine", "ResawMachine"}) {
        for (auto* pad : engine::Engine::Current().FindObjectsOfType<UnlockSystem::UnlockController>(true))
            for (const char* id : ids)
                if (pad->id == id && pad->data) pad->data->SetUnlocked(true);
    }
    void AtLevel(int level) {
        OpenMachines();
        Stats()->data->SetLevel(level);
        Reopen();
    }
    std::vector<OrderPanelController*> Panels() {
        std::vector<OrderPanelController*> out;
        for (auto& p : Screen()->OrderPanels()) out.push_back(p.Get());
        return out;
    }
    // Pieces of a type, registered, as the orders screen's add button takes them.
    Resource* Registered(ResourceType type) {
        engine::GameObject* go =
            engine::Pool::Spawn(std::string("Prefabs/Item/Common/") + engine::EnumName(type), {30, 0, 30}, engine::math::Identity());
        Resource* r = go ? go->GetComponent<Resource>() : nullptr;
        if (r) {
            r->OnReset();  // a reused piece comes back as new
            r->Release();
        }
        return r;
    }
    // Loads `count` pieces for the panel the way its add button does.
    int Load(OrderPanelController* panel, int count) {
        std::vector<Resource*> pieces;
        for (int i = 0; i < count; ++i) pieces.push_back(Registered(panel->ResourceType()));
        Step(0.4f);
        int loaded = 0;
        for (Resource* r : pieces) {
            EXPECT_TRUE(Register()->Contains(r));
            r->AddToOrder();
            if (Orders()->LoadResource(panel, r)) ++loaded;
        }
        Step(kCelebration);
        return loaded;
    }
    void CompleteAll() {
        for (OrderPanelController* p : Panels()) Load(p, p->GetNeededResourceAmount());
    }
    // Completes every order and presses send.
    void SendAll() {
        CompleteAll();
        ASSERT_TRUE(Screen()->SendButtonInteractable());
        Screen()->HandleShipButtonClick();
    }
    void RunCoarse(float seconds) {
        for (float t = 0; t < seconds; t += 0.05f) engine->Step(0.05f);
    }
    bool ModelShown() { return Ship()->_modelContainer->activeSelf(); }
};


