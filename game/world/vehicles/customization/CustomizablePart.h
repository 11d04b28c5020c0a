#pragma once
// Loader skins: one model of one part type in one set (CustomizablePart), and the component on
// the loader and on the trailer that owns those models and plays their effects.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/platform/MetaFeatures.h"
#include "engine/render/ParticleSystem.h"
#include "game/ads/AdManager.h"
#include "game/world/vehicles/CustomizablePart_Data.h"
#include "game/world/vehicles/CustomizableStats.h"

namespace Customization {

using ::CustomizablePartSet;
class CustomizablePanel;
class CustomizableController;

class CustomizablePart : public engine::Component {
public:
    engine::Event<> OnPreviewNotify;
    engine::Event<> OnPurchasedNotify;

    CustomizablePartType customizablePartType = CustomizablePartType::TIRE;
    CustomizablePartSet colorSet = CustomizablePartSet::ORIGINAL;
    std::shared_ptr<CustomizablePart_Data> data;
    bool _isPreviewing = false;
    engine::Ref<CustomizablePanel> _customizablePanel;
    std::shared_ptr<CustomizableStats> stat;
    // Id of the meta library's unlockable asset that stands for this part; empty: none.
    std::string dailyRewardAsset;

    static void Describe(engine::TypeBuilder<CustomizablePart>& t) {
        t.Field("customizablePartType", &CustomizablePart::customizablePartType)
            .Field("colorSet", &CustomizablePart::colorSet)
            .Field("dailyRewardAsset", &CustomizablePart::dailyRewardAsset);
    }

    bool IsPreviewing() const { return _isPreviewing; }
    bool IsPurchased() const { return data && data->IsPurchased(); }
    bool IsActive() const { return data && data->IsActive(); }
    CustomizablePartSet ColorSet() const { return colorSet; }
    CustomizablePartType Type() const { return customizablePartType; }
    bool IsOriginal() const { return colorSet == CustomizablePartSet::ORIGINAL; }
    // A part without a configuration row has no record and stays out of the garage.
    bool IsValid() const { return stat && data; }
    CustomizablePanel* Panel() const;
    // The daily-reward item of this part, or null.
    engine::UnlockableAsset* DailyRewardAsset() const;

    void CheckPart();
    void CreateUIPanel();
    void ArrangeGarage();
    void Show();
    void Hide();
    void Purchase();
    // Redraws the part's panel, if it has one.
    void RefreshPanel();

    void Awake() override;
    void Start() override;

private:
    bool checked_ = false;
};

class CustomizableController : public engine::Component {
public:
    static constexpr float kBuffEffectDelay = 0.1f;

    engine::Ref<engine::Transform> root;
    engine::Ref<engine::ParticleSystem> effect;
    std::vector<engine::Ref<CustomizablePart>> parts;

    static void Describe(engine::TypeBuilder<CustomizableController>& t) {
        t.Field("root", &CustomizableController::root).Field("effect", &CustomizableController::effect);
    }

    void CheckParts();
    void BounceEffect();
    void PartPreviewEvent();
    void PartPurchasedEvent();
    void VehicleBuffRewarded(AdType type, const Monetization::AdValues& values);
    void GetDailyRewardParts(engine::UnlockableAsset& asset, bool isUnlocked, bool isRegularPurchse);

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    void PlayEffect();
    engine::SubscriptionId assetSubscription_ = 0;
    bool checking_ = false;  // the check shows the worn parts: no bounce for those
};

}  // namespace Customization
