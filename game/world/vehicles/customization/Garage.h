#pragma once
// The garage: a shed in the yard with a stand-still zone. The loader is parked on its slot and
// the customization screen opens; the garage keeps the worn and the previewed part of each
// type, the screen's set panels, the video allowance and the garage tutorial.
#include <vector>

#include "engine/core/Resources.h"
#include "engine/physics/Collider.h"
#include "game/foundation/Singleton.h"
#include "game/world/items/InteractionController.h"
#include "game/world/vehicles/customization/CustomizablePart.h"

namespace VehicleEngine {
class VehicleLoader;
}
namespace UnlockSystem {
class VisibleController;
}

namespace Customization {

class CustomizationUI;
class ColorSetPanel;

class Garage : public Singleton<Garage> {
public:
    static constexpr float kParkTime = 0.3f;

    engine::Event<bool> OnOpened;
    int dayAdRewardCount = 1;  // parts that may still be unlocked by video; not saved
    engine::AssetPath partPanelPrefab;
    engine::AssetPath originalSetPrefab, ultimateSetPrefab, supremeSetPrefab, titanSetPrefab, invincibleSetPrefab,
        thunderboltSetPrefab;
    engine::Ref<engine::Transform> slot;
    std::vector<engine::Ref<CustomizablePart>> parts;
    std::vector<engine::Ref<ColorSetPanel>> colorSetPanels;
    engine::Ref<CustomizablePart> activeTire, activeBucket, activeTrailer, activeBody;
    engine::Ref<CustomizablePart> previewTire, previewBucket, previewTrailer, previewBody;
    engine::Ref<InteractionController> interaction;
    engine::Ref<VehicleEngine::VehicleLoader> vehicle;
    engine::Ref<UnlockSystem::VisibleController> visibleController;
    bool isOpen = false;

    static void Describe(engine::TypeBuilder<Garage>& t) {
        t.Field("partPanelPrefab", &Garage::partPanelPrefab)
            .Field("originalSetPrefab", &Garage::originalSetPrefab)
            .Field("ultimateSetPrefab", &Garage::ultimateSetPrefab)
            .Field("supremeSetPrefab", &Garage::supremeSetPrefab)
            .Field("titanSetPrefab", &Garage::titanSetPrefab)
            .Field("invincibleSetPrefab", &Garage::invincibleSetPrefab)
            .Field("thunderboltSetPrefab", &Garage::thunderboltSetPrefab)
            .Field("slot", &Garage::slot);
        t.Method("CheckTutorial", &Garage::CheckTutorial);
    }

    CustomizationUI* UI() const;

    void Open();
    void OnExit();
    void OnActivePartChanged(CustomizablePart* newPart);
    void OnPreviewPartChanged(CustomizablePart* newPart);
    void AddPart(CustomizablePart* part);
    // A worn part found at start takes both slots of its type; nothing is shown or saved.
    void Arrange(CustomizablePart* part);
    ColorSetPanel* FindSet(CustomizablePartSet set);
    bool CheckDailyRewardAssetComplete() const;
    void CheckTutorial();
    void CheckLevelUpTutorial();
    // The level-2 tutorial may already have taken the only free skin: the task chain's free-skin
    // task counts it when it comes, rather than waiting for a second free part that doesn't exist.
    void CheckFreeSkinTask();
    void OnNextDay();

    // The worn (or shown) part of a type, or null.
    CustomizablePart* ActivePart(CustomizablePartType type) const;
    CustomizablePart* PreviewPart(CustomizablePartType type) const;
    int RequiredLevel() const;

    void Awake() override;
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    void OnTriggerEnter(engine::Collider* other) override;
    void OnTriggerExit(engine::Collider* other) override;

private:
    // The worn (true) or the shown slot of a type.
    engine::Ref<CustomizablePart>& Slot(bool worn, CustomizablePartType type);
    const engine::AssetPath& SetTemplate(CustomizablePartSet set) const;

    engine::Ref<CustomizationUI> ui_;
    engine::SubscriptionId exitSubscription_ = 0;
    engine::SubscriptionId startedSubscription_ = 0;
};

}  // namespace Customization
