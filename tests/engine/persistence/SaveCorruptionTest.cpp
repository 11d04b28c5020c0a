// Damaged save files: each is moved aside, never overwritten, and the backup or a fresh start
// takes over with a message naming the file and the reason.
#include <gtest/gtest.h>

#include <random>
#include <regex>

#include "engine/core/Log.h"
#include "engine/persistence/SaveStore.h"
#include "tests/engine/persistence/TempDir.h"

namespace engine {
namespace {

using test::ReadBytes;
using test::TempDir;
using test::WriteBytes;

// One damaged input: a fixture file and a piece of the message that loading it must produce.
struct Damaged {
    const char* fixture;
    const char* reason;  // expected in the message
};

// The rows fail at different stages: the header line, the format name, the version, the size, the
// checksum, the JSON and single entries. Reasons are matched as substrings, so rewording a message
// or changing a fixture's length (334 of 729 bytes) means changing the row as well.
const std::vector<Damaged> kDamaged = {
    {"truncated.save", "it is truncated (334 of 729 bytes)"},
    {"bad-checksum.save", "its checksum does not match"},
    {"not-json.save", "it is not valid JSON"},
    {"wrong-format.save", "it is not a save file (it starts with 'sawmill-save')"},
    {"future-version.save",
     "newer version of the game (format version 2 'sawdust'; this build reads up to "
     "version 1 'initial')"},
    {"empty.save", "it is empty"},
    {"wrong-type.save", "entry 'coins' does not hold a valid int"},
    {"unknown-type.save", "entry 'heading' has the unknown type 'quat'"},
    {"header-cut.save", "its header line is cut off"},
    {"version-name.save", "version 1 is named 'initial', not 'first'"},
    {"binary.save", "it is not a save file"},
};

// The name must start with base, and the whole rest must match the pattern. With base "save.dat",
// "save.dat.corrupt-12345678-123456-2" passes, while "save.dat.bak.corrupt-12345678-123456" fails
// because its rest begins with ".bak". That keeps a moved backup from being taken for a moved
// save.
bool IsMovedAsideName(const std::filesystem::path& p, const std::string& base) {
    static const std::regex pattern(R"(\.corrupt-\d{8}-\d{6}(-\d+)?)");
    const std::string name = p.filename().string();
    return name.rfind(base, 0) == 0 && std::regex_match(name.substr(base.size()), pattern);
}

TEST(SaveCorruption, DamagedFileIsMovedAsideAndTheBackupLoaded) {
    for (const auto& d : kDamaged) {
        SCOPED_TRACE(d.fixture);
        TempDir dir;
        const auto file = dir / "save.dat";
        // The backup is written directly under its .bak name with the one entry coins = 42, so
        // both the value and the count of 1 show where the loaded data came from.
        SaveStore good(dir / "save.dat.bak");
        good.Save("coins", 42);
        ASSERT_TRUE(good.WriteToFile(false));
        const std::string backupBytes = ReadBytes(dir / "save.dat.bak");
        const std::string damaged = ReadBytes(test::Fixture(d.fixture));
        WriteBytes(file, damaged);

        LogCapture log;
        SaveStore store(file);
        const LoadResult r = store.LoadFromFile();
        EXPECT_EQ(r.status, LoadStatus::LoadedFromBackup);
        EXPECT_EQ(store.Load("coins", 0), 42);
        EXPECT_EQ(store.Count(), 1u);
        EXPECT_NE(r.message.find("'" + file.string() + "'"), std::string::npos) << r.message;
        EXPECT_NE(r.message.find(d.reason), std::string::npos) << r.message;
        EXPECT_NE(r.message.find(r.movedAside.string()), std::string::npos) << r.message;
        EXPECT_TRUE(IsMovedAsideName(r.movedAside, "save.dat")) << r.movedAside;
        EXPECT_EQ(ReadBytes(r.movedAside), damaged);
        // Loading from the backup fills the cache only. The save path stays empty until the next
        // write.
        EXPECT_FALSE(std::filesystem::exists(file));
        EXPECT_EQ(ReadBytes(dir / "save.dat.bak"), backupBytes);  // a good backup stays put
        EXPECT_TRUE(r.backupMovedAside.empty());
        EXPECT_TRUE(log.Contains(file.string(), LogLevel::Error));
        EXPECT_TRUE(log.Contains(d.reason, LogLevel::Error));
    }
}

TEST(SaveCorruption, DamagedFileWithoutBackupStartsEmpty) {
    for (const auto& d : kDamaged) {
        SCOPED_TRACE(d.fixture);
        TempDir dir;
        const auto file = dir / "save.dat";
        WriteBytes(file, ReadBytes(test::Fixture(d.fixture)));

        LogCapture log;
        SaveStore store(file);
        // This entry exists only in the cache. A load that ends empty must still drop it, so
        // Count() has to be 0 and not 1.
        store.Save("stale", 1);
        const LoadResult r = store.LoadFromFile();
        EXPECT_EQ(r.status, LoadStatus::StartedEmpty);
        EXPECT_EQ(store.Count(), 0u);
        EXPECT_NE(r.message.find("'" + file.string() + "'"), std::string::npos) << r.message;
        EXPECT_NE(r.message.find(d.reason), std::string::npos) << r.message;
        EXPECT_NE(r.message.find("no backup"), std::string::npos) << r.message;
        EXPECT_TRUE(IsMovedAsideName(r.movedAside, "save.dat")) << r.movedAside;
        EXPECT_TRUE(std::filesystem::exists(r.movedAside));

        // The fresh game saves next to the kept file without touching it.
        store.Save("coins", 1);
        ASSERT_TRUE(store.WriteToFile(false));
        EXPECT_EQ(ReadBytes(r.movedAside), ReadBytes(test::Fixture(d.fixture)));
    }
}

TEST(SaveCorruption, DamagedBackupIsMovedAsideToo) {
    TempDir dir;
    const auto file = dir / "save.dat";
    // The two files carry different damage, so "checksum" in the message can only speak of the
    // save and "truncated" of the backup.
    WriteBytes(file, ReadBytes(test::Fixture("bad-checksum.save")));
    WriteBytes(dir / "save.dat.bak", ReadBytes(test::Fixture("truncated.save")));
    LogCapture log;
    SaveStore store(file);
    const LoadResult r = store.LoadFromFile();
    EXPECT_EQ(r.status, LoadStatus::StartedEmpty);
    EXPECT_TRUE(IsMovedAsideName(r.movedAside, "save.dat")) << r.movedAside;
    EXPECT_TRUE(IsMovedAsideName(r.backupMovedAside, "save.dat.bak")) << r.backupMovedAside;
    EXPECT_NE(r.message.find("checksum"), std::string::npos) << r.message;
    EXPECT_NE(
        r.message.find("'" + (dir / "save.dat.bak").string() + "' could not be loaded: it is truncated"),
        std::string::npos)
        << r.message;
    EXPECT_FALSE(std::filesystem::exists(dir / "save.dat.bak"));
}

// A missing save with a backup beside it is not a fresh start: the result is LoadedFromBackup with
// a message. Nothing was damaged, so movedAside stays empty.
TEST(SaveCorruption, MissingFileFallsBackToItsBackup) {
    TempDir dir;
    SaveStore good(dir / "save.dat.bak");
    good.Save("coins", 7);
    ASSERT_TRUE(good.WriteToFile(false));
    LogCapture log;
    SaveStore store(dir / "save.dat");
    const LoadResult r = store.LoadFromFile();
    EXPECT_EQ(r.status, LoadStatus::LoadedFromBackup);
    EXPECT_EQ(store.Load("coins", 0), 7);
    EXPECT_NE(r.message.find("missing"), std::string::npos) << r.message;
    EXPECT_TRUE(r.movedAside.empty());
}

// The three rounds can fall within one second, where the time in the name is the same, so the
// optional number at its end has to tell the files apart. The contents are compared only after the
// last round, when an overwritten file would show.
TEST(SaveCorruption, MovingAsideNeverOverwritesAnEarlierFile) {
    TempDir dir;
    const auto file = dir / "save.dat";
    std::vector<std::filesystem::path> moved;
    for (int i = 0; i < 3; ++i) {
        WriteBytes(file, "damaged #" + std::to_string(i));
        LogCapture log;
        SaveStore store(file);
        moved.push_back(store.LoadFromFile().movedAside);
    }
    for (int i = 0; i < 3; ++i) EXPECT_EQ(ReadBytes(moved[i]), "damaged #" + std::to_string(i)) << moved[i];
    EXPECT_EQ(test::CountStartingWith(dir.Path(), "save.dat.corrupt-"), 3);
}

// A parser that calls itself for each of the 200000 brackets could exhaust the stack. The payload
// is wrapped in a proper header, so it gets past the header checks and the depth limit has to stop
// it.
TEST(SaveCorruption, DeepNestingIsRefusedNotRecursed) {
    TempDir dir;
    // Record fields may hold any JSON, so depth is the only limit there.
    const std::string payload = "{\"a\": [\"records\", [{\"extra\": " + std::string(200000, '[') +
                                std::string(200000, ']') + ", \"id\": \"x\", \"kind\": \"Saw\"}]]}";
    WriteBytes(dir / "save.dat", WrapPayload(SaveStore::Format(), payload));
    LogCapture log;
    SaveStore store(dir / "save.dat");
    const LoadResult r = store.LoadFromFile();
    EXPECT_EQ(r.status, LoadStatus::StartedEmpty);
    EXPECT_NE(r.message.find("nested too deeply"), std::string::npos) << r.message;
}

// Mutated payloads with a correct checksum reach the parser: it must reject or accept,
// never crash, and whatever it accepts must survive another round trip unchanged.
TEST(SaveCorruption, MutatedPayloadsNeverCrashTheDecoder) {
    const std::string file = ReadBytes(test::Fixture("valid-v1.save"));
    // DecodeEntries takes the payload without the header line, so the mutated text needs no new
    // checksum.
    const std::string payload = file.substr(file.find('\n') + 1);
    // The fixed seed repeats the same 3000 mutations on each run, so a failure can be reproduced.
    std::mt19937 rng(99);
    // Mostly characters that JSON itself uses, so many mutants stay close to valid. The last three
    // are a control byte, a UTF-8 lead byte without its follower, and a byte that never occurs in
    // UTF-8.
    const std::string alphabet = "{}[]\",:0123456789.e-+ntfrualsx\\\x01\xC3\xFF";
    int accepted = 0;
    for (int i = 0; i < 3000; ++i) {
        std::string m = payload;
        const int edits = 1 + static_cast<int>(rng() % 4);
        for (int e = 0; e < edits; ++e) {
            // The modulo needs a text that is not empty. An edit removes at most 8 bytes, so
            // before the fourth edit at most 24 are gone and the payload must be longer than that.
            // erase stops at the end of the text, so a position near the end is fine.
            const std::size_t at = rng() % m.size();
            switch (rng() % 3) {
                case 0:
                    m[at] = alphabet[rng() % alphabet.size()];
                    break;
                case 1:
                    m.erase(at, 1 + rng() % 8);
                    break;
                default:
                    m.insert(at, 1, alphabet[rng() % alphabet.size()]);
                    break;
            }
        }
        SaveEntries entries;
        std::string error;
        if (!DecodeEntries(m, entries, error)) {
            EXPECT_FALSE(error.empty());
            continue;
        }
        ++accepted;
        // The encoded texts are compared, not the entries: what the decoder accepted must encode
        // to the same bytes after one more decode.
        SaveEntries again;
        ASSERT_TRUE(DecodeEntries(EncodeEntries(entries), again, error)) << error;
        EXPECT_EQ(EncodeEntries(again), EncodeEntries(entries));
    }
    // If each mutant were refused, the round trip above would never run and the test would prove
    // nothing.
    EXPECT_GT(accepted, 0);
}

}  // namespace
}  // namespace engine
