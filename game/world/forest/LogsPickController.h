#pragma once
// A pile of loose wood lying in the world with a pulsing marker; it goes for good once every
// piece was taken and one of them used.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/ui/Canvas.h"
#include "game/world/forest/LogsPickController_Data.h"
#include "game/world/items/ResourceStats.h"
#include "game/world/vehicles/VehicleType.h"

class Resource;

class LogsPickController : public engine::Component {
public:
    ResourceType type = ResourceType::LOG;
    engine::Ref<engine::Transform> fill;
    engine::Ref<engine::Transform> visual;
    std::string eventName;
    std::vector<engine::Ref<Resource>> logs;
    engine::Ref<engine::CanvasGroup> canvasGroup;
    std::shared_ptr<LogsPickController_Data> data;

    static void Describe(engine::TypeBuilder<LogsPickController>& t) {
        t.Field("resourceType", &LogsPickController::type)  // "type" names the component
            .Field("fill", &LogsPickController::fill)
            .Field("visual", &LogsPickController::visual)
            .Field("eventName", &LogsPickController::eventName);
    }

    // The pile's record id; the map index keeps piles of different maps apart.
    static std::string RecordId(ResourceType type, int mapIndex);

    void Awake() override;
    void CheckPickup(Resource* piece, VehicleType collector);
    void HandleResourceAddedToOrder(Resource* piece);
    void CompletedEvent(Resource* piece);

private:
    void CheckAllCollected();
};
