#pragma once
// The HUD's extension buttons: one for a timed trailer rental near its end, one for a timed
// stack-capacity reward near its end. Visible only while the player drives the loader.
#include <string>

#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"
#include "game/ads/AdManager.h"

namespace VehicleEngine {
class VehicleLoader;
class VehiclePawn;
}  // namespace VehicleEngine

class ExtensionsUI : public engine::Component {
public:
    engine::Ref<engine::Button> trailerButton;
    engine::Ref<engine::Button> maxCapacityButton;
    engine::Ref<engine::Text> trailerTimeText;
    engine::Ref<engine::Text> maxCapacityTimeText;  // content only
    engine::Ref<engine::Canvas> canvas;
    engine::Ref<VehicleEngine::VehicleLoader> loader;

    static void Describe(engine::TypeBuilder<ExtensionsUI>& t) {
        t.Field("trailerButton", &ExtensionsUI::trailerButton)
            .Field("maxCapacityButton", &ExtensionsUI::maxCapacityButton)
            .Field("trailerTimeText", &ExtensionsUI::trailerTimeText)
            .Field("maxCapacityTimeText", &ExtensionsUI::maxCapacityTimeText);
        t.Method("TrailerExtension", &ExtensionsUI::TrailerExtension);
        t.Method("MaxCapacityExtension", &ExtensionsUI::MaxCapacityExtension);
    }

    // "+<whole minutes> min"
    static std::string ExtensionText(float seconds);

    void TrailerExtension();
    void MaxCapacityExtension();
    void SetTrailerButton(bool show);
    void SetMaxCapcityButton(bool show);
    void HandleRewardedAd(AdType type, const Monetization::AdValues& values);
    void VehicleChanged(VehicleEngine::VehiclePawn* pawn, float delay);

    void Start() override;

private:
    static void SetButton(engine::Button* button, bool show);
};
