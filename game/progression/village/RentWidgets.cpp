/*
 * Drives two rent widgets: a card for a rented house, whose bar follows the shared rent timer, and
 * a slot that is unlocked by a rewarded video. The card polls RentManager every frame, so all
 * cards show the same progress. The slot waits for the ad manager's reward event and then asks
 * RentManager for one more slot.
 */
#include "game/progression/village/RentWidgets.h"

#include "engine/tween/Tween.h"
#include "game/foundation/GameConfig.h"
#include "game/foundation/Vibration.h"
#include "game/progression/village/RentManager.h"

TY_REGISTER(BuildingSystem::Office::UI::RentPanel);
TY_REGISTER(BuildingSystem::Office::UI::RentUnlockSlot);

namespace BuildingSystem::Office::UI {

void RentPanel::Start() {
    time = RecordConfig().IncomePeriod;
    // The bar spans the whole period, so Update can feed it the raw timer without dividing.
    if (engine::Slider* bar = processBar.Get()) bar->SetRange(0, time);
}

void RentPanel::Update() {
    engine::Slider* bar = processBar.Get();
    RentManager* rents = RentManager::Instance();
    if (bar && rents) bar->SetValueWithoutNotify(rents->Timer());
}

void RentPanel::SetContent(const BuildingStats& row) {
    stats = row;
    if (engine::Text* t = nameText.Get()) t->text = row.Name;
    if (engine::Text* t = rentText.Get()) t->text = "Rent: $" + std::to_string(row.RentPrice);
    if (engine::Image* i = render.Get()) i->sprite = engine::AssetPath{row.Render};
}

void RentPanel::PlayHighlight() {
    if (engine::ParticleSystem* p = waveEffect.Get()) p->Play();
    if (engine::ParticleSystem* p = sparkleEffect.Get()) p->Play();
    // Back to full size first, so a highlight started during an earlier one does not build on a
    // half-finished scale.
    transform()->SetLocalScale({1, 1, 1});
    engine::Tween::PunchScale(transform(), {0.15f, 0.15f, 0.15f}, 0.4f, 1, 1);
}

void RentPanel::Select() {
    if (engine::GameObject* v = selectedView.Get()) v->SetActive(true);
}

void RentPanel::Unselect() {
    if (engine::GameObject* v = selectedView.Get()) v->SetActive(false);
}

void RentUnlockSlot::Start() {
    if (Monetization::AdManager* ads = Monetization::AdManager::Instance()) {
        ads->OnRewarded.Subscribe(this, [this](AdType type, const Monetization::AdValues&) { Rewarded(type); });
        listening_ = true;
    }
}

void RentUnlockSlot::OnDestroy() {
    // False when Start found no ad manager or the reward has already ended the subscription.
    if (!listening_) return;
    if (Monetization::AdManager* ads = Monetization::AdManager::Instance()) ads->OnRewarded.UnsubscribeAll(this);
}

// Only requests the video; the slot is added in Rewarded, so a video that brings no reward adds
// nothing.
void RentUnlockSlot::Unlock() {
    if (Monetization::AdManager* ads = Monetization::AdManager::Instance())
        ads->ShowRewardedVideoAd(AdType::RENT_SLOT_REWARD);
    if (Vibration* v = Vibration::Instance()) v->Haptic(engine::HapticPreset::LightImpact, this);
}

void RentUnlockSlot::Rewarded(AdType type) {
    // The event reports other ad types too. Testing before unsubscribing keeps this widget
    // listening until its own reward comes.
    if (type != AdType::RENT_SLOT_REWARD) return;
    // One slot per widget.
    if (Monetization::AdManager* ads = Monetization::AdManager::Instance()) ads->OnRewarded.UnsubscribeAll(this);
    listening_ = false;
    if (RentManager* rents = RentManager::Instance()) rents->AddSlot();
    if (Vibration* v = Vibration::Instance()) v->Haptic(engine::HapticPreset::LightImpact, this);
}

}  // namespace BuildingSystem::Office::UI
