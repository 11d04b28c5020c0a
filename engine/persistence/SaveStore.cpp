/*
 * Holds the game's values in a map in memory and moves the whole map to or from disk in one go.
 * Values enter through Put, which repairs or refuses text that is not UTF-8, and are read through
 * Find, which insists on the exact stored type. Record lists are flattened to kind, id and JSON
 * text on saving and rebuilt through SaveRecordKinds on loading. Disk work goes through the shared
 * envelope and the atomic write, here with a backup kept.
 */
#include "engine/persistence/SaveStore.h"

#include <unistd.h>

#include <cerrno>
#include <exception>
#include <nlohmann/json.hpp>
#include <system_error>

#include "engine/core/Log.h"
#include "engine/persistence/AtomicFile.h"

namespace engine {
namespace {

const FileFormat kSaveFormat{
    "timberyard-save",
    "save file",
    kSaveFormatVersions,
    256u << 20,
};

std::string Utf8OrWarn(const std::string& key, const std::string& s) {
    if (IsValidUtf8(s)) return s;
    Log::Warning("SaveStore: '{}' holds text that is not UTF-8; invalid bytes were replaced", key);
    return ToValidUtf8(s);
}

}  // namespace

SaveStore::SaveStore(std::filesystem::path file) : file_(std::move(file)) {}

const FileFormat& SaveStore::Format() { return kSaveFormat; }

std::vector<std::string> SaveStore::Keys() const {
    std::vector<std::string> keys;
    keys.reserve(entries_.size());
    for (const auto& [key, value] : entries_) keys.push_back(key);
    return keys;
}

// typeIndex is the position of a type inside SaveValue, as index() reports it. Nothing is
// converted, not even int to float; a mismatch is logged and then looks absent to the caller.
const SaveValue* SaveStore::Find(const std::string& key, std::size_t typeIndex) const {
    auto it = entries_.find(key);
    if (it == entries_.end()) return nullptr;
    if (it->second.index() != typeIndex) {
        Log::Warning("SaveStore: '{}' holds a {}, not a {}; using the default", key,
                     SaveValueTypeName(it->second), SaveValueTypeName(typeIndex));
        return nullptr;
    }
    return &it->second;
}

void SaveStore::Put(const std::string& key, SaveValue value) {
    // A key the file cannot hold would make the whole save unreadable later.
    if (!IsValidUtf8(key)) {
        Log::Error("SaveStore: a key is not UTF-8 text; the value was not saved ('{}')", ToValidUtf8(key));
        return;
    }
    // SaveRecordList repairs its strings before it calls Put, so record lists have no branch here.
    if (auto* s = std::get_if<std::string>(&value)) {
        *s = Utf8OrWarn(key, *s);
    } else if (auto* list = std::get_if<std::vector<std::string>>(&value)) {
        for (std::string& item : *list) item = Utf8OrWarn(key, item);
    }
    entries_.insert_or_assign(key, std::move(value));
}

void SaveStore::SaveRecordList(const std::string& key,
                               const std::vector<std::shared_ptr<SaveRecord>>& records) {
    SavedRecordList list;
    list.records.reserve(records.size());
    for (const auto& record : records) {
        if (!record) {
            Log::Warning("SaveStore: '{}': a null record was left out", key);
            continue;
        }
        SavedRecord saved{Utf8OrWarn(key, record->Kind()), Utf8OrWarn(key, record->Id), {}};
        try {
            // Filled as a local first: if WriteExtra throws halfway, the partial fields are
            // dropped and the record keeps its kind and id with empty extra.
            nlohmann::json extra;
            record->WriteExtra(extra);
            // The replace handler swaps invalid UTF-8 for a substitute character, where the
            // default one would throw and lose all the fields.
            if (!extra.is_null())
                saved.extra = extra.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
        } catch (const std::exception& e) {
            Log::Error("SaveStore: '{}': record '{}' could not write its fields ({}); saved without them",
                       key, saved.id, e.what());
        }
        list.records.push_back(std::move(saved));
    }
    Put(key, std::move(list));
}

std::vector<std::shared_ptr<SaveRecord>> SaveStore::LoadRecordList(const std::string& key,
                                                                   const SaveRecordKinds& kinds) const {
    std::vector<std::shared_ptr<SaveRecord>> out;
    const SaveValue* v = Find(key, kSaveValueIndex<SavedRecordList>);
    if (!v) return out;
    for (const SavedRecord& saved : std::get<SavedRecordList>(*v).records) {
        std::shared_ptr<SaveRecord> record = kinds.Create(saved.kind, saved.id);
        if (!record) {
            Log::Warning("SaveStore: '{}': skipped record '{}' of unknown kind '{}'", key, saved.id,
                         saved.kind);
            continue;
        }
        // Empty extra means WriteExtra left the json null or threw; ReadExtra is then not called
        // and the record stays as Create returned it.
        if (!saved.extra.empty()) {
            try {
                // Malformed JSON and an exception from ReadExtra both land in the catch below,
                // which drops this record and goes on with the rest.
                record->ReadExtra(nlohmann::json::parse(saved.extra));
            } catch (const std::exception& e) {
                Log::Warning("SaveStore: '{}': skipped record '{}' of kind '{}': its fields are invalid ({})",
                             key, saved.id, saved.kind, e.what());
                continue;
            }
        }
        out.push_back(std::move(record));
    }
    return out;
}

std::string SaveStore::Serialize() const { return WrapPayload(kSaveFormat, EncodeEntries(entries_)); }

// Const, yet it fills the shared writeBuffer_, so calls on one store must not overlap.
bool SaveStore::WriteToFile(bool doFsync) const {
    AtomicWriteOptions options;
    options.fsync = doFsync;
    options.keepBackup = true;
    // One buffer kept between saves: a fresh one this size is new pages to fault in every time.
    EncodeEntriesInto(entries_, writeBuffer_);
    // The header hashes and measures the buffer, so the buffer has to be filled first. Passing two
    // pieces avoids joining them into another string of that size.
    return WriteFileAtomically(file_, {PayloadHeader(kSaveFormat, writeBuffer_), writeBuffer_}, options);
}

LoadResult SaveStore::LoadFromFile() {
    // Parse into a fresh cache and swap it in only once the whole file checked out.
    SaveEntries loaded;
    LoadResult result = LoadVerifiedFile(file_, kSaveFormat, true,
                                         [&loaded](std::string_view payload, int, std::string& error) {
                                             SaveEntries fresh;
                                             if (!DecodeEntries(payload, fresh, error)) return false;
                                             loaded = std::move(fresh);
                                             return true;
                                         });
    // Still empty if neither the file nor its backup was decoded, so old values do not survive a
    // load.
    entries_ = std::move(loaded);
    return result;
}

bool SaveStore::DeleteFile() {
    bool ok = true;
    // All four are tried even if one fails, and a file that is not there does not count as a
    // failure.
    for (const auto& path : {file_, BackupPathFor(file_), TempPathFor(file_), TempPathFor(BackupPathFor(file_))}) {
        if (::unlink(path.c_str()) != 0 && errno != ENOENT) {
            Log::Error("SaveStore: cannot delete '{}': {}", path.string(),
                       std::error_code(errno, std::generic_category()).message());
            ok = false;
        }
    }
    return ok;
}

}  // namespace engine
