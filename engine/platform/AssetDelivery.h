#pragma once
// Asset delivery by address. Addresses map to files under the content root (a manifest, else a
// naming rule); loads and instances arrive over frames with progress and a status.
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/FieldCodecs.h"
#include "engine/core/Object.h"
#include "engine/core/Resources.h"
#include "engine/core/Scene.h"
#include "engine/platform/PlatformService.h"

namespace engine {

class GameObject;
class Transform;

// A content reference held by a field: a resource path under the content root
// ("Prefabs/Trees/Pine"). Loads without going through the address table.
struct AssetReference {
    std::string path;
    bool empty() const { return path.empty(); }
    bool operator==(const AssetReference&) const = default;
};

enum class AssetStatus { None, Succeeded, Failed };

// What a load delivers: the file and, for prefabs, the parsed object tree.
struct DeliveredAsset {
    std::string key;           // address or reference path as asked for
    std::string resourcePath;  // under the content root, without extension
    std::filesystem::path file;
    std::shared_ptr<const Prefab> prefab;  // null for other kinds of file
    std::string ToString() const { return key; }
};

class AssetOperation : public AsyncOperation {
public:
    AssetOperation(std::string key, bool instantiate) : key_(std::move(key)), instantiate_(instantiate) {}
    const std::string& key() const { return key_; }
    bool isInstantiate() const { return instantiate_; }
    AssetStatus status() const { return status_; }
    // Local content: nothing is ever downloaded.
    long long downloadedBytes() const { return 0; }
    long long totalBytes() const { return 0; }
    std::shared_ptr<const DeliveredAsset> asset() const { return asset_; }
    // The instance of an instantiate operation (empty once destroyed).
    GameObject* instance() const { return instance_.Get(); }
    bool released() const { return released_; }

private:
    friend class LocalAssetDelivery;
    std::string key_;
    bool instantiate_;
    AssetStatus status_ = AssetStatus::None;
    std::shared_ptr<const DeliveredAsset> asset_;
    Ref<GameObject> instance_;
    bool released_ = false;
};

class DownloadSizeOperation : public AsyncOperation {
public:
    long long size = 0;
};

class AssetDelivery : public PlatformService {
public:
    virtual std::shared_ptr<AsyncOperation> Initialize() = 0;
    virtual bool IsInitialized() const = 0;
    virtual std::shared_ptr<DownloadSizeOperation> GetDownloadSize(std::string_view address) = 0;
    virtual std::shared_ptr<AssetOperation> LoadAsset(std::string_view address) = 0;
    virtual std::shared_ptr<AssetOperation> LoadAsset(const AssetReference& ref) = 0;
    // The instance gets no parent unless one is given.
    virtual std::shared_ptr<AssetOperation> Instantiate(std::string_view address,
                                                        Transform* parent = nullptr) = 0;
    virtual std::shared_ptr<AssetOperation> Instantiate(const AssetReference& ref,
                                                        Transform* parent = nullptr) = 0;
    // Gives a loaded asset back (or destroys an operation's instance). Twice is a logged no-op.
    virtual void Release(const std::shared_ptr<AssetOperation>& op) = 0;
    // Destroys an instance made by Instantiate; false (logged) for any other object.
    virtual bool ReleaseInstance(GameObject* go) = 0;
};

// Content from the local content root. Every result arrives on a later frame (never inside the
// call), so callers may subscribe to `completed` after asking.
class LocalAssetDelivery final : public AssetDelivery {
public:
    LocalAssetDelivery();

    std::shared_ptr<AsyncOperation> Initialize() override;
    bool IsInitialized() const override { return initialized_; }
    std::shared_ptr<DownloadSizeOperation> GetDownloadSize(std::string_view address) override;
    std::shared_ptr<AssetOperation> LoadAsset(std::string_view address) override;
    std::shared_ptr<AssetOperation> LoadAsset(const AssetReference& ref) override;
    std::shared_ptr<AssetOperation> Instantiate(std::string_view address,
                                                Transform* parent = nullptr) override;
    std::shared_ptr<AssetOperation> Instantiate(const AssetReference& ref,
                                                Transform* parent = nullptr) override;
    void Release(const std::shared_ptr<AssetOperation>& op) override;
    bool ReleaseInstance(GameObject* go) override;
    void Tick(float unscaledDt) override;

    // --- addresses ---
    // Address -> resource path. Without an entry, an address "Assets/<path>.<ext>" is the
    // resource "<path>" ("Assets/" optional, ".prefab" means a prefab file).
    void SetManifest(std::map<std::string, std::string> entries) { manifest_ = std::move(entries); }
    // Reads {"addresses": {address: resource path}} from a content file; false (logged) on error.
    bool LoadManifest(std::string_view resourcePath);
    struct Resolved {
        std::string resourcePath;
        std::string suffix;  // ".prefab.json" for prefabs, else empty
    };
    // Null (logged) when the address leaves the content root.
    std::optional<Resolved> Resolve(std::string_view address) const;

    // --- test and script hooks ---
    void SetDefaultFrames(int frames) { defaultFrames_ = frames < 1 ? 1 : frames; }
    void SetFrames(const std::string& key, int frames) { frames_[key] = frames < 1 ? 1 : frames; }
    void SetFailure(const std::string& key, std::string message) { failures_[key] = std::move(message); }
    void ClearFailure(const std::string& key) { failures_.erase(key); }
    void SetInitializeFrames(int frames) { initFrames_ = frames < 1 ? 1 : frames; }
    void SetInitializeFailure(std::string message) { initFailure_ = std::move(message); }

    // Loads of a key not yet released.
    int LoadedCount(const std::string& key) const;
    size_t InstanceCount() const;
    size_t pending() const { return pending_.size(); }

private:
    struct Pending {
        std::shared_ptr<AssetOperation> op;
        std::optional<Resolved> where;  // null: refused
        Ref<Transform> parent;
        bool hadParent = false;
        int frames = 1, seen = 0;
    };
    std::shared_ptr<AssetOperation> Start(std::string key, std::optional<Resolved> where, bool instantiate,
                                          Transform* parent);
    void Complete(Pending& p);
    bool Inside(const std::filesystem::path& file) const;
    // The content root with its links resolved, for the root it was made from.
    mutable std::filesystem::path rootSeen_, rootReal_;

    std::map<std::string, std::string> manifest_;
    std::map<std::string, int> frames_;
    std::map<std::string, std::string> failures_;
    std::vector<Pending> pending_;
    std::vector<std::shared_ptr<AsyncOperation>> initOps_;
    std::vector<std::shared_ptr<DownloadSizeOperation>> sizeOps_;
    std::map<std::string, int> loaded_;
    std::vector<std::pair<Ref<GameObject>, std::weak_ptr<AssetOperation>>> instances_;
    int defaultFrames_ = 1, initFrames_ = 1, initSeen_ = 0;
    std::string initFailure_;
    bool initialized_ = false;
};

// Content fields: a reference is written as its path and checked to exist on load.
template <>
struct FieldCodec<AssetReference> {
    static bool Read(AssetReference& a, const Json& j, LoadContext& ctx) {
        AssetPath p;
        if (!FieldCodec<AssetPath>::Read(p, j, ctx)) return false;
        a.path = std::move(p.path);
        return true;
    }
    static Json Write(const AssetReference& a, WriteContext&) { return a.path; }
};

}  // namespace engine

TY_ENUM(engine::AssetStatus, {engine::AssetStatus::None, "None"},
        {engine::AssetStatus::Succeeded, "Succeeded"}, {engine::AssetStatus::Failed, "Failed"});
