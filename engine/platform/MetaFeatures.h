#pragma once
// The meta-feature library behind the daily rewards: a day counter of calendar days of play,
// shared observable values and signals, unlockable assets, currencies and feature packages.
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <typeindex>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/Log.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/Resources.h"
#include "engine/platform/PlatformService.h"
#include "engine/platform/WallClock.h"

namespace engine {

class Preferences;

// A value others can watch. Set raises `changed` when the value differs (or always, for types
// that cannot be compared).
template <typename T>
class ObservableValue {
public:
    const T& Get() const { return value_; }
    void Set(T v) {
        if constexpr (std::equality_comparable<T>) {
            if (v == value_) return;
        }
        value_ = std::move(v);
        changed.Raise(value_);
    }
    Event<const T&> changed;

private:
    T value_{};
};

// Named values and signals shared between features that don't know each other.
class SharedValues {
public:
    // Made on first use. Asking for a name with another type than it was made with is logged
    // and gets a value of its own, so nothing reads the wrong type.
    template <typename T>
    ObservableValue<T>& Value(const std::string& name) {
        auto it = values_.find(name);
        if (it == values_.end()) {
            auto p = std::make_shared<ObservableValue<T>>();
            values_.emplace(name, Slot{std::type_index(typeid(T)), p});
            return *p;
        }
        if (it->second.type != std::type_index(typeid(T))) {
            Log::Error("SharedValues: '{}' holds another type; a separate value is used", name);
            auto p = std::make_shared<ObservableValue<T>>();
            strays_.push_back(p);
            return *p;
        }
        return *static_cast<ObservableValue<T>*>(it->second.value.get());
    }
    ObservableValue<int>& Int(const std::string& name) { return Value<int>(name); }
    // A shared event without arguments.
    Event<>& Signal(const std::string& name);
    bool Has(const std::string& name) const { return values_.count(name) > 0; }

private:
    struct Slot {
        std::type_index type;
        std::shared_ptr<void> value;
    };
    std::map<std::string, Slot> values_;
    std::map<std::string, std::unique_ptr<Event<>>> signals_;
    std::vector<std::shared_ptr<void>> strays_;
};

// Something the player can own (a skin). Its own status event and a process-wide one.
class UnlockableAsset {
public:
    UnlockableAsset() = default;
    UnlockableAsset(std::string id, std::string displayName)
        : id(std::move(id)), displayName(std::move(displayName)) {}
    UnlockableAsset(const UnlockableAsset&) = delete;
    UnlockableAsset& operator=(const UnlockableAsset&) = delete;

    std::string id, displayName;
    AssetPath icon;
    Color iconColor{1, 1, 1, 1};
    AssetPath iconMaterial;

    bool IsUnlocked() const { return unlocked_; }
    // Nothing happens when already unlocked.
    void Unlock(bool regularPurchase, bool setFinished);
    // Sets the state without a purchase (restoring a save, resets); raises the events on change.
    void SetUnlocked(bool unlocked);
    bool lastRegularPurchase() const { return lastRegular_; }
    bool lastSetFinished() const { return lastSetFinished_; }

    Event<bool> unlockedStatusChanged;
    // (asset, unlocked, regular purchase) for every asset of the process.
    static Event<UnlockableAsset&, bool, bool>& AnyUnlockedStatusChanged();

private:
    void Change(bool unlocked, bool regular);
    bool unlocked_ = false;
    bool lastRegular_ = false, lastSetFinished_ = false;
};

// A currency the rewards can pay: a label ("Money", "Gear"), an icon and a value to add to.
struct CurrencyDefinition {
    std::string label;
    AssetPath icon;
    int value = 0;
    // Saturates instead of overflowing.
    void Add(int amount);
};

// Pays an amount of a currency; `source` is what asked (a button), may be null.
class CurrencyRewardHandler {
public:
    virtual ~CurrencyRewardHandler() = default;
    virtual void Get(Object* source, CurrencyDefinition& currency, int amount) = 0;
};

struct PackageInfo {
    std::string id, displayName, analyticsName, version;
};

enum class PackageEventKind { Registered, Installed, Enabled, Suggested, Triggered };

struct PackageEventInfo {
    PackageEventKind kind;
    std::string id;
    std::optional<bool> flag;  // Enabled and Suggested
};

class MetaFeatures : public PlatformService {
public:
    // `stateFile` keeps the first day of play (empty: memory only); `now` is the wall clock.
    MetaFeatures(std::filesystem::path stateFile, std::function<WallTime()> now);
    ~MetaFeatures() override;

    // --- day counter: 1 on the day of the first launch, +1 for each calendar day since ---
    int TotalDays();
    int CurrentWeek();  // 1-based weeks of the count
    int CurrentDay();   // 1..7 within the week
    // Calendar days turn over at midnight this many minutes east of UTC (0 in headless runs).
    void SetUtcOffsetMinutes(int minutes) { utcOffset_ = minutes; }
    int utcOffsetMinutes() const { return utcOffset_; }
    // Forgets the first day; the next query starts the count again.
    void ResetDayCounter();

    SharedValues& shared() { return shared_; }

    // --- unlockable assets, by id: made on first use, they live as long as the library ---
    UnlockableAsset& Asset(const std::string& id);
    UnlockableAsset* FindAsset(const std::string& id) const;

    // --- game info ---
    void SetCurrentLevel(int level) { level_ = level; }
    int currentLevel() const { return level_; }

    // --- packages ---
    void RegisterPackage(PackageInfo info);
    const PackageInfo* FindPackage(const std::string& id) const;
    const std::vector<PackageInfo>& packages() const { return packages_; }
    void PackageInstalled(const std::string& id);
    void PackageEnabled(const std::string& id, bool enabled);
    void PackageSuggested(const std::string& id, bool suggested);
    void PackageTriggered(const std::string& id);
    Event<const PackageEventInfo&> packageEvent;

private:
    int64_t FirstDay();
    void Emit(PackageEventKind kind, const std::string& id, std::optional<bool> flag);

    std::unique_ptr<Preferences> state_;
    std::function<WallTime()> now_;
    std::optional<int64_t> firstDay_;
    int utcOffset_ = 0;
    SharedValues shared_;
    int level_ = 1;
    std::vector<PackageInfo> packages_;
    std::map<std::string, std::unique_ptr<UnlockableAsset>> assets_;
};

}  // namespace engine
