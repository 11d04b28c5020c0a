/*
 * Keeps all settings in memory and rewrites the whole file after a change. Getters, setters and
 * Save go through EnsureLoaded first, so even a const getter may read the disk and fill the
 * mutable cache. Setters and deletes end in Changed, which saves at once or, inside a batch,
 * leaves a mark for the outermost EndBatch. unsaved_ records that the last write failed, and makes
 * the next setter or delete ask for a write even if it changes nothing.
 */
#include "engine/persistence/Preferences.h"

#include <fmt/format.h>

#include "engine/core/Log.h"
#include "engine/persistence/AtomicFile.h"

namespace engine {
namespace {

const FileFormat kPreferencesFormat{
    "timberyard-prefs",
    "preferences file",
    kPreferencesFormatVersions,
    16u << 20,
};

// SaveValue can hold more types than the getters and setters here offer.
bool IsPreferenceType(const SaveValue& v) {
    return std::holds_alternative<std::string>(v) || std::holds_alternative<int>(v) ||
           std::holds_alternative<float>(v);
}

}  // namespace

Preferences::Preferences(std::filesystem::path file) : file_(std::move(file)) {}

const FileFormat& Preferences::Format() { return kPreferencesFormat; }

LoadResult Preferences::Load() { return Read(); }

LoadResult Preferences::Read() const {
    SaveEntries loaded;
    // Settings are cheap to lose and rewritten often: no backup, a damaged file starts afresh.
    LoadResult result = LoadVerifiedFile(
        file_, kPreferencesFormat, false, [&loaded](std::string_view payload, int, std::string& error) {
            SaveEntries fresh;
            if (!DecodeEntries(payload, fresh, error)) return false;
            for (const auto& [key, value] : fresh) {
                // One entry of another type rejects the file as a whole: it counts as damaged and
                // is moved aside.
                if (!IsPreferenceType(value)) {
                    error = fmt::format("entry '{}' holds a {}, which is not a setting", key,
                                        SaveValueTypeName(value));
                    return false;
                }
            }
            loaded = std::move(fresh);
            return true;
        });
    // Runs on failure too, leaving an empty cache. loaded_ is set regardless, so a bad file is
    // read and reported once and not at every getter.
    entries_ = std::move(loaded);
    loaded_ = true;
    unsaved_ = false;
    return result;
}

void Preferences::EnsureLoaded() const {
    if (!loaded_) Read();
}

bool Preferences::Save() {
    EnsureLoaded();
    AtomicWriteOptions options;
    options.keepBackup = false;
    unsaved_ = !WriteFileAtomically(file_, WrapPayload(kPreferencesFormat, EncodeEntries(entries_)), options);
    return !unsaved_;
}

template <class T>
T Preferences::Get(const std::string& key, const T& def) const {
    EnsureLoaded();
    auto it = entries_.find(key);
    if (it == entries_.end()) return def;
    // Types must match exactly: GetFloat on a key written by SetInt logs a warning and returns
    // def.
    if (const T* v = std::get_if<T>(&it->second)) return *v;
    Log::Warning("Preferences: '{}' holds a {}, not a {}; using the default", key,
                 SaveValueTypeName(it->second), SaveValueTypeName(kSaveValueIndex<T>));
    return def;
}

std::string Preferences::GetString(const std::string& key, const std::string& def) const {
    return Get(key, def);
}
int Preferences::GetInt(const std::string& key, int def) const { return Get(key, def); }
float Preferences::GetFloat(const std::string& key, float def) const { return Get(key, def); }

bool Preferences::Set(const std::string& key, SaveValue value) {
    EnsureLoaded();
    if (!IsValidUtf8(key)) {
        Log::Error("Preferences: a key is not UTF-8 text; the value was not saved ('{}')", ToValidUtf8(key));
        return false;
    }
    // The repair comes before the comparison below, so setting the same bad text again matches the
    // stored copy and can skip the write.
    if (auto* s = std::get_if<std::string>(&value); s && !IsValidUtf8(*s)) {
        Log::Warning("Preferences: '{}' holds text that is not UTF-8; invalid bytes were replaced", key);
        *s = ToValidUtf8(*s);
    }
    auto it = entries_.find(key);
    // Menus tend to set the same value every frame; skip the disk when nothing changed.
    if (it != entries_.end() && it->second == value && !unsaved_) return true;
    entries_.insert_or_assign(key, std::move(value));
    return Changed();
}

bool Preferences::Changed() {
    // True here only means the change was noted; a failed write shows up in the result of
    // EndBatch.
    if (batch_ > 0) {
        batchChanged_ = true;
        return true;
    }
    return Save();
}

bool Preferences::EndBatch() {
    // After two BeginBatch calls the first EndBatch takes batch_ from 2 to 1 and returns; the
    // second reaches 0 and writes if something changed. An extra EndBatch stops at the first test,
    // so batch_ does not go negative.
    if (batch_ <= 0 || --batch_ > 0 || !batchChanged_) return true;
    batchChanged_ = false;
    return Save();
}

bool Preferences::SetString(const std::string& key, const std::string& value) { return Set(key, value); }
bool Preferences::SetInt(const std::string& key, int value) { return Set(key, value); }
bool Preferences::SetFloat(const std::string& key, float value) { return Set(key, value); }

bool Preferences::HasKey(const std::string& key) const {
    EnsureLoaded();
    return entries_.contains(key);
}

bool Preferences::DeleteKey(const std::string& key) {
    EnsureLoaded();
    if (entries_.erase(key) == 0 && !unsaved_) return true;
    return Changed();
}

bool Preferences::DeleteAll() {
    EnsureLoaded();
    entries_.clear();
    return Changed();
}

}  // namespace engine
