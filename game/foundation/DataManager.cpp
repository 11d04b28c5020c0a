#include "game/foundation/DataManager.h"

#include <typeinfo>

#include "engine/core/Application.h"
#include "game/foundation/SaveFile.h"

TY_REGISTER(DataManager);

void DataManager::Awake() {
    std::string error;
    Config_ = GameConfig::Load(&error);
    if (!Config_) {
        // Broken content: play on a default configuration rather than crash; the log says why.
        engine::Log::Error("DataManager: {}", error);
        engine::Application::ReportContentError(error);
        Config_ = std::make_shared<GameConfig>();
    }
    LoadData();
}

std::filesystem::path DataManager::SavePath() const {
    return SaveFile::PathIn(engine::Application::persistentDataPath(), Config_.get());
}

void DataManager::LoadData() {
    settings_ = std::make_shared<engine::SaveStore>(SavePath());
    const bool existed = std::filesystem::exists(SavePath());
    lastLoad_ = settings_->LoadFromFile();
    // The log says which save each run played on.
    if (!lastLoad_.Ok()) engine::Log::Error("DataManager: {}", lastLoad_.message);
    else if (existed) engine::Log::Info("DataManager: loaded the save '{}'", SavePath().string());
    else engine::Log::Info("DataManager: no save in '{}'; a new game starts", SavePath().parent_path().string());
    auto list = settings_->LoadRecordList("Datas", DataStruct::Kinds());
    dataStructs_.clear();
    for (auto& r : list)
        if (auto d = std::dynamic_pointer_cast<DataStruct>(r)) dataStructs_.push_back(std::move(d));
}

std::shared_ptr<DataStruct> DataManager::FindData(const std::string& id) const {
    for (auto& d : dataStructs_)
        if (d->Id == id) return d;
    return nullptr;
}

std::shared_ptr<DataStruct> DataManager::GetData(const std::string& id, std::shared_ptr<DataStruct> defaultData) {
    if (!defaultData) {
        engine::Log::Error("DataManager::GetData('{}'): no default record given", id);
        return nullptr;
    }
    // A record is its id and its kind: the first map's third tree area ("Forest1_2") and the
    // second map's first forest share an id, and their keys differ by the kind's suffixes.
    std::shared_ptr<DataStruct> found;
    const DataStruct& fresh = *defaultData;
    for (auto& d : dataStructs_)
        if (const DataStruct& saved = *d; d->Id == id && typeid(saved) == typeid(fresh)) {
            found = d;
            break;
        }
    if (!found) {
        dataStructs_.push_back(defaultData);
        found = defaultData;
    }
    found->Load(settings_);
    return found;
}

void DataManager::SaveData() {
    if (Config_ && Config_->DataClose) return;
    if (!settings_) return;
    std::vector<std::shared_ptr<engine::SaveRecord>> list(dataStructs_.begin(), dataStructs_.end());
    settings_->SaveRecordList("Datas", list);
    SaveFile::ReportWrite(SavePath(), settings_->WriteToFile());
}

void DataManager::ClearData() {
    if (settings_) settings_->DeleteFile();
}

void DataManager::OnApplicationPause(bool paused) {
    if (paused) SaveData();
}
