/*
 * Implements how saved properties attach to their record and how the record loads them. Each
 * property adds itself to its owner's list when constructed, and Load walks that list after the
 * base class has taken the store.
 */
#include "game/foundation/SavedProperty.h"

#include "game/foundation/DataManager.h"
#include "engine/core/Log.h"

SavedPropertyBase::SavedPropertyBase(PropertyRecord& owner, std::string key, LoadRule rule, KeyForm form)
    : rule_(rule), owner_(owner), key_(std::move(key)), form_(form) {
    // Members are constructed in declaration order, so this list gives the load order. It holds
    // plain pointers: properties must be members of their owner.
    owner_.properties_.push_back(this);
}

std::string SavedPropertyBase::FullKey() const {
    return form_ == KeyForm::Plain ? key_ : owner_.FieldKey(key_);
}

engine::SaveStore* SavedPropertyBase::Store() const { return owner_.PropertyStore(); }

void PropertyRecord::Load(SaveSettings s) {
    // Must come first: a property's Load returns early while the store is null.
    DataStruct::Load(std::move(s));
    std::string fixes;
    for (SavedPropertyBase* p : properties_) {
        p->Load();
        if (std::string fix = p->Sanitize(); !fix.empty()) fixes += (fixes.empty() ? "" : ", ") + fix;
    }
    // One line per record, however many of its values were out of bounds.
    if (!fixes.empty()) engine::Log::Warning("Save: record '{}' ({}) held values out of bounds: {}", Id, Kind(), fixes);
}

const GameConfig& RecordConfig() {
    if (DataManager* dm = DataManager::Instance(); dm && dm->Config()) return *dm->Config();
    static const GameConfig builtIn;
    return builtIn;
}
