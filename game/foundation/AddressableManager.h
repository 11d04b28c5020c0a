#pragma once
// The map's layer over asset delivery: initialises the service, loads assets and instances by
// address or reference after a download-size and connectivity check, counts the loads that
// hold the map card, feeds download progress to the transition screen and reports readiness,
// loading state and errors. Failed loads are reported and made again on the next retry.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/platform/AssetDelivery.h"
#include "engine/platform/HttpTransport.h"
#include "game/foundation/Singleton.h"
#include "game/world/items/ResourceStats.h"

class AddressableHolder;

// What a running download reports to the transition screen.
struct DownloadStatus {
    long long TotalBytes = 0;
    long long DownloadedBytes = 0;
    float Percent = 0;  // 0..1
};

// How a delivered asset is handed to a caller asking for T: the whole asset, or its object template.
template <typename T>
struct DeliveredAs;
template <>
struct DeliveredAs<engine::DeliveredAsset> {
    static std::shared_ptr<const engine::DeliveredAsset> From(
        const std::shared_ptr<const engine::DeliveredAsset>& a) {
        return a;
    }
};
template <>
struct DeliveredAs<engine::Prefab> {
    static std::shared_ptr<const engine::Prefab> From(
        const std::shared_ptr<const engine::DeliveredAsset>& a) {
        return a ? a->prefab : nullptr;
    }
};

class AddressableManager : public Singleton<AddressableManager> {
public:
    template <typename T>
    using AssetCallback = std::function<void(std::shared_ptr<const T>)>;
    using GameObjectCallback = std::function<void(engine::GameObject*)>;
    using OperationCallback = std::function<void(const std::shared_ptr<engine::AssetOperation>&)>;

    engine::Event<> OnError;
    engine::Event<> OnAddressablesInitialized;
    engine::Event<bool> OnAddressableLoading;

    // Real seconds the connectivity check may take before it counts as a connection error.
    float connectionTimeout = 10;
    // Loads of a file that needs no download, before it counts as missing for good.
    static constexpr int kLoadAttempts = 3;
    // Address table read into local delivery when the manager wakes (none when empty).
    std::string addressTable;

    static void Describe(engine::TypeBuilder<AddressableManager>& t) {
        t.Field("connectionTimeout", &AddressableManager::connectionTimeout);
        t.Field("addressTable", &AddressableManager::addressTable);
        t.Method("Init", &AddressableManager::Init);
    }

    // --- addresses the game builds
    static std::string TreeAddress(int mapIndex, ResourceTier tier, const std::string& treeName);
    static std::string LogAddress(int mapIndex, ResourceTier tier, const std::string& logName);
    static std::string ExtraWoodLogAddress(int mapIndex, int visualLevel);
    static std::string BuildingAddress(int mapIndex, const std::string& buildingId);

    int OperationCount() const { return _operationCount; }
    // Stored; crossing between 0 and above raises OnAddressableLoading. A negative value is
    // refused (logged) as 0.
    void SetOperationCount(int value);
    bool AddressableHasInitialized() const { return addressableHasInitialized_; }
    // The last initialisation failed and no retry has succeeded since.
    bool InitializationFailed() const { return initFailed_; }
    // Counted loads that failed since the last announcement of readiness: the map waits for a retry.
    bool HasFailedLoads() const { return failedCounted_ > 0; }
    // Requests waiting for readiness or a retry.
    size_t QueuedCount() const { return queued_.size(); }
    // Ready, nothing checking, loading, queued or failed.
    bool IsIdle() const;

    // Runs the initialisation step again (the connection screen's retry).
    void Init();

    template <typename T = engine::DeliveredAsset>
    void GetAddressable(const std::string& address, AssetCallback<T> OnComplete, bool showLoadingScreeen) {
        Request r = MakeRequest(false, false, address, showLoadingScreeen, true);
        r.onDone = Deliver<T>(std::move(OnComplete), address);
        StartRequest(std::move(r));
    }
    template <typename T = engine::DeliveredAsset>
    void GetAddressable(const engine::AssetReference& assetReference, AssetCallback<T> OnComplete) {
        Request r = MakeRequest(false, true, assetReference.path, true, true);
        r.onDone = Deliver<T>(std::move(OnComplete), assetReference.path);
        StartRequest(std::move(r));
    }
    void InstantiateAddressable(const std::string& address, GameObjectCallback OnGameObjectInstantiated);
    void InstantiateAddressable(const engine::AssetReference& assetReference,
                                GameObjectCallback OnGameObjectInstantiated);

    // Gives a loaded asset back to the service; works after the manager is gone. False (logged)
    // for an asset not loaded through a manager or already released.
    static bool Release(const std::shared_ptr<const engine::DeliveredAsset>& asset);

    // --- inner steps
    engine::Routine InitAddressables();
    void HandleAddresssablesInitialized(const std::shared_ptr<engine::AsyncOperation>& operation);
    // Download size, then (when something must be downloaded) the connectivity check.
    engine::Routine CheckInternetConnection(std::string key, bool byReference,
                                            std::function<void()> OnConnection,
                                            std::function<void()> OnFailed = {});
    // The web request alone, with its own time-out. Raises OnError when it fails.
    engine::Routine CheckInternetConnection(std::function<void()> OnConnection,
                                            std::function<void()> OnFailed = {});
    engine::Routine GetDownloadSize(std::string key, std::function<void(long long)> OnComplete);
    engine::Routine GetDownloadSize(std::shared_ptr<engine::DownloadSizeOperation> operation,
                                    std::function<void(long long)> OnComplete);
    engine::Routine GetProgress(std::shared_ptr<engine::AssetOperation> operation,
                                std::function<void(float)> OnProgressUpdated);

    void Awake() override;

private:
    friend class AddressableHolder;

    struct Request {
        bool instantiate = false;
        bool byReference = false;
        std::string key;
        bool counted = true;
        bool retry = true;  // made again by the manager on the next readiness after a failure
        OperationCallback onDone;
    };

    static Request MakeRequest(bool instantiate, bool byReference, std::string key, bool counted,
                               bool retry) {
        Request r;
        r.instantiate = instantiate;
        r.byReference = byReference;
        r.key = std::move(key);
        r.counted = counted;
        r.retry = retry;
        return r;
    }
    template <typename T>
    static OperationCallback Deliver(AssetCallback<T> cb, std::string key) {
        return [cb = std::move(cb), key = std::move(key)](const std::shared_ptr<engine::AssetOperation>& op) {
            auto value = DeliveredAs<T>::From(op ? op->asset() : nullptr);
            if (!value) {
                engine::Log::Error("AddressableManager: '{}' is not a {}; nothing delivered", key,
                                   engine::DemangledName(typeid(T)));
                return;
            }
            if (cb) cb(value);
        };
    }

    bool Ready() const { return addressableHasInitialized_ && !initFailed_ && !initializing_; }
    void StartRequest(Request r);
    engine::Routine Process(Request r);
    void Remember(const Request& r);
    void Announce();
    static void LogControl(const std::string& what);
    static void LogFailure(const engine::AsyncOperation& op, const std::string& key);

    int _operationCount = 0;
    bool addressableHasInitialized_ = false;
    bool initFailed_ = false;
    bool initializing_ = false;
    int checking_ = 0;  // requests in their size or connectivity step
    int inFlight_ = 0;  // loads the service is working on, counted or not
    int failedCounted_ = 0;
    std::vector<Request> queued_;
};
