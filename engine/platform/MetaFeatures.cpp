/*
 * Counts calendar days of play and hands out named signals, unlockable assets and package records
 * by name or id. Signals and assets are made on first lookup and held by unique_ptr in a map, so
 * returned references stay valid as more are added. The week and day queries derive from
 * TotalDays, which takes its starting point from FirstDay; package notifications all end in Emit,
 * which raises packageEvent.
 */
#include "engine/platform/MetaFeatures.h"

#include <limits>

#include "engine/persistence/Preferences.h"

namespace engine {
namespace {
constexpr const char* kFirstDayKey = "DayCounter_FirstDay";
}

// Signals live in their own map, so a signal may share its name with a value, and Has() doesn't
// report it.
Event<>& SharedValues::Signal(const std::string& name) {
    auto& p = signals_[name];
    if (!p) p = std::make_unique<Event<>>();
    return *p;
}

Event<UnlockableAsset&, bool, bool>& UnlockableAsset::AnyUnlockedStatusChanged() {
    static Event<UnlockableAsset&, bool, bool> e;
    return e;
}

// The new state is stored before either event is raised, so handlers that query the asset see the
// result. Its own event comes first, then the process-wide one.
void UnlockableAsset::Change(bool unlocked, bool regular) {
    if (unlocked == unlocked_) return;
    unlocked_ = unlocked;
    lastRegular_ = regular;
    unlockedStatusChanged.Raise(unlocked);
    AnyUnlockedStatusChanged().Raise(*this, unlocked, regular);
}

void UnlockableAsset::Unlock(bool regularPurchase, bool setFinished) {
    if (unlocked_) return;
    // Set before Change, because handlers may read lastSetFinished() during the events.
    // SetUnlocked leaves this flag as the last Unlock put it.
    lastSetFinished_ = setFinished;
    Change(true, regularPurchase);
}

void UnlockableAsset::SetUnlocked(bool unlocked) { Change(unlocked, false); }

UnlockableAsset& MetaFeatures::Asset(const std::string& id) {
    auto& slot = assets_[id];
    if (!slot) slot = std::make_unique<UnlockableAsset>(id, id);
    return *slot;
}

UnlockableAsset* MetaFeatures::FindAsset(const std::string& id) const {
    auto it = assets_.find(id);
    return it == assets_.end() ? nullptr : it->second.get();
}

void CurrencyDefinition::Add(int amount) {
    // The sum is taken in long long so it can't overflow before the clamp: 2147483600 + 100 ends
    // as 2147483647.
    long long v = static_cast<long long>(value) + amount;
    if (v > std::numeric_limits<int>::max()) v = std::numeric_limits<int>::max();
    if (v < std::numeric_limits<int>::min()) v = std::numeric_limits<int>::min();
    value = static_cast<int>(v);
}

MetaFeatures::MetaFeatures(std::filesystem::path stateFile, std::function<WallTime()> now)
    : now_(std::move(now)) {
    if (!stateFile.empty()) state_ = std::make_unique<Preferences>(std::move(stateFile));
}

MetaFeatures::~MetaFeatures() = default;

// Looks in memory, then in the preferences, and otherwise makes today the first day. The answer is
// cached, so changing the UTC offset later moves today but not the first day.
int64_t MetaFeatures::FirstDay() {
    if (firstDay_) return *firstDay_;
    int64_t today = CalendarDayNumber(now_(), utcOffset_);
    if (state_ && state_->HasKey(kFirstDayKey)) {
        firstDay_ = state_->GetInt(kFirstDayKey, static_cast<int>(today));
    } else {
        firstDay_ = today;
        if (state_) state_->SetInt(kFirstDayKey, static_cast<int>(today));
    }
    return *firstDay_;
}

int MetaFeatures::TotalDays() {
    int64_t today = CalendarDayNumber(now_(), utcOffset_);
    // The +1 makes the first day count as 1: first day 100 and today 107 give 8.
    int64_t d = today - FirstDay() + 1;
    // A clock set back before the first day still counts as the first day.
    if (d < 1) return 1;
    return d > std::numeric_limits<int>::max() ? std::numeric_limits<int>::max() : static_cast<int>(d);
}

// Shifted to zero-based for the division: day 7 is (6 / 7) + 1 = week 1, day 8 is week 2.
// CurrentDay shifts the same way, so day 8 is day 1 of its week.
int MetaFeatures::CurrentWeek() { return (TotalDays() - 1) / 7 + 1; }

int MetaFeatures::CurrentDay() { return (TotalDays() - 1) % 7 + 1; }

// Both copies must go: a cached day would keep answering, and a stored one would be loaded again
// by FirstDay.
void MetaFeatures::ResetDayCounter() {
    firstDay_.reset();
    if (state_) state_->DeleteKey(kFirstDayKey);
}

void MetaFeatures::RegisterPackage(PackageInfo info) {
    for (auto& p : packages_)
        if (p.id == info.id) {
            // A known id is overwritten in place, keeping its position, and is announced again. A
            // new id is appended, which can move the vector's storage and invalidate pointers from
            // FindPackage.
            p = info;
            Emit(PackageEventKind::Registered, info.id, std::nullopt);
            return;
        }
    packages_.push_back(info);
    Emit(PackageEventKind::Registered, info.id, std::nullopt);
}

const PackageInfo* MetaFeatures::FindPackage(const std::string& id) const {
    for (auto& p : packages_)
        if (p.id == id) return &p;
    return nullptr;
}

// An unregistered id only causes a warning; the event is still raised.
void MetaFeatures::Emit(PackageEventKind kind, const std::string& id, std::optional<bool> flag) {
    if (kind != PackageEventKind::Registered && !FindPackage(id))
        Log::Warning("MetaFeatures: package '{}' was not registered", id);
    packageEvent.Raise(PackageEventInfo{kind, id, flag});
}

void MetaFeatures::PackageInstalled(const std::string& id) {
    Emit(PackageEventKind::Installed, id, std::nullopt);
}
void MetaFeatures::PackageEnabled(const std::string& id, bool e) { Emit(PackageEventKind::Enabled, id, e); }
void MetaFeatures::PackageSuggested(const std::string& id, bool s) {
    Emit(PackageEventKind::Suggested, id, s);
}
void MetaFeatures::PackageTriggered(const std::string& id) {
    Emit(PackageEventKind::Triggered, id, std::nullopt);
}

}  // namespace engine
