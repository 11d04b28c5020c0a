/*
 * Each static call goes through Get to the one PlayerPrefs service of the current engine and from
 * there to its Preferences store. The constructor loads that store from "preferences" in the
 * persistent data folder, so the service's first reader already sees the saved values. Nothing is
 * cached here, so a change of the current engine also changes the store.
 */
#include "game/foundation/PlayerPrefs.h"

#include "engine/core/Application.h"

PlayerPrefs::PlayerPrefs(engine::Engine&) : prefs_(engine::Application::persistentDataPath() / "preferences") {
    prefs_.Load();
}

PlayerPrefs& PlayerPrefs::Get() { return engine::Engine::Current().Service<PlayerPrefs>(); }

std::string PlayerPrefs::GetString(const std::string& key, const std::string& def) { return Get().prefs_.GetString(key, def); }
void PlayerPrefs::SetString(const std::string& key, const std::string& v) { Get().prefs_.SetString(key, v); }
int PlayerPrefs::GetInt(const std::string& key, int def) { return Get().prefs_.GetInt(key, def); }
void PlayerPrefs::SetInt(const std::string& key, int v) { Get().prefs_.SetInt(key, v); }
float PlayerPrefs::GetFloat(const std::string& key, float def) { return Get().prefs_.GetFloat(key, def); }
void PlayerPrefs::SetFloat(const std::string& key, float v) { Get().prefs_.SetFloat(key, v); }
bool PlayerPrefs::HasKey(const std::string& key) { return Get().prefs_.HasKey(key); }
void PlayerPrefs::DeleteKey(const std::string& key) { Get().prefs_.DeleteKey(key); }
void PlayerPrefs::Save() { Get().prefs_.Save(); }
