/*
 * Exercises the save store from its typed in-memory cache to the bytes on disk and back. Save and
 * Load touch only the cache; WriteToFile puts it on disk through a temp file and can keep the
 * previous save as .bak, and LoadFromFile replaces the cache with what it finds. Most file tests
 * therefore write with one store and load with another on the same path. Record lists add a
 * registry that maps a kind name to a factory, which loading uses to rebuild objects. The last
 * group leaves files as a crash or a blocked path would and checks which save survives.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <nlohmann/json.hpp>
#include <random>

#include "engine/core/Log.h"
#include "engine/persistence/AtomicFile.h"
#include "engine/persistence/SaveStore.h"
#include "tests/engine/persistence/TempDir.h"

namespace engine {
namespace {

using test::ReadBytes;
using test::TempDir;
using test::WriteBytes;

// The three enums differ in underlying type. 200 does not fit a signed byte, and the largest
// uint64_t does not fit int64_t as a positive number: cast to int64_t it is -1, and cast back it
// is the maximum again.
enum class Wood { Oak = 3, Pine = 7 };
enum class Grade : uint8_t { A = 1, C = 200 };
enum Serial : uint64_t { kSerialMax = std::numeric_limits<uint64_t>::max() };

// The storage type decides which type an enum counts as when loaded. Wood shares int with plain
// numbers, while Serial is stored as int64_t, so loading it as an int is a type mismatch.
static_assert(std::is_same_v<SaveEnumStorage<Wood>, int>);
static_assert(std::is_same_v<SaveEnumStorage<Serial>, int64_t>);

// Bit-exact for floats (so -0.0 and odd values count), any NaN equal to any NaN.
template <class T>
bool Same(const T& a, const T& b) {
    // == would be wrong both ways here: it takes -0.0 for 0.0 and says a NaN differs from itself.
    if constexpr (std::is_same_v<T, float>) {
        return (std::isnan(a) && std::isnan(b)) || std::bit_cast<uint32_t>(a) == std::bit_cast<uint32_t>(b);
    } else if constexpr (std::is_same_v<T, double>) {
        return (std::isnan(a) && std::isnan(b)) || std::bit_cast<uint64_t>(a) == std::bit_cast<uint64_t>(b);
    } else if constexpr (std::is_same_v<T, glm::vec3>) {
        return Same(a.x, b.x) && Same(a.y, b.y) && Same(a.z, b.z);
    } else if constexpr (requires {
                             a.size();
                             a.begin();
                         } &&
                         !std::is_same_v<T, std::string>) {
        // Containers compare element by element, so the float rule also holds inside lists.
        // std::string has size() and begin() too, but is left to the plain == below.
        if (a.size() != b.size()) return false;
        for (std::size_t i = 0; i < a.size(); ++i)
            if (!Same<typename T::value_type>(a[i], b[i])) return false;
        // Naming value_type in the call above matters for std::vector<bool>, whose operator[] need
        // not return a real bool.
        return true;
    } else {
        return a == b;
    }
}

// Hides the value's type behind two functions, so that cases of different types fit in one list.
struct RoundTrip {
    std::function<void(SaveStore&)> save;
    std::function<void(const SaveStore&)> check;
};

// Key, value and default are captured by copy, because the functions run long after Case has
// returned. The default must differ from the value, or a lost key would pass unnoticed. Callers
// name T where the arguments would deduce different types, such as an int64_t value with the
// default 0.
template <class T>
RoundTrip Case(const std::string& key, T value, T def) {
    return {[=](SaveStore& s) { s.Save(key, value); },
            [=](const SaveStore& s) { EXPECT_TRUE(Same(s.Load(key, def), value)) << "key " << key; }};
}

// Turns raw 32-bit patterns into floats, so denormals, infinities and NaNs turn up as well: about
// 1 pattern in 256 has the exponent of an infinity or NaN, some 78 in 20000. The seed is fixed,
// and the result holds n + 1 values because of the extra one at the end.
std::vector<float> RandomFloatBits(std::size_t n) {
    std::mt19937 rng(12345);
    std::vector<float> out(n);
    for (float& f : out) f = std::bit_cast<float>(static_cast<uint32_t>(rng()));
    out.push_back(7.038531e-26f);  // its shortest text narrows to a neighbour through double
    return out;
}

TEST(SaveStore, RoundTripsEveryTypeThroughTheFile) {
    using F = std::numeric_limits<float>;
    using D = std::numeric_limits<double>;
    // The length is given because the text contains a zero byte, at which a plain C string would
    // end.
    const std::string tricky("quote\" back\\slash\n\ttab \x01 nul\0end", 31);
    // The keys must be distinct, since a repeated key would replace the earlier value and Count()
    // would fall below cases.size().
    const std::vector<RoundTrip> cases = {
        Case("int", -7, 0),
        Case("int.min", std::numeric_limits<int>::min(), 0),
        Case("int.max", std::numeric_limits<int>::max(), 0),
        Case<int64_t>("int64.min", std::numeric_limits<int64_t>::min(), 0),
        Case<int64_t>("int64.max", std::numeric_limits<int64_t>::max(), 0),
        Case("float", 0.75f, 0.0f),
        Case("float.tenth", 0.1f, 0.0f),
        Case("float.negzero", -0.0f, 1.0f),
        Case("float.narrowing", 7.038531e-26f, 0.0f),
        Case("float.max", F::max(), 0.0f),
        Case("float.lowest", F::lowest(), 0.0f),
        Case("float.denorm", F::denorm_min(), 0.0f),
        Case("float.whole", 100.0f, 0.0f),
        Case("float.nan", F::quiet_NaN(), 0.0f),
        Case("float.inf", F::infinity(), 0.0f),
        Case("float.neginf", -F::infinity(), 0.0f),
        Case("double", 0.1, 0.0),
        Case("double.negzero", -0.0, 1.0),
        Case("double.max", D::max(), 0.0),
        Case("double.denorm", D::denorm_min(), 0.0),
        Case("double.nan", D::quiet_NaN(), 0.0),
        Case("bool.true", true, false),
        Case("bool.false", false, true),
        Case<std::string>("string", "Åsa 木材 🌲", ""),
        Case<std::string>("string.empty", "", "x"),
        Case<std::string>("string.escapes", tricky, ""),
        Case<std::string>("date.lastPlayed", "2024-05-01T09:30:00Z", ""),
        Case("vec3", glm::vec3(1.5f, -0.0f, 7.038531e-26f), glm::vec3(0)),
        Case("enum", Wood::Pine, Wood::Oak),
        Case("enum.small", Grade::C, Grade::A),
        Case("enum.wide", kSerialMax, Serial{}),
        Case<std::vector<int>>("int[]", {3, -1, 4}, {}),
        Case<std::vector<int>>("int[].empty", {}, {9}),
        Case<std::vector<int64_t>>("int64[]", {1, -9000000000}, {}),
        Case<std::vector<float>>("float[]", RandomFloatBits(20000), {}),
        Case<std::vector<double>>("double[]", {0.5, 1e100, -D::infinity()}, {}),
        Case<std::vector<bool>>("bool[]", {true, false, true}, {}),
        Case<std::vector<std::string>>("string[]", {"oak", "", tricky}, {}),
        Case<std::vector<glm::vec3>>("vec3[]", {glm::vec3(0), glm::vec3(10, 0, 5.5f)}, {}),
        Case<std::vector<Wood>>("enum[]", {Wood::Oak, Wood::Pine}, {}),
    };
    TempDir dir;
    SaveStore first(dir / "save.dat");
    for (const auto& c : cases) c.save(first);
    ASSERT_TRUE(first.WriteToFile());

    SaveStore second(dir / "save.dat");
    const LoadResult r = second.LoadFromFile();
    EXPECT_EQ(r.status, LoadStatus::Ok);
    EXPECT_EQ(r.message, "");
    EXPECT_EQ(second.Count(), cases.size());
    EXPECT_EQ(second.Keys(), first.Keys());
    for (const auto& c : cases) c.check(second);
    // Equal bytes after a reload mean that loading lost no detail of type or number that the
    // format writes.
    EXPECT_EQ(second.Serialize(), first.Serialize());
}

// Types must match exactly, even where a conversion would lose nothing: an int 5 is not returned
// as an int64_t, and a vec3 is not a list of floats. A mismatch logs a warning with the key, while
// an absent key gives its default silently.
TEST(SaveStore, WrongTypeOrAbsentKeyGivesTheDefault) {
    struct Mismatch {
        const char* key;
        std::function<void(SaveStore&)> save;
        std::function<bool(const SaveStore&)> loadsDefault;
        bool warns;
    };
    const std::vector<Mismatch> cases = {
        {"coins", [](SaveStore& s) { s.Save("coins", 5); },
         [](const SaveStore& s) { return s.Load("coins", 2.5f) == 2.5f; }, true},
        {"coins64", [](SaveStore& s) { s.Save("coins64", 5); },
         [](const SaveStore& s) { return s.Load<int64_t>("coins64", 9) == 9; }, true},
        {"name", [](SaveStore& s) { s.Save("name", "Ada"); },
         [](const SaveStore& s) { return s.Load("name", 3) == 3; }, true},
        {"pos", [](SaveStore& s) { s.Save("pos", glm::vec3(1)); },
         [](const SaveStore& s) { return s.Load("pos", std::vector<float>{8}) == std::vector<float>{8}; },
         true},
        {"list", [](SaveStore& s) { s.Save("list", std::vector<int>{1}); },
         [](const SaveStore& s) { return s.Load("list", Wood::Oak) == Wood::Oak; }, true},
        {"wide", [](SaveStore& s) { s.Save("wide", kSerialMax); },
         [](const SaveStore& s) { return s.Load("wide", 4) == 4; }, true},
        {"absent", [](SaveStore&) {}, [](const SaveStore& s) { return s.Load("absent", "def") == "def"; },
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        // The name is never used for a file, because these cases stay in the cache.
        SaveStore store("unused.dat");
        c.save(store);
        // Starts after the save, so the warning that is looked for must come from the load.
        LogCapture log;
        EXPECT_TRUE(c.loadsDefault(store));
        EXPECT_EQ(log.Contains(std::string("'") + c.key + "'", LogLevel::Warning), c.warns);
    }
}

TEST(SaveStore, CacheOperationsTouchOnlyTheCache) {
    TempDir dir;
    SaveStore store(dir / "save.dat");
    store.Save("b", 1);
    store.Save("a", 2.0);
    store.Save("b", "now text");  // a new type replaces the old value
    EXPECT_EQ(store.Count(), 2u);
    // Keys come back sorted and not in the order of saving: "b" was saved first.
    EXPECT_EQ(store.Keys(), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(store.Load("b", ""), "now text");
    EXPECT_TRUE(store.HasKey("a"));
    EXPECT_TRUE(store.DeleteKey("a"));
    EXPECT_FALSE(store.DeleteKey("a"));
    EXPECT_FALSE(store.HasKey("a"));
    // Nothing has called WriteToFile, so no file may exist yet.
    EXPECT_FALSE(std::filesystem::exists(dir / "save.dat"));
    store.Clear();
    EXPECT_EQ(store.Count(), 0u);
}

// Values and keys are treated differently. A bad byte in a value is replaced by U+FFFD with a
// warning, so "Bj\xF6rn" comes back with that mark in the middle. A bad key is refused with an
// error and its entry is not stored, which leaves a count of 1.
TEST(SaveStore, TextThatIsNotUtf8CannotMakeTheFileUnreadable) {
    TempDir dir;
    SaveStore store(dir / "save.dat");
    LogCapture log;
    store.Save("name", std::string("Bj\xF6rn"));
    store.Save(std::string("bad\xFFkey"), 1);
    ASSERT_TRUE(store.WriteToFile(false));
    SaveStore again(dir / "save.dat");
    EXPECT_EQ(again.LoadFromFile().status, LoadStatus::Ok);
    EXPECT_EQ(again.Load("name", ""), "Bj\uFFFDrn");
    EXPECT_EQ(again.Count(), 1u);
    EXPECT_TRUE(log.Contains("'name'", LogLevel::Warning));
    EXPECT_TRUE(log.Contains("not UTF-8", LogLevel::Error));
}

// ---- record lists ----

struct Saw : SaveRecord {
    std::string Kind() const override { return "Saw"; }
};

// The record with a field of its own. WriteExtra and ReadExtra must agree on the name "level";
// at() throws when it is absent and get<int>() throws when it is not a number, so the code that
// loads records has to catch that.
struct Kiln : SaveRecord {
    int level = 0;
    std::string Kind() const override { return "Kiln"; }
    void WriteExtra(nlohmann::json& j) const override { j["level"] = level; }
    void ReadExtra(const nlohmann::json& j) override { level = j.at("level").get<int>(); }
};

// MillKinds leaves this kind out, so it plays a record that the loading side does not know.
struct Chipper : SaveRecord {
    std::string Kind() const override { return "Chipper"; }
};

// The factories ignore the id they are given and return a record without one.
// SaveRecordKinds::Create fills in Id afterwards, as the registry test checks.
SaveRecordKinds MillKinds() {
    SaveRecordKinds kinds;
    kinds.Register("Saw", [](const std::string&) { return std::make_shared<Saw>(); });
    kinds.Register("Kiln", [](const std::string&) { return std::make_shared<Kiln>(); });
    return kinds;
}

template <class T>
std::shared_ptr<T> Make(const std::string& id) {
    auto r = std::make_shared<T>();
    r->Id = id;
    return r;
}

// Five items go in and three come out: the null and the Chipper are dropped, each with a warning,
// and the rest keep their order. One odd record must not cost the player the whole list.
TEST(SaveStore, RecordListRoundTripSkipsUnknownKinds) {
    TempDir dir;
    LogCapture log;
    SaveStore store(dir / "save.dat");
    auto kiln = Make<Kiln>("kiln-1");
    kiln->level = 3;
    store.SaveRecordList("machines",
                         {Make<Saw>("saw-1"), Make<Chipper>("chip-1"), nullptr, kiln, Make<Saw>("saw-2")});
    kiln->level = 9;  // the cache holds a copy, not the live record
    ASSERT_TRUE(store.WriteToFile(false));

    SaveStore loaded(dir / "save.dat");
    ASSERT_EQ(loaded.LoadFromFile().status, LoadStatus::Ok);
    const auto records = loaded.LoadRecordList("machines", MillKinds());
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[0]->Kind(), "Saw");
    EXPECT_EQ(records[0]->Id, "saw-1");
    // An ASSERT, because the static_pointer_cast below does not check the type: on another kind it
    // would read a level that is not there.
    ASSERT_EQ(records[1]->Kind(), "Kiln");
    EXPECT_EQ(records[1]->Id, "kiln-1");
    EXPECT_EQ(std::static_pointer_cast<Kiln>(records[1])->level, 3);
    EXPECT_EQ(records[2]->Id, "saw-2");
    EXPECT_TRUE(log.Contains("unknown kind 'Chipper'", LogLevel::Warning));
    EXPECT_TRUE(log.Contains("null record", LogLevel::Warning));
    EXPECT_NE(records[0], loaded.LoadRecordList("machines", MillKinds())[0]);  // fresh records each time
}

TEST(SaveStore, RecordListFromNullAbsentOrBadFieldsIsSafe) {
    TempDir dir;
    // Written by hand, since saving through the store would not give a Kiln whose level is text.
    // The file itself still loads as Ok; the bad level is noticed only when ReadExtra runs, and
    // then that record is left out with a warning naming its id and kind.
    const std::string payload =
        "{\n\"bad\": [\"records\", [{\"extra\": {\"level\":\"high\"}, \"id\": \"k\", \"kind\": \"Kiln\"}]],\n"
        "\"none\": [\"records\", null],\n\"number\": [\"int\", 4]\n}\n";
    WriteBytes(dir / "save.dat", WrapPayload(SaveStore::Format(), payload));
    SaveStore store(dir / "save.dat");
    ASSERT_EQ(store.LoadFromFile().status, LoadStatus::Ok);
    LogCapture log;
    EXPECT_TRUE(store.LoadRecordList("none", MillKinds()).empty());
    EXPECT_TRUE(store.LoadRecordList("absent", MillKinds()).empty());
    EXPECT_TRUE(store.LoadRecordList("number", MillKinds()).empty());
    EXPECT_TRUE(store.LoadRecordList("bad", MillKinds()).empty());
    EXPECT_TRUE(log.Contains("'k' of kind 'Kiln'", LogLevel::Warning));
}

// The first registration wins: after the refused second "Saw", Create still makes a Saw and not a
// Kiln. A kind with an empty factory stays unregistered, so creating it gives a null pointer and
// not a call to nothing.
TEST(SaveStore, RegistryRefusesDuplicatesAndEmptyFactories) {
    SaveRecordKinds kinds = MillKinds();
    LogCapture log;
    EXPECT_FALSE(kinds.Register("Saw", [](const std::string&) { return std::make_shared<Kiln>(); }));
    EXPECT_FALSE(kinds.Register("Chipper", nullptr));
    EXPECT_EQ(kinds.Create("Saw", "s")->Kind(), "Saw");
    EXPECT_EQ(kinds.Create("Saw", "s")->Id, "s");
    EXPECT_EQ(kinds.Create("Chipper", "c"), nullptr);
}

// ---- the file ----

TEST(SaveStore, SameCacheGivesTheSameBytes) {
    // The two stores save the same entries in opposite order, so equal files show that the order
    // of saving leaves no trace.
    TempDir dir;
    SaveStore a(dir / "a.dat");
    SaveStore b(dir / "b.dat");
    a.Save("wood", 3);
    a.Save("axe", 0.5f);
    b.Save("axe", 0.5f);
    b.Save("wood", 3);
    ASSERT_TRUE(a.WriteToFile(false));
    ASSERT_TRUE(b.WriteToFile(false));
    EXPECT_EQ(ReadBytes(dir / "a.dat"), ReadBytes(dir / "b.dat"));

    // Loading and writing back changes nothing.
    SaveStore c(dir / "a.dat");
    // c writes to a.dat, so the comparison is with b.dat, which it does not touch.
    c.LoadFromFile();
    ASSERT_TRUE(c.WriteToFile(false));
    EXPECT_EQ(ReadBytes(dir / "a.dat"), ReadBytes(dir / "b.dat"));

    // Pins the exact layout: a header line with the format name, version, checksum and payload
    // size, then one entry per line with its type. The checksum is padded to 16 hex digits. A
    // change to any of this alters the files that players already have.
    const std::string payload = "{\n\"axe\": [\"float\", 0.5],\n\"wood\": [\"int\", 3]\n}\n";
    EXPECT_EQ(ReadBytes(dir / "b.dat"), fmt::format("timberyard-save 1 initial fnv1a64={:016x} size={}\n{}",
                                                    Fnv1a64(payload), payload.size(), payload));

    // A store writes through one kept buffer: a shorter save after a longer one leaves no tail.
    a.Save("a long name that only the first write holds", std::string(300, 'x'));
    ASSERT_TRUE(a.WriteToFile(false));
    a.DeleteKey("a long name that only the first write holds");
    ASSERT_TRUE(a.WriteToFile(false));
    EXPECT_EQ(ReadBytes(dir / "a.dat"), ReadBytes(dir / "b.dat"));
    EXPECT_EQ(a.Serialize(), ReadBytes(dir / "a.dat"));
}

// Guards files that version 1 has already written: each must still load and give back its exact
// bytes. 2 is not a named Wood value but loads as it stands, so enums are not checked against
// their names. dayIndex is beyond 32 bits and is read as int64_t.
TEST(SaveStore, Version1FileLoadsAndWritesBackTheSameBytes) {
    TempDir dir;
    const std::string original = ReadBytes(test::Fixture("valid-v1.save"));
    WriteBytes(dir / "save.dat", original);
    SaveStore store(dir / "save.dat");
    ASSERT_EQ(store.LoadFromFile().status, LoadStatus::Ok);
    EXPECT_EQ(store.Count(), 17u);
    EXPECT_EQ(store.Load("coins", 0), 1250);
    EXPECT_EQ(store.Load("zone", Wood::Oak), static_cast<Wood>(2));
    EXPECT_EQ(store.Load<int64_t>("dayIndex", 0), 9000000000);
    EXPECT_EQ(store.Load("playerName", ""), "Åsa \"Axe\" Lind");
    EXPECT_EQ(store.Load("forklift.position", glm::vec3(9)), glm::vec3(1.5f, 0, -2.25f));
    EXPECT_EQ(store.Load("speeds", std::vector<float>{}), (std::vector<float>{1.0f, 0.1f, 2.5f}));
    EXPECT_EQ(store.LoadRecordList("machines", MillKinds()).size(), 2u);
    EXPECT_EQ(store.Serialize(), original);
}

// The first write finds no earlier file and makes no backup. The second keeps the day 1 file as
// .bak and leaves day 2 at the save path.
TEST(SaveStore, WriteKeepsThePreviousFileAsBackup) {
    TempDir dir;
    SaveStore store(dir / "save.dat");
    store.Save("day", 1);
    ASSERT_TRUE(store.WriteToFile());
    EXPECT_FALSE(std::filesystem::exists(dir / "save.dat.bak"));
    store.Save("day", 2);
    ASSERT_TRUE(store.WriteToFile());
    SaveStore backup(dir / "save.dat.bak");
    backup.LoadFromFile();
    EXPECT_EQ(backup.Load("day", 0), 1);
    EXPECT_FALSE(std::filesystem::exists(dir / "save.dat.tmp"));
}

TEST(SaveStore, LeftoversOfACrashedWriteDoNotAffectTheNextLoad) {
    // leave puts the folder in the state of an interrupted write. It gets the bytes of the day 3
    // save, which has not reached the disk at that point.
    struct Crash {
        const char* name;
        std::function<void(const TempDir&, const std::string& newerBytes)> leave;
        LoadStatus expected;
        int expectedDay;
    };
    // The temp file is not read when loading, not even a complete one, so the first three cases
    // give day 2 from the save itself. The last case leaves no save.dat and finds day 2 in the
    // backup.
    const std::vector<Crash> cases = {
        {"half-written temp file",
         [](const TempDir& d, const std::string& b) {
             WriteBytes(d / "save.dat.tmp", b.substr(0, b.size() / 2));
         },
         LoadStatus::Ok, 2},
        {"complete temp file not yet renamed",
         [](const TempDir& d, const std::string& b) { WriteBytes(d / "save.dat.tmp", b); }, LoadStatus::Ok,
         2},
        {"empty temp file", [](const TempDir& d, const std::string&) { WriteBytes(d / "save.dat.tmp", ""); },
         LoadStatus::Ok, 2},
        // Where hard links fail the old file is renamed to .bak before the temp file moves in.
        {"old file already renamed to backup",
         [](const TempDir& d, const std::string& b) {
             // Removes the day 1 backup, then gives its name to the day 2 save, so the state holds
             // a backup and a cut temp file but no save.
             std::filesystem::remove(d / "save.dat.bak");
             std::filesystem::rename(d / "save.dat", d / "save.dat.bak");
             WriteBytes(d / "save.dat.tmp", b.substr(0, 10));
         },
         LoadStatus::LoadedFromBackup, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        SaveStore store(dir / "save.dat");
        store.Save("day", 1);
        ASSERT_TRUE(store.WriteToFile());
        store.Save("day", 2);
        ASSERT_TRUE(store.WriteToFile());
        // Day 3 goes only into the cache. On disk are day 2 as the save and day 1 as the backup.
        store.Save("day", 3);
        c.leave(dir, store.Serialize());

        LogCapture log;
        SaveStore next(dir / "save.dat");
        EXPECT_EQ(next.LoadFromFile().status, c.expected);
        EXPECT_EQ(next.Load("day", 0), c.expectedDay);
        // Leftovers of a write are not damage, so nothing may be moved aside.
        EXPECT_EQ(test::CountStartingWith(dir.Path(), "save.dat.corrupt"), 0);
        // The next write goes through as usual.
        ASSERT_TRUE(store.WriteToFile());
        SaveStore after(dir / "save.dat");
        EXPECT_EQ(after.LoadFromFile().status, LoadStatus::Ok);
        EXPECT_EQ(after.Load("day", 0), 3);
        EXPECT_FALSE(std::filesystem::exists(dir / "save.dat.tmp"));
    }
}

// Each case blocks a different step of the write. The call must return false and log both the path
// and the cause, and an earlier save must still load with day 1.
TEST(SaveStore, FailedWriteKeepsThePreviousFileAndSaysWhy) {
    struct Failure {
        // hasPrevious is false where the target folder cannot exist: "blocker" becomes a plain
        // file, so no save can be written below it.
        const char* name;
        std::string file;  // relative to the temp folder
        bool hasPrevious;
        std::function<void(const TempDir&)> block;
        std::string logNeedle;
    };
    // The blocking folders contain an entry, so a plain remove or a rename onto them fails as
    // well. "Is a directory" is the system's own error text.
    const std::vector<Failure> cases = {
        {"temp path is a folder", "save.dat", true,
         [](const TempDir& d) { std::filesystem::create_directories(d / "save.dat.tmp/x"); },
         "Is a directory"},
        {"backup path is a folder", "save.dat", true,
         [](const TempDir& d) { std::filesystem::create_directories(d / "save.dat.bak/x"); }, "backup"},
        {"folder is a file", "blocker/save.dat", false,
         [](const TempDir& d) { WriteBytes(d / "blocker", "x"); }, "folder"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const auto file = dir / c.file;
        SaveStore store(file);
        store.Save("day", 1);
        // The good save has to be written before block runs, since afterwards no write gets
        // through.
        if (c.hasPrevious) {
            ASSERT_TRUE(store.WriteToFile());
        }
        c.block(dir);
        store.Save("day", 2);
        LogCapture log;
        EXPECT_FALSE(store.WriteToFile());
        EXPECT_TRUE(log.Contains(file.string(), LogLevel::Error));
        EXPECT_TRUE(log.Contains(c.logNeedle, LogLevel::Error));
        if (c.hasPrevious) {
            SaveStore reread(file);
            EXPECT_EQ(reread.LoadFromFile().status, LoadStatus::Ok);
            EXPECT_EQ(reread.Load("day", 0), 1);
        }
    }
}

TEST(SaveStore, WriteCreatesTheFolder) {
    TempDir dir;
    // Two levels of folders are missing, so creating only the last one would not be enough.
    SaveStore store(dir / "deep/er/save.dat");
    store.Save("day", 1);
    ASSERT_TRUE(store.WriteToFile());
    EXPECT_TRUE(std::filesystem::exists(dir / "deep/er/save.dat"));
}

// With neither a save nor a backup the result is Ok and not StartedEmpty, because a first start is
// no failure. The stale entry still goes, nothing is logged, and loading creates no file.
TEST(SaveStore, MissingFileStartsEmptySilently) {
    TempDir dir;
    SaveStore store(dir / "save.dat");
    store.Save("stale", 1);
    LogCapture log;
    const LoadResult r = store.LoadFromFile();
    EXPECT_EQ(r.status, LoadStatus::Ok);
    EXPECT_TRUE(r.message.empty());
    EXPECT_TRUE(r.movedAside.empty());
    EXPECT_EQ(store.Count(), 0u);
    EXPECT_TRUE(log.Lines().empty());
    EXPECT_TRUE(std::filesystem::is_empty(dir.Path()));
}

TEST(SaveStore, DeleteFileRemovesFileAndBackup) {
    TempDir dir;
    SaveStore store(dir / "save.dat");
    store.Save("day", 1);
    ASSERT_TRUE(store.WriteToFile());
    // The second write stores the same cache again, but it turns the first file into a .bak. With
    // the temp leftover below, DeleteFile has three files to remove.
    ASSERT_TRUE(store.WriteToFile());
    WriteBytes(dir / "save.dat.tmp", "leftover");
    EXPECT_TRUE(store.DeleteFile());
    EXPECT_TRUE(std::filesystem::is_empty(dir.Path()));
    EXPECT_TRUE(store.DeleteFile());  // nothing left to delete is fine
    SaveStore fresh(dir / "save.dat");
    EXPECT_EQ(fresh.LoadFromFile().status, LoadStatus::Ok);
    EXPECT_EQ(fresh.Count(), 0u);
}

}  // namespace
}  // namespace engine
