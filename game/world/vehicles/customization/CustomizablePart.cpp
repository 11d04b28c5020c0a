/*
 * Decides which skin parts of a vehicle are shown and handles buying them. Each part loads its
 * configuration row and saved record in Awake, and its controller gathers the parts it owns and
 * runs CheckPart on them from Start. That check registers the part with the garage, creates its
 * panel once and shows or hides the model. Show and Purchase raise events that the controller
 * answers with bounces and particles. When the ChooseSkin switch is on, the configured colour set
 * picks the model instead of the saved state.
 */
#include "game/world/vehicles/customization/CustomizablePart.h"

#include "engine/core/Serialization.h"
#include "engine/platform/Platform.h"
#include "engine/tween/Tween.h"
#include "game/foundation/AudioManager.h"
#include "game/foundation/DataManager.h"
#include "game/foundation/GameManager.h"
#include "game/foundation/PlayerStats.h"
#include "game/foundation/Vibration.h"
#include "game/world/vehicles/customization/CustomizationUI.h"
#include "game/world/vehicles/customization/Garage.h"

TY_REGISTER(Customization::CustomizablePart);
TY_REGISTER(Customization::CustomizableController);

namespace Customization {
namespace {
const GameConfig* Config() {
    DataManager* dm = DataManager::Instance();
    return dm ? dm->Config() : nullptr;
}
bool ChooseSkin() {
    const GameConfig* c = Config();
    return c && c->ChooseSkin;
}
CustomizablePartSet ConfiguredSet(const GameConfig& c, CustomizablePartType type) {
    switch (type) {
        case CustomizablePartType::TIRE:
            return c.TireSkin;
        case CustomizablePartType::BODY:
            return c.BodySkin;
        case CustomizablePartType::TRAILER:
            return c.TrailerSkin;
        case CustomizablePartType::BUCKET:
            return c.BucketSkin;
    }
    // Reached for a value outside the four cases, which then gets the original set.
    return CustomizablePartSet::ORIGINAL;
}
}  // namespace

// --- CustomizablePart

void CustomizablePart::Awake() {
    const GameConfig* c = Config();
    stat = c ? c->GetCustomizableStats(customizablePartType, colorSet) : nullptr;
    if (!stat) {
        engine::Log::Error("CustomizablePart '{}': no CustomizableStats row for {} {}; the part is hidden",
                           gameObject()->name(), engine::EnumName(customizablePartType), engine::EnumName(colorSet));
        // Leaves the part without a record; Start and CheckPart test IsValid before they go
        // further.
        return;
    }
    if (DataManager* dm = DataManager::Instance())
        data = std::static_pointer_cast<CustomizablePart_Data>(dm->GetData(
            "CustomizablePart_" + stat->Id,
            std::make_shared<CustomizablePart_Data>("CustomizablePart_" + stat->Id, IsOriginal())));
}

void CustomizablePart::Start() {
    if (!IsValid()) {
        gameObject()->SetActive(false);
        return;
    }
    // A preview keeps its model; without the skin switch the check has the last word.
    if (_isPreviewing) return;
    const GameConfig* c = Config();
    if (c && c->ChooseSkin) {
        // Exactly the configured set is visible here, whether or not the part was bought.
        gameObject()->SetActive(colorSet == ConfiguredSet(*c, customizablePartType));
        return;
    }
    // The controller may have checked this part before its own Start ran; that decision must not
    // be overwritten.
    if (checked_) return;
    gameObject()->SetActive(IsOriginal() || IsActive());
}

engine::UnlockableAsset* CustomizablePart::DailyRewardAsset() const {
    if (dailyRewardAsset.empty()) return nullptr;
    // The service returns a reference, so a null result means only that no asset is named.
    return &engine::Platform().meta().Asset(dailyRewardAsset);
}

void CustomizablePart::CheckPart() {
    if (!IsValid()) {
        Hide();
        return;
    }
    checked_ = true;
    // The original part is owned from the start, so it is marked as bought on its first check.
    if (IsOriginal() && !data->IsPurchased()) data->SetIsPurchased(true);
    Garage* garage = Garage::Instance();
    if (garage) garage->AddPart(this);
    // CheckPart runs again whenever the controller repeats its check, so an existing panel is kept
    // rather than doubled.
    if (!_customizablePanel) CreateUIPanel();
    ArrangeGarage();
    // With the switch on, the model stays as Start set it from the configuration.
    if (!ChooseSkin()) {
        if (IsActive())
            Show();
        else
            Hide();
    }
    // Comes last, so the panel is refreshed after the purchase mark, the garage slots and the
    // model are settled.
    RefreshPanel();
}

void CustomizablePart::CreateUIPanel() {
    Garage* garage = Garage::Instance();
    CustomizationUI* ui = garage ? garage->UI() : nullptr;
    // The part works without a panel. The reference stays empty, so the next CheckPart tries
    // again.
    if (!garage || garage->partPanelPrefab.path.empty()) return;
    engine::GameObject* go = engine::Instantiate(std::string_view(garage->partPanelPrefab.path));
    auto* panel = go ? go->GetComponent<CustomizablePanel>() : nullptr;
    if (!panel) {
        engine::Log::Error("CustomizablePart '{}': '{}' has no CustomizablePanel", gameObject()->name(),
                           garage->partPanelPrefab.path);
        // The instance is already in the scene and nothing else would remove it.
        if (go) engine::Destroy(go);
        return;
    }
    // Filled with its part and row before a colour set takes it in.
    panel->CreateCustomizablePanel(this, stat);
    _customizablePanel = panel;
    // Without a matching set the panel exists but is not added to the garage's content.
    if (ColorSetPanel* set = garage->FindSet(colorSet)) {
        set->AddCustomizablePanel(panel);
        if (ui) ui->AddPanelToContent(set);
    }
}

void CustomizablePart::ArrangeGarage() {
    if (!IsActive()) return;
    Garage* garage = Garage::Instance();
    if (!garage) return;
    // Straight into the slots: the check shows and hides the models itself.
    garage->Arrange(this);
}

void CustomizablePart::Show() {
    // Also set when CheckPart shows an active part, so a Start that runs later leaves the model
    // visible.
    _isPreviewing = true;
    gameObject()->SetActive(true);
    // The controller answers with a bounce, except while it is running its own check.
    OnPreviewNotify.Raise();
}

void CustomizablePart::Hide() {
    _isPreviewing = false;
    gameObject()->SetActive(false);
}

CustomizablePanel* CustomizablePart::Panel() const { return _customizablePanel.Get(); }

void CustomizablePart::RefreshPanel() {
    if (CustomizablePanel* p = Panel()) p->SetPanelState();
}

void CustomizablePart::Purchase() {
    if (!IsValid()) return;
    if (AudioManager* audio = AudioManager::Instance())
        if (AudioItem* item = audio->GetItem("Purchased")) item->Play();
    const PlayerStats* stats = PlayerStats::Instance();
    engine::Platform().analytics().Design("Garage:" + std::string(engine::EnumName(customizablePartType)) + "_" +
                                          std::string(engine::EnumName(colorSet)) + ":" +
                                          std::to_string(stats ? stats->Level() : 1));
    // Saved before the asset and the event below, so whoever reacts to them already finds the part
    // bought.
    data->SetIsPurchased(true);
    if (engine::UnlockableAsset* asset = DailyRewardAsset()) {
        const Garage* garage = Garage::Instance();
        // Unlocked as a regular purchase, which GetDailyRewardParts ignores; otherwise the status
        // change would lead back into Purchase.
        asset->Unlock(true, garage && garage->CheckDailyRewardAssetComplete());
    }
    OnPurchasedNotify.Raise();
}

// --- CustomizableController

namespace {
// The controller a part belongs to: its nearest one up the hierarchy.
CustomizableController* OwnerOf(CustomizablePart* part) {
    // Starts at the part's own object, so a controller sitting beside the part counts as the
    // nearest.
    for (engine::Transform* t = part->transform(); t; t = t->parent())
        if (auto* c = t->gameObject()->GetComponent<CustomizableController>()) return c;
    return nullptr;
}
}  // namespace

void CustomizableController::Awake() {
    parts.clear();
    for (CustomizablePart* part : gameObject()->GetComponentsInChildren<CustomizablePart>(false)) {
        // A child such as a trailer can have its own controller. Its parts are left to it, so each
        // part reports to one controller and is not checked twice.
        if (OwnerOf(part) != this) continue;
        parts.emplace_back(part);
        part->OnPreviewNotify.Subscribe(this, &CustomizableController::PartPreviewEvent);
        part->OnPurchasedNotify.Subscribe(this, &CustomizableController::PartPurchasedEvent);
    }
}

void CustomizableController::Start() {
    CheckParts();
    if (auto* ads = Monetization::AdManager::Instance())
        ads->OnRewarded.Subscribe(this, &CustomizableController::VehicleBuffRewarded);
    assetSubscription_ =
        engine::UnlockableAsset::AnyUnlockedStatusChanged().Subscribe(this, &CustomizableController::GetDailyRewardParts);
}

void CustomizableController::OnDestroy() {
    if (auto* ads = Monetization::AdManager::Instance()) ads->OnRewarded.UnsubscribeAll(this);
    // The process-wide event outlives the map: no later change may reach this controller.
    engine::UnlockableAsset::AnyUnlockedStatusChanged().UnsubscribeAll(this);
    assetSubscription_ = 0;
}

void CustomizableController::CheckParts() {
    // CheckPart may call Show, whose event would make the vehicle bounce and vibrate once per
    // visible part. The flag keeps the whole pass quiet.
    checking_ = true;
    for (auto& ref : parts)
        if (CustomizablePart* p = ref.Get()) p->CheckPart();
    checking_ = false;
}

void CustomizableController::BounceEffect() {
    if (Vibration* v = Vibration::Instance()) v->Haptic(engine::HapticPreset::LightImpact, this);
    engine::Transform* t = transform();
    engine::Tween::Kill(t);
    // A bounce cut off halfway would leave the model stretched, so each one starts from full size.
    t->SetLocalScale(engine::Vector3(1, 1, 1));
    // Up in 0.15 s and back in 0.15 s. The second tween has the same target, so a new bounce can
    // stop either half.
    engine::Tween::ScaleY(t, 1.1f, 0.15f).SetTarget(t).OnComplete([t] {
        engine::Tween::Scale(t, 1.0f, 0.15f).SetTarget(t);
    });
}

void CustomizableController::PartPreviewEvent() {
    if (!checking_) BounceEffect();
}

void CustomizableController::PlayEffect() {
    if (engine::ParticleSystem* fx = effect.Get()) fx->Play();
}

void CustomizableController::PartPurchasedEvent() {
    PlayEffect();
    // The shake turns root, while BounceEffect scales the controller's own transform.
    if (engine::Transform* r = root.Get()) {
        engine::Tween::Kill(r);
        r->SetLocalRotation(engine::math::Identity());
        engine::Tween::PunchRotation(r, engine::Vector3(0, 0, 5), 0.5f, 8, 1.0f).SetTarget(r);
    }
    BounceEffect();
}

void CustomizableController::VehicleBuffRewarded(AdType type, const Monetization::AdValues&) {
    // Rewards of other kinds pass through this same event and must not set off the effect.
    if (type != AdType::TOOLBOX_VEHICLE_SPEED && type != AdType::TOOLBOX_VEHICLE_CAPACITY &&
        type != AdType::TOOLBOX_VEHICLE_COOLDOWN)
        return;
    GameManager* gm = GameManager::Instance();
    // Without a timer the effect is dropped rather than played at once.
    if (!gm || !gm->Timer()) return;
    gm->Timer()->Add(
        this,
        [this] {
            PlayEffect();
            BounceEffect();
        },
        kBuffEffectDelay);
}

void CustomizableController::GetDailyRewardParts(engine::UnlockableAsset&, bool isUnlocked, bool isRegularPurchse) {
    // The garage's own purchases unlock as regular ones and must not come back here.
    if (isRegularPurchse || !isUnlocked) return;
    Garage* garage = Garage::Instance();
    // Purchase raises events, and a listener that changed parts would invalidate a loop over the
    // list itself.
    const auto snapshot = parts;
    for (auto& ref : snapshot) {
        CustomizablePart* p = ref.Get();
        // An unlocked reward grants the titan parts of this controller only; parts without a valid
        // row are passed over.
        if (!p || !p->IsValid() || p->ColorSet() != CustomizablePartSet::TITAN) continue;
        p->Purchase();
        // Told after Purchase, so the garage handles a part that is already marked as bought.
        if (garage) garage->OnActivePartChanged(p);
    }
}

}  // namespace Customization
