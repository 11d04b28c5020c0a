#pragma once
// The harvester's timed powers (no cooldown, mega blade, boomerang): shows the matching saw
// head, runs the configuration rows' timers and tells the harvester through OnPowerUp. Owns
// the permanent mega blade once the player's level is above 1.
#include <memory>
#include <vector>

#include "engine/render/ParticleSystem.h"
#include "game/ads/AdManager.h"
#include "game/world/harvester/HarvesterVisual.h"
#include "game/world/vehicles/PowerEvent.h"

namespace VehicleEngine {

class VehiclePowerUp : public engine::Component {
public:
    // event, active, isExtended, isPermanent
    engine::Event<PowerEvent&, bool, bool, bool> OnPowerUp;

    engine::Ref<HarvesterVisual> normalVisual;
    engine::Ref<HarvesterVisual> powerUpMegaBladeVisual;
    engine::Ref<HarvesterVisual> powerUpNoCooldownVisual;
    engine::Ref<HarvesterVisual> powerUpBoomerangVisual;
    engine::Ref<engine::ParticleSystem> powerUpEffect;
    std::shared_ptr<PowerEvent> noCooldownEvent;
    std::shared_ptr<PowerEvent> megaBladeEvent;
    std::shared_ptr<PowerEvent> boomerangEvent;
    std::vector<std::shared_ptr<PowerEvent>> _events;  // the configuration's own rows
    bool isPower = false;                              // a power head is up
    bool willActivatePermanentMegaBlade = false;

    static constexpr float kBoomerangTaskExtra = 20.0f;
    static constexpr float kLateExtension = 10.0f;

    static void Describe(engine::TypeBuilder<VehiclePowerUp>& t) {
        t.Field("normalVisual", &VehiclePowerUp::normalVisual)
            .Field("powerUpMegaBladeVisual", &VehiclePowerUp::powerUpMegaBladeVisual)
            .Field("powerUpNoCooldownVisual", &VehiclePowerUp::powerUpNoCooldownVisual)
            .Field("powerUpBoomerangVisual", &VehiclePowerUp::powerUpBoomerangVisual)
            .Field("powerUpEffect", &VehiclePowerUp::powerUpEffect);
    }

    void PowerUp(PowerType type, bool isExtended, bool isBoomerangTask);
    void CancelPowerUps(bool cooldown, bool megablade, bool boomerang);
    void ActivatePermanenetMegaBlade();
    bool PermanentMegaBlade() const { return permanentMegaBlade_; }
    // The row of that type in the shared array, or null.
    PowerEvent* Row(PowerType type) const;

    void HandleLevelUpdated();
    void NextDay();
    void HandleRewardedAd(AdType type, const Monetization::AdValues& values);

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    void EndHandler(PowerEvent& row);
    HarvesterVisual* VisualOf(PowerType type) const;
    static void Show(HarvesterVisual* visual, bool show);
    bool permanentMegaBlade_ = false;
};

}  // namespace VehicleEngine

using VehicleEngine::VehiclePowerUp;
