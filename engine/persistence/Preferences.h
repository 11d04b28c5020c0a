#pragma once
// Per-device settings (volume, language, last account...): strings, ints and floats.
// Unlike the save, every change is written to disk at once, except inside a batch
// (BeginBatch/EndBatch), whose changes are written once at its outermost end.
#include <filesystem>
#include <string>

#include "engine/persistence/FileFormat.h"
#include "engine/persistence/SaveValue.h"

namespace engine {

inline constexpr FormatVersion kPreferencesFormatVersions[] = {
    {1, "initial"},
};

class Preferences {
public:
    // Touches no file; the first use reads it if Load() was not called.
    explicit Preferences(std::filesystem::path file);

    const std::filesystem::path& File() const { return file_; }
    static const FileFormat& Format();

    // Re-reads the file. A damaged file is moved aside (logged) and the store starts empty.
    LoadResult Load();
    // Writes the file now; false (logged) on failure.
    bool Save();

    // `def` when the key is absent or holds another type.
    std::string GetString(const std::string& key, const std::string& def = {}) const;
    int GetInt(const std::string& key, int def = 0) const;
    float GetFloat(const std::string& key, float def = 0.0f) const;

    // Each change writes the file; false (logged) if that failed (the value is kept in memory).
    bool SetString(const std::string& key, const std::string& value);
    bool SetInt(const std::string& key, int value);
    bool SetFloat(const std::string& key, float value);

    bool HasKey(const std::string& key) const;
    // False only if writing the file failed.
    bool DeleteKey(const std::string& key);
    bool DeleteAll();

    // Changes made between these are written once, at the outermost EndBatch (false, logged,
    // if that write failed): for a caller that sets many keys at once, as a first launch does.
    void BeginBatch() { ++batch_; }
    bool EndBatch();

private:
    LoadResult Read() const;
    void EnsureLoaded() const;
    bool Set(const std::string& key, SaveValue value);
    template <class T>
    T Get(const std::string& key, const T& def) const;

    std::filesystem::path file_;
    // Loaded on first use, so a Set before Load cannot wipe the stored settings.
    mutable SaveEntries entries_;
    mutable bool loaded_ = false;
    mutable bool unsaved_ = false;
    int batch_ = 0;
    bool batchChanged_ = false;
    bool Changed();  // writes now, or at the batch's end
};

}  // namespace engine
