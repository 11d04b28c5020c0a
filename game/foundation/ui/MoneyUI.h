#pragma once
// The HUD's money counter: mirrors the wallet, pulses on every change, and pays money out as
// coins that fly to it and credit their share when they land.
#include <memory>
#include <string>

#include "engine/core/Resources.h"
#include "engine/ui/Graphic.h"
#include "game/foundation/Singleton.h"
#include "game/foundation/ui/ItemUI.h"

class MoneyUI : public Singleton<MoneyUI> {
public:
    static constexpr const char* kCoinTemplate = "Prefabs/UI/MoneyUI";

    engine::Ref<engine::Transform> target;  // the counter's icon: where coins land, what pulses

    static void Describe(engine::TypeBuilder<MoneyUI>& t) { t.Field("target", &MoneyUI::target); }

    // Handler of PlayerStats::OnMoneyUpdated.
    void SetContent(int money);
    void GenerateItems(int amount, engine::Transform* spawnPoint, engine::Transform* targetPoint,
                       const std::string& eventItemType, const std::string& eventItemId, int multiplier = 1,
                       int bonus = 1,
                       ResourceFlowReason resourceFlowReason = ResourceFlowReason::progression);
    // One coin of a special tree; the tree reports its money when its last coin lands.
    void GenerateTreeMoneyItemsOverTime(int amount, engine::Vector3 spawnPoint, engine::Vector3 targetPoint,
                                        bool isLast);

    int TreeMoneyEventCounter() const { return treeMoneyEventCounter; }
    engine::Text* AmountText() const { return amountText.Get(); }

    void Start() override;
    void OnDestroy() override;

private:
    engine::GameObject* SpawnCoin(const engine::Vector3& position);

    std::shared_ptr<engine::Prefab> moneyPrefab;
    engine::Ref<engine::Text> amountText;
    int treeMoneyEventCounter = 0;
};
