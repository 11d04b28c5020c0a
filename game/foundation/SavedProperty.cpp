#include "game/foundation/SavedProperty.h"

#include "game/foundation/DataManager.h"

SavedPropertyBase::SavedPropertyBase(PropertyRecord& owner, std::string key, LoadRule rule, KeyForm form)
    : rule_(rule), owner_(owner), key_(std::move(key)), form_(form) {
    owner_.properties_.push_back(this);
}

std::string SavedPropertyBase::FullKey() const {
    return form_ == KeyForm::Plain ? key_ : owner_.FieldKey(key_);
}

engine::SaveStore* SavedPropertyBase::Store() const { return owner_.PropertyStore(); }

void PropertyRecord::Load(SaveSettings s) {
    DataStruct::Load(std::move(s));
    for (SavedPropertyBase* p : properties_) p->Load();
}

const GameConfig& RecordConfig() {
    if (DataManager* dm = DataManager::Instance(); dm && dm->Config()) return *dm->Config();
    static const GameConfig builtIn;
    return builtIn;
}
