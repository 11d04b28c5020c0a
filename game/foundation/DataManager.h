#pragma once
// Owns the save store and the list of save records of the map scene, and the configuration.
// Runs before every other component of the scene, so records exist when others ask.
#include <memory>
#include <string>
#include <vector>

#include "game/foundation/DataStruct.h"
#include "game/foundation/GameConfig.h"
#include "game/foundation/Singleton.h"

class DataManager : public Singleton<DataManager> {
public:
    static constexpr int kExecutionOrder = -10000;

    // The shared record with this id, loaded. A record of another kind under the id is left
    // alone (logged) and the fresh default is returned instead.
    std::shared_ptr<DataStruct> GetData(const std::string& id, std::shared_ptr<DataStruct> defaultData);
    template <typename T>
    std::shared_ptr<T> GetData(const std::string& id) {
        auto fresh = std::make_shared<T>(id);
        return std::static_pointer_cast<T>(GetData(id, fresh));
    }
    // Writes "Datas" and the whole cache to the save file (unless DataClose).
    void SaveData();
    // Deletes the save file.
    void ClearData();

    GameConfig* Config() const { return Config_.get(); }
    const std::shared_ptr<GameConfig>& ConfigShared() const { return Config_; }
    const std::vector<std::shared_ptr<DataStruct>>& dataStructs() const { return dataStructs_; }
    const SaveSettings& settings() const { return settings_; }
    // What happened when the save was read (a damaged file is reported to the player).
    const engine::LoadResult& lastLoad() const { return lastLoad_; }
    std::filesystem::path SavePath() const;

    void Awake() override;
    void OnApplicationPause(bool paused) override;

private:
    std::shared_ptr<DataStruct> FindData(const std::string& id) const;
    void LoadData();

    SaveSettings settings_;
    std::vector<std::shared_ptr<DataStruct>> dataStructs_;
    std::shared_ptr<GameConfig> Config_;
    engine::LoadResult lastLoad_;
};
