/*
 * Boots the game through ProgressionFixture, clears the start-up popups and gives tests short
 * routes into building, delivery and restart. The accessors look their object up on each call, so
 * they keep working after Reload, while pointers taken before it have to be fetched again. A
 * delivery runs in a fixed order: Place or TestSite yields the site, LoadPlanks fills the loader,
 * Enter starts the hand-over and DeliverUpTo steps frames until the count is reached. Several
 * helpers advance game time themselves, and a test that measures delays has to add that time in.
 */
#pragma once
// Map_1 with its building slot, office, village and rent register; the loader is handed planks
// and put into a site's trigger directly.
#include <memory>
#include <string>

#include "../progression/ProgressionFixture.h"
#include "engine/core/Pool.h"
#include "engine/physics/Collider.h"
#include "game/foundation/CameraController.h"
#include "game/progression/village/Building.h"
#include "game/progression/village/BuildingAgent.h"
#include "game/progression/village/BuildingManager.h"
#include "game/progression/village/BuildingSlot.h"
#include "game/progression/village/OfficeController.h"
#include "game/progression/village/OfficeUI.h"
#include "game/progression/village/RentManager.h"
#include "game/progression/village/VillageManager.h"
#include "game/progression/village/VillageViewManager.h"
#include "game/world/vehicles/VehicleLoader.h"

using BuildingSystem::Building;
using BuildingSystem::BuildingSlot;
using BuildingSystem::Office::RentManager;

// A resaw forklift stand-in: carries `load` planks and counts its trips home.
class FakeForklift : public engine::Component, public BuildingSystem::BuildingAgent {
public:
    int load = 0;
    int returns = 0;
    static void Describe(engine::TypeBuilder<FakeForklift>&) {}
    bool HasResources() const override { return load > 0; }
    // The landing callback runs inside the call, with no piece and no flight, so the plank is
    // delivered in the same frame. With nothing loaded it returns false and leaves both the
    // callback and the load alone.
    bool DropResource(engine::Transform*, Resource::Callback onLanding) override {
        if (load <= 0) return false;
        --load;
        if (onLanding) onLanding(nullptr);
        return true;
    }
    void Return(const std::vector<engine::Ref<engine::Transform>>&) override { ++returns; }
};

struct HouseFixture : ProgressionFixture {
    void SetUp() override {
        ProgressionFixture::SetUp();
        Settle();
    }
    // After a (re)start: the templates are in and the first-drive popups are gone.
    void Settle(bool keepTutorial = false) {
        // The tutorial is removed at once, before the first frames run, so that its steps cannot
        // interfere; tests about the tutorial pass true to keep it.
        if (!keepTutorial)
            if (auto* tutorial = TutorialManager::Instance()) engine->DestroyImmediate(tutorial);
        Step(0.5f);
        CloseStartOverlay();
    }
    void Reload(bool keepTutorial = false) {
        // Saving comes first so that the restarted game finds the current state. Restart brings
        // the tutorial back, which is why the choice to keep it has to be passed on to Settle.
        DataManager::Instance()->SaveData();
        Restart();
        Settle(keepTutorial);
    }

    BuildingSlot* Slot() {
        auto* m = BuildingSystem::BuildingManager::Instance();
        // Without a manager this gives null, and Site() then gives null too, so a test can assert
        // on either one.
        return m ? m->Slot() : nullptr;
    }
    Building* Site() { return Slot() ? Slot()->Site() : nullptr; }
    RentManager* Rents() { return RentManager::Instance(); }
    VillageManager* Village() { return VillageManager::Instance(); }
    BuildingSystem::Office::UI::OfficeUI* OfficeScreen() { return BuildingSystem::Office::UI::OfficeUI::Instance(); }
    std::shared_ptr<BuildingStats> Row(const std::string& id) { return Config()->GetBuildingStats(id); }
    VehicleEngine::VehicleLoader* Loader() { return engine->FindObjectOfType<VehicleEngine::VehicleLoader>(true); }
    engine::Collider* LoaderBody() { return Loader()->GetComponent<engine::Collider>(); }
    std::string Camera() {
        auto* cams = CameraController::Instance();
        auto* cur = cams ? cams->CurrentCamera() : nullptr;
        // No controller or no current camera gives an empty name, so a comparison fails with a
        // readable message instead of a crash.
        return cur ? cur->gameObject()->name() : "";
    }

    // The house placed on the slot and dropped into place.
    Building* Place(const std::string& id) {
        // The row is dereferenced directly, so the id must exist in the config and the slot must
        // be there. The second that follows also counts towards any delay a test measures.
        Slot()->GenerateBuilding(*Row(id));
        Step(1.0f);
        return Site();
    }
    void LoadPlanks(int n) {
        for (int i = 0; i < n; ++i) {
            engine::GameObject* go =
                engine::Pool::Spawn("Prefabs/Item/Common/Plank", {0, 0, 0}, engine::math::Identity());
            // A failed ASSERT leaves this helper but not the calling test, which would go on with
            // fewer planks than it asked for.
            ASSERT_NE(go, nullptr);
            auto* piece = go->GetComponent<Resource>();
            piece->Release();
            ASSERT_TRUE(Loader()->Collect(piece, false)) << "plank " << i;
        }
        Step(0.5f);
    }
    // The loader stands in the site and its zone has fired.
    // The zone itself is disarmed again so that only the test decides when it fires.
    void Enter(Building* site) {
        site->TriggerEvent(true, LoaderBody());
        site->interaction->OnExit();
        // The trigger contact alone hands nothing over. This direct call stands in for the zone
        // firing and has to come after the contact that brings the loader in.
        site->Dropping();
    }
    void Leave(Building* site) { site->TriggerEvent(false, LoaderBody()); }
    // Hands planks over until the site counts `total` (or the loader runs dry), then lets them land.
    void DeliverUpTo(Building* site, int total) {
        // The guard ends the loop after 600 frames if no planks move, so returning does not prove
        // that the total was reached; callers check the count themselves.
        for (int guard = 0; guard < 600 && site->ProcessValue() < total && !Loader()->PlanksIsEmpty(); ++guard)
            engine->Step(kDt);
        // Without this the half second below would hand over more planks and overshoot the total.
        // It also means that a further delivery needs a new Dropping() call first.
        site->dropping = false;
        Step(0.5f);
    }
    int PartsShown(Building* site) {
        int n = 0;
        // activeSelf reads the piece's own flag, so pieces still count when a parent such as the
        // visual is hidden. Empty references are skipped.
        for (auto& p : site->parts)
            if (p && p->gameObject()->activeSelf()) ++n;
        return n;
    }
    // A site of `parts` pieces outside the slot, for `planks` planks.
    Building* TestSite(int parts, int planks) {
        std::string previews, pieces;
        for (int i = 0; i < parts; ++i) {
            previews += std::string(i ? "," : "") + R"({"name": "Preview_)" + std::to_string(i) +
                        R"(", "components": [{"type": "BuildingPreview"}]})";
            pieces += std::string(i ? "," : "") + R"({"name": "Part_)" + std::to_string(i) +
                      R"(", "active": false, "components": [{"type": "BuildingPart"}]})";
        }
        // The component's fields name children by path, so a renamed child has to be renamed in
        // both places. The pieces start inactive, which gives PartsShown its starting value of
        // zero.
        const std::string json = R"({"name": "TestHouse",
          "components": [{"type": "BuildingSystem.Building", "visual": "Visual", "combine": "Combine",
                          "floor": "Floor", "hud": "Hud", "dropPoint": "DropPoint"}],
          "children": [
            {"name": "Visual", "children": [{"name": "Previews", "children": [)" + previews + R"(]},
                                            {"name": "Parts", "children": [)" + pieces + R"(]}]},
            {"name": "Combine", "active": false},
            {"name": "Floor", "children": [{"name": "Bar", "components": [
               {"type": "BuildingSystem.UI.BuildingBottomUI", "amountText": "Floor/Bar/Amount"}],
               "children": [{"name": "Amount", "components": [{"type": "Text"}]}]}]},
            {"name": "Hud", "active": false},
            {"name": "DropPoint"},
            {"name": "Zone", "components": [{"type": "InteractionController"}]},
            {"name": "Trigger", "components": [{"type": "TriggerBox"}]}]})";
        engine::Resources::AddPrefab("Prefabs/Test/TestHouse", engine::Json::parse(json));
        engine::GameObject* go = engine::Instantiate(std::string_view("Prefabs/Test/TestHouse"));
        auto* site = go ? go->GetComponent<Building>() : nullptr;
        if (!site) return nullptr;
        // Apart from the id and the plank count the row keeps its defaults, so a test must not
        // expect a reward or rent of its own from this site.
        BuildingStats row;
        row.Id = "TestHouse";
        row.ResourceAmount = planks;
        // The site must be initialised before it is handed out, since this is where it gets its
        // plank count.
        site->Init("TestSlot", row, true, {});
        return site;
    }
};
