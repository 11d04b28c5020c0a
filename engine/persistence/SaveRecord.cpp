/*
 * Maps kind names to factories, so that a stored list can be turned back into objects by name:
 * Register fills the map, and Create looks a kind up and runs its factory.
 */
#include "engine/persistence/SaveRecord.h"

#include "engine/core/Log.h"

namespace engine {

bool SaveRecordKinds::Register(const std::string& kind, Factory factory) {
    if (!factory) {
        Log::Error("SaveRecordKinds: kind '{}' registered without a factory", kind);
        return false;
    }
    if (!factories_.emplace(kind, std::move(factory)).second) {
        Log::Error("SaveRecordKinds: kind '{}' is already registered", kind);
        return false;
    }
    return true;
}

bool SaveRecordKinds::Has(const std::string& kind) const { return factories_.contains(kind); }

std::shared_ptr<SaveRecord> SaveRecordKinds::Create(const std::string& kind, const std::string& id) const {
    auto it = factories_.find(kind);
    if (it == factories_.end()) return nullptr;
    std::shared_ptr<SaveRecord> record = it->second(id);
    // A factory may return null; it is passed on, and the caller sees the same result as for an
    // unknown kind.
    if (record) record->Id = id;
    return record;
}

std::vector<std::string> SaveRecordKinds::Names() const {
    std::vector<std::string> names;
    for (const auto& [kind, factory] : factories_) names.push_back(kind);
    return names;
}

}  // namespace engine
