#pragma once
// The seed screen shown at the planter point before a planting: one button per seed tier, paid
// with money or with a rewarded video; the chosen seed sets the forest's tier.
#include <memory>

#include "engine/ui/Graphic.h"
#include "game/ads/AdManager.h"
#include "game/foundation/Singleton.h"
#include "game/foundation/ui/UIViewer.h"
#include "game/world/forest/SeedStats.h"

class SeedUI : public Singleton<SeedUI> {
public:
    static constexpr const char* kNoMoney = "No Enough Money!";

    engine::Event<const SeedStats&> OnSelected;
    engine::Ref<UIViewer> viewer;

    static void Describe(engine::TypeBuilder<SeedUI>& t) {
        t.Method("Hide", &SeedUI::Hide).Method("Close", &SeedUI::Close);
    }

    bool IsShow() const;
    void Show();
    void Hide();
    // The close button: no seed, and the planter point stops asking until the loader comes back.
    void Close();
    void SelectSeed(const SeedStats& stats);
    void RewardedEvent(AdType type, const Monetization::AdValues& values);

    void Awake() override;
    void OnDestroy() override;
};

class SeedItem : public engine::Component {
public:
    ResourceTier tier = ResourceTier::COMMON;
    engine::Ref<engine::Text> priceText;
    std::shared_ptr<SeedStats> stats;

    static void Describe(engine::TypeBuilder<SeedItem>& t) {
        t.Field("tier", &SeedItem::tier)
            .Field("priceText", &SeedItem::priceText)
            .Method("SelectSeed", &SeedItem::SelectSeed);
    }

    void SelectSeed();
    void Awake() override;
};
