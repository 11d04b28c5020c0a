/*
 * Declares the kiosk and the extension offer as engine components whose Describe functions expose
 * the scene-set fields and the click handlers by name. The kiosk also implements IEditableWorldRV,
 * through which a world spot can be attached, the percentage changed and the kiosk shown again.
 * Its three increase fields are derived from _rewardPercent and are what the click handlers send.
 * The extension offer shares no state with the kiosk.
 */
#pragma once
// The toolbox kiosk: a sliding panel of three videos that buy the loader speed, the loader extra
// stack places or the harvester extra blade durability, sized by one percentage, until the next
// day or the next pause. And the harvester's timed offer to extend a running power.
#include <memory>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/physics/Collider.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "game/ads/AdManager.h"
#include "game/ads/WorldRVController.h"
#include "game/foundation/ui/UIViewer.h"
#include "game/world/items/InteractionController.h"
#include "game/world/items/TriggerBox.h"
#include "game/world/vehicles/PowerEvent.h"

namespace Monetization {

class AdToolbox : public engine::Component, public IEditableWorldRV {
public:
    // Null until SetRVController is called, and passed on by GetWorldRVController, so callers must
    // allow for null.
    engine::Ref<WorldRVController> _RVController;
    int _rvId = 0;
    // Speed multiplier: 20 percent gives 1.2, and 1 means no bonus.
    float VehicleSpeedIncrease = 1;
    // Whole stack places added to the loader; 0 until a loader is found.
    int LoaderCapacityIncrease = 0;
    // Despite its name, this holds extra blade durability, taken from the harvester's
    // Durability().
    int HarvesterCooldownIncrease = 0;
    engine::Ref<engine::GameObject> toolboxObject;
    engine::Ref<TriggerBox> triggerBox;
    engine::Ref<engine::Transform> uiPanel;
    // Percent, not a fraction. The scene can set it and UpdateReward overwrites it; the increase
    // fields follow only once SetIncreases has run.
    float _rewardPercent = 20;
    std::vector<engine::Ref<engine::Text>> _percentTexts;
    engine::Ref<engine::Canvas> canvas;
    // Not a described field: Awake finds it among the children, and without it the panel never
    // opens by itself.
    engine::Ref<InteractionController> interaction;

    static void Describe(engine::TypeBuilder<AdToolbox>& t) {
        t.Field("toolboxObject", &AdToolbox::toolboxObject)
            .Field("triggerBox", &AdToolbox::triggerBox)
            .Field("uiPanel", &AdToolbox::uiPanel)
            .Field("_rewardPercent", &AdToolbox::_rewardPercent)
            .Field("_percentTexts", &AdToolbox::_percentTexts)
            .Field("canvas", &AdToolbox::canvas);
        // These names are how the handlers are found from outside the code, so a renamed method
        // must keep its string or have its users changed too.
        t.Method("OnClickSpeed", &AdToolbox::OnClickSpeed)
            .Method("OnClickCapacity", &AdToolbox::OnClickCapacity)
            .Method("OnClickCooldown", &AdToolbox::OnClickCooldown);
    }

    void OnClickSpeed();
    void OnClickCapacity();
    void OnClickCooldown();
    void ShowUI();
    // With shouldAnimate the canvas stays enabled until the slide ends, so code that needs it off
    // at once must pass false.
    void HideUI(bool shouldAnimate);
    void ResetBuffs();
    // Call after any change to _rewardPercent; it does not touch bonuses already granted.
    void SetIncreases();
    void ShowObject();
    void HideObject();
    bool ObjectShown() const;

    void HandleInteractionInteracted() { ShowUI(); }
    void HandleVillageViewChanged(bool isViewingVillage);
    // Counts only colliders tagged "Vehicle".
    void OnTrigger(bool isEnter, engine::Collider* other);
    void OnNextDay();
    // Hears the rewards of every placement and reacts to the three toolbox types, whichever kiosk
    // sold them.
    void OnRewarded(AdType type, const AdValues& values);

    WorldRVController* GetWorldRVController() const override { return _RVController.Get(); }
    int RVId() const override { return _rvId; }
    void SetRVController(WorldRVController* RVController, int RVId) override;
    void UpdateReward(int value) override;
    void ResetRV() override { ShowObject(); }

    // "+20%", "+12.5%".
    static std::string PercentText(float percent);

    void Awake() override;
    void Start() override;
    void OnDestroy() override;
    void OnApplicationPause(bool paused) override;
};

// The harvester's timed button that extends a running boomerang or no-cooldown power for a video.
class AdPowerUpExtendUI : public engine::Component {
public:
    // Seconds counted since the offer opened, increased only while isCounting is true.
    float elapsedTime = 0;
    // Length of the offer in seconds; each ShowExtendPowerUp replaces the default.
    float timeToDisable = 5;
    bool isCounting = false;
    // Shared with the running power, and sent as the payload so the reward can tell which event to
    // extend.
    std::shared_ptr<VehicleEngine::PowerEvent> relatedPowerEvent;
    engine::Ref<engine::Image> fill;
    engine::Ref<engine::Text> timeText;

    static void Describe(engine::TypeBuilder<AdPowerUpExtendUI>& t) {
        t.Field("fill", &AdPowerUpExtendUI::fill).Field("timeText", &AdPowerUpExtendUI::timeText);
        t.Method("OnClickButton", &AdPowerUpExtendUI::OnClickButton);
    }

    void ShowExtendPowerUp(float timeToDisable, std::shared_ptr<VehicleEngine::PowerEvent> powerEvent);
    void OnClickButton();
    void CloseUI();

    void Awake() override;
    void Update() override;
};

}  // namespace Monetization
