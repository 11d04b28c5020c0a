// Holders of delivered content, the connection screen's retry and the background preload.
#include "AddressableFixture.h"
#include "engine/ui/Canvas.h"
#include "game/foundation/AddressableAssetHolder.h"
#include "game/foundation/AddressableGameObjectHolder.h"
#include "game/foundation/AddressablePreload.h"
#include "game/foundation/ConnectionUI.h"

using namespace engine;

namespace {

struct AddressableHolderTest : AddressableFixture {
    // Null until WithManager is called; the test of a missing manager leaves it so.
    AddressableManager* manager = nullptr;

    void WithManager() { manager = AddManager(); }
    template <typename H>
    H* Holder(const std::string& name, const std::string& address, bool manual = false) {
        auto* go = GameObject::Create(name);
        // Fields first, then wake: as a scene file would.
        go->SetActive(false);
        H* h = go->AddComponent<H>();
        // Holders load by reference unless told otherwise, so the address would be ignored without
        // this.
        h->_useReference = false;
        h->address = address;
        h->loadManually = manual;
        go->SetActive(true);
        return h;
    }
};

}  // namespace

TEST_F(AddressableHolderTest, AnAssetHolderLoadsOnceOnReadinessAndGivesItBackWhenDestroyed) {
    const std::string a = Delivered("Crate");
    WithManager();
    auto* h = Holder<AddressableAssetHolder>("Forest", a);
    int raised = 0;
    auto sub = h->OnAssetLoaded.Subscribe([&raised](std::shared_ptr<const DeliveredAsset>) { ++raised; });
    // A few frames cover the manager's start, its announcement and the load that the announcement
    // triggers.
    Frames(4);
    ASSERT_TRUE(h->CurrentAsset());
    EXPECT_EQ(h->CurrentAsset()->key, a);
    EXPECT_TRUE(h->isAssetLoaded);
    EXPECT_TRUE(h->AddressableInitialized());
    EXPECT_EQ(raised, 1);
    EXPECT_EQ(Local()->LoadedCount(a), 1);
    EXPECT_TRUE(logs.Contains("LOADCONTROL:AddressableAssetHolder:HandleAssetLoaded:" + a + "-- "));

    // A later announcement (a retry elsewhere) asks nothing of a holder that has its asset.
    manager->Init();
    Frames(4);
    EXPECT_EQ(raised, 1);
    // The single log line shows that the second Init caused no new request, which the unchanged
    // event count alone would not prove.
    EXPECT_EQ(logs.Count("LOADCONTROL:AddressableManager:GetAddressable-- "), 1u);

    Destroy(h->gameObject());
    Frames(1);
    // The holder owns one load of the asset; a count above 0 here would mean that destroying it
    // left the asset held.
    EXPECT_EQ(Local()->LoadedCount(a), 0);
}

TEST_F(AddressableHolderTest, AManualHolderHearsReadinessButLoadsOnlyWhenAsked) {
    Delivered("Skin");
    WithManager();
    // Built by hand because the Holder helper switches to loading by address, and this case needs
    // the reference path.
    auto* go = GameObject::Create("SkinGenerator");
    go->SetActive(false);
    auto* h = go->AddComponent<AddressableAssetHolder>();
    h->assetReference.path = "Tests/Delivered/Skin";  // by reference, the default
    h->loadManually = true;
    go->SetActive(true);
    Frames(4);
    EXPECT_TRUE(h->AddressableInitialized());
    // The shared base logs that it heard the announcement, while the derived holder's line, which
    // goes with automatic loading, must be absent.
    EXPECT_TRUE(logs.Contains("LOADCONTROL:AddressableHolder:HandleAddressablesInitialized-- "));
    EXPECT_FALSE(logs.Contains("LOADCONTROL:AddressableAssetHolder:HandleAddressablesInitialized"));
    EXPECT_FALSE(h->CurrentAsset());

    h->LoadAsset<Prefab>();
    Frames(3);
    ASSERT_TRUE(h->CurrentAsset());
    EXPECT_TRUE(h->CurrentAsset()->prefab);
    EXPECT_TRUE(logs.Contains("GetAddressable-assetReference-AsyncOperationStatus.Succeeded"));
}

TEST_F(AddressableHolderTest, AnObjectHolderGetsOneInstanceAndReleasesItWithItself) {
    const std::string a = Delivered("Statue");
    WithManager();
    auto* h = Holder<AddressableGameObjectHolder>("SpawnPoint", a);
    GameObject* seen = nullptr;
    auto sub = h->OnGameObjectInstantiated.Subscribe([&seen](GameObject* go) { seen = go; });
    Frames(4);
    ASSERT_TRUE(seen);
    EXPECT_EQ(h->CurrentObject(), seen);
    EXPECT_EQ(seen->name(), "Statue");
    EXPECT_EQ(seen->transform()->parent(), nullptr);
    EXPECT_EQ(Local()->InstanceCount(), 1u);
    EXPECT_TRUE(logs.Contains("InstantiateAddressable-address-AsyncOperationStatus.Succeeded"));
    EXPECT_TRUE(
        logs.Contains("LOADCONTROL:AddressableGameObjectHolder:HandleGameObjectInstantiated:Statue-- "));

    // The Ref turns false once its object is destroyed, which the raw pointer cannot show.
    Ref<GameObject> instance(seen);
    Destroy(h->gameObject());
    Frames(2);
    EXPECT_FALSE(instance);
    EXPECT_EQ(Local()->InstanceCount(), 0u);

    // Unloading the scene with a holder and its instance alive releases cleanly too.
    auto* again = Holder<AddressableGameObjectHolder>("SpawnPoint2", a);
    Frames(4);
    EXPECT_FALSE(again->CurrentObject());  // came after the announcement: hears nothing
    // The announcement is not repeated for latecomers, so this holder has to be asked explicitly.
    again->InstantiateGameObject();
    Frames(4);
    ASSERT_TRUE(again->CurrentObject());
    // The scene change destroys holder and instance together, in an order the test does not
    // control; the instance count must still return to 0.
    ASSERT_TRUE(engine->LoadScene("Map"));
    Frames(2);
    EXPECT_EQ(Local()->InstanceCount(), 0u);
}

TEST_F(AddressableHolderTest, AFailedCheckShowsTheScreenAndTheRetryAsksAgainHalfASecondLater) {
    SizedDelivery* delivery = Sized();
    auto* net = Network();
    const std::string a = Delivered("House");
    // A size above zero makes the content count as a download, which sends the load through the
    // connectivity check.
    delivery->sizes[a] = 3 * 1048576LL;
    // Answers are used in order: the first check fails and the retry's check succeeds.
    net->Push(WebResult::ConnectionError, 0, 1);
    net->Push(WebResult::Success, 200, 1);
    WithManager();
    auto* screen = GameObject::Create("Connection");
    screen->AddComponent<Canvas>();
    auto* viewer = screen->AddComponent<UIViewer>();
    auto* connection = screen->AddComponent<ConnectionUI>();
    auto* h = Holder<AddressableAssetHolder>("Building", a);
    Frames(6);
    EXPECT_TRUE(viewer->IsShow());
    EXPECT_FALSE(h->CurrentAsset());

    connection->Retry();
    EXPECT_FALSE(viewer->IsShow());
    // 0.4 s is 24 frames, short of the half-second delay, so there is still one request. The next
    // 0.2 s brings it to 36 frames, or 0.6 s, and the second request goes out.
    Step(0.4f);
    EXPECT_EQ(net->urls().size(), 1u);
    Step(0.2f);
    Frames(4);
    EXPECT_EQ(net->urls().size(), 2u);
    ASSERT_TRUE(h->CurrentAsset());
    EXPECT_FALSE(viewer->IsShow());
    EXPECT_FALSE(manager->HasFailedLoads());
}

TEST_F(AddressableHolderTest, TheConnectionScreenWithoutAManagerNeverShows) {
    auto* screen = GameObject::Create("Connection");
    screen->AddComponent<Canvas>();
    auto* viewer = screen->AddComponent<UIViewer>();
    screen->AddComponent<ConnectionUI>();
    // 60 frames with nobody to report a failure: the screen has to cope with the missing manager
    // and stay hidden.
    Step(1);
    EXPECT_FALSE(viewer->IsShow());
}

TEST_F(AddressableHolderTest, ThePreloadRecordsAFailureForTheMapScreenMark) {
    // The error record is kept for the whole process, so a failure noted by an earlier test would
    // satisfy the check below.
    AddressablePreloadLogger::ResetProcessState();
    auto* net = Network();
    net->Push(WebResult::Success, 200, 1);
    Delivered("Crate");
    Delivered("Barrel");
    // The failure is keyed by the path form used in the references, without prefix or suffix.
    Local()->SetFailure("Tests/Delivered/Barrel", "gone");
    auto* go = GameObject::Create("Preload");
    go->SetActive(false);
    auto* preload = go->AddComponent<AddressablePreload>();
    // The object is inactive here, so the list is complete before the preload wakes and starts on
    // it.
    preload->assetReference = {{"Tests/Delivered/Crate"}, {"Tests/Delivered/Barrel"}};
    go->SetActive(true);
    Frames(5);
    EXPECT_TRUE(logs.Contains("Downloading assets!!"));
    // One failing entry must not stop the others: the crate is loaded although the barrel fails.
    EXPECT_EQ(Local()->LoadedCount("Tests/Delivered/Crate"), 1);
    EXPECT_TRUE(AddressablePreloadLogger::IsThereError());

    auto* mapScreen = GameObject::Create("MapScreen");
    auto* mark = GameObject::Create("ErrorMark", mapScreen->transform());
    mark->SetActive(false);
    auto* indicator = mapScreen->AddComponent<AddressableErrorIndicatorController>();
    indicator->_errorImage = mark;
    indicator->CheckError();
    EXPECT_TRUE(mark->activeSelf());
    // 0.9 s is 54 frames and the mark still shows; 0.2 s more makes 1.1 s, and it has hidden
    // itself.
    Step(0.9f);
    EXPECT_TRUE(mark->activeSelf());
    Step(0.2f);
    EXPECT_FALSE(mark->activeSelf());
    AddressablePreloadLogger::ResetProcessState();
    indicator->CheckError();
    EXPECT_FALSE(mark->activeSelf());
}
