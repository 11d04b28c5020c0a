/*
 * Turns addresses and references into content under the content root and delivers it through
 * operations that finish in Tick. A request is resolved at once and queued by Start; Tick counts
 * its frames and hands it to Complete, which finds the content, creates an instance if asked, and
 * settles the operation. Complete also records loads and instances, which Release and
 * ReleaseInstance take back. StaysInside checks a path as text while resolving; Inside follows
 * links later, when Complete has found a file.
 */
#include "engine/platform/AssetDelivery.h"

#include <algorithm>
#include <cctype>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Serialization.h"

namespace engine {
namespace fs = std::filesystem;
namespace {

std::string Lower(std::string_view s) {
    std::string o(s);
    // The inner cast matters: std::tolower is undefined for negative values, which a plain char
    // can hold for non-ASCII bytes.
    for (auto& c : o) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return o;
}

bool StartsWithNoCase(std::string_view s, std::string_view prefix) {
    return s.size() >= prefix.size() && Lower(s.substr(0, prefix.size())) == Lower(prefix);
}

bool EndsWithNoCase(std::string_view s, std::string_view suffix) {
    return s.size() >= suffix.size() && Lower(s.substr(s.size() - suffix.size())) == Lower(suffix);
}

// Lexically inside the root: relative, and never climbing above it.
bool StaysInside(std::string_view path) {
    if (path.empty()) return false;
    fs::path p(std::string{path});
    // On Windows "C:Pine" has a root name without being absolute, and "/Pine" has only a root
    // directory, so all three tests are needed.
    if (p.is_absolute() || p.has_root_name() || p.has_root_directory()) return false;
    // Depth after each part decides: "a/../b" gives 1, 0, 1 and passes, while "a/../../b" reaches
    // -1 and is refused.
    int depth = 0;
    for (auto& part : p) {
        std::string s = part.string();
        if (s == "..") {
            if (--depth < 0) return false;
        } else if (!s.empty() && s != ".") {
            ++depth;
        }
    }
    return true;
}

// "Prefabs/Pine.prefab" -> resource "Prefabs/Pine" of kind ".prefab.json". Addresses may start
// with "Assets/", which stands for the content root itself.
LocalAssetDelivery::Resolved SplitKind(std::string path) {
    if (StartsWithNoCase(path, "Assets/")) path = path.substr(7);
    LocalAssetDelivery::Resolved r;
    size_t slash = path.rfind('/');
    // The search starts after the last slash, so dots in folder names do not count:
    // "Trees.v2/Pine.prefab" splits into "Trees.v2/Pine" and ".prefab". It takes the first dot,
    // which keeps ".prefab.json" whole. Other extensions are kept in lower case as the suffix.
    size_t dot = path.find('.', slash == std::string::npos ? 0 : slash + 1);
    if (dot != std::string::npos) {
        r.suffix = Lower(path.substr(dot));
        path.resize(dot);
        if (r.suffix == ".prefab") r.suffix = ".prefab.json";
    }
    r.resourcePath = path;
    return r;
}

}  // namespace

LocalAssetDelivery::LocalAssetDelivery() = default;

// Calls made while a count is running join it and finish together with the earlier ones.
std::shared_ptr<AsyncOperation> LocalAssetDelivery::Initialize() {
    auto op = std::make_shared<AsyncOperation>();
    initOps_.push_back(op);
    return op;
}

bool LocalAssetDelivery::LoadManifest(std::string_view resourcePath) {
    std::string error;
    auto j = Resources::LoadJson(resourcePath, &error);
    if (!j) {
        Log::Error("AssetDelivery: address table: {}", error);
        return false;
    }
    // The table may sit under "addresses" or be the whole document.
    const auto& table = j->contains("addresses") ? (*j)["addresses"] : *j;
    if (!table.is_object()) {
        Log::Error("AssetDelivery: address table '{}' should map addresses to resource paths", resourcePath);
        return false;
    }
    // Filled aside and swapped in at the end, so a table that cannot be read leaves the current
    // one in place.
    std::map<std::string, std::string> entries;
    for (auto& [address, path] : table.items()) {
        if (!path.is_string()) {
            Log::Error("AssetDelivery: address table '{}': '{}' should name a resource path; skipped",
                       resourcePath, address);
            continue;
        }
        entries[address] = path.get<std::string>();
    }
    manifest_ = std::move(entries);
    return true;
}

std::optional<LocalAssetDelivery::Resolved> LocalAssetDelivery::Resolve(std::string_view address) const {
    if (address.empty()) {
        Log::Error("AssetDelivery: empty address; nothing to load");
        return std::nullopt;
    }
    std::string path(address);
    // An exact match wins. Otherwise the first entry in key order that matches without regard to
    // case is used, and with no entry the address itself is the path.
    if (auto it = manifest_.find(path); it != manifest_.end()) {
        path = it->second;
    } else {
        for (auto& [k, v] : manifest_)
            if (Lower(k) == Lower(address)) {
                path = v;
                break;
            }
    }
    // Must come before StaysInside: where a backslash is not a separator, "..\Pine" would count as
    // one ordinary name.
    std::replace(path.begin(), path.end(), '\\', '/');
    if (!StaysInside(path)) {
        Log::Error("AssetDelivery: address '{}' resolves outside the content root; refused", address);
        return std::nullopt;
    }
    // Normalised before SplitKind drops "Assets/": "Assets/../Pine" becomes "Pine", whereas
    // dropping the prefix first would leave "../Pine", which climbs out of the root.
    return SplitKind(fs::path(path).lexically_normal().generic_string());
}

bool LocalAssetDelivery::Inside(const fs::path& file) const {
    // Links inside the content folder must not lead out of it either.
    std::error_code ec;
    // The resolved root is cached and made again when the content root changes. On an error it is
    // cleared, so the next call tries again.
    if (rootReal_.empty() || rootSeen_ != Resources::Root()) {
        rootReal_ = fs::weakly_canonical(Resources::Root(), ec);
        if (ec) {
            rootReal_.clear();
            return false;
        }
        rootSeen_ = Resources::Root();
    }
    const fs::path& root = rootReal_;
    fs::path real = fs::weakly_canonical(file, ec);
    if (ec) return false;
    // Compares whole path parts rather than characters, so "/content2/a" does not pass as being
    // inside "/content".
    auto [r, f] = std::mismatch(root.begin(), root.end(), real.begin(), real.end());
    return r == root.end();
}

// The address is not looked at: the next Tick completes the operation without setting a size.
std::shared_ptr<DownloadSizeOperation> LocalAssetDelivery::GetDownloadSize(std::string_view) {
    auto op = std::make_shared<DownloadSizeOperation>();
    sizeOps_.push_back(op);
    return op;
}

// A refused address is queued too, with `where` null, so its failure arrives from Tick like any
// other result and the caller still gets an operation.
std::shared_ptr<AssetOperation> LocalAssetDelivery::Start(std::string key, std::optional<Resolved> where,
                                                          bool instantiate, Transform* parent) {
    auto op = std::make_shared<AssetOperation>(key, instantiate);
    Pending p;
    p.op = op;
    p.where = std::move(where);
    p.parent = Ref<Transform>(parent);
    // Lets Complete tell "no parent wanted" from "the parent was destroyed while waiting"; the Ref
    // is empty in both cases.
    p.hadParent = parent != nullptr;
    auto f = frames_.find(key);
    // Fixed at the time of the request: later SetFrames or SetDefaultFrames calls do not affect
    // operations already queued.
    p.frames = f != frames_.end() ? f->second : defaultFrames_;
    pending_.push_back(std::move(p));
    return op;
}

std::shared_ptr<AssetOperation> LocalAssetDelivery::LoadAsset(std::string_view address) {
    return Start(std::string(address), Resolve(address), false, nullptr);
}

std::shared_ptr<AssetOperation> LocalAssetDelivery::Instantiate(std::string_view address, Transform* parent) {
    return Start(std::string(address), Resolve(address), true, parent);
}

namespace {
// Same checks as Resolve, but without the address table.
std::optional<LocalAssetDelivery::Resolved> ResolveReference(const AssetReference& ref) {
    if (ref.empty()) {
        Log::Error("AssetDelivery: empty reference; nothing to load");
        return std::nullopt;
    }
    std::string path = ref.path;
    std::replace(path.begin(), path.end(), '\\', '/');
    if (!StaysInside(path)) {
        Log::Error("AssetDelivery: reference '{}' resolves outside the content root; refused", ref.path);
        return std::nullopt;
    }
    return SplitKind(fs::path(path).lexically_normal().generic_string());
}
}  // namespace

std::shared_ptr<AssetOperation> LocalAssetDelivery::LoadAsset(const AssetReference& ref) {
    return Start(ref.path, ResolveReference(ref), false, nullptr);
}

std::shared_ptr<AssetOperation> LocalAssetDelivery::Instantiate(const AssetReference& ref,
                                                                Transform* parent) {
    return Start(ref.path, ResolveReference(ref), true, parent);
}

void LocalAssetDelivery::Complete(Pending& p) {
    AssetOperation& op = *p.op;
    auto fail = [&](const std::string& why) {
        Log::Warning("AssetDelivery: '{}' failed: {}", op.key_, why);
        op.status_ = AssetStatus::Failed;
        op.Fail(why);
    };
    auto refuse = [&] {
        Log::Error("AssetDelivery: '{}' resolves outside the content root; refused", op.key_);
        fail("'" + op.key_ + "' resolves outside the content root");
    };
    if (!p.where)
        return fail(op.key_.empty() ? "empty address"
                                    : "'" + op.key_ + "' resolves outside the content root");
    // Looked up when the request falls due, so a failure set after the call but before that frame
    // still applies.
    if (auto f = failures_.find(op.key_); f != failures_.end()) return fail(f->second);

    const std::string& rp = p.where->resourcePath;
    // The suffix picks the route. ".prefab.json" accepts only a prefab; an empty one tries a
    // prefab file, then a prefab without a file of that kind, then any other content; another
    // suffix goes straight to the file lookup below.
    const bool wantPrefab = p.where->suffix == ".prefab.json";
    auto asset = std::make_shared<DeliveredAsset>();
    asset->key = op.key_;
    asset->resourcePath = rp;
    // A reference names a resource without its kind: a prefab of that name wins.
    if (wantPrefab || p.where->suffix.empty()) {
        std::string error;
        auto file = Resources::Find(rp, ".prefab.json");
        if (file && EndsWithNoCase(file->filename().string(), ".prefab.json")) {
            if (!Inside(*file)) return refuse();
            asset->file = *file;
            asset->prefab = Resources::LoadPrefab(rp, &error);
            if (!asset->prefab) return fail(error);
        } else if (Resources::Exists(rp)) {
            asset->prefab = Resources::LoadPrefab(rp, nullptr);  // one made in memory, if any
            if (asset->prefab) asset->file = asset->prefab->file;
        }
        if (!asset->prefab && wantPrefab)
            return fail("no object template for '" + op.key_ + "' under the content root");
    }
    if (!asset->prefab) {
        auto file = Resources::Find(rp, p.where->suffix);
        if (!file) return fail("no content for '" + op.key_ + "' under the content root");
        if (!Inside(*file)) return refuse();
        asset->file = *file;
    }
    // Set before instantiating, so asset() has a value even if a step below fails.
    op.asset_ = asset;

    if (op.instantiate_) {
        if (!asset->prefab) return fail("'" + op.key_ + "' is not an object template");
        Transform* parent = p.parent.Get();
        if (p.hadParent && !parent) return fail("the parent for '" + op.key_ + "' was destroyed");
        GameObject* go = engine::Instantiate(*asset->prefab, parent);
        if (!go) return fail("'" + op.key_ + "' could not be instantiated (see the log)");
        op.instance_ = Ref<GameObject>(go);
        // The operation is held weakly: a caller may drop it and the instance can still be given
        // back through ReleaseInstance.
        instances_.emplace_back(Ref<GameObject>(go), p.op);
    } else {
        ++loaded_[op.key_];
    }
    // Status, asset and instance are filled in before Complete, so code that reacts to completion
    // can read them.
    op.status_ = AssetStatus::Succeeded;
    op.Complete();
}

void LocalAssetDelivery::Tick(float) {
    if (!initOps_.empty()) {
        if (++initSeen_ >= initFrames_) {
            // Moved out first, so an Initialize call made from a completion goes into a fresh list
            // instead of changing the one being walked.
            auto ops = std::move(initOps_);
            initOps_.clear();
            initSeen_ = 0;
            for (auto& op : ops) {
                initialized_ = true;
                if (initFailure_.empty())
                    op->Complete();
                else
                    op->Fail(initFailure_);
            }
        } else {
            for (auto& op : initOps_)
                op->SetProgress(static_cast<float>(initSeen_) / static_cast<float>(initFrames_));
        }
    }
    auto sizes = std::move(sizeOps_);
    sizeOps_.clear();
    for (auto& op : sizes) op->Complete();

    // Due entries are collected before any is completed, because a completion may ask for another
    // asset and grow pending_. Such a request starts counting in the next Tick.
    std::vector<Pending> due;
    for (auto it = pending_.begin(); it != pending_.end();) {
        // With frames at 3, the first two ticks report 1/3 and 2/3 and the third makes the entry
        // due.
        if (++it->seen >= it->frames) {
            due.push_back(std::move(*it));
            it = pending_.erase(it);
        } else {
            it->op->SetProgress(static_cast<float>(it->seen) / static_cast<float>(it->frames));
            ++it;
        }
    }
    for (auto& p : due) Complete(p);
    // Forgets instances that were destroyed by other means than ReleaseInstance.
    std::erase_if(instances_, [](const auto& e) { return !e.first; });
}

void LocalAssetDelivery::Release(const std::shared_ptr<AssetOperation>& op) {
    if (!op) return;
    if (op->released_ || op->status_ != AssetStatus::Succeeded) {
        Log::Warning("AssetDelivery: '{}' released {}; ignored", op->key_,
                     op->released_ ? "twice" : "before it loaded");
        return;
    }
    op->released_ = true;
    if (op->instantiate_) {
        if (GameObject* go = op->instance_.Get()) ReleaseInstance(go);
        return;
    }
    auto it = loaded_.find(op->key_);
    // The entry goes when its count reaches 0. The operation itself keeps its asset pointer.
    if (it != loaded_.end() && --it->second <= 0) loaded_.erase(it);
}

bool LocalAssetDelivery::ReleaseInstance(GameObject* go) {
    for (auto it = instances_.begin(); it != instances_.end(); ++it) {
        // The null test is needed: an entry whose object has died also yields null and would match
        // a null argument.
        if (go && it->first.Get() == go) {
            // Marks the operation, so a later Release of it is reported as a second one.
            if (auto op = it->second.lock()) op->released_ = true;
            instances_.erase(it);
            engine::Destroy(go);
            return true;
        }
    }
    Log::Warning("AssetDelivery: '{}' was not made by asset delivery; not released",
                 go ? go->name() : "null");
    return false;
}

int LocalAssetDelivery::LoadedCount(const std::string& key) const {
    auto it = loaded_.find(key);
    return it == loaded_.end() ? 0 : it->second;
}

size_t LocalAssetDelivery::InstanceCount() const {
    // Dead entries stay listed until the end of the next Tick, so only live ones are counted.
    return static_cast<size_t>(
        std::count_if(instances_.begin(), instances_.end(), [](const auto& e) { return bool(e.first); }));
}

}  // namespace engine
