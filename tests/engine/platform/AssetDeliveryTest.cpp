/*
 * Exercises local asset delivery, which turns an address into an operation that finishes on a
 * later frame, as a loaded asset, a live instance or an error. Tests write small content files,
 * start operations, step frames and then read the result. Frames must run before results are read,
 * as nothing is delivered inside the call. Loaded assets and instances are counted until they are
 * released, and a table can map short addresses to resource paths.
 */
#include <gtest/gtest.h>

#include "PlatformTestUtil.h"
#include "engine/core/Serialization.h"

using namespace engine;

// Counts wake-ups of delivered objects.
struct DeliveredTree : Component {
    static constexpr const char* kTypeName = "DeliveredTree";
    // Kept in a function-local static, so the count lives as long as the process and must be reset
    // for each test.
    static int& awakes() {
        static int n = 0;
        return n;
    }
    void Awake() override { ++awakes(); }
};
TY_REGISTER(DeliveredTree);

namespace {

// The root alone carries the counting component, so one delivered pine adds exactly one wake-up.
const char* kTree =
    R"({"name": "Pine", "components": [{"type": "DeliveredTree"}], "children": [{"name": "Trunk"}]})";
const std::string kTreeAddress = "Assets/Prefabs/Delivered/Trees/Map_1/Common/Pine.prefab";

class AssetDeliveryTest : public test::PlatformFixture {
protected:
    AssetDeliveryTest() {
        DeliveredTree::awakes() = 0;
        AddContent("Prefabs/Delivered/Trees/Map_1/Common/Pine.prefab.json", kTree);
    }
    LocalAssetDelivery& assets() { return *platform().localAssets(); }
};

TEST_F(AssetDeliveryTest, ALoadClimbsThroughItsFramesAndDeliversThePrefab) {
    // Four frames give progress in quarters: 1/4, 2/4, 3/4 and 4/4.
    assets().SetFrames(kTreeAddress, 4);
    auto op = assets().LoadAsset(kTreeAddress);
    int completions = 0;
    auto sub = op->completed.Subscribe([&](AsyncOperation&) { ++completions; });
    std::vector<float> progress;
    while (!op->isDone()) {
        EXPECT_EQ(op->status(), AssetStatus::None);
        Frames(1);
        progress.push_back(op->progress());
    }
    EXPECT_EQ(progress, (std::vector<float>{0.25f, 0.5f, 0.75f, 1.0f}));
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(op->status(), AssetStatus::Succeeded);
    ASSERT_TRUE(op->asset());
    ASSERT_TRUE(op->asset()->prefab);
    EXPECT_EQ(op->asset()->prefab->root["name"], "Pine");
    EXPECT_EQ(op->asset()->resourcePath, "Prefabs/Delivered/Trees/Map_1/Common/Pine");
    EXPECT_EQ(op->totalBytes(), 0);
    EXPECT_EQ(assets().LoadedCount(kTreeAddress), 1);
    // The count goes from 1 to 0 here; releasing the same operation again is met with a warning.
    assets().Release(op);
    EXPECT_EQ(assets().LoadedCount(kTreeAddress), 0);
    LogCapture log;
    assets().Release(op);
    EXPECT_TRUE(log.Contains("released twice", LogLevel::Warning));
}

TEST_F(AssetDeliveryTest, AnInjectedFailureFailsThatAddressOnly) {
    const std::string other = "Assets/Prefabs/Delivered/Trees/Map_1/Common/Birch.prefab";
    AddContent("Prefabs/Delivered/Trees/Map_1/Common/Birch.prefab.json", R"({"name": "Birch"})");
    assets().SetFailure(kTreeAddress, "simulated network loss");
    LogCapture log;
    auto bad = assets().LoadAsset(kTreeAddress);
    auto good = assets().LoadAsset(other);
    Frames(1);
    EXPECT_TRUE(bad->failed());
    EXPECT_EQ(bad->status(), AssetStatus::Failed);
    EXPECT_EQ(bad->error(), "simulated network loss");
    EXPECT_FALSE(bad->asset());
    EXPECT_EQ(good->status(), AssetStatus::Succeeded);
    EXPECT_TRUE(log.Contains("simulated network loss", LogLevel::Warning));
    // Recovery is checked with a new load; the earlier operation has already finished as failed.
    assets().ClearFailure(kTreeAddress);
    auto again = assets().LoadAsset(kTreeAddress);
    Frames(1);
    EXPECT_EQ(again->status(), AssetStatus::Succeeded);
}

TEST_F(AssetDeliveryTest, AddressesLeavingTheContentRootAreRefused) {
    // A real file just outside the root, so a refusal cannot be confused with a missing file.
    test::WriteFile(content().parent_path() / "secret.prefab.json", R"({"name": "Secret"})");
    Resources::Rescan();
    // The first .. cancels Prefabs and the second climbs above the root, so the mapped path is
    // checked as well as the address itself.
    assets().SetManifest({{"Tree/Sneaky", "Prefabs/../../secret.prefab"}});
    const std::string refused[] = {
        "../secret.prefab", "Assets/Prefabs/../../../secret.prefab", "/etc/hostname",
        "Tree/Sneaky",  // through the address table
    };
    for (const auto& address : refused) {
        SCOPED_TRACE(address);
        LogCapture log;
        auto op = assets().LoadAsset(address);
        auto inst = assets().Instantiate(address);
        Frames(1);
        EXPECT_TRUE(op->failed());
        EXPECT_TRUE(inst->failed());
        EXPECT_EQ(inst->instance(), nullptr);
        EXPECT_TRUE(log.Contains("resolves outside the content root; refused", LogLevel::Error));
    }
    LogCapture log;
    // References take a path without the Assets prefix or file suffix and go through the same
    // check, with their own wording in the log.
    auto ref = assets().LoadAsset(AssetReference{"../secret"});
    Frames(1);
    EXPECT_TRUE(ref->failed());
    EXPECT_TRUE(
        log.Contains("reference '../secret' resolves outside the content root; refused", LogLevel::Error));
    EXPECT_EQ(DeliveredTree::awakes(), 0);
}

TEST_F(AssetDeliveryTest, InstancesWakeOnArrivalAndReleaseDestroysThem) {
    AddContent("Prefabs/Buildings/House.prefab.json", R"({"name": "House"})");
    assets().SetManifest({{"Buildings/Map_1/House_A", "Prefabs/Buildings/House"}});
    auto* spawn = GameObject::Create("Spawn");
    // Three routes to an instance: a full address, a lower-case resource reference with a parent,
    // and a table entry.
    auto byAddress = assets().Instantiate(kTreeAddress);
    auto byReference =
        assets().Instantiate(AssetReference{"prefabs/delivered/trees/map_1/common/pine"}, spawn->transform());
    auto mapped = assets().Instantiate("Buildings/Map_1/House_A");
    EXPECT_EQ(DeliveredTree::awakes(), 0);  // never inside the call
    Frames(1);
    ASSERT_NE(byAddress->instance(), nullptr);
    ASSERT_NE(byReference->instance(), nullptr);
    ASSERT_NE(mapped->instance(), nullptr);
    // Both pines count one each; the house has no counting component.
    EXPECT_EQ(DeliveredTree::awakes(), 2);
    EXPECT_EQ(byAddress->instance()->transform()->parent(), nullptr);
    EXPECT_EQ(byReference->instance()->transform()->parent(), spawn->transform());
    EXPECT_EQ(mapped->instance()->name(), "House");
    EXPECT_EQ(assets().InstanceCount(), 3u);

    // An instance can be given back by the object or through its operation. Of the three, the one
    // made by reference remains.
    EXPECT_TRUE(assets().ReleaseInstance(byAddress->instance()));
    assets().Release(mapped);
    LogCapture log;
    // Created directly and not through delivery, so it is refused.
    EXPECT_FALSE(assets().ReleaseInstance(spawn));
    EXPECT_TRUE(log.Contains("was not made by asset delivery", LogLevel::Warning));
    Frames(1);
    EXPECT_EQ(byAddress->instance(), nullptr);
    EXPECT_EQ(mapped->instance(), nullptr);
    EXPECT_EQ(assets().InstanceCount(), 1u);
}

TEST_F(AssetDeliveryTest, InitialiseAndDownloadSizeAnswerOnLaterFramesAndFailuresCanBeInjected) {
    // Initialisation is set to two frames while the size query takes one, so after the first frame
    // just the query is done.
    assets().SetInitializeFrames(2);
    auto init = assets().Initialize();
    auto size = assets().GetDownloadSize(kTreeAddress);
    EXPECT_FALSE(init->isDone());
    EXPECT_FALSE(size->isDone());
    Frames(1);
    EXPECT_TRUE(size->isDone());
    EXPECT_EQ(size->size, 0);
    EXPECT_FALSE(init->isDone());
    Frames(1);
    EXPECT_TRUE(init->isDone());
    EXPECT_FALSE(init->failed());
    EXPECT_TRUE(assets().IsInitialized());

    assets().SetInitializeFailure("catalogue unreadable");
    auto second = assets().Initialize();
    Frames(2);
    EXPECT_TRUE(second->failed());
    EXPECT_EQ(second->error(), "catalogue unreadable");
}

TEST_F(AssetDeliveryTest, MissingContentAndNonPrefabsFailToInstantiateButFilesLoad) {
    AddContent("sounds/Chop.wav", test::SilentWav(1000, 10));
    LogCapture log;
    auto missing = assets().LoadAsset("Assets/Prefabs/Nowhere.prefab");
    auto sound = assets().LoadAsset("Assets/sounds/Chop.wav");
    // The sound loads as a plain file but holds no object template, so it cannot be instantiated.
    auto notAnObject = assets().Instantiate("Assets/sounds/Chop.wav");
    auto empty = assets().LoadAsset("");
    Frames(1);
    EXPECT_EQ(empty->error(), "empty address");
    EXPECT_TRUE(missing->failed());
    EXPECT_NE(missing->error().find("no object template"), std::string::npos);
    ASSERT_EQ(sound->status(), AssetStatus::Succeeded) << sound->error();
    EXPECT_EQ(sound->asset()->file.filename(), "Chop.wav");
    EXPECT_FALSE(sound->asset()->prefab);
    EXPECT_TRUE(notAnObject->failed());
}

TEST_F(AssetDeliveryTest, TheAddressTableIsReadFromContent) {
    // The second entry maps to a number. It is logged, yet the table still loads and its good
    // entry stays usable.
    AddContent("config/addresses.json",
               R"({"addresses": {"Trees/Pine": "Prefabs/Delivered/Trees/Map_1/Common/Pine", "Bad": 3}})");
    LogCapture log;
    ASSERT_TRUE(assets().LoadManifest("config/addresses"));
    EXPECT_TRUE(log.Contains("'Bad' should name a resource path", LogLevel::Error));
    auto op = assets().LoadAsset("trees/pine");  // addresses match regardless of case
    Frames(1);
    EXPECT_EQ(op->status(), AssetStatus::Succeeded);
}

}  // namespace
