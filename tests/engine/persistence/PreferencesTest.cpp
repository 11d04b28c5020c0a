/*
 * Runs the settings store against real files in a temp folder. A typical test changes values
 * through one Preferences and reads them through a second one on the same path, so a value that
 * stayed in memory cannot pass. Setters and deletes write the file before they return, unless a
 * batch is open, and report whether that write worked. The later tests turn to files that cannot
 * be read or written: damaged bytes are moved aside, and a failed write leaves the new value in
 * memory.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/core/Log.h"
#include "engine/persistence/Preferences.h"
#include "engine/persistence/SaveStore.h"
#include "tests/engine/persistence/TempDir.h"

namespace engine {
namespace {

using test::ReadBytes;
using test::TempDir;
using test::WriteBytes;

TEST(Preferences, ValuesSurviveANewInstance) {
    // The first field that is not empty or zero picks the type: text makes a string, number makes
    // an int, and otherwise fraction is stored as a float. A row for an empty string or the int 0
    // would therefore be tested as a float.
    struct Setting {
        const char* key;
        std::string text;
        int number;
        float fraction;
    };
    const std::vector<Setting> settings = {
        {"language", "sv-SE", 0, 0.0f},
        {"volume", "", 0, 0.35f},
        {"lastDay", "", std::numeric_limits<int>::min(), 0.0f},
        {"account", "Åsa \"Axe\"\n", 0, 0.0f},
        {"sensitivity", "", 0, -0.0f},
    };
    TempDir dir;
    {
        Preferences prefs(dir / "prefs.dat");
        for (const auto& s : settings) {
            if (!s.text.empty())
                EXPECT_TRUE(prefs.SetString(s.key, s.text));
            else if (s.number != 0)
                EXPECT_TRUE(prefs.SetInt(s.key, s.number));
            else
                EXPECT_TRUE(prefs.SetFloat(s.key, s.fraction));
        }
    }
    Preferences prefs(dir / "prefs.dat");
    EXPECT_EQ(prefs.Load().status, LoadStatus::Ok);
    for (const auto& s : settings) {
        SCOPED_TRACE(s.key);
        EXPECT_TRUE(prefs.HasKey(s.key));
        // -0.0f == 0.0f is true, so only the sign bit shows that the minus of "sensitivity"
        // survived. The default 1.0f is positive, so a missing value fails there too. For "volume"
        // the sign says little, hence the separate value check after the loop.
        if (!s.text.empty())
            EXPECT_EQ(prefs.GetString(s.key, "def"), s.text);
        else if (s.number != 0)
            EXPECT_EQ(prefs.GetInt(s.key, 1), s.number);
        else
            EXPECT_EQ(std::signbit(prefs.GetFloat(s.key, 1.0f)), std::signbit(s.fraction));
    }
    EXPECT_FLOAT_EQ(prefs.GetFloat("volume", 1.0f), 0.35f);
    EXPECT_EQ(prefs.GetInt("absent", 5), 5);
    EXPECT_EQ(prefs.GetString("absent"), "");
}

TEST(Preferences, EveryChangeIsWrittenAtOnce) {
    TempDir dir;
    const auto file = dir / "prefs.dat";
    Preferences prefs(file);
    // Loads a new instance from disk on each call, so the checks see the file and not what prefs
    // holds in memory.
    auto reread = [&] {
        Preferences other(file);
        other.Load();
        return other;
    };
    prefs.SetInt("music", 1);
    prefs.SetInt("sound", 0);
    EXPECT_EQ(reread().GetInt("music", -1), 1);
    prefs.DeleteKey("music");
    EXPECT_FALSE(reread().HasKey("music"));
    EXPECT_TRUE(reread().HasKey("sound"));
    prefs.DeleteAll();
    EXPECT_FALSE(reread().HasKey("sound"));
    // DeleteAll leaves a file without settings behind; it does not remove the file.
    EXPECT_TRUE(std::filesystem::exists(file));
    EXPECT_FALSE(std::filesystem::exists(dir / "prefs.dat.tmp"));
}

TEST(Preferences, ABatchWritesItsChangesOnceAtTheOutermostEnd) {
    TempDir dir;
    const auto file = dir / "prefs.dat";
    Preferences prefs(file);
    prefs.SetInt("kept", 1);
    auto reread = [&] {
        Preferences other(file);
        other.Load();
        return other;
    };
    // Batches nest by depth: two begins give 2, the first end brings it to 1 and writes nothing,
    // and the second reaches 0 and writes the three changes together.
    prefs.BeginBatch();
    prefs.BeginBatch();
    prefs.SetInt("a", 1);
    prefs.SetString("b", "two");
    prefs.DeleteKey("kept");
    EXPECT_TRUE(prefs.EndBatch());
    EXPECT_FALSE(reread().HasKey("a"));  // not yet: the outer batch still runs
    EXPECT_TRUE(reread().HasKey("kept"));
    EXPECT_EQ(prefs.GetInt("a"), 1);  // read back from memory meanwhile
    EXPECT_TRUE(prefs.EndBatch());
    Preferences after = reread();
    EXPECT_EQ(after.GetInt("a"), 1);
    EXPECT_EQ(after.GetString("b"), "two");
    EXPECT_FALSE(after.HasKey("kept"));
    EXPECT_TRUE(prefs.EndBatch());  // an end without a begin: nothing happens
    prefs.SetInt("c", 3);  // after the batch, at once again
    EXPECT_EQ(reread().GetInt("c"), 3);
}

TEST(Preferences, WrongTypeGivesTheDefault) {
    TempDir dir;
    Preferences prefs(dir / "prefs.dat");
    prefs.SetInt("quality", 2);
    prefs.SetString("name", "Ada");
    prefs.SetFloat("volume", 0.5f);
    // Capturing starts after the setters, so the warning found below comes from a getter. Numbers
    // are not converted: the int 2 is not widened for GetFloat, and 0.5 is not cut to 0 for
    // GetInt.
    LogCapture log;
    EXPECT_EQ(prefs.GetFloat("quality", 1.5f), 1.5f);
    EXPECT_EQ(prefs.GetString("quality", "def"), "def");
    EXPECT_EQ(prefs.GetInt("name", 7), 7);
    EXPECT_EQ(prefs.GetInt("volume", 7), 7);
    EXPECT_TRUE(log.Contains("'quality'", LogLevel::Warning));
}

TEST(Preferences, ChangeBeforeLoadKeepsTheStoredSettings) {
    TempDir dir;
    Preferences(dir / "prefs.dat").SetString("language", "de");
    Preferences prefs(dir / "prefs.dat");
    prefs.SetInt("volume", 3);  // no Load() yet: must not wipe "language"
    // No Load() here either: the first getter has to read the file by itself.
    Preferences check(dir / "prefs.dat");
    EXPECT_EQ(check.GetString("language"), "de");
    EXPECT_EQ(check.GetInt("volume"), 3);
}

TEST(Preferences, DamagedFileIsMovedAsideAndStartsEmpty) {
    TempDir scratch;
    Preferences good(scratch / "good.dat");
    good.SetString("language", "fi");
    good.SetFloat("volume", 0.25f);
    const std::string goodBytes = ReadBytes(scratch / "good.dat");
    SaveStore save(scratch / "save.dat");
    save.Save("pos", glm::vec3(1));

    struct Case {
        const char* name;
        std::string bytes;
        const char* reason;
    };
    // Each row breaks a different rule. The noise needs its explicit length of 8, because its
    // first byte is a zero and a plain C string would end there. The last row is wrapped in a
    // proper header, so the refusal comes from the vec3 entry and not from the header.
    const std::vector<Case> cases = {
        {"truncated", goodBytes.substr(0, goodBytes.size() - 5), "truncated"},
        {"noise", std::string("\x00\x01\x02prefs", 8), "not a preferences file"},
        {"a save file", save.Serialize(), "not a preferences file (it starts with 'timberyard-save')"},
        {"a type settings cannot hold",
         WrapPayload(Preferences::Format(), "{\n\"pos\": [\"vec3\", [1.0, 1.0, 1.0]]\n}\n"),
         "'pos' holds a vec3"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const auto file = dir / "prefs.dat";
        WriteBytes(file, c.bytes);
        LogCapture log;
        Preferences prefs(file);
        const LoadResult r = prefs.Load();
        EXPECT_EQ(r.status, LoadStatus::StartedEmpty);
        EXPECT_NE(r.message.find("'" + file.string() + "'"), std::string::npos) << r.message;
        EXPECT_NE(r.message.find(c.reason), std::string::npos) << r.message;
        EXPECT_EQ(ReadBytes(r.movedAside), c.bytes);
        EXPECT_TRUE(log.Contains(c.reason, LogLevel::Error));
        EXPECT_FALSE(prefs.HasKey("language"));
        // The damaged file no longer occupies the path, so the next change writes a new file
        // there, which then loads as Ok.
        EXPECT_TRUE(prefs.SetInt("volume", 1));
        Preferences after(file);
        EXPECT_EQ(after.Load().status, LoadStatus::Ok);
    }
}

TEST(Preferences, FailedWriteReportsAndKeepsTheValueInMemory) {
    TempDir dir;
    Preferences prefs(dir / "prefs.dat");
    prefs.SetInt("volume", 1);
    // A folder at the temp path cannot be opened as a file, and the entry inside keeps a plain
    // remove from clearing it. The write of 2 fails, so memory holds 2 while the file still holds
    // 1.
    std::filesystem::create_directories(dir / "prefs.dat.tmp/x");
    LogCapture log;
    EXPECT_FALSE(prefs.SetInt("volume", 2));
    EXPECT_EQ(prefs.GetInt("volume"), 2);
    EXPECT_TRUE(log.Contains("prefs.dat", LogLevel::Error));
    std::filesystem::remove_all(dir / "prefs.dat.tmp");
    EXPECT_TRUE(prefs.SetInt("volume", 2));  // unchanged value, but the file still needed it
    Preferences check(dir / "prefs.dat");
    EXPECT_EQ(check.GetInt("volume"), 2);
}

}  // namespace
}  // namespace engine
