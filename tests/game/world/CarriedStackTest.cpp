// The loader's cab and trailer: alternation, the full flag, last in first out, capacity.
#include "LoaderRig.h"
#include "game/ads/AdManager.h"

using CarriedStackTest = WorldFixture;
using VehicleEngine::VehicleCollector;

namespace {

// A receiver that takes one piece every second frame, as the sell points do.
class EvenFrameSink : public engine::Component {
public:
    engine::Ref<VehicleEngine::VehicleLoader> loader;
    std::vector<std::pair<int, Resource*>> sold;  // frame, piece
    int landed = 0;
    void Update() override {
        auto* l = loader.Get();
        if (!l || engine::Time::frameCount() % 2 != 0) return;
        const int frame = engine::Time::frameCount();
        l->Sell(
            transform(), [this](Resource*, int) { ++landed; },
            [this, frame](Resource* r) {
                sold.push_back({frame, r});
            });
    }
};

}  // namespace

TEST_F(CarriedStackTest, CabAndTrailerTakeTurnsAndTheTrailerTakesOverWhenTheCabIsFull) {
    LoaderRig rig = LoaderRig::Build(*this, 2, 3, true);
    std::vector<Resource*> pieces;
    for (int i = 0; i < 6; ++i) pieces.push_back(Piece("Log", {static_cast<float>(i), 0, 5}));
    // cab, trailer, cab (now full), trailer, cab refuses -> trailer, both full -> nobody.
    const std::vector<VehicleCollector*> expected = {rig.cab,     rig.trailer, rig.cab,
                                                     rig.trailer, rig.trailer, nullptr};
    for (size_t i = 0; i < pieces.size(); ++i) {
        const bool taken = rig.loader->Collect(pieces[i], false);
        EXPECT_EQ(taken, expected[i] != nullptr) << i;
        if (expected[i]) {
            EXPECT_EQ(pieces[i]->transform()->parent(), expected[i]->stackPoint.Get()) << i;
        } else {
            EXPECT_FALSE(pieces[i]->IsCollected());
            EXPECT_EQ(pieces[i]->transform()->parent(), nullptr);
        }
    }
    EXPECT_EQ(rig.cab->LogCount(), 2);
    EXPECT_EQ(rig.trailer->LogCount(), 3);
    EXPECT_TRUE(rig.cab->IsFull());
    EXPECT_TRUE(rig.loader->IsFull());
    // A magnet collect ignores the full flag but still needs a slot.
    EXPECT_FALSE(rig.loader->Collect(pieces[5], true));
    EXPECT_FALSE(pieces[5]->IsCollected());
}

TEST_F(CarriedStackTest, APieceWithNoFittingSlotIsNeverReportedAsTaken) {
    struct Case {
        std::string piece;
        int cabPointSize;
        bool hitched;
        const char* goesTo;  // "cab", "trailer" or "ground"
    };
    const std::vector<Case> cases = {
        {"Log", 1, true, "trailer"},  // a one-unit cab slot holds no log: the trailer is asked
        {"Log", 1, false, "ground"},  // no trailer: the log stays where it lies
        {"Plank", 1, false, "cab"},   // a plank fits a one-unit slot
    };
    for (const Case& c : cases) {
        LoaderRig rig = LoaderRig::Build(*this, 2, 2, c.hitched, c.cabPointSize);
        Resource* piece = Piece(c.piece, {3, 0, 3});
        int updates = 0;
        rig.cab->OnUpdated.Subscribe(rig.cab, [&] { ++updates; });
        const bool taken = rig.loader->Collect(piece, false);
        const std::string where = std::string(c.goesTo);
        EXPECT_EQ(taken, where != "ground") << c.piece << " " << c.goesTo;
        EXPECT_EQ(piece->IsCollected(), where != "ground");
        EXPECT_EQ(rig.cab->ResourcesIsEmpty(), where != "cab");
        EXPECT_EQ(rig.trailer->ResourcesIsEmpty(), where != "trailer");
        EXPECT_EQ(updates, where == "cab" ? 1 : 0);  // a refusal leaves the cab untouched
    }
}

TEST_F(CarriedStackTest, ASinkTakesOnePieceEverySecondFrameNewestFirstFromEachSideInTurn) {
    LoaderRig rig = LoaderRig::Build(*this, 2, 3, true);
    std::vector<Resource*> pieces;
    for (int i = 0; i < 5; ++i) {
        pieces.push_back(Piece(i % 2 ? "Plank" : "Log"));
        ASSERT_TRUE(rig.loader->Collect(pieces.back(), false));
    }
    // cab: 0, 2, 4(refused by the full cab? no: 2 slots hold log 0 and log 2; 4 goes to the trailer)
    auto* sink = engine::GameObject::Create("SellPoint")->AddComponent<EvenFrameSink>();
    sink->loader = rig.loader;
    Step(12);
    ASSERT_EQ(sink->sold.size(), 5u);
    for (size_t i = 1; i < sink->sold.size(); ++i)
        EXPECT_EQ(sink->sold[i].first - sink->sold[i - 1].first, 2);
    // cab first, then trailer, each from its top.
    EXPECT_EQ(sink->sold[0].second, pieces[2]);
    EXPECT_EQ(sink->sold[1].second, pieces[4]);
    EXPECT_EQ(sink->sold[2].second, pieces[0]);
    EXPECT_EQ(sink->sold[3].second, pieces[3]);
    EXPECT_EQ(sink->sold[4].second, pieces[1]);
    Run(0.5f);
    EXPECT_EQ(sink->landed, 5);
    EXPECT_FALSE(rig.loader->HasSellResources());
    EXPECT_FALSE(rig.loader->Sell(sink->transform(), nullptr, nullptr));
}

TEST_F(CarriedStackTest, ADropFromTheMiddleIsFollowedByARelayoutThatClosesTheGap) {
    LoaderRig rig = LoaderRig::Build(*this, 3, 2, false);
    Resource* a = Piece("Log");
    Resource* b = Piece("Log");
    Resource* plank = Piece("Plank");
    for (Resource* r : {a, b, plank}) ASSERT_TRUE(rig.loader->Collect(r, false));
    Run(0.5f);
    auto* grid = rig.cab->stackController.Get();
    ExpectNear(plank->transform()->localPosition(), grid->points[2]->Position + engine::Vector3(0, -0.1f, 0));
    auto* machine = engine::GameObject::Create("Debarker")->transform();
    int landed = 0;
    EXPECT_FALSE(rig.loader->Drop(machine, ResourceType::CANT, nullptr, nullptr));
    ASSERT_TRUE(rig.loader->Drop(
        machine, ResourceType::LOG, [&](Resource*) { ++landed; }, nullptr));
    EXPECT_TRUE(b->IsCompleted());  // the newest log left
    EXPECT_EQ(rig.cab->LogCount(), 1);
    Run(0.6f);
    EXPECT_EQ(landed, 1);
    // The plank moved into b's slot, on the upper place of a fresh slot.
    ExpectNear(plank->transform()->localPosition(), grid->points[1]->Position + engine::Vector3(0, 0.15f, 0));
    EXPECT_EQ(grid->points[2]->Count, 0);
    // Loaded into an order: it leaves the cab too.
    EXPECT_TRUE(plank->AddToOrder());
    EXPECT_TRUE(rig.cab->PlanksIsEmpty());
    EXPECT_EQ(rig.cab->resources.size(), 1u);
}

TEST_F(CarriedStackTest, CapacityAddsTheUpgradesThePermanent500AndAdBonusesUntilTheirReset) {
    Restart([] { engine::GameObject::Create("Ads")->AddComponent<Monetization::AdManager>(); });
    LoaderRig rig = LoaderRig::Build(*this, 1, 1, true);
    const GameConfig& c = Config();
    const int base = c.LoaderCapacity + VehicleCollector::kPermanentExtraCapacity;
    EXPECT_EQ(rig.cab->Capacity(), base);
    EXPECT_EQ(rig.trailer->Capacity(), base);
    EXPECT_EQ(rig.loader->LoaderCapacity(), base);
    ASSERT_TRUE(rig.loader->Collect(Piece("Log"), false));
    EXPECT_TRUE(rig.cab->IsFull());

    auto* step = rig.loader->Upgrade()->FindEvent(VehicleEngine::UpgradeType::Capacity);
    ASSERT_TRUE(step);
    ASSERT_TRUE(rig.loader->Upgrade()->Upgrade(VehicleEngine::UpgradeType::Capacity));
    const int upgraded = base + static_cast<int>(step->stats->AmountOfIncrease);
    EXPECT_EQ(rig.cab->Capacity(), upgraded);
    EXPECT_FALSE(rig.cab->IsFull());  // cleared at once, re-tested by the next add

    auto* ads = Monetization::AdManager::Instance();
    ads->OnReset.Raise(AdType::TOOLBOX_VEHICLE_CAPACITY, {-7});  // no bonus running: nothing
    EXPECT_EQ(rig.cab->Capacity(), upgraded);
    ads->OnRewarded.Raise(AdType::TOOLBOX_VEHICLE_CAPACITY, {7});
    EXPECT_EQ(rig.cab->Capacity(), upgraded + 7);
    EXPECT_EQ(rig.trailer->Capacity(), upgraded + 7);
    engine::LogCapture log;
    ads->OnRewarded.Raise(AdType::TOOLBOX_VEHICLE_CAPACITY,
                          {std::string("seven")});  // wrong payload: ignored
    EXPECT_TRUE(log.Contains("capacity reward without an amount"));
    ads->OnReset.Raise(AdType::TOOLBOX_VEHICLE_CAPACITY, {-7});
    EXPECT_EQ(rig.cab->Capacity(), upgraded);
}

TEST_F(CarriedStackTest, UnhitchingTheTrailerConsumesItsWholeLoad) {
    LoaderRig rig = LoaderRig::Build(*this, 1, 3, false);
    ASSERT_TRUE(rig.trailer->Connect(rig.loader));
    EXPECT_FALSE(rig.trailer->Connect(rig.loader));
    EXPECT_EQ(rig.loader->Trailer(), nullptr);  // known 0.2 s later
    Run(0.3f);
    ASSERT_EQ(rig.loader->Trailer(), rig.trailer);
    std::vector<Resource*> pieces;
    for (int i = 0; i < 3; ++i) {
        pieces.push_back(Piece("Log"));
        rig.loader->Collect(pieces.back(), false);
    }
    EXPECT_EQ(rig.trailer->LogCount(), 2);
    rig.trailer->Disconnect();
    EXPECT_EQ(rig.loader->Trailer(), nullptr);
    EXPECT_TRUE(rig.trailer->ResourcesIsEmpty());
    EXPECT_FALSE(pieces[1]->gameObject()->activeSelf());  // back in the pool
    EXPECT_TRUE(pieces[0]->gameObject()->activeSelf());   // the cab keeps its load
    Run(0.5f);
    EXPECT_EQ(rig.trailer->transform()->parent(), rig.loader->transform());
    ExpectNear(rig.trailer->transform()->localPosition(), {-2.5f, 0.7f, 0});
}
