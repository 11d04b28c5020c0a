/*
 * Runs two offer screens that stop the player while open and let them go on closing. One leaves
 * its visibility to a UIViewer on its own object, the other toggles a Canvas and slides a panel
 * over it. Each finds its component in Awake, and the ad buttons only request a rewarded video, so
 * the screen stays open.
 */
#include "game/ads/TrailerUI.h"

#include "engine/tween/Tween.h"
#include "game/ads/AdManager.h"
#include "game/foundation/ui/GameplayLinks.h"

TY_REGISTER(TrailerUI);
TY_REGISTER(AutoSellUI);

void TrailerUI::Awake() {
    if (auto* v = gameObject()->GetComponent<UIViewer>()) viewer = engine::Ref<UIViewer>(v);
}

void TrailerUI::Show() {
    GameplayLinks::Get().PlayerStop(true);
    if (UIViewer* v = viewer.Get()) v->ShowView();
    Monetization::RewardedAdSuggested(AdType::TRAILER_AD);
}

void TrailerUI::OnAdButtonClick() {
    if (auto* ads = Monetization::AdManager::Instance()) ads->ShowRewardedVideoAd(AdType::TRAILER_AD);
}

void TrailerUI::Hide() {
    GameplayLinks::Get().PlayerStop(false);
    if (UIViewer* v = viewer.Get()) v->HideView();
}

void AutoSellUI::Awake() {
    if (auto* c = gameObject()->GetComponent<engine::Canvas>()) {
        canvas = engine::Ref<engine::Canvas>(c);
        c->SetEnabled(false);
    }
}

void AutoSellUI::Show() {
    GameplayLinks::Get().PlayerStop(true);
    if (engine::Canvas* c = canvas.Get()) c->SetEnabled(true);
    engine::Transform* p = panel.Get();
    if (!p) return;
    engine::Tween::Kill(p);
    // Each show starts from -1000, so the panel rises the full way even if a hide was cut short.
    p->rect().anchoredPosition = {0, -1000, 0};
    engine::Tween::AnchorPosY(p, 0, 0.3f).SetEase(engine::Ease::OutQuint);
}

void AutoSellUI::Hide() {
    // The callback runs after this call returns, so it looks the screen up again through a Ref.
    engine::Ref<AutoSellUI> self(this);
    auto done = [self] {
        AutoSellUI* ui = self.Get();
        if (!ui) return;
        if (engine::Canvas* c = ui->canvas.Get()) c->SetEnabled(false);
        GameplayLinks::Get().PlayerStop(false);
    };
    engine::Transform* p = panel.Get();
    if (!p) {
        done();
        return;
    }
    engine::Tween::Kill(p);
    engine::Tween::AnchorPosY(p, -1000, 0.15f).OnComplete(done);
}

void AutoSellUI::OnAdButtonClick() {
    if (auto* ads = Monetization::AdManager::Instance())
        ads->ShowRewardedVideoAd(AdType::AUTO_SELL_AD, {true});
}
