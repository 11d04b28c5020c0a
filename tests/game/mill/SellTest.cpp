// Selling: one piece every second frame, tokens by money amount onto the money point, the
// wallet credited on collection, and the saved count across a restart with tokens in flight.
#include "MillFixture.h"
#include "engine/physics/CharacterController.h"
#include "engine/platform/Platform.h"

using MillSellTest = MillFixture;

namespace {
SellPoint* SellFrom(MillFixture& f) { return f.Spawn<SellPoint>("Prefabs/Mill/SellPoint"); }
}  // namespace

TEST_F(MillSellTest, SellsOnePieceEverySecondFrameIntoTokensByMoneyAmount) {
    SellPoint* sp = SellFrom(*this);
    ASSERT_NE(sp, nullptr);
    ASSERT_TRUE(sp->moneyPoint);
    LoaderRig rig = LoaderRig::Build(*this, 6, 0, false);
    Load(rig, ResourceType::PLANK, {ResourceTier::COMMON, ResourceTier::RARE});
    const int worth = Config().GetResourceStats(ResourceType::PLANK, ResourceTier::COMMON).MoneyAmount +
                      Config().GetResourceStats(ResourceType::PLANK, ResourceTier::RARE).MoneyAmount;
    EXPECT_GT(Config().GetResourceStats(ResourceType::PLANK, ResourceTier::COMMON).MoneyAmount,
              Config().GetResourceStats(ResourceType::LOG, ResourceTier::COMMON).MoneyAmount);
    int sold = 0;
    sp->OnSell.Subscribe(sp, [&] { ++sold; });
    sp->OnTriggerEnter(rig.loader->GetComponent<engine::CharacterController>());
    ASSERT_TRUE(sp->selling);
    // Frame by frame: at most one piece leaves every two frames.
    std::vector<int> soldAt;
    for (int i = 0; i < 6; ++i) {
        Step();
        soldAt.push_back(sold);
    }
    for (size_t i = 1; i < soldAt.size(); ++i) EXPECT_LE(soldAt[i] - soldAt[i - 1], 1);
    EXPECT_EQ(sold, 2);
    Run(2.0f);
    MoneyPoint* mp = sp->moneyPoint.Get();
    EXPECT_EQ(mp->StackedCount(), worth);
    EXPECT_EQ(mp->ItemCount(), worth);
    EXPECT_TRUE(rig.loader->PlanksIsEmpty());

    // Collection pays each token's amount on arrival, not before.
    Money::MoneyAmount = 0;
    const int before = Stats()->CurrentMoney();
    std::vector<engine::Ref<Money>> tokens = mp->moneys;
    for (auto& t : tokens) t->Collect(rig.loader->transform());
    EXPECT_EQ(Stats()->CurrentMoney(), before);
    EXPECT_EQ(mp->StackedCount(), 0);
    Run(3.0f);
    EXPECT_EQ(Stats()->CurrentMoney(), before + worth);
    EXPECT_EQ(mp->ItemCount(), 0);
    // The analytics batch: the tokens all homed within one interval and no token is left to
    // run the batch timer, so the whole amount still waits.
    auto batches = [] {
        std::vector<double> amounts;
        for (const auto& e : engine::Platform().localAnalytics()->events())
            if (e.kind == "resource_flow" && e.fields.value("itemType", "") == "sell_point")
                amounts.push_back(e.fields.value("amount", 0.0));
        return amounts;
    };
    EXPECT_EQ(Money::MoneyAmount, worth);
    EXPECT_TRUE(batches().empty());
    // A token lying on the point runs the timer: one event with the whole sum, then nothing waits.
    mp->AddMoney(1);
    Run(6.0f);
    EXPECT_EQ(batches(), (std::vector<double>{static_cast<double>(worth)}));
    EXPECT_EQ(Money::MoneyAmount, 0);
    sp->OnTriggerExit(rig.loader->GetComponent<engine::CharacterController>());
    EXPECT_FALSE(sp->selling);
}

TEST_F(MillSellTest, TokensInFlightOrWithoutRoomAreKeptInTheSavedCount) {
    SellPoint* sp = SellFrom(*this);
    LoaderRig rig = LoaderRig::Build(*this, 6, 0, false);
    Load(rig, ResourceType::PLANK, {ResourceTier::COMMON});
    const int worth = Config().GetResourceStats(ResourceType::PLANK, ResourceTier::COMMON).MoneyAmount;
    sp->OnTriggerEnter(rig.loader->GetComponent<engine::CharacterController>());
    // Until the piece has landed and shrunk (0.3 + 0.15 s), then a little of the slide.
    Run(0.55f);
    MoneyPoint* mp = sp->moneyPoint.Get();
    ASSERT_EQ(mp->ItemCount(), worth);
    EXPECT_LT(mp->StackedCount(), worth);  // still sliding
    // One token is flying to the loader when the game closes: not paid, so still counted.
    DataManager::Instance()->SaveData();
    Reboot();
    sp = SellFrom(*this);
    Step();
    EXPECT_EQ(sp->moneyPoint->StackedCount(), worth);
    EXPECT_EQ(sp->moneyPoint->ItemCount(), worth);
}

TEST_F(MillSellTest, TheRelayoutMovesEachTokensRecordedSlot) {
    SellPoint* sp = SellFrom(*this);
    Step();
    MoneyPoint* mp = sp->moneyPoint.Get();
    mp->AddMoney(3);
    Step(4);
    ASSERT_EQ(mp->StackedCount(), 3);
    engine::Ref<Money> last = mp->moneys.back();
    mp->moneys.front()->Collect(mp->transform());
    Run(0.5f);  // re-laid: the last token now sits in the second slot and records it
    auto slot = last->spawnPoint.lock();
    ASSERT_TRUE(slot);
    EXPECT_EQ(slot, mp->stackController->points[1]);
    last->Collect(mp->transform());
    Run(0.5f);
    EXPECT_EQ(mp->stackController->points[1]->Count + mp->stackController->points[0]->Count, 1);
}

TEST_F(MillSellTest, Map1HoldsTheMillAndASellPointWithItsMoneyPoint) {
    engine::InstallContentSceneSource(*engine);
    engine->SetBuildList({"Map_1"});
    ASSERT_TRUE(engine->LoadScene("Map_1"));
    Step(2);
    for (const char* name : {"Debarker", "Canting", "Resaw"}) {
        engine::GameObject* go = engine::GameObject::Find(name);
        ASSERT_NE(go, nullptr) << name;
        auto* m = go->GetComponent<MachineSystem::Machine>();
        ASSERT_NE(m, nullptr) << name;
        EXPECT_TRUE(m->interaction && m->inputStack && m->outputStack && m->animator) << name;
        EXPECT_GT(m->_productionTime(), 0) << name;
    }
    auto* sp = engine::GameObject::Find("SellPoint")->GetComponent<SellPoint>();
    ASSERT_NE(sp, nullptr);
    EXPECT_TRUE(sp->moneyPoint && sp->dropPoint && sp->spawnPoint);
}

TEST_F(MillSellTest, ATokenWhoseCollectorVanishesMidFlightStillPays) {
    SellPoint* sp = SellFrom(*this);
    Step();
    MoneyPoint* mp = sp->moneyPoint.Get();
    mp->AddMoney(1);
    Step(2);
    ASSERT_EQ(mp->StackedCount(), 1);
    engine::GameObject* collector = engine::GameObject::Create("Collector");
    collector->transform()->SetPosition({30, 0, 30});
    const int before = Stats()->CurrentMoney();
    mp->moneys.front()->Collect(collector->transform());
    Run(0.5f);  // homing by now
    engine::Destroy(collector);
    Run(0.5f);
    EXPECT_EQ(Stats()->CurrentMoney(), before + 1);
    EXPECT_EQ(mp->ItemCount(), 0);
}

TEST_F(MillSellTest, AMoneyBillFliesToItsTargetWithoutTouchingTheWallet) {
    engine::GameObject* spot = engine::GameObject::Create("Spot");
    spot->transform()->SetPosition({0, 0, 8});
    engine::GameObject* go = engine::Pool::Spawn(DropMoney::kPath, {0, 0, 0}, engine::math::Identity());
    ASSERT_NE(go, nullptr);
    engine::Ref<DropMoney> bill(go->GetComponent<DropMoney>());
    ASSERT_TRUE(bill);
    const int before = Stats()->CurrentMoney();
    bill->Collect(spot->transform());
    bill->Collect(spot->transform());  // already flying: ignored
    Run(0.3f);
    EXPECT_TRUE(go->activeSelf());
    Run(2.0f);
    EXPECT_FALSE(go->activeInHierarchy());  // back in the pool
    EXPECT_EQ(Stats()->CurrentMoney(), before);
}

TEST_F(MillSellTest, TheAutoSellPointShowsItsTruckAtItsSpotAgainOnceEmptied) {
    engine::GameObject* go = Make("Prefabs/Test/AutoSell", R"({
        "name": "AutoSell",
        "components": [{"type": "AutoSellPointController", "id": "AutoSell_T", "_truckSpawnPoint": "Spot"}],
        "children": [{"name": "Spot", "position": [4, 0, 2], "rotation": [0, 90, 0]},
                     {"name": "Truck", "components": [{"type": "VehicleEngine.VehicleTruck"}]}]
    })");
    ASSERT_NE(go, nullptr);
    auto* point = go->GetComponent<AutoSellPointController>();
    ASSERT_TRUE(point->_truck && point->_data);
    Run(0.6f);
    engine::Transform* truck = point->_truck->transform();
    ExpectNear(truck->position(), {4, 0, 2});
    ExpectNear(truck->localScale(), {1, 1, 1});
    EXPECT_TRUE(truck->gameObject()->activeSelf());
    truck->SetPosition({0, 0, 0});
    point->_truck->OnTruckEmptied.Raise();
    Run(0.6f);
    ExpectNear(truck->position(), {4, 0, 2});
}
