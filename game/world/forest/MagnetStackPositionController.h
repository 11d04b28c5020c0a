#pragma once
// The parking spot beside the forest: a pile where loose logs gathered by the magnet and the
// drone's logs wait for the loader. The drone's pieces are saved and rebuilt at the next load.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "game/foundation/Singleton.h"
#include "game/world/items/MagnetStackPosition_Data.h"
#include "game/world/items/ResourceStats.h"
#include "game/world/items/StackController.h"
#include "game/world/vehicles/VehicleType.h"

class Resource;
namespace engine {
class VirtualCamera;
}
namespace VehicleEngine {
class VehicleLoaderPowerUp;
struct PowerEvent;
}  // namespace VehicleEngine

class MagnetStackPositionController : public Singleton<MagnetStackPositionController> {
public:
    engine::Event<> OnGatherResources;

    engine::Ref<StackController> _stackController;
    engine::Ref<engine::GameObject> hint;
    std::vector<engine::Ref<Resource>> _resources;
    engine::Ref<VehicleEngine::VehicleLoaderPowerUp> _vehicleLoaderPowerUp;
    engine::Ref<engine::VirtualCamera> _magnetCamera;
    std::shared_ptr<MagnetStackPosition_Data> _data;

    static constexpr const char* kMagnetCamera = "MagnetCamera";
    // Parked wood belongs to its map.
    static std::string RecordId(int mapIndex) {
        return "MagnetStackPositionController_" + std::to_string(mapIndex);
    }

    static void Describe(engine::TypeBuilder<MagnetStackPositionController>& t) {
        t.Field("stackController", &MagnetStackPositionController::_stackController)
            .Field("hint", &MagnetStackPositionController::hint)
            .Method("ReplaceResources", &MagnetStackPositionController::ReplaceResources);
    }

    void Awake() override;
    void Start() override;

    // Parks a piece, moving it there over `time` seconds; a saved piece is counted in the record.
    void AddResource(Resource* piece, bool shouldSave, float time);
    void SetHint(bool value);
    bool IsHaveResource() const;
    void ReplaceResources();

private:
    void Leave(Resource* piece);
    void HandleGather();
    void HandlePowerUpLoader(VehicleEngine::PowerEvent& event, bool magnetActive);
    // Parks up to what the grid holds of a saved count; the rest leaves the record.
    void Rebuild(ResourceType type, int count);
    int SavedCount(ResourceType type) const;
    engine::Vector3 Target(const StackController::Point& slot, ResourceType type, bool wasEmpty) const;
    void Count(ResourceType type, int delta);
};
