#pragma once
// The HUD's gear counter: mirrors the wallet's gears, pulses on every change, and pays gears out
// as icons that fly to it. World pickups aim their flying gears at its icon.
#include <string>

#include "engine/ui/Graphic.h"
#include "game/foundation/Singleton.h"
#include "game/foundation/ui/ItemUI.h"

class BladeCurrencyUI : public Singleton<BladeCurrencyUI> {
public:
    static constexpr const char* kGearTemplate = "Prefabs/UI/GearUI";

    engine::Ref<engine::Transform> target;

    static void Describe(engine::TypeBuilder<BladeCurrencyUI>& t) {
        t.Field("target", &BladeCurrencyUI::target);
    }

    engine::Transform* Target() const { return target.Get(); }
    engine::Text* AmountText() const { return amountText.Get(); }

    // Handler of PlayerStats::OnBladeCurrencyUpdated.
    void SetContent(int bladeCurrency);
    void GenerateItems(int amount, engine::Vector3 spawnPoint, engine::Vector3 targetPoint,
                       const std::string& eventItemType, const std::string& eventItemId, int multiplier = 1,
                       int bonus = 1,
                       ResourceFlowReason resourceFlowReason = ResourceFlowReason::progression);

    void Start() override;
    void OnDestroy() override;

private:
    engine::Ref<engine::Text> amountText;
};
