#pragma once
// The HUD label of the loader's magnet: its remaining time as mm:ss, shown while it runs.
#include <memory>
#include <string>

#include "engine/ui/Graphic.h"
#include "game/foundation/ui/UIViewer.h"
#include "game/world/vehicles/PowerEvent.h"

namespace VehicleEngine {
class VehicleLoaderPowerUp;
}

class LoaderUI : public engine::Component {
public:
    engine::Ref<engine::Text> magnetTimeText;
    engine::Ref<UIViewer> viewer;
    engine::Ref<VehicleEngine::VehicleLoaderPowerUp> vehicleLoaderPowerUp;
    std::shared_ptr<VehicleEngine::PowerEvent> magnetPower;  // the loader's own magnet row

    static void Describe(engine::TypeBuilder<LoaderUI>& t) {
        t.Field("magnetTimeText", &LoaderUI::magnetTimeText).Field("viewer", &LoaderUI::viewer);
    }

    // Whole minutes and seconds, "mm:ss"; negative times read "00:00".
    static std::string Format(float seconds);

    void Start() override;
    void Update() override;

private:
    void HandlePowerUpLoader(VehicleEngine::PowerEvent& event, bool magnetActive);
};
