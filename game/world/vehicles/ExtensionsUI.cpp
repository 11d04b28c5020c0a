/*
 * Shows and hides the two buttons that offer an extension for a rewarded video. Start subscribes
 * to the trailer point, the loader's collector, the ad manager and the vehicle dock. The first two
 * raise events that show or hide a button, the extension methods request the matching video, and
 * the reward handler hides that button again.
 */
#include "game/world/vehicles/ExtensionsUI.h"

#include <cmath>

#include "engine/tween/Tween.h"
#include "game/foundation/GameConfig.h"
#include "game/foundation/SavedProperty.h"
#include "game/world/harvester/VehicleChangerPoint.h"
#include "game/world/vehicles/TrailerPoint.h"
#include "game/world/vehicles/VehicleCollector.h"
#include "game/world/vehicles/VehicleLoader.h"

TY_REGISTER(ExtensionsUI);

// Minutes are rounded down: 150 seconds gives "+2 min" and 59 gives "+0 min". Negative, infinite
// and NaN input also gives 0, since converting a non-finite float to int is undefined.
std::string ExtensionsUI::ExtensionText(float seconds) {
    const int minutes =
        std::isfinite(seconds) && seconds > 0 ? static_cast<int>(std::floor(seconds / 60.0f)) : 0;
    return "+" + std::to_string(minutes) + " min";
}

void ExtensionsUI::Start() {
    canvas = GetComponent<engine::Canvas>();
    auto* e = engine::Engine::TryCurrent();
    loader = e ? e->FindObjectOfType<VehicleEngine::VehicleLoader>(true) : nullptr;
    if (TrailerPoint* point = TrailerPoint::Instance())
        point->OnExtension.Subscribe(this, &ExtensionsUI::SetTrailerButton);
    if (VehicleEngine::VehicleLoader* l = loader.Get())
        if (VehicleEngine::VehicleCollector* cab = l->Collector())
            cab->OnExtension.Subscribe(this, &ExtensionsUI::SetMaxCapcityButton);
    if (auto* ads = Monetization::AdManager::Instance())
        ads->OnRewarded.Subscribe(this, &ExtensionsUI::HandleRewardedAd);
    if (VehicleChangerPoint* dock = VehicleChangerPoint::Instance())
        dock->OnVehicleChanged.Subscribe(this, &ExtensionsUI::VehicleChanged);
}

// The canvas is enabled for a Loader pawn; any other type, or null, disables it.
void ExtensionsUI::VehicleChanged(VehicleEngine::VehiclePawn* pawn, float) {
    if (engine::Canvas* c = canvas.Get()) c->SetEnabled(pawn && pawn->type == VehicleType::Loader);
}

void ExtensionsUI::SetButton(engine::Button* button, bool show) {
    if (!button) return;
    engine::Transform* t = button->transform();
    // A hide still running must be stopped first, or its completion could switch off a button that
    // was just shown again.
    engine::Tween::Kill(t);
    if (show) {
        // Only the width starts at 0, and it is set before activation so the button doesn't appear
        // at full width first.
        engine::Vector3 scale = t->localScale();
        scale.x = 0;
        t->SetLocalScale(scale);
        button->gameObject()->SetActive(true);
        engine::Tween::ScaleX(t, 1.0f, 0.25f).SetEase(engine::Ease::OutBack);
        return;
    }
    // Deactivation waits for the 0.15 second shrink to finish.
    engine::Ref<engine::GameObject> go(button->gameObject());
    engine::Tween::ScaleX(t, 0.0f, 0.15f).OnComplete([go] {
        if (go) go->SetActive(false);
    });
}

void ExtensionsUI::SetTrailerButton(bool show) {
    if (show)
        if (engine::Text* label = trailerTimeText.Get())
            label->SetText(ExtensionText(RecordConfig().TrailerRVTimeExtension));
    SetButton(trailerButton.Get(), show);
}

void ExtensionsUI::SetMaxCapcityButton(bool show) { SetButton(maxCapacityButton.Get(), show); }

void ExtensionsUI::TrailerExtension() {
    if (auto* ads = Monetization::AdManager::Instance()) ads->ShowRewardedVideoAd(AdType::TRAILER_EXTENSION);
}

// Sends the configured extension along with the request as an ad value; the trailer request passes
// none.
void ExtensionsUI::MaxCapacityExtension() {
    if (auto* ads = Monetization::AdManager::Instance())
        ads->ShowRewardedVideoAd(AdType::MAX_CAPACITY_EXTENSION,
                                 {static_cast<float>(RecordConfig().MaxCapacityRVTimeExtension)});
}

void ExtensionsUI::HandleRewardedAd(AdType type, const Monetization::AdValues&) {
    if (type == AdType::MAX_CAPACITY_EXTENSION)
        SetMaxCapcityButton(false);
    else if (type == AdType::TRAILER_EXTENSION)
        SetTrailerButton(false);
}
