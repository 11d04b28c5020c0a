/*
 * Runs asset requests as frame-by-frame routines on top of the platform's asset service. A request
 * passes from StartRequest to Process, which asks for the download size, checks the connection if
 * there is something to fetch, loads with retries and then calls onDone. Requests that come before
 * the service is ready, or that fail and may be retried, wait in queued_ until Announce sends them
 * out again. The counters for checking, loading and failed requests are shared by all running
 * routines and must be balanced on every exit.
 */
#include "game/foundation/AddressableManager.h"

#include <fmt/format.h>

#include "engine/platform/Platform.h"
#include "engine/ui/Selectable.h"
#include "game/foundation/Extensions.h"
#include "game/foundation/TransitionUI.h"

TY_REGISTER(AddressableManager);

namespace {

// Successful loads not yet given back, kept per engine so holders can release after the
// manager has gone (scene unload order is not ours to choose).
struct DeliveredLoads {
    explicit DeliveredLoads(engine::Engine&) {}
    std::vector<std::shared_ptr<engine::AssetOperation>> ops;
};

std::string TierWord(ResourceTier tier) { return Extensions::ConvertToProperCase(engine::EnumName(tier)); }

const char* StatusName(engine::AssetStatus s) {
    switch (s) {
        case engine::AssetStatus::Succeeded:
            return "Succeeded";
        case engine::AssetStatus::Failed:
            return "Failed";
        default:
            return "None";
    }
}

void ShowDownloadBar() {
    if (TransitionUI* t = TransitionUI::Instance())
        if (engine::Slider* bar = t->DownloadBar()) bar->gameObject()->SetActive(true);
}

// The download status of every load, counted or not, goes to the map card.
void ReportProgress(const engine::AssetOperation& op) {
    if (TransitionUI* t = TransitionUI::Instance())
        t->SetDownloadContent(DownloadStatus{op.totalBytes(), op.downloadedBytes(), op.progress()});
}

}  // namespace

// --- addresses

std::string AddressableManager::TreeAddress(int mapIndex, ResourceTier tier, const std::string& treeName) {
    return fmt::format("Assets/Prefabs/Addressables/Trees/Map_{}/{}/{}.prefab", mapIndex, TierWord(tier),
                       treeName);
}

std::string AddressableManager::LogAddress(int mapIndex, ResourceTier tier, const std::string& logName) {
    return fmt::format("Assets/Prefabs/Addressables/Trees/Map_{}/{}/Logs/{}.prefab", mapIndex, TierWord(tier),
                       logName);
}

// The tier folder is fixed to Common here: map 3 with visual level 2 gives
// ".../Trees/Map_3/Common/Logs/Log_2.prefab".
std::string AddressableManager::ExtraWoodLogAddress(int mapIndex, int visualLevel) {
    return fmt::format("Assets/Prefabs/Addressables/Trees/Map_{}/Common/Logs/Log_{}.prefab", mapIndex,
                       visualLevel);
}

std::string AddressableManager::BuildingAddress(int mapIndex, const std::string& buildingId) {
    return fmt::format("Assets/Prefabs/Addressables/Buildings/Map_{}/{}.prefab", mapIndex, buildingId);
}

// --- state

void AddressableManager::SetOperationCount(int value) {
    if (value < 0) {
        engine::Log::Error("AddressableManager: loading count would drop to {}; kept at 0", value);
        value = 0;
    }
    if (value == _operationCount) return;
    // Steps 0, 1, 2, 1, 0 raise the event twice: true at the first 1 and false at the final 0. The
    // new count is stored before the event, so listeners read the current value.
    const bool was = _operationCount > 0;
    _operationCount = value;
    // Announced when a burst starts and when its last load ends, not for every step between.
    if ((value > 0) != was) OnAddressableLoading.Raise(value > 0);
}

// The operation count alone is not enough: it skips uncounted loads, which inFlight_ covers, and
// it rises only after the size and connection steps, which checking_ covers.
bool AddressableManager::IsIdle() const {
    return Ready() && checking_ == 0 && inFlight_ == 0 && _operationCount == 0 && queued_.empty() &&
           failedCounted_ == 0;
}

void AddressableManager::LogControl(const std::string& what) {
    engine::Log::Info("LOADCONTROL:{}-- {}", what, engine::Time::time());
}

void AddressableManager::LogFailure(const engine::AsyncOperation& op, const std::string& key) {
    // Message, inner error, data, stack trace: what the service knows about the failure.
    engine::Log::Error("{}\n{}\n{}\n{}", op.error(), "", "Key: " + key, "");
}

// --- initialisation

void AddressableManager::Awake() {
    LogControl("AddressableManager:Awake");
    // The table is read before the routine starts, so local delivery has its addresses when
    // initialisation begins. Without a local delivery the table is ignored.
    if (!addressTable.empty()) {
        if (engine::LocalAssetDelivery* local = engine::Platform().localAssets())
            local->LoadManifest(addressTable);
    }
    StartRoutine(InitAddressables());
}

// On a healthy service this does not initialise again; it only announces readiness, which sends
// the queued requests out once more.
void AddressableManager::Init() { StartRoutine(InitAddressables()); }

engine::Routine AddressableManager::InitAddressables() {
    LogControl("AddressableManager:InitAddressables");
    if (addressableHasInitialized_ && !initFailed_) {
        Announce();
        co_return;
    }
    // One initialisation at a time: the running one announces for every caller.
    if (initializing_) co_return;
    // Set before the first wait. It also makes Ready() false, so requests that arrive during
    // initialisation are queued.
    initializing_ = true;
    auto operation = engine::Platform().assets().Initialize();
    if (!operation) {
        engine::Log::Error("AddressableManager: the delivery service gave no initialisation");
        initializing_ = false;
        // Initialised and failed are both set: the attempt is over, but Ready() stays false and
        // the next Init tries again.
        addressableHasInitialized_ = true;
        initFailed_ = true;
        OnError.Raise();
        co_return;
    }
    while (!operation->isDone()) {
        engine::Log::Debug("{}", operation->progress());
        co_await engine::NextFrame{};
    }
    HandleAddresssablesInitialized(operation);
}

void AddressableManager::HandleAddresssablesInitialized(
    const std::shared_ptr<engine::AsyncOperation>& operation) {
    LogControl("AddressableManager:HandleAddresssablesInitialized");
    // Cleared before Announce, because Process checks Ready() and would put each replayed request
    // back in the queue while this was still set.
    initializing_ = false;
    addressableHasInitialized_ = true;
    if (!operation || operation->failed()) {
        // Remembered, so the next Init initialises again instead of announcing a broken service.
        initFailed_ = true;
        engine::Log::Error("AddressableInit-AsyncOperationStatus.Failed");
        if (operation) LogFailure(*operation, "initialisation");
        OnError.Raise();
        return;
    }
    initFailed_ = false;
    engine::Log::Info("AddressableInit-AsyncOperationStatus.{}", operation->isDone() ? "Succeeded" : "None");
    Announce();
}

void AddressableManager::Announce() {
    // Holders without a result ask again on this announcement; queued requests go out after it.
    failedCounted_ = 0;
    OnAddressablesInitialized.Raise();
    // The list is moved out before the replay: a request that is queued again during the loop goes
    // into the emptied queued_ and does not disturb the vector being walked. The clear is needed
    // because a moved-from vector has no guaranteed content.
    auto queued = std::move(queued_);
    queued_.clear();
    for (auto& r : queued) StartRequest(std::move(r));
}

// --- loads

void AddressableManager::InstantiateAddressable(const std::string& address,
                                                GameObjectCallback OnGameObjectInstantiated) {
    // Counted and retried: it holds the loading state while it runs, and after a failed check or
    // download the manager keeps it for the next announcement.
    Request r = MakeRequest(true, false, address, true, true);
    r.onDone = [cb = std::move(OnGameObjectInstantiated)](const std::shared_ptr<engine::AssetOperation>& op) {
        // The caller hears nothing when no instance was made, so the callback can rely on a
        // non-null object.
        if (engine::GameObject* go = op ? op->instance() : nullptr; go && cb) cb(go);
    };
    StartRequest(std::move(r));
}

void AddressableManager::InstantiateAddressable(const engine::AssetReference& assetReference,
                                                GameObjectCallback OnGameObjectInstantiated) {
    Request r = MakeRequest(true, true, assetReference.path, true, true);
    r.onDone = [cb = std::move(OnGameObjectInstantiated)](const std::shared_ptr<engine::AssetOperation>& op) {
        if (engine::GameObject* go = op ? op->instance() : nullptr; go && cb) cb(go);
    };
    StartRequest(std::move(r));
}

void AddressableManager::StartRequest(Request r) {
    if (!isActiveAndEnabled()) {
        // Routines don't run on an inactive manager: keep it for the next announcement.
        engine::Log::Warning("AddressableManager: inactive; '{}' waits for the next retry", r.key);
        queued_.push_back(std::move(r));
        return;
    }
    StartRoutine(Process(std::move(r)));
}

// The request is taken by value because the routine lives on over many frames after StartRequest
// has returned. It ends in one of three ways: onDone is called, the request is remembered for a
// retry, or it is given up after repeated failures.
engine::Routine AddressableManager::Process(Request r) {
    const bool address = !r.byReference;
    const bool logged = address && !r.instantiate;
    if (logged) LogControl("AddressableManager:GetAddressable");
    if (!Ready()) {
        // Not initialised (or initialisation failed): made once the service is ready.
        queued_.push_back(std::move(r));
        co_return;
    }

    // The steps run inline (not as sub-routines) so a cached load costs two frames, not six.
    ++checking_;
    auto& assets = engine::Platform().assets();
    auto sizeOp = assets.GetDownloadSize(r.key);
    while (sizeOp && !sizeOp->isDone()) co_await engine::NextFrame{};
    // A failed or absent size query counts as 0, so the load is tried without a connection check,
    // and a failure then follows the limited-attempts path below.
    const long long size = sizeOp && !sizeOp->failed() ? sizeOp->size : 0;
    if (size > 0) {
        if (address) ShowDownloadBar();
        // The callbacks below refer to this routine's own locals. That holds because the routine
        // waits for the check to end before it goes on.
        bool passed = false;
        // A failed check remembers the request before OnError goes out, so listeners see it queued.
        co_await CheckInternetConnection([&passed] { passed = true; }, [this, &r] { Remember(r); });
        // The request has not been counted yet, so only checking_ has to be taken back here.
        if (!passed) {
            --checking_;
            co_return;
        }
    }
    --checking_;

    if (logged) LogControl("AddressableManager:GetAddressable:CheckInternetConnection:" + r.key);
    // Raised once for all attempts, outside the loop, so a retry does not switch the loading state
    // off and on. Each exit below must lower it exactly once.
    if (r.counted) SetOperationCount(_operationCount + 1);
    const std::string form = std::string(r.instantiate ? "InstantiateAddressable" : "GetAddressable") + "-" +
                             (r.byReference ? "assetReference" : "address");
    std::shared_ptr<engine::AssetOperation> op;
    engine::AssetStatus status = engine::AssetStatus::Failed;
    // Only loads with nothing to download go round again. With kLoadAttempts at 3, attempts 1 and
    // 2 wait a frame and repeat, and the third failure gives up.
    for (int attempt = 1;; ++attempt) {
        if (r.instantiate)
            op = r.byReference ? assets.Instantiate(engine::AssetReference{r.key}) : assets.Instantiate(r.key);
        else
            op = r.byReference ? assets.LoadAsset(engine::AssetReference{r.key}) : assets.LoadAsset(r.key);
        // Raised even when the service returned no operation; the wait is then skipped and the
        // matching decrement follows at once.
        ++inFlight_;
        while (op && !op->isDone()) {
            ReportProgress(*op);
            co_await engine::NextFrame{};
        }
        --inFlight_;
        status = op ? op->status() : engine::AssetStatus::Failed;
        if (status != engine::AssetStatus::Failed) break;
        engine::Log::Error("{}-AsyncOperationStatus.Failed", form);
        if (op) LogFailure(*op, r.key);
        if (size > 0) {
            // It had to come over the network: the connection screen offers the retry.
            // Remembered before the count drops, so the map card sees the failure with it.
            Remember(r);
            if (r.counted) SetOperationCount(_operationCount - 1);
            OnError.Raise();
            co_return;
        }
        if (attempt >= kLoadAttempts) {
            // Nothing to download, yet it fails every time: the file is missing for good. The
            // map goes on without it rather than wait on the card for ever.
            engine::Log::Error("AddressableManager: '{}' failed {} times without a download; the map goes on without it",
                               r.key, attempt);
            if (r.counted) SetOperationCount(_operationCount - 1);
            co_return;
        }
        co_await engine::NextFrame{};
    }
    engine::Log::Info("{}-AsyncOperationStatus.{}", form, StatusName(status));
    // Only loaded assets are recorded, so that Release can find their operation by asset.
    // Instances are given back by their game object instead.
    if (!r.instantiate && status == engine::AssetStatus::Succeeded)
        engine::Engine::Current().Service<DeliveredLoads>().ops.push_back(op);
    // The count drops before the result is handed over, so when this was the last counted load,
    // listeners hear that loading has ended before onDone runs.
    if (r.counted) SetOperationCount(_operationCount - 1);
    if (logged) LogControl("AddressableManager:GetAddressable:OnComplete:" + r.key);
    // The failure exits above return before this point, so a remembered request keeps its callback
    // uncalled until a replay succeeds.
    if (r.onDone) r.onDone(op);
}

// The two flags are independent. A holder's request is counted but not retried, so it holds the
// map card without being in the queue, and the holder has to ask again itself.
void AddressableManager::Remember(const Request& r) {
    // Holds the map card until a retry, and is made again on the next readiness.
    if (r.counted) ++failedCounted_;
    if (r.retry) queued_.push_back(r);
}

bool AddressableManager::Release(const std::shared_ptr<const engine::DeliveredAsset>& asset) {
    engine::Engine* e = engine::Engine::TryCurrent();
    auto* loads = e ? e->TryService<DeliveredLoads>() : nullptr;
    auto* platform = e ? e->TryService<engine::PlatformServices>() : nullptr;
    // Returns false without a log entry for a null asset, or when the engine or its services are
    // already gone.
    if (!asset || !loads || !platform) return false;
    for (auto it = loads->ops.begin(); it != loads->ops.end(); ++it) {
        // Matched by pointer, not by key. If two loads delivered the same asset there are two
        // entries, and one call removes only one of them.
        if ((*it)->asset() != asset) continue;
        // Copied before the erase, which drops the list's reference and invalidates the iterator;
        // the service still needs the operation afterwards.
        auto op = *it;
        loads->ops.erase(it);
        platform->assets().Release(op);
        return true;
    }
    engine::Log::Warning("AddressableManager: '{}' was not loaded here or is already released", asset->key);
    return false;
}

// --- steps

engine::Routine AddressableManager::CheckInternetConnection(std::string key, bool byReference,
                                                            std::function<void()> OnConnection,
                                                            std::function<void()> OnFailed) {
    // Captured by reference below, which works because this routine waits until the size has been
    // delivered.
    long long size = 0;
    co_await GetDownloadSize(key, [&size](long long s) { size = s; });
    if (size <= 0) {
        // Cached or nothing to fetch: no network needed.
        if (OnConnection) OnConnection();
        co_return;
    }
    if (!byReference) ShowDownloadBar();
    co_await CheckInternetConnection(std::move(OnConnection), std::move(OnFailed));
}

engine::Routine AddressableManager::CheckInternetConnection(std::function<void()> OnConnection,
                                                            std::function<void()> OnFailed) {
    auto request = engine::Platform().connectivity().Check();
    const double started = engine::Time::realtimeSinceStartup();
    bool timedOut = false;
    while (request && !request->isDone()) {
        // Tested once a frame, so the wait may overrun slightly: with a limit of 10 and a start at
        // 100.0, the first frame at or after 110.0 ends it.
        if (engine::Time::realtimeSinceStartup() - started >= connectionTimeout) {
            timedOut = true;
            break;
        }
        co_await engine::NextFrame{};
    }
    // A timed-out request is not asked for its result, as it has none yet; a missing request is
    // treated the same way.
    const engine::WebResult result =
        timedOut || !request ? engine::WebResult::ConnectionError : request->result();
    // Read before the reset below, since the log line still needs it.
    const long code = request ? request->responseCode() : 0;
    request.reset();
    if (result == engine::WebResult::Success) {
        if (OnConnection) OnConnection();
        co_return;
    }
    if (timedOut)
        engine::Log::Error("AddressableManager: connectivity check timed out after {} s", connectionTimeout);
    else
        engine::Log::Error("AddressableManager: connectivity check failed: {} (HTTP {})",
                           engine::EnumName(result), code);
    if (OnFailed) OnFailed();
    OnError.Raise();
}

engine::Routine AddressableManager::GetDownloadSize(std::string key,
                                                    std::function<void(long long)> OnComplete) {
    co_await GetDownloadSize(engine::Platform().assets().GetDownloadSize(key), std::move(OnComplete));
}

engine::Routine AddressableManager::GetDownloadSize(std::shared_ptr<engine::DownloadSizeOperation> operation,
                                                    std::function<void(long long)> OnComplete) {
    while (operation && !operation->isDone()) co_await engine::NextFrame{};
    // Failure is reported as size 0, which the connection step above takes as nothing to fetch.
    const long long size = operation && !operation->failed() ? operation->size : 0;
    if (OnComplete) OnComplete(size);
}

// Reports only while the operation is running: a null or finished one gives no callback, so
// completion must be read from the operation itself.
engine::Routine AddressableManager::GetProgress(std::shared_ptr<engine::AssetOperation> operation,
                                                std::function<void(float)> OnProgressUpdated) {
    while (operation && !operation->isDone()) {
        if (OnProgressUpdated) OnProgressUpdated(operation->progress());
        ReportProgress(*operation);
        co_await engine::NextFrame{};
    }
}
