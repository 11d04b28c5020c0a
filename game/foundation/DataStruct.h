#pragma once
// Base of every save record: an id, the store it reads and writes, and `Load`, which reads
// every field from key Id + suffix. Setters write their key into the store at once; the disk
// is written only by DataManager::SaveData.
#include <memory>
#include <string>

#include "engine/core/Reflection.h"
#include "engine/persistence/SaveStore.h"

using SaveSettings = std::shared_ptr<engine::SaveStore>;

class DataStruct : public engine::SaveRecord {
public:
    explicit DataStruct(std::string id) { Id = std::move(id); }
    ~DataStruct() override = default;

    // Keeps the store; each kind overrides it to then read its fields.
    virtual void Load(SaveSettings s) { settings = std::move(s); }
    bool IsLoaded() const { return settings != nullptr; }

    // The closed set of record kinds that "Datas" may re-create.
    static engine::SaveRecordKinds& Kinds();

protected:
    // Key of a field: Id followed by the suffix ("PlayerStats" + "_Level").
    std::string Key(const std::string& suffix) const { return Id + suffix; }
    template <typename T>
    T Read(const std::string& key, const T& def) const {
        return settings ? settings->Load<T>(key, def) : def;
    }
    template <typename T>
    void Write(const std::string& key, const T& value) {
        if (settings) settings->Save<T>(key, value);
    }

    SaveSettings settings;
};

// Registers a record kind under its class name, once, in its .cpp.
#define TY_SAVE_RECORD(Kind)                                                                           \
    static const bool TY_CONCAT(ty_save_kind_, __COUNTER__) = DataStruct::Kinds().Register(           \
        #Kind, [](const std::string& id) -> std::shared_ptr<engine::SaveRecord> { return std::make_shared<Kind>(id); })
