#pragma once
// The trailer point: every player owns the trailer, so it hitches it to the loader when the
// map starts. It also keeps the machinery of a timed rental (a saved remaining time, a HUD
// countdown, a notice 20 s before the end, the extension, the unhitching at the end) for a save
// that holds one.
#include <memory>
#include <string>

#include "engine/physics/Collider.h"
#include "game/ads/AdManager.h"
#include "game/ads/TrailerUI.h"
#include "game/foundation/Singleton.h"
#include "game/world/items/InteractionController.h"
#include "game/world/vehicles/Reward_Data.h"
#include "game/world/vehicles/VehicleLoader.h"
#include "game/world/vehicles/VehicleTrailer.h"

class TrailerPoint : public Singleton<TrailerPoint> {
public:
    // True once when a rental has 20 s or less left, false when it ends.
    engine::Event<bool> OnExtension;

    std::string id = "TrailerPoint";
    engine::Ref<engine::GameObject> _bottomUI;  // hidden while the trailer is hitched
    std::shared_ptr<Reward_Data> data;
    engine::Ref<VehicleTrailer> trailer;
    engine::Ref<VehicleLoader> loader;
    engine::Ref<InteractionController> interactionController;
    engine::Ref<TrailerUI> ui;
    bool showExtension = false;
    bool shouldBlockConnect = false;  // a rental was restored: no owned hitch at start
    // The owned trailer's capacity is its stack's capacity times this (halves to even).
    float ownedCapacityFactor = 1;

    static void Describe(engine::TypeBuilder<TrailerPoint>& t) {
        t.Field("id", &TrailerPoint::id)
            .Field("_bottomUI", &TrailerPoint::_bottomUI)
            .Field("ownedCapacityFactor", &TrailerPoint::ownedCapacityFactor);
    }

    bool IsTrailerConnected() const;
    void Connect(bool isReward);
    // Ends a timed rental; nothing outside one.
    void Disconnect();
    // The zone's handler: the rental offer (the zone never arms while the trailer is owned).
    void Show();
    void HandleRewardedAd(AdType type, const Monetization::AdValues& values);

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnTriggerEnter(engine::Collider* other) override;
    void OnTriggerExit(engine::Collider* other) override;
    void OnDestroy() override;

private:
    // The HUD countdown of the rental, its fill starting at startValue (1 = a full rental).
    void Countdown(float duration, float startValue);
};
