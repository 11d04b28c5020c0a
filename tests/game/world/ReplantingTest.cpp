// Replanting in a small scene: the shipped planting spots placed for a one-day forest, the
// shipped planter point with its planter, and the seed screen. The spot markers, the last spot
// and the return, the day change, the next load, the seed purchase, and the cases that must
// never freeze the player at the point.
#include "ForestRig.h"
#include "engine/physics/CharacterController.h"
#include "game/ads/AdManager.h"
#include "game/foundation/ui/FloatingUI.h"
#include "game/progression/days/DayManager.h"
#include "game/world/forest/PlantableForest.h"
#include "game/world/vehicles/VehicleLoader.h"
#include "game/world/vehicles/VehiclePlanterChangerPoint.h"
#include "game/world/vehicles/ui/SeedUI.h"

namespace {
using TreeSystem::PlantableForest;

// The pointers are plain ones into the running scene. A test that destroys the planting has to
// call Place again before it uses spots, Spot, Plant or Marker.
struct ReplantingTest : WorldFixture {
    ForestRig rig;
    DaySystem::DayManager* days = nullptr;
    VehiclePlanterChangerPoint* point = nullptr;
    VehicleEngine::VehicleLoader* loader = nullptr;
    SeedUI* seeds = nullptr;
    PlantableForest* spots = nullptr;

    // With withSpots false, spots stays null, so Spot, Plant and Marker must not be called. The
    // loader becomes the driven pawn before the spots are placed, because every test starts from
    // the loader.
    void Build(bool withSpots = true) {
        Make("Test/Ads", R"({"name": "Ads", "components": [{"type": "Monetization.AdManager"}]})");
        days = Make("Test/Days", R"({"name": "Days", "components": [{"type": "DaySystem.DayManager"}]})")
                   ->GetComponent<DaySystem::DayManager>();
        rig = ForestRig::Build(*this);
        loader = engine::Instantiate(std::string_view("Prefabs/Vehicles/Loader"))
                     ->GetComponent<VehicleEngine::VehicleLoader>();
        loader->transform()->SetPosition({30, 0, -30});
        seeds = engine::Instantiate(std::string_view("Prefabs/UI/SeedUI"))->GetComponent<SeedUI>();
        point = engine::Instantiate(std::string_view("Prefabs/Vehicles/PlanterPoint"))
                    ->GetComponent<VehiclePlanterChangerPoint>();
        // 60 units from the loader at the same z, so the loader does not stand in the point's
        // trigger. The tests report a visit by hand.
        point->transform()->SetPosition({-30, 0, -30});
        PlayerController::Instance()->SetPawn(loader, 0);
        PlayerController::Instance()->Move(true);
        if (withSpots) Place();
        Step(2);
    }
    // The forest's planting spots, as its check places them the day after its day.
    void Place() {
        engine::GameObject* go =
            engine::Instantiate(std::string_view("Prefabs/Trees/Common/Combines/PlantableForest"));
        spots = go->GetComponent<PlantableForest>();
        // Assigned before the first step, so the planting's first frame already finds the forest
        // it belongs to.
        spots->spawnerForest = rig.forest;
        Step();
    }
    TreeSystem::PlantArea* Spot(size_t i) { return spots->plantAreas[i].Get(); }
    // Plants a spot directly, with null for both pointers, so no planter has to drive there. The
    // step lets anything that reacts on the next frame show before the caller checks it.
    void Plant(size_t i) {
        Spot(i)->StartPlanting(nullptr, nullptr, 0.3f);
        Step();
    }
    // A spot without an indicator and a spot with a hidden one both read false.
    bool Marker(size_t i) { return Spot(i)->targetIndicator && Spot(i)->targetIndicator->activeSelf(); }
    VehiclePawn* Pawn() { return PlayerController::Instance()->Pawn(); }
    // Marks the switch as due without the trigger or the cooldown wait. What the step then does
    // depends on the scene: with a tier selected the planter takes over, without one the seed
    // screen opens, and with no planting the flag is dropped.
    void Due() {
        point->inside = true;
        Step();
    }
    const SeedStats& Seed(ResourceTier tier) { return *RecordConfig().GetSeedStats(tier); }
    // The tier comes first, since a due switch without one would open the seed screen instead. It
    // is always COMMON, so a test that needs another tier sets it afterwards. A failed assertion
    // here leaves only this helper, and the calling test goes on.
    void ToPlanter() {
        rig.forest->SetTier(ResourceTier::COMMON);
        Due();
        ASSERT_EQ(Pawn(), point->vehiclePlanter.Get());
    }
};

TEST_F(ReplantingTest, MarkersShowOnlyPastNinetyPercentAndTheLastSpotDrivesThePlayerBack) {
    Build();
    ASSERT_EQ(spots->plantAreas.size(), 12u);
    ToPlanter();
    // 12 spots: the markers wait until 11 are planted (11 > 10.8).
    for (size_t i = 0; i < 10; ++i) Plant(i);
    // 10 planted is still below the 10.8 limit, so even the two empty spots show nothing.
    for (size_t i = 0; i < 12; ++i) EXPECT_FALSE(Marker(i)) << i;
    Plant(10);
    EXPECT_FALSE(Marker(10));
    // Past the limit only the spot that is still empty is marked; the one planted just now stays
    // unmarked.
    EXPECT_TRUE(Marker(11));
    EXPECT_TRUE(PlayerController::Instance()->isMoving);

    Plant(11);  // the last spot finishes the planting at once
    EXPECT_TRUE(spots->lockPlanting);
    EXPECT_TRUE(point->lockTrigger);
    EXPECT_FALSE(PlayerController::Instance()->isMoving) << "no driving during the 0.75 s return";
    EXPECT_EQ(Pawn(), point->vehiclePlanter.Get());
    // 0.7 s ends just short of the return and the next 0.1 s goes past it, so the two checks
    // bracket the moment of the switch.
    Run(0.7f);
    EXPECT_EQ(Pawn(), point->vehiclePlanter.Get());
    Run(0.1f);
    EXPECT_EQ(Pawn(), loader);
    EXPECT_TRUE(PlayerController::Instance()->isMoving);
    EXPECT_FALSE(point->isUsingPlanter);
    // Locked: a planted spot and a locked planting take no more saplings.
    const int planted = spots->GetPlantedCount();
    // Asks for a spot that is already planted; the count taken before must not move.
    Spot(0)->StartPlanting(nullptr, nullptr, 0);
    EXPECT_EQ(spots->GetPlantedCount(), planted);
}

TEST_F(ReplantingTest, TheDayChangeEndsThePlantingAndTheNextLoadStartsWithEmptySpots) {
    Build();
    ToPlanter();
    Plant(0);
    // Two of twelve spots are far from finishing the planting, so what ends it below can only be
    // the day change.
    Plant(1);
    // Time for the sapling to appear, so that the day change meets a spot that really holds a
    // tree.
    Run(0.5f);
    ASSERT_TRUE(Spot(0)->PlantedTree());
    days->OnNextDay.Raise();
    Step();
    EXPECT_TRUE(spots->data->IsCompleted());
    EXPECT_FALSE(point->lockTrigger) << "the point is free again";
    EXPECT_EQ(Pawn(), loader);

    // Loaded again before its record is read back: the same spots, saplings still there.
    DataManager::Instance()->SaveData();
    engine::Destroy(spots->gameObject());
    // Lets the old planting go before Place creates the next one.
    Step();
    Place();
    EXPECT_EQ(spots->GetPlantedCount(), 0) << "a completed planting starts empty";
    EXPECT_FALSE(spots->data->IsCompleted());
    // The key is built from the forest's id and the spot's index. Reading the record itself shows
    // that it was cleared too, not just the count.
    EXPECT_FALSE(DataManager::Instance()->GetData<PlantArea_Data>("PlantArea_F1_0")->IsPlanted());

    // Not completed: the planted spots come back with their saplings.
    ToPlanter();
    // Spot 3 was not used in the first round, so a count of 1 after the reload can only come from
    // this planting.
    Plant(3);
    engine::Destroy(spots->gameObject());
    Step();
    Place();
    EXPECT_EQ(spots->GetPlantedCount(), 1);
    EXPECT_TRUE(Spot(3)->PlantedTree());
}

TEST_F(ReplantingTest, ARemovedPlantingNoLongerAnswersTheDayChange) {
    Build();
    ToPlanter();
    engine::Destroy(spots->gameObject());
    Step();
    // The planting is gone while the player still sits in the planter; Cancel has to give the
    // loader back without it.
    point->Cancel(0);
    Step();
    ASSERT_EQ(Pawn(), loader);
    // Puts the player in a known driving state, so the check after the day change does not rest on
    // what Cancel left behind.
    PlayerController::Instance()->Move(true);
    days->OnNextDay.Raise();
    Run(1.0f);
    EXPECT_TRUE(PlayerController::Instance()->isMoving) << "nothing drives the player back again";
    EXPECT_FALSE(point->lockTrigger);
}

TEST_F(ReplantingTest, SeedsCostTheirPriceOrAVideoAndSetTheForestsTier) {
    Build();
    PlayerStats* wallet = PlayerStats::Instance();
    const SeedStats& common = Seed(ResourceTier::COMMON);
    ASSERT_FALSE(common.IsAds);
    struct Case {
        const char* name;
        int money;
        bool chosen;
    };
    // The two wallets sit on either side of the limit. With a price of 50, 49 is refused and stays
    // 49, while 50 is accepted and leaves 0.
    const Case cases[] = {{"one short", common.Price - 1, false}, {"exact price", common.Price, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both cases share one forest, so an earlier choice must be cleared or it would count for
        // the next case.
        rig.forest->data->SetTierSelected(false);
        wallet->data->SetMoney(c.money);
        seeds->Show();
        Step();
        ASSERT_TRUE(seeds->IsShow());
        EXPECT_FALSE(PlayerController::Instance()->isMoving);
        seeds->SelectSeed(common);
        Run(0.5f);
        EXPECT_EQ(rig.forest->TierSelected(), c.chosen);
        EXPECT_EQ(seeds->IsShow(), !c.chosen);
        EXPECT_EQ(wallet->CurrentMoney(), c.chosen ? 0 : c.money);
    }

    // The rare seed comes with a video; only a payload that is a seed chooses it.
    const SeedStats& rare = Seed(ResourceTier::RARE);
    ASSERT_TRUE(rare.IsAds);
    rig.forest->data->SetTierSelected(false);
    seeds->Show();
    Step();
    auto* ads = Monetization::AdManager::Instance();
    ASSERT_TRUE(ads);
    // Right ad type, wrong payload: the seed screen must ignore it and stay open.
    ads->OnRewarded.Raise(AdType::SEED_REWARD, {std::string("not a seed")});
    EXPECT_FALSE(rig.forest->TierSelected());
    EXPECT_TRUE(seeds->IsShow());
    // Right payload, wrong ad type. Only the two together, as in the next raise, choose the seed.
    ads->OnRewarded.Raise(AdType::MAGNET_REWARD, {rare});
    EXPECT_FALSE(rig.forest->TierSelected());
    ads->OnRewarded.Raise(AdType::SEED_REWARD, {rare});
    Run(0.5f);
    EXPECT_TRUE(rig.forest->TierSelected());
    EXPECT_EQ(rig.forest->Tier(), ResourceTier::RARE);
    EXPECT_FALSE(seeds->IsShow());
    EXPECT_EQ(spots->PlantPrefab(), "Prefabs/Trees/Rare/Plant");
    ToPlanter();
    // ToPlanter has just set the tier to COMMON, so RARE is put back before planting.
    rig.forest->SetTier(ResourceTier::RARE);
    Plant(0);
    Run(0.5f);
    ASSERT_TRUE(Spot(0)->PlantedTree());
}

TEST_F(ReplantingTest, ClosingTheSeedScreenFreesThePlayerUntilTheLoaderComesBack) {
    Build();
    // An empty wallet does not keep the screen from opening; it only rules out buying a seed that
    // costs money.
    PlayerStats::Instance()->data->SetMoney(0);
    Due();
    Step();
    ASSERT_TRUE(seeds->IsShow());
    Run(1.0f);
    // Opened for real: faded in and its window grown to full size.
    EXPECT_NEAR(seeds->transform()->Find("Window")->localScale().x, 1.0f, 1e-3f);
    EXPECT_NEAR(seeds->GetComponent<engine::CanvasGroup>()->alpha(), 1.0f, 1e-3f);
    EXPECT_FALSE(PlayerController::Instance()->isMoving);
    seeds->Close();
    // Closing takes time as well, so the state is read after the screen has gone.
    Run(1.0f);
    EXPECT_FALSE(seeds->IsShow());
    EXPECT_FALSE(point->inside) << "the switch is no longer due";
    EXPECT_TRUE(PlayerController::Instance()->isMoving) << "the player can drive off";
    EXPECT_EQ(Pawn(), loader);
    Run(3.0f);
    EXPECT_FALSE(seeds->IsShow()) << "standing on does not ask again";

    // Leaving and coming back arms the point again.
    auto* body = loader->GetComponent<engine::CharacterController>();
    ASSERT_TRUE(body);
    // The loader does not move in this test, so its exit and entry are reported by hand with its
    // own body.
    point->OnTriggerExit(body);
    point->OnTriggerEnter(body);
    EXPECT_TRUE(point->processing);
    // Entering only starts the wait. The screen opens once interactCooldown has passed, and 0.2 s
    // is added as a margin.
    Run(point->interactCooldown + 0.2f);
    EXPECT_TRUE(seeds->IsShow());
}

TEST_F(ReplantingTest, ADueSwitchWithNoPlantingIsDropped) {
    Build(false);
    // Makes sure no planting is registered before the switch falls due; otherwise the case would
    // not be tested.
    ASSERT_FALSE(PlantableForest::Instance());
    Due();
    Step();
    // The flag is cleared rather than left waiting for a planting, and the player keeps the
    // loader.
    EXPECT_FALSE(point->inside);
    EXPECT_FALSE(seeds->IsShow());
    EXPECT_EQ(Pawn(), loader);
}

TEST_F(ReplantingTest, FertiliserGrowsThePlantedSaplings) {
    Build();
    ToPlanter();
    Plant(0);
    // The sapling must have finished its own growth to scale 1 first, or the later 1.5 could not
    // be put down to the fertiliser.
    Run(1.0f);
    engine::GameObject* sapling = Spot(0)->PlantedTree();
    ASSERT_TRUE(sapling);
    EXPECT_NEAR(sapling->transform()->localScale().x, 1.0f, 1e-3f);
    // The forest's fertilised hook reaches the spots it placed.
    rig.forest->root = spots->gameObject();
    rig.forest->OnFertilised();
    // The extra growth from 1.0 to 1.5 is gradual and has to be complete after 2.1 s.
    Run(2.1f);
    EXPECT_NEAR(sapling->transform()->localScale().x, 1.5f, 1e-3f);
}

}  // namespace
