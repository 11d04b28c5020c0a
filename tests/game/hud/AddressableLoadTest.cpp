// Loads through the delivery manager: the loading count, failures and retries, the
// connectivity check, initialisation, addresses and log lines.
#include "AddressableFixture.h"

using namespace engine;

namespace {

// Subscribes in the constructor and keeps the subscriptions in subs for as long as the recorder
// exists. The handlers capture this, so a Recorder must stay where it was built and not be copied
// or moved. Events raised before it is built are not recorded, which is why the tests create it
// straight after the manager and before the first frames run.
struct Recorder {
    // Holds one entry per notification, in order, so {true, false} is one busy period and {true,
    // false, true, false} is two.
    std::vector<bool> loading;
    int errors = 0;
    int ready = 0;
    std::vector<Subscription> subs;
    explicit Recorder(AddressableManager* m) {
        subs.push_back(m->OnAddressableLoading.Subscribe([this](bool l) { loading.push_back(l); }));
        subs.push_back(m->OnError.Subscribe([this] { ++errors; }));
        subs.push_back(m->OnAddressablesInitialized.Subscribe([this] { ++ready; }));
    }
};

using AddressableLoadTest = AddressableFixture;

}  // namespace

TEST_F(AddressableLoadTest, CountedLoadsTwoInFlightAFailureAndARetry) {
    const std::string a = Delivered("Crate"), b = Delivered("Barrel"), c = Delivered("Sign"),
                      d = Delivered("Shed");
    // Makes b slower than the others, so that it is still in flight after a and c have finished.
    Local()->SetFrames(b, 4);
    auto* m = AddManager();
    Recorder rec(m);
    Frames(2);
    ASSERT_EQ(rec.ready, 1);

    std::vector<std::string> got;
    auto keep = [&got](std::shared_ptr<const DeliveredAsset> asset) { got.push_back(asset->key); };
    m->GetAddressable<DeliveredAsset>(a, keep, true);
    m->GetAddressable<DeliveredAsset>(b, keep, true);
    m->GetAddressable<DeliveredAsset>(c, keep, false);  // the extra-wood kind: never counted
    Frames(3);
    // Two counted loads are running but only one true has arrived: the event marks the change from
    // idle to busy, not each load.
    EXPECT_EQ(rec.loading, (std::vector<bool>{true}));
    EXPECT_EQ(m->OperationCount(), 1);  // the slow one
    Frames(4);
    // The false comes only when the last counted load ends. The end of a, with b still running,
    // raised nothing.
    EXPECT_EQ(rec.loading, (std::vector<bool>{true, false}));
    // This is the order of completion, not of request: b was asked for before c but needs more
    // frames.
    EXPECT_EQ(got, (std::vector<std::string>{a, c, b}));
    EXPECT_TRUE(m->IsIdle());

    // A counted load of a file that needs no download and fails every time is missing for good:
    // tried again, then given up with its count, logged, and no connection screen.
    Local()->SetFailure(d, "the shed fell over");
    m->GetAddressable<DeliveredAsset>(d, keep, true);
    Frames(3);
    // The count does not drop between attempts. If it did, the loading event would flicker with a
    // false and a true for each retry.
    EXPECT_EQ(m->OperationCount(), 1) << "held while it is tried again";
    Frames(10);
    // All the failed attempts together add just one more true and false to the first pair.
    EXPECT_EQ(rec.loading, (std::vector<bool>{true, false, true, false}));
    EXPECT_EQ(m->OperationCount(), 0);
    EXPECT_EQ(rec.errors, 0);
    EXPECT_FALSE(m->HasFailedLoads());
    EXPECT_EQ(m->QueuedCount(), 0u);
    // Still the three assets from before: the callback is not called for a load that is given up.
    EXPECT_EQ(got.size(), 3u);
    EXPECT_EQ(Local()->LoadedCount(d), 0);
    EXPECT_TRUE(logs.Contains("GetAddressable-address-AsyncOperationStatus.Failed"));
    EXPECT_TRUE(logs.Contains("the shed fell over"));
    EXPECT_TRUE(logs.Contains("'" + d + "' failed 3 times without a download; the map goes on without it"));
    EXPECT_TRUE(m->IsIdle());

    // Asked for again once it is there, it loads.
    Local()->ClearFailure(d);
    // Giving up leaves no mark on the address, so a new request starts afresh and delivers the
    // fourth asset.
    m->GetAddressable<DeliveredAsset>(d, keep, true);
    Frames(4);
    EXPECT_EQ(got.back(), d);
    EXPECT_EQ(got.size(), 4u);
    EXPECT_FALSE(m->HasFailedLoads());
    EXPECT_EQ(m->QueuedCount(), 0u);
    EXPECT_EQ(rec.loading.back(), false);
    EXPECT_EQ(m->OperationCount(), 0);
}

TEST_F(AddressableLoadTest, CachedContentLoadsWithoutAnyWebRequest) {
    auto* net = Network();
    Platform().connectivity().SetAddress("");  // no network at all
    const std::string a = Delivered("Crate");
    auto* m = AddManager();
    Recorder rec(m);
    Frames(2);
    int got = 0;
    m->GetAddressable<Prefab>(
        a, [&got](std::shared_ptr<const Prefab> p) { got += p != nullptr; }, true);
    Frames(3);
    EXPECT_EQ(got, 1);
    // The connectivity check would show up here as a requested URL. Nothing needs downloading, so
    // the load must not depend on a network answer.
    EXPECT_TRUE(net->urls().empty());
    EXPECT_EQ(rec.errors, 0);
}

TEST_F(AddressableLoadTest, RequestsBeforeReadinessWaitForIt) {
    const std::string a = Delivered("Crate");
    // Initialisation is spread over three frames, so the request below is certain to arrive before
    // the manager is ready.
    Local()->SetInitializeFrames(3);
    auto* m = AddManager();
    int got = 0;
    m->GetAddressable<DeliveredAsset>(
        a, [&got](auto) { ++got; }, true);
    EXPECT_EQ(m->QueuedCount(), 1u);
    // Eight frames cover the three of initialisation and the queued load after it. The callback
    // must run exactly once, and the queue must be empty afterwards.
    Frames(8);
    EXPECT_EQ(got, 1);
    EXPECT_EQ(m->QueuedCount(), 0u);
}

// Pins the exact strings, because they are lookup keys and one different character finds nothing.
// The map number and tier become folders, and logs add a Logs folder below the tier. The
// extra-wood form takes no tier: map 12 and number 4 give Map_12/Common/Logs/Log_4.
TEST_F(AddressableLoadTest, AddressesOfTreesLogsAndBuildings) {
    struct Case {
        std::string built, expected;
    };
    const Case cases[] = {
        {AddressableManager::TreeAddress(1, ResourceTier::COMMON, "Tree_2"),
         "Assets/Prefabs/Addressables/Trees/Map_1/Common/Tree_2.prefab"},
        {AddressableManager::TreeAddress(3, ResourceTier::RARE, "STree"),
         "Assets/Prefabs/Addressables/Trees/Map_3/Rare/STree.prefab"},
        {AddressableManager::LogAddress(2, ResourceTier::COMMON, "Log_1"),
         "Assets/Prefabs/Addressables/Trees/Map_2/Common/Logs/Log_1.prefab"},
        {AddressableManager::ExtraWoodLogAddress(12, 4),
         "Assets/Prefabs/Addressables/Trees/Map_12/Common/Logs/Log_4.prefab"},
        {AddressableManager::BuildingAddress(1, "House_3"),
         "Assets/Prefabs/Addressables/Buildings/Map_1/House_3.prefab"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.built, c.expected);
}

TEST_F(AddressableLoadTest, TheMapTableMapsEveryAddressInsideTheContent) {
    ASSERT_TRUE(Local()->LoadManifest("config/addresses"));
    // The table is read a second time as plain JSON, so that what Resolve returns can be compared
    // with the entry itself.
    auto raw = Resources::LoadJson("config/addresses");
    ASSERT_TRUE(raw);
    const Json& table = (*raw)["addresses"];
    // Without this an empty table would pass, since the loop below would check nothing.
    ASSERT_FALSE(table.empty());
    for (auto it = table.begin(); it != table.end(); ++it) {
        const std::string address = it.key();
        const std::string path = it.value().get<std::string>();
        EXPECT_TRUE(address.starts_with("Assets/Prefabs/Addressables/")) << address;
        EXPECT_TRUE(address.ends_with(".prefab")) << address;
        auto resolved = Local()->Resolve(address);
        ASSERT_TRUE(resolved) << address;
        EXPECT_TRUE(path.ends_with(".prefab")) << path;
        // The resolved path carries no extension, as in Prefabs/Trees/Common/Tree_1, so .prefab is
        // added before comparing it with the table's value.
        EXPECT_EQ(resolved->resourcePath + ".prefab", path);
        EXPECT_EQ(resolved->suffix, ".prefab.json");
    }
    // The addresses the game builds for map 1 are in it.
    auto tree = Local()->Resolve(AddressableManager::TreeAddress(1, ResourceTier::COMMON, "Tree_1"));
    ASSERT_TRUE(tree);
    EXPECT_EQ(tree->resourcePath, "Prefabs/Trees/Common/Tree_1");
    auto house = Local()->Resolve(AddressableManager::BuildingAddress(1, "House_1"));
    ASSERT_TRUE(house);
    EXPECT_EQ(house->resourcePath, "Prefabs/Buildings/House_1");
}

TEST_F(AddressableLoadTest, APathOutsideTheContentIsRefusedReportedAndNeverDelivered) {
    auto* m = AddManager();
    Recorder rec(m);
    Frames(2);
    int got = 0;
    m->GetAddressable<DeliveredAsset>(
        "Assets/../../../etc/passwd.prefab", [&got](auto) { ++got; }, true);
    Frames(10);
    EXPECT_EQ(got, 0);
    // The request is counted like any other and its count is released at the end, so a refused
    // address cannot leave the loading state on.
    EXPECT_EQ(rec.loading, (std::vector<bool>{true, false}));
    // Refused every time with no download involved: given up, not shown as a lost connection.
    EXPECT_EQ(rec.errors, 0);
    EXPECT_FALSE(m->HasFailedLoads());
    EXPECT_TRUE(logs.Contains("outside the content root"));
    EXPECT_TRUE(logs.Contains("the map goes on without it"));
}

TEST_F(AddressableLoadTest, AFailedInitialisationInitialisesAgainOnRetryBeforeAnnouncing) {
    Local()->SetInitializeFailure("catalogue unreachable");
    auto* m = AddManager();
    Recorder rec(m);
    Frames(3);
    // Initialised here means that the attempt has finished, whatever its result.
    // InitializationFailed tells failure from success, so a caller has to look at both.
    EXPECT_TRUE(m->AddressableHasInitialized());
    EXPECT_TRUE(m->InitializationFailed());
    EXPECT_EQ(rec.errors, 1);
    EXPECT_EQ(rec.ready, 0);
    EXPECT_TRUE(logs.Contains("AddressableInit-AsyncOperationStatus.Failed"));

    m->Init();  // still failing: initialises again, reports again, announces nothing
    Frames(3);
    EXPECT_EQ(rec.errors, 2);
    EXPECT_EQ(rec.ready, 0);
    // The line is logged once for each finished attempt, failed or not, so its count is the number
    // of attempts: two so far.
    EXPECT_EQ(logs.Count("LOADCONTROL:AddressableManager:HandleAddresssablesInitialized"), 2u);

    Local()->SetInitializeFailure("");
    m->Init();
    Frames(3);
    EXPECT_EQ(rec.ready, 1);
    EXPECT_FALSE(m->InitializationFailed());
    EXPECT_EQ(logs.Count("LOADCONTROL:AddressableManager:HandleAddresssablesInitialized"), 3u);

    m->Init();  // initialised: announces at once, no new initialisation
    // Checked before any frame runs, which proves that the announcement is made inside Init
    // itself.
    EXPECT_EQ(rec.ready, 2);
    Frames(3);
    EXPECT_EQ(logs.Count("LOADCONTROL:AddressableManager:HandleAddresssablesInitialized"), 3u);
}

TEST_F(AddressableLoadTest, LogLinesOfALoadByAddressInOrder) {
    const std::string a = Delivered("Crate");
    auto* m = AddManager();
    Frames(2);
    m->GetAddressable<DeliveredAsset>(
        a, [](auto) {}, true);
    Frames(3);
    const std::vector<std::string> expected = {
        "LOADCONTROL:AddressableManager:Awake-- ",
        "LOADCONTROL:AddressableManager:InitAddressables-- ",
        "LOADCONTROL:AddressableManager:HandleAddresssablesInitialized-- ",
        "AddressableInit-AsyncOperationStatus.Succeeded",
        "LOADCONTROL:AddressableManager:GetAddressable-- ",
        "LOADCONTROL:AddressableManager:GetAddressable:CheckInternetConnection:" + a + "-- ",
        "GetAddressable-address-AsyncOperationStatus.Succeeded",
        "LOADCONTROL:AddressableManager:GetAddressable:OnComplete:" + a + "-- ",
    };
    // Walks the log once and moves on only when a line starts with the next expected text. Other
    // lines may stand between, but a line out of order leaves next short of the full size, and the
    // message names the first one not found.
    size_t next = 0;
    for (const LogLine& line : logs.Lines())
        if (next < expected.size() && line.text.starts_with(expected[next])) ++next;
    EXPECT_EQ(next, expected.size()) << "missing: " << (next < expected.size() ? expected[next] : "");
}

// --- the connectivity check, only when something must be downloaded

namespace {
struct CheckCase {
    const char* name;
    WebResult result;
    long status;
    // How many polls pass before the scripted answer arrives. A huge value stands for a server
    // that does not answer in time.
    int polls;
    bool passes;
};
// Lets the test framework print a case by its name instead of dumping its bytes.
std::ostream& operator<<(std::ostream& o, const CheckCase& c) { return o << c.name; }

struct AddressableCheckTest : AddressableFixture, ::testing::WithParamInterface<CheckCase> {};
}  // namespace

TEST_P(AddressableCheckTest, OneRequestDecidesAndAFailedLoadIsMadeAgainOnRetry) {
    const CheckCase& c = GetParam();
    SizedDelivery* delivery = Sized();
    auto* net = Network();
    const std::string a = Delivered("Crate");
    // A size above zero marks the asset as needing a download, here 5 * 1048576 = 5242880 bytes,
    // and that is what brings in the connectivity check.
    delivery->sizes[a] = 5 * 1048576LL;
    net->Push(c.result, c.status, c.polls);
    auto* m = AddManager();
    // Shorter than the one-second step below, so that the case without an answer times out within
    // it.
    m->connectionTimeout = 0.5f;
    Recorder rec(m);
    Frames(2);
    int got = 0;
    m->GetAddressable<DeliveredAsset>(
        a, [&got](auto) { ++got; }, true);
    Step(1.0f);
    EXPECT_EQ(net->urls().size(), 1u);
    EXPECT_EQ(got, c.passes ? 1 : 0);
    EXPECT_EQ(rec.errors, c.passes ? 0 : 1);
    // Zero either way: a finished load has given its count back, and a stopped one never took it.
    EXPECT_EQ(m->OperationCount(), 0);
    if (c.passes) return;
    // The stopped request is kept in the queue with its callback, so the retry needs no new call
    // from the requester.
    EXPECT_EQ(m->QueuedCount(), 1u);
    EXPECT_TRUE(m->HasFailedLoads());
    EXPECT_TRUE(rec.loading.empty());  // never counted: the check stopped it

    net->Push(WebResult::Success, 200, 1);
    // Initialisation has already succeeded, so this Init serves as the retry: the queued load is
    // made again with a check of its own, the second URL.
    m->Init();
    Step(0.5f);
    EXPECT_EQ(got, 1);
    EXPECT_EQ(net->urls().size(), 2u);
    EXPECT_FALSE(m->HasFailedLoads());
    EXPECT_EQ(rec.loading, (std::vector<bool>{true, false}));
}

// The last case would succeed if it were waited for, with status 200 after a million polls, so
// only the timeout can fail it. The names become part of the test names and must be plain letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Results, AddressableCheckTest,
    ::testing::Values(CheckCase{"Success", WebResult::Success, 200, 2, true},
                      CheckCase{"ConnectionError", WebResult::ConnectionError, 0, 2, false},
                      CheckCase{"HttpError", WebResult::ProtocolError, 503, 2, false},
                      CheckCase{"BadData", WebResult::DataProcessingError, 200, 2, false},
                      CheckCase{"NoAnswer", WebResult::Success, 200, 1000000, false}),
    [](const auto& info) { return std::string(info.param.name); });
