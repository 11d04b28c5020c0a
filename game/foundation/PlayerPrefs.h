#pragma once
// The per-device preference store ("SceneName", "FirstRepair", ...), a file of its own in the
// data folder, written at once on every change (once at the end of a Batch).
#include <string>

#include "engine/core/Engine.h"
#include "engine/persistence/Preferences.h"

class PlayerPrefs {
public:
    explicit PlayerPrefs(engine::Engine& e);
    engine::Preferences& store() { return prefs_; }

    static std::string GetString(const std::string& key, const std::string& def = "");
    static void SetString(const std::string& key, const std::string& v);
    static int GetInt(const std::string& key, int def = 0);
    static void SetInt(const std::string& key, int v);
    static float GetFloat(const std::string& key, float def = 0);
    static void SetFloat(const std::string& key, float v);
    static bool HasKey(const std::string& key);
    static void DeleteKey(const std::string& key);
    // Kept for callers that ask for an explicit write: every change is written already
    // (a Batch's at its end).
    static void Save();
    // While one lives, changes are written once, when the last one ends.
    struct Batch {
        Batch() { Get().prefs_.BeginBatch(); }
        ~Batch() { Get().prefs_.EndBatch(); }
        Batch(const Batch&) = delete;
        Batch& operator=(const Batch&) = delete;
    };

private:
    static PlayerPrefs& Get();
    engine::Preferences prefs_;
};
