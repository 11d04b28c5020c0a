/*
 * Checks a loaded GameConfig against the rules the game relies on and returns one text per
 * problem, so that all of them show at once. Validate runs one function per area, each writing
 * through a shared Rules object into the same list. Nothing stops at the first failure and the
 * config is not changed, so each check must cope with values that another has already reported.
 * Tests that need a usable value, such as those for duplicates, run only after the null or enum
 * test on it has passed. An empty list means the config is accepted.
 */
#include "game/foundation/GameConfigValidator.h"

#include <fmt/format.h>

#include <algorithm>
#include <initializer_list>
#include <map>
#include <set>
#include <utility>

#include "game/foundation/GameConfig.h"

namespace {

using VehicleEngine::UpgradeType;

// The enum's list of value and name pairs. The completeness checks loop over it and demand a row
// for each member, so a new resource type, tier or power type makes existing content fail until
// its rows are added.
template <typename E>
const auto& Members() {
    return engine::EnumTraits<E>::Names();
}

// Searches the named members, because an enum variable can hold a number that has no name. For
// PowerUpMethod, 0 to 2 are found and 3 is not.
template <typename E>
bool Known(E v) {
    for (auto& [val, name] : Members<E>())
        if (val == v) return true;
    return false;
}

// Falls back to the number when the value has no name or an empty one, so a message can be built
// even for an unknown value.
template <typename E>
std::string NameOf(E v) {
    const char* n = engine::EnumName(v);
    return (n && *n) ? std::string(n) : std::to_string(static_cast<long long>(v));
}

// Rows count from 0, as in the JSON array: the third seed is "Seeds[2]". Calls nest for inner
// lists, which gives "DailyTaskStats[0].TaskStats[1]".
std::string At(const std::string& table, size_t row) { return table + "[" + std::to_string(row) + "]"; }

// Turns broken rules into messages in the caller's list. The numeric and text checks only report;
// Enum and Present also return whether the value is usable, and callers must test that before they
// dereference a row or use an enum as a key.
class Rules {
public:
    // Keeps a reference, so the list must outlive this object; Validate declares it first.
    explicit Rules(std::vector<std::string>& out) : out_(out) {}

    // Each message starts with the path of the field, for example "GameConfig.Seeds[2].Price: must
    // not be negative, is -5". LoadFromJson puts the source name in front of that.
    void Fail(const std::string& field, const std::string& what) {
        out_.push_back("GameConfig." + field + ": " + what);
    }

    // Lengths and rates the game divides or schedules by.
    template <typename N>
    void Positive(const std::string& field, N v, const char* why = "") {
        // Written as !(v > 0) instead of v <= 0 so that a NaN fails too, since ordered comparisons
        // with NaN are false. The range checks below use the same form. The why text is spliced in
        // right after the limit and so brings its own leading space.
        if (!(v > 0)) Fail(field, fmt::format("must be above 0{}, is {}", why, v));
    }
    template <typename N>
    void NotNegative(const std::string& field, N v) {
        if (!(v >= 0)) Fail(field, fmt::format("must not be negative, is {}", v));
    }
    template <typename N>
    void AtLeast(const std::string& field, N v, N low, const char* why = "") {
        if (!(v >= low)) Fail(field, fmt::format("must be at least {}{}, is {}", low, why, v));
    }
    // All three numbers share the type N, so a float field needs limits such as 0.0f; with 0.0 the
    // call would not compile. Both ends of the range are allowed.
    template <typename N>
    void Within(const std::string& field, N v, N low, N high) {
        if (!(v >= low && v <= high))
            Fail(field, fmt::format("must be within {} .. {}, is {}", low, high, v));
    }
    void NotEmpty(const std::string& field, const std::string& v) {
        if (v.empty()) Fail(field, "must not be empty");
    }
    // Numbers in content are taken as they come; the names are the only values the game knows.
    template <typename E>
    bool Enum(const std::string& field, E v) {
        if (Known(v)) return true;
        // The number is printed because an unknown value has no name to show.
        Fail(field, fmt::format("unknown value {}", static_cast<long long>(v)));
        return false;
    }
    // Callers skip the rest of the row when this returns false. The row still counts in their
    // index, so messages about later rows keep the right number.
    template <typename T>
    bool Present(const std::string& field, const std::shared_ptr<T>& row) {
        if (row) return true;
        Fail(field, "empty row");
        return false;
    }

private:
    std::vector<std::string>& out_;
};

// First row that used each key, to name duplicates.
template <typename K>
class Keys {
public:
    // True when the key is new; otherwise reports the duplicate on `field`.
    bool Add(Rules& r, const K& key, size_t row, const std::string& field, const std::string& what) {
        // emplace leaves an existing entry alone, so the first row stays on record: with the same
        // key in rows 0, 4 and 7, both later rows are reported as duplicates of row 0.
        auto [it, fresh] = rows_.emplace(key, row);
        if (!fresh) r.Fail(field, fmt::format("duplicate {} (row {} has it too)", what, it->second));
        return fresh;
    }
    // Asked once all rows have been added, to find required keys that no row supplied.
    bool Has(const K& key) const { return rows_.count(key) != 0; }

private:
    // An ordered map needs only operator< on K, which enums, strings and pairs of enums already
    // have, so no hash function has to be written for the pairs.
    std::map<K, size_t> rows_;
};

// Two dots in a row are refused anywhere in the name, so "save..old" fails as well as "..", while
// single dots inside a name are accepted.
void CheckSaveLocation(Rules& r, const std::string& name) {
    if (name.empty()) {
        r.Fail("SaveLocation", "must name the save file");
        return;
    }
    // It becomes a file in the data folder; content must not choose another place to write.
    bool plain = name != "." && name.find("..") == std::string::npos;
    // The loop variable is unsigned so that bytes from 0x80 up, as in UTF-8 names, stay above 0x20
    // and pass. In a signed char they would be negative and count as control characters.
    for (unsigned char c : name)
        if (c == '/' || c == '\\' || c == ':' || c < 0x20 || c == 0x7f) plain = false;
    if (!plain)
        r.Fail("SaveLocation", "must be a plain file name without '/', '\\' or '..', is '" + name + "'");
}

// Zero is accepted for starting amounts but not for values that count from 1. DefaultTaskIndex
// gets only its lower limit here; CheckTasks compares it with the length of each chapter.
void CheckDaysAndPlayer(Rules& r, const GameConfig& c) {
    r.AtLeast("DefaultDay", c.DefaultDay, 1);
    // 3 is the smallest cycle whose wrap still lands on a valid day: RefreshDay 3 wraps to day 1,
    // while 2 would wrap to day 0.
    r.AtLeast("RefreshDay", c.RefreshDay, 3, " (the forest cycle wraps to RefreshDay - 2)");
    r.NotNegative("RewardMoney", c.RewardMoney);
    r.NotNegative("DefaultMoney", c.DefaultMoney);
    r.NotNegative("DefaultGear", c.DefaultGear);
    r.AtLeast("DefaultLevel", c.DefaultLevel, 1);
    r.NotNegative("DefaultTaskIndex", c.DefaultTaskIndex);
    r.Positive("BaseRequiredExperience", c.BaseRequiredExperience,
               " (the level target is this times the level)");
    r.NotNegative("BaseRewardMoney", c.BaseRewardMoney);
    r.NotNegative("BaseRewardGear", c.BaseRewardGear);
}

void CheckForest(Rules& r, const GameConfig& c) {
    // The && keeps the time check from running on an unknown method. Under Rule_2 or Rule_3 the
    // time does not apply and may stay 0.
    if (r.Enum("PowerUpMethod", c.PowerUpMethod) && c.IsUsingSeconds())
        r.Positive("PowerupGenerateTime", c.PowerupGenerateTime, " while PowerUpMethod is Rule_1");
    Keys<ResourceTier> tiers;
    for (size_t i = 0; i < c.Seeds.size(); ++i) {
        std::string row = At("Seeds", i);
        if (!r.Present(row, c.Seeds[i])) continue;
        const SeedStats& s = *c.Seeds[i];
        if (r.Enum(row + ".Tier", s.Tier))
            tiers.Add(r, s.Tier, i, row + ".Tier", "tier '" + NameOf(s.Tier) + "'");
        r.NotNegative(row + ".Price", s.Price);
    }
    // A row with an unknown tier was not added to tiers, so a single wrong value can give two
    // messages: one for the value itself and one for the tier left without a row.
    for (auto& [tier, name] : Members<ResourceTier>())
        if (!tiers.Has(tier)) r.Fail("Seeds", std::string("no row for tier ") + name);
}

// ResourceStats must hold each pair of type and tier exactly once, because GetResourceStats
// answers a missing pair with a row of zeros instead of null, which a caller cannot tell from real
// data. FurnitureStats is checked row by row only; a resource type without furniture is not
// reported.
void CheckResources(Rules& r, const GameConfig& c) {
    Keys<std::pair<ResourceType, ResourceTier>> keys;
    for (size_t i = 0; i < c.ResourceStats.size(); ++i) {
        std::string row = At("ResourceStats", i);
        const ResourceStats& s = c.ResourceStats[i];
        bool known = r.Enum(row + ".Type", s.Type);
        // Enum stands to the left of && so that the tier is checked and reported even when the
        // type was already unknown. The other order would skip it.
        known = r.Enum(row + ".Tier", s.Tier) && known;
        if (known) keys.Add(r, {s.Type, s.Tier}, i, row, "row for " + NameOf(s.Type) + " " + NameOf(s.Tier));
        r.NotNegative(row + ".MoneyAmount", s.MoneyAmount);
    }
    // Walks every combination and names each missing one separately. If there were 4 types and 3
    // tiers, 12 rows would be needed.
    for (auto& [type, typeName] : Members<ResourceType>())
        for (auto& [tier, tierName] : Members<ResourceTier>())
            if (!keys.Has({type, tier}))
                r.Fail("ResourceStats", fmt::format("no row for {} {}", typeName, tierName));

    Keys<ResourceType> furniture;
    for (size_t i = 0; i < c.FurnitureStats.size(); ++i) {
        std::string row = At("FurnitureStats", i);
        if (!r.Present(row, c.FurnitureStats[i])) continue;
        const auto& f = *c.FurnitureStats[i];
        if (r.Enum(row + ".furnitureType", f.furnitureType))
            furniture.Add(r, f.furnitureType, i, row + ".furnitureType",
                          "furniture type '" + NameOf(f.furnitureType) + "'");
        // The working time must be above 0, but each of the four amounts may be 0, for a piece
        // that does not use that material.
        r.Positive(row + ".timeToFinish", f.timeToFinish);
        r.NotNegative(row + ".requiredLogAmount", f.requiredLogAmount);
        r.NotNegative(row + ".requiredStrippedLogAmount", f.requiredStrippedLogAmount);
        r.NotNegative(row + ".requiredCuttedLogAmount", f.requiredCuttedLogAmount);
        r.NotNegative(row + ".requiredTimberAmount", f.requiredTimberAmount);
    }
}

// Levels of look entries ascend, and count from 1.
template <typename V>
void CheckVisualLevels(Rules& r, const std::string& list, const std::vector<V>& entries) {
    // The highest level seen so far. Starting at 0 lets the first entry have any level from 1 up.
    int previous = 0;
    for (size_t i = 0; i < entries.size(); ++i) {
        std::string field = At(list, i) + ".Level";
        // Equal levels are accepted, so several entries can change the look at the same level;
        // only a step down fails.
        if (entries[i].Level < 1)
            r.Fail(field, fmt::format("must be at least 1, is {}", entries[i].Level));
        else if (entries[i].Level < previous)
            r.Fail(field, fmt::format("levels must ascend ({} after {})", entries[i].Level, previous));
        // Carries the maximum on, not the last level, so that one low entry does not hide the
        // next. For levels 1, 5, 2, 3 both 2 and 3 are reported against 5; with the last level, 3
        // after 2 would pass.
        previous = std::max(previous, entries[i].Level);
    }
}

// The part that vehicle and machine rows have in common. CheckVehicleUpgrades and
// CheckMachineTable both call it, so a rule added here applies to all upgrade tables.
void CheckUpgradeBase(Rules& r, const std::string& row, const VehicleEngine::BaseUpgradeStats& s) {
    r.NotEmpty(row + ".Name", s.Name);
    r.AtLeast(row + ".MaxLevel", s.MaxLevel, 1);
    r.NotNegative(row + ".Price", s.Price);
    // Levels count from 1, so a step with minLevel 0 is refused. A row without leveled steps
    // passes.
    for (size_t i = 0; i < s.LeveledAmountOfIncreseases.size(); ++i)
        r.AtLeast(At(row + ".LeveledAmountOfIncreseases", i) + ".minLevel",
                  s.LeveledAmountOfIncreseases[i].minLevel, 1);
}

// One vehicle's table: its own upgrade types only, each once (the type names its save record).
void CheckVehicleUpgrades(Rules& r, const std::string& table, const char* vehicle,
                          const GameConfig::Table<UpgradeStats>& rows,
                          std::initializer_list<UpgradeType> allowed) {
    // Lives for one call, so duplicates are looked for within one vehicle's table and not across
    // vehicles.
    Keys<UpgradeType> types;
    for (size_t i = 0; i < rows.size(); ++i) {
        std::string row = At(table, i);
        if (!r.Present(row, rows[i])) continue;
        const UpgradeStats& s = *rows[i];
        // A foreign type is reported but not added to types, so it cannot be named as a duplicate
        // as well. The checks of name, level and price below run whatever the type turned out to
        // be.
        if (r.Enum(row + ".Type", s.Type)) {
            bool own = false;
            for (auto t : allowed) own = own || t == s.Type;
            if (!own)
                r.Fail(row + ".Type", fmt::format("type '{}' is not a {} upgrade", NameOf(s.Type), vehicle));
            else
                types.Add(r, s.Type, i, row + ".Type", "type '" + NameOf(s.Type) + "'");
        }
        CheckUpgradeBase(r, row, s);
        r.Positive(row + ".VisibleCellCount", s.VisibleCellCount, " (the level bar is paged by it)");
        CheckVisualLevels(r, row + ".VisualUpgrades", s.VisualUpgrades);
    }
}

// Takes the vehicles one after another, each with its plain values first and then its upgrade
// table, along with the upgrade types that belong to it. A new vehicle upgrade type must be added
// to one of these lists before content can use it. The planter and the truck have no table.
void CheckVehicles(Rules& r, const GameConfig& c) {
    r.Positive("DefaultLoaderSpeed", c.DefaultLoaderSpeed);
    r.Positive("TrailerRVTime", c.TrailerRVTime, " (the rental countdown is a share of it)");
    r.NotNegative("TrailerRVTimeExtension", c.TrailerRVTimeExtension);
    r.NotNegative("MaxCapacityRVTimeExtension", c.MaxCapacityRVTimeExtension);
    // The capacity is tested only while it counts; with the unlimited flag set it may stay 0.
    if (!c.LoaderCapacityUnlimited)
        r.Positive("LoaderCapacity", c.LoaderCapacity, " unless LoaderCapacityUnlimited");
    CheckVehicleUpgrades(r, "LoaderUpgradeStats", "loader", c.LoaderUpgradeStats,
                         {UpgradeType::VehicleSpeed, UpgradeType::Capacity});

    r.Positive("DefaultDurability", c.DefaultDurability);
    r.Positive("DefaultBladePower", c.DefaultBladePower, " (a tree's cut time is 1 / power)");
    r.NotNegative("DefaultBladeStrength", c.DefaultBladeStrength);
    r.Positive("MovementSpeed", c.MovementSpeed);
    r.Positive("CooldownResetTime", c.CooldownResetTime);
    // A share, not a percentage: 0.25 passes and 25 fails.
    r.Within("CooldownPercent", c.CooldownPercent, 0.0f, 1.0f);
    r.Within("HarvesterLimitAngle.x", c.HarvesterLimitAngle.x, -180.0f, 180.0f);
    r.Within("HarvesterLimitAngle.y", c.HarvesterLimitAngle.y, -180.0f, 180.0f);
    // Compares the two ends with each other, which the range checks above cannot do: 45 and -45
    // are both within range, but as x and y they would leave no yaw between them. Equal ends pass.
    if (c.HarvesterLimitAngle.x > c.HarvesterLimitAngle.y)
        r.Fail("HarvesterLimitAngle", fmt::format("the lowest yaw (x, {}) is above the highest (y, {})",
                                                  c.HarvesterLimitAngle.x, c.HarvesterLimitAngle.y));
    r.NotNegative("CuttingTime", c.CuttingTime);
    r.Positive("BigTreePowerMultiplier", c.BigTreePowerMultiplier);
    CheckVehicleUpgrades(r, "HarvesterUpgradeStats", "harvester", c.HarvesterUpgradeStats,
                         {UpgradeType::BladeDurability, UpgradeType::BladePower, UpgradeType::BladeRepair});

    r.Positive("DefaultAutoHarvesterSpeed", c.DefaultAutoHarvesterSpeed);
    r.Positive("AutoCutTime", c.AutoCutTime);
    r.Positive("AutoCutTimeRewarded", c.AutoCutTimeRewarded);
    r.Positive("PermanentCutTime", c.PermanentCutTime);
    CheckVehicleUpgrades(r, "AutoHarvesterUpgradeStats", "auto harvester", c.AutoHarvesterUpgradeStats,
                         {UpgradeType::AutoHarvesterSpeed, UpgradeType::AutoHarvesterCapacity});
    // Its speed line shortens the cut time; at the last level it must still take some time.
    for (size_t i = 0; i < c.AutoHarvesterUpgradeStats.size(); ++i) {
        const auto& s = c.AutoHarvesterUpgradeStats[i];
        // Null rows and a MaxLevel below 1 were already reported by CheckVehicleUpgrades. Without
        // this skip the first would be dereferenced here and the second would give a meaningless
        // level in the message.
        if (!s || s->Type != UpgradeType::AutoHarvesterSpeed || s->MaxLevel < 1) continue;
        // Level 1 has the base time, so the last level adds MaxLevel - 1 steps. With
        // PermanentCutTime 5 and a step of -0.5, MaxLevel 10 gives 5 - 4.5 = 0.5 and passes, while
        // MaxLevel 11 gives 0 and fails.
        float last = c.PermanentCutTime + s->AmountOfIncrease * static_cast<float>(s->MaxLevel - 1);
        if (!(last > 0))
            r.Fail(
                At("AutoHarvesterUpgradeStats", i) + ".AmountOfIncrease",
                fmt::format("the cut time at level {} would be {}; it must stay above 0", s->MaxLevel, last));
    }

    r.Positive("DefaultPlanterSpeed", c.DefaultPlanterSpeed);
    if (!c.TruckCapacityUnlimited)
        r.Positive("TruckCapacity", c.TruckCapacity, " unless TruckCapacityUnlimited");
    r.Positive("ForkliftMaxEnergy", c.ForkliftMaxEnergy, " (the battery bar is a share of it)");
    r.Positive("ForkliftBaseSpeed", c.ForkliftBaseSpeed);
    r.Positive("ForkliftCapacity", c.ForkliftCapacity);
    r.NotNegative("ForkliftEnergyUsage", c.ForkliftEnergyUsage);
    CheckVehicleUpgrades(
        r, "ForkliftUpgradeStats", "forklift", c.ForkliftUpgradeStats,
        {UpgradeType::ForkliftSpeed, UpgradeType::ForkliftEnergy, UpgradeType::ForkliftCapacity});
}

// Requires the map rows to be numbered 1, 2, 3 and so on in table order, then ties each real map
// to a scene and a chapter. A placeholder row takes a number and a RequiredLevel like the others
// but needs neither scene nor chapter.
void CheckMaps(Rules& r, const GameConfig& c) {
    if (c.MapStats.empty()) r.Fail("MapStats", "needs at least one map");
    Keys<int> indexes;
    Keys<std::string> scenes;
    for (size_t i = 0; i < c.MapStats.size(); ++i) {
        std::string row = At("MapStats", i);
        if (!r.Present(row, c.MapStats[i])) continue;
        const auto& m = *c.MapStats[i];
        if (m.MapIndex != static_cast<int>(i) + 1)
            r.Fail(row + ".MapIndex",
                   fmt::format("must be {} (rows are the maps in order, from 1), is {}", i + 1, m.MapIndex));
        else
            indexes.Add(r, m.MapIndex, i, row + ".MapIndex", fmt::format("map index {}", m.MapIndex));
        r.NotNegative(row + ".RequiredLevel", m.RequiredLevel);
        // Leaves before the scene test, so a placeholder's scene name is neither required nor
        // compared with the others.
        if (m.IsFake) continue;
        if (m.SceneName.empty())
            r.Fail(row + ".SceneName",
                   "must name the map's scene (only a placeholder row, IsFake, has none)");
        else
            scenes.Add(r, m.SceneName, i, row + ".SceneName", "scene '" + m.SceneName + "'");
    }
    // Every real map plays a chapter of its own.
    for (size_t i = 0; i < c.MapStats.size(); ++i) {
        const auto& m = c.MapStats[i];
        if (!m || m.get()->IsFake) continue;
        // One match is enough here; a second chapter with the same index is reported by
        // CheckTasks. The loop chapter has index -1 and so does not stand in for a map numbered
        // from 1.
        bool found = false;
        for (const auto& chapter : c.LevelTaskStats)
            if (chapter && chapter->ChapterIndex == m->MapIndex) found = true;
        if (!found)
            r.Fail(At("MapStats", i), fmt::format("map {} has no chapter in LevelTaskStats", m->MapIndex));
    }
    // Goes through GetMapStats to look at the same row that the game gets when it asks for map 1.
    // An empty table gives this message in addition to the one at the top.
    auto first = c.GetMapStats(1);
    if (!first)
        r.Fail("MapStats", "no row for map 1 (the transition screen falls back to it)");
    else if (first->IsFake)
        r.Fail("MapStats", "map 1 must not be a placeholder (IsFake)");
}

// The id a level task of this type is compared with, when its type compares one.
std::string CheckTaskId(const GameConfig& c, TaskType type, const std::string& id) {
    // Input, output and open tasks accept just these three names, with exactly this spelling.
    // MACHINE_LEVELUP below is wider and takes the name of any MachineType.
    static const std::set<std::string> machines{"Debarker", "Canting", "Resaw"};
    // An empty result means the id is accepted; otherwise it is the text for the message. The
    // cases must match the types in ComparesId: one listed only here would not be checked, and one
    // listed only there would let every non-empty id through.
    switch (type) {
        case TaskType::MACHINE_INPUT:
        case TaskType::MACHINE_OUTPUT:
        case TaskType::OPEN_MACHINE:
            return machines.count(id) ? "" : "'" + id + "' is not Debarker, Canting or Resaw";
        case TaskType::SELL_RESOURCE: {
            ResourceType t;
            // Only whether the name is found matters; t is there to satisfy the call and is then
            // dropped.
            return engine::EnumFromName(id, t) ? "" : "'" + id + "' names no ResourceType";
        }
        case TaskType::MACHINE_LEVELUP: {
            MachineType t;
            return engine::EnumFromName(id, t) ? "" : "'" + id + "' names no MachineType";
        }
        case TaskType::UPGRADE_HOUSE:
            // Matches a house on any map, since GetBuildingStats compares nothing but the id.
            return c.GetBuildingStats(id) ? "" : "'" + id + "' names no row of Buildings";
        default:
            return "";
    }
}

// The guidance routines a level task can name; empty names none.
const std::set<std::string> kSubTaskRoutines{
    "CutTrees",      "CollectAndSellLog", "UnlockDebarker", "DebarkLogs",  "SellDebarkLogs",
    "UnlockCanting", "CantLogs",          "SellCantLogs",   "UnlockResaw", "ResawLogs",
    "SellResawLogs", "BuildHouse",        "UnlockOffice"};

// Picks the task types for which CheckTasks demands an Id. For the others the Id may be empty or
// hold any text.
bool ComparesId(TaskType type) {
    switch (type) {
        case TaskType::MACHINE_INPUT:
        case TaskType::MACHINE_OUTPUT:
        case TaskType::OPEN_MACHINE:
        case TaskType::SELL_RESOURCE:
        case TaskType::UPGRADE_HOUSE:
        case TaskType::MACHINE_LEVELUP:
            return true;
        default:
            return false;
    }
}

// Checks daily sets and level chapters in two similar passes. Both need unique keys, and each task
// needs a known type and an amount of at least 1. Level tasks are also tied to other content:
// guidance routines, machines, resources and houses, and a start index that must fit every
// chapter.
void CheckTasks(Rules& r, const GameConfig& c) {
    if (c.DailyTaskStats.empty())
        r.Fail("DailyTaskStats", "needs at least one daily task set (the first is the fallback)");
    Keys<int> days;
    for (size_t i = 0; i < c.DailyTaskStats.size(); ++i) {
        std::string row = At("DailyTaskStats", i);
        if (!r.Present(row, c.DailyTaskStats[i])) continue;
        const auto& set = *c.DailyTaskStats[i];
        if (set.Day < 1)
            r.Fail(row + ".Day", fmt::format("must be at least 1, is {}", set.Day));
        else
            days.Add(r, set.Day, i, row + ".Day", fmt::format("day {}", set.Day));
        for (size_t k = 0; k < set.TaskStats.size(); ++k) {
            std::string task = At(row + ".TaskStats", k);
            const auto& t = set.TaskStats[k];
            // The result is not kept, as no later check of a daily task depends on its type.
            r.Enum(task + ".Type", t.Type);
            r.AtLeast(task + ".NumberOfProcess", t.NumberOfProcess, 1);
            r.NotNegative(task + ".Reward", t.Reward);
        }
    }

    Keys<int> chapters;
    for (size_t i = 0; i < c.LevelTaskStats.size(); ++i) {
        std::string row = At("LevelTaskStats", i);
        if (!r.Present(row, c.LevelTaskStats[i])) continue;
        // The start index test below raises DefaultTaskIndex to 0 before the cast, because a
        // negative int would become a huge size_t and fail every chapter; CheckDaysAndPlayer
        // reports the negative value itself. With index 0 a chapter needs at least one task, since
        // 0 >= 0 fails.
        const auto& chapter = *c.LevelTaskStats[i];
        // -1 marks the loop chapter; 0 and other negative numbers are refused. Because chapter
        // keys must be unique, a second loop chapter is reported as a duplicate.
        if (chapter.ChapterIndex != -1 && chapter.ChapterIndex < 1)
            r.Fail(row + ".ChapterIndex",
                   fmt::format("must be a map index (from 1) or -1, is {}", chapter.ChapterIndex));
        else
            chapters.Add(r, chapter.ChapterIndex, i, row + ".ChapterIndex",
                         fmt::format("chapter {}", chapter.ChapterIndex));
        // A new game starts every chapter it enters at DefaultTaskIndex.
        if (static_cast<size_t>(std::max(c.DefaultTaskIndex, 0)) >= chapter.TaskStats.size())
            r.Fail(row + ".TaskStats",
                   fmt::format("has {} tasks; DefaultTaskIndex {} must lie inside every chapter",
                               chapter.TaskStats.size(), c.DefaultTaskIndex));
        for (size_t k = 0; k < chapter.TaskStats.size(); ++k) {
            std::string task = At(row + ".TaskStats", k);
            const auto& t = chapter.TaskStats[k];
            // Kept for the Id check further down, which has no meaning for an unknown type. The
            // other fields are checked in any case.
            bool known = r.Enum(task + ".Type", t.Type);
            r.Enum(task + ".targetTransform", t.targetTransform);
            r.AtLeast(task + ".NumberOfProcess", t.NumberOfProcess, 1);
            r.NotNegative(task + ".Experience", t.Experience);
            // An empty arrow id asks for no guidance. Anything else must match a routine name
            // exactly, including its capitals.
            if (!t.subTaskArrowId.empty() && !kSubTaskRoutines.count(t.subTaskArrowId))
                r.Fail(task + ".subTaskArrowId", "'" + t.subTaskArrowId + "' names no guidance routine");
            r.NotNegative(task + ".Money", t.Money);
            if (!known || !ComparesId(t.Type)) continue;
            // A missing Id gets a message of its own that names the task type. Otherwise
            // CheckTaskId decides, and an empty answer from it means there is nothing to report.
            if (t.Id.empty())
                r.Fail(task + ".Id", "a " + NameOf(t.Type) + " task needs the Id it is compared with");
            else if (auto bad = CheckTaskId(c, t.Type, t.Id); !bad.empty())
                r.Fail(task + ".Id", bad);
        }
    }
    // Asked after the loop, when all chapters are known. Chapters for every map are not enough;
    // the table must also hold the one with index -1.
    if (!chapters.Has(-1)) r.Fail("LevelTaskStats", "no loop chapter (ChapterIndex -1)");
}

void CheckOrders(Rules& r, const GameConfig& c) {
    r.Positive("ShipMovementAnimationDuration", c.ShipMovementAnimationDuration);
    r.NotNegative("OrderResourcePriceMoneyMultiplier", c.OrderResourcePriceMoneyMultiplier);
    r.NotNegative("OrderResourceGearRewardRate", c.OrderResourceGearRewardRate);
    r.AtLeast("MinOrderSize", c.MinOrderSize, 1);
    // Equal limits pass and leave a single order size.
    if (c.MaxOrderSize < c.MinOrderSize)
        r.Fail("MaxOrderSize",
               fmt::format("must not be below MinOrderSize ({}), is {}", c.MinOrderSize, c.MaxOrderSize));

    // One assignment pass gives each wood type once, so more slots than types could go empty.
    size_t types = Members<ResourceType>().size();
    // The number of slots has a limit at both ends. If there were 5 wood types, 1 to 5 slots would
    // pass and 6 would fail.
    if (c.OrderPanelDatas.empty()) r.Fail("OrderPanelDatas", "needs at least one order slot");
    if (c.OrderPanelDatas.size() > types)
        r.Fail("OrderPanelDatas",
               fmt::format("has {} slots; at most {} (one per wood type)", c.OrderPanelDatas.size(), types));
    Keys<int> panels;
    for (size_t i = 0; i < c.OrderPanelDatas.size(); ++i) {
        std::string row = At("OrderPanelDatas", i);
        if (!r.Present(row, c.OrderPanelDatas[i])) continue;
        const auto& p = *c.OrderPanelDatas[i];
        // Panel ids only have to differ; unlike the destination ids below, they are free in value
        // and order.
        panels.Add(r, p.id, i, row + ".id", fmt::format("id {}", p.id));
        r.NotNegative(row + ".requiredLevel", p.requiredLevel);
        r.NotNegative(row + ".unlockPrice", p.unlockPrice);
    }

    // Orders draw a destination by row number and find it again by id.
    const int n = static_cast<int>(c.DeliveryDetailsDatas.size());
    if (n == 0) r.Fail("DeliveryDetailsDatas", "needs at least one destination");
    Keys<int> countries;
    for (size_t i = 0; i < c.DeliveryDetailsDatas.size(); ++i) {
        std::string row = At("DeliveryDetailsDatas", i);
        if (!r.Present(row, c.DeliveryDetailsDatas[i])) continue;
        const auto& d = *c.DeliveryDetailsDatas[i];
        // A row number from 0 to n - 1 is later used as an id, so each of those ids must exist. n
        // rows with different ids inside that range fill it completely: with 3 destinations the
        // ids 2, 0, 1 pass, while 1, 2, 3 fails on 3. n is an int so that a negative id compares
        // as negative.
        if (d.id < 0 || d.id >= n)
            r.Fail(row + ".id",
                   fmt::format("id {} is outside 0 .. {} (orders draw a destination by row number)", d.id,
                               n - 1));
        else
            countries.Add(r, d.id, i, row + ".id", fmt::format("id {}", d.id));
        r.NotEmpty(row + ".destinationName", d.destinationName);
        r.NotNegative(row + ".deliveryTime", d.deliveryTime);
    }
}

// Each skin row must be unique twice over: by Id, and by part and color set together.
// GetCustomizableStats returns the first match, so a second row for the same pair could not be
// reached through it.
void CheckSkinsAndPowerUps(Rules& r, const GameConfig& c) {
    Keys<std::string> ids;
    Keys<std::pair<Customization::CustomizablePartType, CustomizablePartSet>> parts;
    for (size_t i = 0; i < c.CustomizableStats.size(); ++i) {
        std::string row = At("CustomizableStats", i);
        if (!r.Present(row, c.CustomizableStats[i])) continue;
        const auto& s = *c.CustomizableStats[i];
        if (s.Id.empty())
            r.Fail(row + ".Id", "must not be empty (it names the part's save record)");
        else
            ids.Add(r, s.Id, i, row + ".Id", "id '" + s.Id + "'");
        bool known = r.Enum(row + ".PartType", s.PartType);
        known = r.Enum(row + ".ColorSet", s.ColorSet) && known;
        if (known)
            parts.Add(r, {s.PartType, s.ColorSet}, i, row,
                      "row for " + NameOf(s.PartType) + " " + NameOf(s.ColorSet));
        r.NotNegative(row + ".Price", s.Price);
        r.NotNegative(row + ".RequiredLevel", s.RequiredLevel);
    }
    using PT = Customization::CustomizablePartType;
    // Pairs each default skin field with its part, so that one loop can check them all. A further
    // skin field needs a line here, or its value goes unchecked.
    const std::pair<const char*, std::pair<PT, CustomizablePartSet>> skins[] = {
        {"BucketSkin", {PT::BUCKET, c.BucketSkin}},
        {"BodySkin", {PT::BODY, c.BodySkin}},
        {"TireSkin", {PT::TIRE, c.TireSkin}},
        {"TrailerSkin", {PT::TRAILER, c.TrailerSkin}},
    };
    for (auto& [field, part] : skins) {
        // The enum value is checked even while ChooseSkin is off. A matching row is demanded only
        // when it is on, and not for an unknown value, which could not have one.
        if (!r.Enum(field, part.second) || !c.ChooseSkin) continue;
        if (!c.GetCustomizableStats(part.first, part.second))
            r.Fail(field, fmt::format("ChooseSkin is on but CustomizableStats has no row for {} {}",
                                      NameOf(part.first), NameOf(part.second)));
    }

    r.NotNegative("PowerupRVTime", c.PowerupRVTime);
    Keys<PowerType> powers;
    for (size_t i = 0; i < c.PowerupEvents.size(); ++i) {
        std::string row = At("PowerupEvents", i);
        if (!r.Present(row, c.PowerupEvents[i])) continue;
        const auto& p = *c.PowerupEvents[i];
        if (r.Enum(row + ".Type", p.Type))
            powers.Add(r, p.Type, i, row + ".Type", "type '" + NameOf(p.Type) + "'");
        r.Positive(row + ".Cooldown", p.Cooldown);
    }
    // Together with the duplicate check above, this asks for exactly one row per power type. Types
    // without a row are each named in a message.
    for (auto& [type, name] : Members<PowerType>())
        if (!powers.Has(type)) r.Fail("PowerupEvents", std::string("no row for power type ") + name);
}

// Matches villages to maps and houses to maps, then counts the special houses. The counting comes
// last because it needs the whole table, while the earlier checks look at one row at a time.
void CheckVillagesAndBuildings(Rules& r, const GameConfig& c) {
    Keys<int> villages;
    for (size_t i = 0; i < c.Villages.size(); ++i) {
        std::string row = At("Villages", i);
        if (!r.Present(row, c.Villages[i])) continue;
        const auto& v = *c.Villages[i];
        if (v.MapIndex < 1)
            r.Fail(row + ".MapIndex", fmt::format("must be at least 1, is {}", v.MapIndex));
        else
            villages.Add(r, v.MapIndex, i, row + ".MapIndex", fmt::format("map index {}", v.MapIndex));
    }
    // The rent screen shows a village panel for every map row, placeholders included.
    for (auto& m : c.MapStats)
        if (m && m->MapIndex >= 1 && !villages.Has(m->MapIndex))
            r.Fail("Villages", fmt::format("no village for map {}", m->MapIndex));

    r.NotNegative("DefaultRentSlot", c.DefaultRentSlot);
    r.NotNegative("RentMaxSlot", c.RentMaxSlot);
    r.Positive("IncomePeriod", c.IncomePeriod, " (rent is paid once per period)");
    // A share from 0 to 1: 0.8 passes and 80 fails.
    r.Within("BuildingCompletionRate", c.BuildingCompletionRate, 0.0f, 1.0f);
    Keys<std::string> ids;
    for (size_t i = 0; i < c.Buildings.size(); ++i) {
        std::string row = At("Buildings", i);
        if (!r.Present(row, c.Buildings[i])) continue;
        const auto& b = *c.Buildings[i];
        if (b.Id.empty())
            r.Fail(row + ".Id", "must not be empty (it names the house's template and save record)");
        else
            ids.Add(r, b.Id, i, row + ".Id", "id '" + b.Id + "'");
        // GetMapStats finds placeholder rows too, so a house on a map with IsFake set passes.
        if (!c.GetMapStats(b.MapIndex))
            r.Fail(row + ".MapIndex", fmt::format("map {} has no MapStats row", b.MapIndex));
        r.Positive(row + ".ResourceAmount", b.ResourceAmount);
        r.NotNegative(row + ".Price", b.Price);
        r.AtLeast(row + ".RentPrice", b.RentPrice, 1, " (a rented house must earn)");
        r.NotNegative(row + ".Gear", b.Gear);
        r.NotNegative(row + ".RequiredLevel", b.RequiredLevel);
        r.NotNegative(row + ".RequiredTaskIndex", b.RequiredTaskIndex);
    }
    // Each village ends with its one special house: the office closes once it stands.
    std::map<int, int> houses, specials;
    // Counts all rows that are present, including those already reported. A special house with a
    // wrong MapIndex can therefore also show up as a missing one on its intended map.
    for (const auto& b : c.Buildings)
        if (b) {
            ++houses[b->MapIndex];
            if (b->IsSpecial) ++specials[b->MapIndex];
        }
    // Walks only the maps that have houses, so a map without any needs no special one.
    // specials[map] adds a 0 for a map it lacks, which does not disturb the loop over houses. With
    // two ordinary houses on map 2 the message says that map 2 has 0 special houses among its 2.
    for (const auto& [map, count] : houses)
        if (specials[map] != 1)
            r.Fail("Buildings", fmt::format("map {} has {} special houses among its {} (one expected)", map,
                                            specials[map], count));
}

// Checks one machine table and is called once for each of the four. The whole config is passed
// only for its map list, against which the length of Renders is measured.
void CheckMachineTable(Rules& r, const GameConfig& c, const std::string& table,
                       const GameConfig::Table<VehicleEngine::MachineStats>& rows) {
    Keys<UpgradeType> types;
    for (size_t i = 0; i < rows.size(); ++i) {
        std::string row = At(table, i);
        if (!r.Present(row, rows[i])) continue;
        const auto& s = *rows[i];
        if (r.Enum(row + ".Type", s.Type)) {
            // UpgradeType also holds the vehicle upgrades, so a known value is not enough:
            // Capacity, for one, passes Enum and is refused here.
            bool machine = s.Type == UpgradeType::DebarkerMachine || s.Type == UpgradeType::CantingMachine ||
                           s.Type == UpgradeType::ResawMachine || s.Type == UpgradeType::CarpenterMachine;
            if (!machine)
                r.Fail(row + ".Type", fmt::format("type '{}' is not a machine upgrade", NameOf(s.Type)));
            else
                types.Add(r, s.Type, i, row + ".Type", "type '" + NameOf(s.Type) + "'");
        }
        CheckUpgradeBase(r, row, s);
        r.AtLeast(row + ".UpgradeAmount", s.UpgradeAmount, 1);
        r.Positive(row + ".BaseValue", s.BaseValue, " (production times are divided by the speed)");
        r.NotNegative(row + ".PriceIncrease", s.PriceIncrease);
        r.NotNegative(row + ".LevelUpGearPrice", s.LevelUpGearPrice);
        // The Renders loop below uses the map's own number as the index, so the list must be one
        // longer than the highest real map number: maps 1 to 3 need 4 entries, with entry 0 not
        // used by any of them. Each map past the end gets its own message.
        r.NotNegative(row + ".LevelUpGearPriceIncrease", s.LevelUpGearPriceIncrease);
        // The picture is taken at the current map's index itself.
        for (auto& m : c.MapStats)
            if (m && !m->IsFake && m->MapIndex >= 0 && static_cast<size_t>(m->MapIndex) >= s.Renders.size())
                r.Fail(row + ".Renders",
                       fmt::format("needs an entry at map index {} (the list is indexed by it), has {}",
                                   m->MapIndex, s.Renders.size()));
        // CheckVisualLevels serves vehicle and machine entries alike and so touches only their
        // Level. The fields that machine entries have besides it are checked in the loop that
        // follows.
        CheckVisualLevels(r, row + ".VisualUpgradeDatas", s.VisualUpgradeDatas);
        for (size_t k = 0; k < s.VisualUpgradeDatas.size(); ++k) {
            std::string entry = At(row + ".VisualUpgradeDatas", k);
            r.Enum(entry + ".Type", s.VisualUpgradeDatas[k].Type);
            r.NotNegative(entry + ".Index", s.VisualUpgradeDatas[k].Index);
        }
    }
}

}  // namespace

// The order of the calls sets only the order of the messages, as no check relies on one before it.
// A new check has to be called from here to take effect.
std::vector<std::string> GameConfigValidator::Validate(const GameConfig& config) {
    std::vector<std::string> problems;
    Rules r(problems);
    CheckSaveLocation(r, config.SaveLocation);
    CheckMaps(r, config);
    CheckDaysAndPlayer(r, config);
    CheckForest(r, config);
    CheckResources(r, config);
    CheckVehicles(r, config);
    CheckTasks(r, config);
    CheckOrders(r, config);
    CheckSkinsAndPowerUps(r, config);
    CheckVillagesAndBuildings(r, config);
    // The name passed with each table becomes the path in its messages, so it must be the field
    // name used in the content file.
    CheckMachineTable(r, config, "DebarkerUpgradeStats", config.DebarkerUpgradeStats);
    CheckMachineTable(r, config, "CantingUpgradeStats", config.CantingUpgradeStats);
    CheckMachineTable(r, config, "ResawUpgradeStats", config.ResawUpgradeStats);
    CheckMachineTable(r, config, "CarpenterUpgradeStats", config.CarpenterUpgradeStats);
    return problems;
}
