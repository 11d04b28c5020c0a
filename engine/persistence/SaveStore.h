#pragma once
// The game's save data: typed values under string keys, cached in memory and written
// to one file as a whole. Save/Load touch only the cache; WriteToFile/LoadFromFile the disk.
//
// Stores int, int64_t, float, double, bool, std::string (also dates, as text), glm::vec3,
// any enum (as its integer), vectors of these, and lists of SaveRecord.
#include <cstddef>
#include <filesystem>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/persistence/FileFormat.h"
#include "engine/persistence/SaveRecord.h"
#include "engine/persistence/SaveValue.h"

namespace engine {

// Named versions of the save file, oldest first. Never reorder or reuse; append a new
// one whenever the payload changes meaning, and keep reading the old ones.
inline constexpr FormatVersion kSaveFormatVersions[] = {
    {1, "initial"},
};

class SaveStore {
public:
    explicit SaveStore(std::filesystem::path file);

    const std::filesystem::path& File() const { return file_; }
    static const FileFormat& Format();

    // `def` when the key is absent or holds another type (the latter is logged).
    template <class T>
    T Load(const std::string& key, const T& def) const;
    std::string Load(const std::string& key, const char* def) const { return Load<std::string>(key, def); }

    template <class T>
    void Save(const std::string& key, const T& value);
    void Save(const std::string& key, const char* value) { Save<std::string>(key, value); }

    bool HasKey(const std::string& key) const { return entries_.contains(key); }
    // True if the key was there.
    bool DeleteKey(const std::string& key) { return entries_.erase(key) > 0; }
    void Clear() { entries_.clear(); }
    std::size_t Count() const { return entries_.size(); }
    std::vector<std::string> Keys() const;  // sorted

    // Keeps each record's kind, id and extra fields; null records are left out.
    void SaveRecordList(const std::string& key, const std::vector<std::shared_ptr<SaveRecord>>& records);
    // Fresh records in stored order. Unknown kinds and records that reject their extra
    // fields are skipped (logged); an absent key or a stored null gives an empty list.
    std::vector<std::shared_ptr<SaveRecord>> LoadRecordList(const std::string& key,
                                                            const SaveRecordKinds& kinds) const;

    // The whole cache, written safely (see WriteFileAtomically); false (logged) on failure,
    // the previous file then untouched. doFsync=false only where a crash may lose the write.
    bool WriteToFile(bool doFsync = true) const;
    // Replaces the cache with the file's contents; see LoadVerifiedFile for what happens
    // to a damaged file. The cache is empty afterwards when nothing could be loaded.
    LoadResult LoadFromFile();
    // Removes the file, its backup and any leftover temp file; the cache is kept.
    // False (logged) if one of them could not be removed.
    bool DeleteFile();

    // The exact bytes WriteToFile writes: the same cache always gives the same bytes.
    std::string Serialize() const;

private:
    // Null when absent; logs and gives null when the key holds another type.
    const SaveValue* Find(const std::string& key, std::size_t typeIndex) const;
    void Put(const std::string& key, SaveValue value);

    template <class T>
    struct IsEnumVector : std::false_type {};
    template <class E>
    struct IsEnumVector<std::vector<E>> : std::is_enum<E> {};

    std::filesystem::path file_;
    SaveEntries entries_;
    mutable std::string writeBuffer_;
};

template <class T>
T SaveStore::Load(const std::string& key, const T& def) const {
    if constexpr (std::is_enum_v<T>) {
        using S = SaveEnumStorage<T>;
        return static_cast<T>(Load<S>(key, static_cast<S>(def)));
    } else if constexpr (IsEnumVector<T>::value) {
        using E = typename T::value_type;
        using S = SaveEnumStorage<E>;
        const SaveValue* v = Find(key, kSaveValueIndex<std::vector<S>>);
        if (!v) return def;
        T out;
        for (S s : std::get<std::vector<S>>(*v)) out.push_back(static_cast<E>(s));
        return out;
    } else {
        static_assert(kIsSaveValueType<T>,
                      "SaveStore holds int, int64_t, float, double, bool, std::string, glm::vec3, enums "
                      "and std::vector of these");
        const SaveValue* v = Find(key, kSaveValueIndex<T>);
        return v ? std::get<T>(*v) : def;
    }
}

template <class T>
void SaveStore::Save(const std::string& key, const T& value) {
    if constexpr (std::is_enum_v<T>) {
        Save(key, static_cast<SaveEnumStorage<T>>(value));
    } else if constexpr (IsEnumVector<T>::value) {
        using S = SaveEnumStorage<typename T::value_type>;
        std::vector<S> ints;
        ints.reserve(value.size());
        for (auto e : value) ints.push_back(static_cast<S>(e));
        Put(key, std::move(ints));
    } else {
        static_assert(kIsSaveValueType<T>,
                      "SaveStore holds int, int64_t, float, double, bool, std::string, glm::vec3, enums "
                      "and std::vector of these");
        Put(key, SaveValue(std::in_place_type<T>, value));
    }
}

}  // namespace engine
