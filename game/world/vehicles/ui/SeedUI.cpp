/*
 * Runs the seed screen: it stops the player while open, takes payment for a seed and hands the
 * choice to the listeners of OnSelected. A SeedItem looks up its row by tier and passes it to
 * SeedUI::SelectSeed on a click. A money seed is paid and announced at once; a video seed travels
 * with the ad request and is announced in RewardedEvent.
 */
#include "game/world/vehicles/ui/SeedUI.h"

#include "engine/core/Log.h"
#include "game/foundation/Extensions.h"
#include "game/foundation/GameConfig.h"
#include "game/foundation/PlayerStats.h"
#include "game/foundation/SavedProperty.h"
#include "game/foundation/ui/FloatingUI.h"
#include "game/world/vehicles/PlayerController.h"
#include "game/world/vehicles/VehiclePlanterChangerPoint.h"

TY_REGISTER(SeedUI);
TY_REGISTER(SeedItem);

void SeedUI::Awake() {
    viewer = GetComponent<UIViewer>();
    if (auto* ads = Monetization::AdManager::Instance())
        ads->OnRewarded.Subscribe(this, &SeedUI::RewardedEvent);
}

void SeedUI::OnDestroy() {
    if (auto* ads = Monetization::AdManager::Instance()) ads->OnRewarded.UnsubscribeAll(this);
    Singleton<SeedUI>::OnDestroy();
}

bool SeedUI::IsShow() const {
    const UIViewer* v = viewer.Get();
    return v && v->IsShow();
}

void SeedUI::Show() {
    UIViewer* v = viewer.Get();
    // The player is stopped only once the view has really opened; otherwise nothing on screen
    // would let them move again.
    if (!v || !v->ShowView()) return;
    if (PlayerController* p = PlayerController::Instance()) p->Move(false);
    Monetization::RewardedAdSuggested(AdType::SEED_REWARD);
}

void SeedUI::Hide() {
    if (UIViewer* v = viewer.Get()) v->HideView();
    if (PlayerController* p = PlayerController::Instance()) p->Move(true);
}

void SeedUI::Close() {
    if (auto* point = VehiclePlanterChangerPoint::Instance()) point->SeedClosed();
    Hide();
}

void SeedUI::SelectSeed(const SeedStats& stats) {
    // Nothing is charged or raised here for a video seed, and the screen stays open until the
    // reward arrives.
    if (stats.IsAds) {
        if (auto* ads = Monetization::AdManager::Instance())
            ads->ShowRewardedVideoAd(AdType::SEED_REWARD, {stats});
        return;
    }
    PlayerStats* wallet = PlayerStats::Instance();
    // RemoveMoney both tests and charges, so it comes before OnSelected; on failure the screen
    // stays up for another choice.
    if (!wallet || !wallet->RemoveMoney(stats.Price)) {
        if (FloatingUI* f = FloatingUI::Instance()) f->Show(kNoMoney, 150, 0);
        return;
    }
    OnSelected.Raise(stats);
    Hide();
}

void SeedUI::RewardedEvent(AdType type, const Monetization::AdValues& values) {
    if (type != AdType::SEED_REWARD) return;
    const SeedStats* seed = Monetization::AdValue<SeedStats>(values, 0);
    if (!seed) {
        // Choosing "no seed" would leave the forest untouched and the screen gone; keep it up.
        engine::Log::Warning("SeedUI: SEED_REWARD paid without a seed; ignored");
        return;
    }
    // A copy, so listeners get a seed that doesn't depend on the ad payload.
    const SeedStats chosen = *seed;
    OnSelected.Raise(chosen);
    Hide();
}

void SeedItem::Awake() {
    // Without a row the item stays in place but its clicks do nothing. A video seed keeps whatever
    // text its label already has.
    stats = RecordConfig().GetSeedStats(tier);
    if (!stats) {
        engine::Log::Warning("SeedItem '{}': no seed row for {}", gameObject()->name(),
                             engine::EnumName(tier));
        return;
    }
    if (!stats->IsAds)
        if (engine::Text* t = priceText.Get()) t->SetText(Extensions::FormatNumber(stats->Price));
}

void SeedItem::SelectSeed() {
    if (!stats) return;
    if (SeedUI* ui = SeedUI::Instance()) ui->SelectSeed(*stats);
}
