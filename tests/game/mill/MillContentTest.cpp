// Map_1's mill as shipped: logs on the loader go through the debarker, the canting machine and
// the resaw, the planks are sold for tokens, and collecting the tokens fills the wallet.
#include "MillFixture.h"
#include "engine/core/Serialization.h"
#include "game/foundation/ui/MoneyUI.h"
#include "game/progression/tasks/LevelTaskManager.h"

namespace {
struct MillContentTest : MillFixture {
    VehicleEngine::VehicleLoader* loader = nullptr;
    void SetUp() override { WorldFixture::SetUp(); }
    void LoadMap() {
        engine::InstallContentSceneSource(*engine);
        engine->SetBuildList({"Map_1"});
        ASSERT_TRUE(engine->LoadScene("Map_1"));
        Run(2.5f);  // the transition lifts and the day starts
        loader = engine->FindObjectOfType<VehicleEngine::VehicleLoader>();
        ASSERT_TRUE(loader);
    }
    // Parks the loader on a spot and lets it stand there.
    void Park(engine::Vector3 at, float seconds) {
        loader->transform()->SetPosition(at);
        Run(seconds);
    }
    engine::Vector3 Zone(engine::GameObject* go) {
        auto* box = go->GetComponent<engine::BoxCollider>();
        return go->transform()->TransformPoint(box->center) + engine::Vector3(0, -1, 0);
    }
    int Count(ResourceType t) const {
        VehicleEngine::VehicleCollector* cab = loader->Collector();
        int n = 0;
        for (VehicleEngine::VehicleCollector* c : {cab, static_cast<VehicleEngine::VehicleCollector*>(loader->Trailer())}) {
            if (!c) continue;
            n += t == ResourceType::LOG            ? c->LogCount()
                 : t == ResourceType::DEBARKED_LOG ? c->DebarkedLogCount()
                 : t == ResourceType::CANT         ? c->CantCount()
                                                   : c->PlankCount();
        }
        return n;
    }
};
}  // namespace

TEST_F(MillContentTest, LogsBecomePlanksThenMoneyInTheWallet) {
    ASSERT_NO_FATAL_FAILURE(LoadMap());
    engine::LogCapture log;
    const engine::Vector3 away = loader->transform()->position();
    std::vector<Resource*> logs;
    for (int i = 0; i < 2; ++i) {
        Resource* log = Piece("LOG", away);
        ASSERT_NE(log, nullptr);
        ASSERT_TRUE(loader->Collect(log, false));
    }
    Run(0.5f);
    ASSERT_EQ(Count(ResourceType::LOG), 2);

    struct Stage {
        const char* machine;
        ResourceType in, out;
    };
    int pieces = 2;
    for (Stage s : {Stage{"Debarker", ResourceType::LOG, ResourceType::DEBARKED_LOG},
                    Stage{"Canting", ResourceType::DEBARKED_LOG, ResourceType::CANT},
                    Stage{"Resaw", ResourceType::CANT, ResourceType::PLANK}}) {
        SCOPED_TRACE(s.machine);
        engine::GameObject* go = engine::GameObject::Find(s.machine);
        ASSERT_NE(go, nullptr);
        auto* m = go->GetComponent<MachineSystem::Machine>();
        const int perInput = s.out == ResourceType::PLANK ? static_cast<MachineSystem::ResawController*>(m)->resourceAmount
                             : s.out == ResourceType::CANT ? static_cast<MachineSystem::CantingController*>(m)->resourceAmount
                                                           : 1;
        int works = 0;
        m->animator->stateChanged.Subscribe(m, [&](const std::string&, const std::string& to) { works += to == "Work"; });
        Park(Zone(go), 1.5f);  // stands still until the zone fires, then unloads
        EXPECT_EQ(Count(s.in), 0);
        const int made = pieces * perInput;
        for (int i = 0; i < 60 * 30 && m->ResourceCount() < made; ++i) Step();
        Run(1.0f);  // the last output lands
        ASSERT_EQ(m->ResourceCount(), made);
        EXPECT_EQ(works, pieces);  // the trigger started one work clip per input
        m->animator->stateChanged.UnsubscribeAll(m);
        Park(away, 0.2f);
        for (auto& r : std::vector<engine::Ref<Resource>>(m->resources)) ASSERT_TRUE(loader->Collect(r.Get(), false));
        Run(0.5f);
        EXPECT_EQ(m->ResourceCount(), 0);
        EXPECT_EQ(Count(s.out), made);
        pieces = made;
    }

    auto* sp = engine::GameObject::Find("SellPoint")->GetComponent<SellPoint>();
    ASSERT_TRUE(sp && sp->moneyPoint);
    MoneyPoint* mp = sp->moneyPoint.Get();
    const int before = Stats()->CurrentMoney();
    const int worth = pieces * Config().GetResourceStats(ResourceType::PLANK, ResourceTier::COMMON).MoneyAmount;
    const int tokensBefore = mp->ItemCount();
    Park(Zone(sp->gameObject()), 2.0f);
    Park(away, 1.0f);
    EXPECT_EQ(Count(ResourceType::PLANK), 0);
    int tokens = 0;
    for (auto& t : mp->moneys) tokens += t->amount;
    EXPECT_EQ(mp->ItemCount() - tokensBefore, worth);
    EXPECT_EQ(tokens - tokensBefore, worth);  // the shipped token is worth 1, and a trip's tokens fit
    EXPECT_EQ(Stats()->CurrentMoney(), before);  // paid only when collected

    // Drives over the pad.
    for (float dz : {-2.0f, -1.0f, 0.0f, 1.0f, 2.0f, 3.0f})
        Park(mp->stackPoint->position() + engine::Vector3(0.8f, 0, dz), 0.1f);
    Run(4.0f);
    EXPECT_EQ(mp->StackedCount(), 0);
    EXPECT_EQ(mp->ItemCount(), 0);
    EXPECT_EQ(Stats()->CurrentMoney(), before + tokens);
    ASSERT_TRUE(MoneyUI::Instance() && MoneyUI::Instance()->AmountText());
    EXPECT_NE(MoneyUI::Instance()->AmountText()->text, std::to_string(before));
    // Nothing of the mill complained on the way (missing effects, templates, clips).
    for (const char* what : {"Machine '", "SellPoint", "MoneyPoint", "Prefabs/Effects", "another type"})
        EXPECT_FALSE(log.Contains(what, engine::LogLevel::Warning)) << what;
}

