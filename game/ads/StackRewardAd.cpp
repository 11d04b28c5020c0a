/*
 * Carries a pad from the vehicle driving onto it to the reward paid out. The trigger box passes
 * the vehicle to the interaction zone, whose event opens the popup with the pad's id. The popup
 * broadcasts that id, the pad that holds it requests the video, and the ad manager's answer is
 * matched by ad type and id before anything is granted. Wood is spawned on the grid and given to
 * the loader, money tokens stay on the grid, and gears go to the currency counter. The zone
 * controller at the end revives a cash pile when money is low.
 */
#include "game/ads/StackRewardAd.h"

#include <algorithm>

#include "engine/core/Resources.h"
#include "engine/ui/UISystem.h"
#include "game/ads/RVPopupUI.h"
#include "game/foundation/AddressableManager.h"
#include "game/foundation/GameManager.h"
#include "game/foundation/Timer.h"
#include "game/foundation/PlayerStats.h"
#include "game/foundation/ui/BladeCurrencyUI.h"
#include "game/mill/economy/Money.h"
#include "game/progression/maps/MapTransition.h"
#include "game/world/forest/Forest.h"
#include "game/world/forest/ForestManager.h"
#include "game/world/forest/Item.h"
#include "game/world/forest/TreeArea.h"
#include "game/world/items/Resource.h"
#include "game/world/vehicles/VehicleLoader.h"

TY_REGISTER(Monetization::AdLogReward);
TY_REGISTER(Monetization::AdDebarkedLogReward);
TY_REGISTER(Monetization::AdCantLogRewad);
TY_REGISTER(Monetization::AdPlankReward);
TY_REGISTER(Monetization::AdCashPileReward);
TY_REGISTER(AdGearReward);
TY_REGISTER(CashpileZoneController);

namespace Monetization {

namespace {
// Labels are optional on a pad, so a missing one is skipped.
void SetLabel(engine::Text* label, const std::string& text) {
    if (label) label->SetText(text);
}
void ShowLabel(engine::Text* label, bool shown) {
    if (label) label->gameObject()->SetActive(shown);
}
}  // namespace

// ---- the base pad

void StackRewardAdBase::SetRVController(WorldRVController* RVController, int RVId) {
    _RVController = RVController;
    // This id ties the steps together: the popup stores it, ShowAd compares it, and the video
    // request carries it as its payload.
    _rvId = RVId;
}

void StackRewardAdBase::Awake() { UpdateRewardText(); }

void StackRewardAdBase::Start() {
    interaction = GetComponentInChildren<InteractionController>(true);
    if (InteractionController* zone = interaction.Get())
        zone->OnInteracted.Subscribe(this, &StackRewardAdBase::ShowPopup);
    else
        engine::Log::Error("Reward pad '{}': no InteractionController among its children", gameObject()->name());
    if (RVPopupUI* popup = RVPopupUI::Instance()) popup->OnReward.Subscribe(this, &StackRewardAdBase::ShowAd);
    if (AdManager* ads = AdManager::Instance()) {
        // OnAdReward is virtual, so this subscription through the base class still reaches the
        // derived pad's override, where the check for type and id is made.
        ads->OnRewarded.Subscribe(this, &StackRewardAdBase::OnAdReward);
        ads->OnFailed.Subscribe(this, &StackRewardAdBase::OnFailed);
    }
    if (TriggerBox* box = triggerBox.Get()) box->OnTrigger.Subscribe(this, &StackRewardAdBase::OnTrigger);
}

void StackRewardAdBase::OnDestroy() {
    if (AdManager* ads = AdManager::Instance()) {
        ads->OnRewarded.UnsubscribeAll(this);
        ads->OnFailed.UnsubscribeAll(this);
    }
}

void StackRewardAdBase::OnTrigger(bool isEnter, engine::Collider* other) {
    // Other colliders are ignored on the way in and on the way out.
    if (!other || !other->CompareTag("Vehicle")) return;
    InteractionController* zone = interaction.Get();
    if (isEnter) {
        TriggerEnter();
        // The collider may sit on a child of the vehicle, so the pawn is looked up through its
        // parents.
        if (zone) zone->OnEnter(other->GetComponentInParent<VehiclePawn>(true));
    } else {
        // Leaving keeps the popup open: its button still pays out wherever the loader is.
        TriggerExit();
        if (zone) zone->OnExit();
    }
}

void StackRewardAdBase::ShowPopup() {
    if (RVPopupUI* popup = RVPopupUI::Instance()) popup->ShowPanel(popupName, _rvId, "+" + std::to_string(rewardAmount));
    AdSuggested();
}

void StackRewardAdBase::UpdateRewardText() { SetLabel(_rewardCountText.Get(), "+" + std::to_string(rewardAmount)); }

// ShowAd sends the id as the first and only value, so it is read back from index 0. A pad with id
// 12 accepts its own type with {12}, but rejects {13}, another type, or a payload without an int
// there.
bool StackRewardAdBase::Ours(AdType type, AdType own, const AdValues& values) const {
    if (type != own) return false;
    const int* id = AdValue<int>(values, 0);
    return id && *id == _rvId;
}

// Does no matching of its own: overrides must call Ours first, or one video would use up other
// pads too. It takes away the placeholder and the popup, then tells the spot that the offer is
// used; the override creates the reward afterwards.
void StackRewardAdBase::OnAdReward(AdType, const AdValues&) {
    HideObject();
    if (RVPopupUI* popup = RVPopupUI::Instance()) popup->HidePanel();
    if (WorldRVController* spot = _RVController.Get()) spot->RVUsed();
}

// A failure is not matched by type or id. The placeholder stays on and RVUsed isn't called, so the
// offer remains open for another try.
void StackRewardAdBase::OnFailed(AdType, const AdValues&) {
    if (RVPopupUI* popup = RVPopupUI::Instance()) popup->HidePanel();
}

void StackRewardAdBase::UpdateReward(int value) {
    rewardAmount = value;
    UpdateRewardText();
}

void StackRewardAdBase::ResetRV() {
    // Clearing comes first because KeepLyingObjects adds the sizes of the remaining pieces back to
    // their points. In the opposite order those bookings would be lost.
    if (StackController* grid = stackController.Get()) grid->Clear();
    // What still lies on the pad keeps its places, so a new reward never lands on it.
    KeepLyingObjects();
    ShowObject();
}

void StackRewardAdBase::ShowObject() {
    if (engine::GameObject* go = placeholderObject.Get()) go->SetActive(true);
}
void StackRewardAdBase::HideObject() {
    if (engine::GameObject* go = placeholderObject.Get()) go->SetActive(false);
}
// The placeholder's own active flag is the pad's only record of being on offer; a pad without a
// placeholder is never available.
bool StackRewardAdBase::Available() const {
    const engine::GameObject* go = placeholderObject.Get();
    return go && go->activeSelf();
}

// ---- wood pads

void ResourceStackRewardAd::Start() {
    StackRewardAdBase::Start();
    if (auto* e = engine::Engine::TryCurrent()) loader = e->FindObjectOfType<VehicleEngine::VehicleLoader>(true);
}

void ResourceStackRewardAd::ShowAd(int rvId) {
    if (rvId != _rvId) return;
    if (AdManager* ads = AdManager::Instance()) ads->ShowRewardedVideoAd(OwnType(), {_rvId});
}

void ResourceStackRewardAd::AdSuggested() { RewardedAdSuggested(OwnType()); }

void ResourceStackRewardAd::GetTemplate(const std::function<void(const std::string&)>& use) { use(TemplatePath()); }

// KeepLyingObjects asks this for each remembered piece. One that was collected, deactivated or
// moved to another parent is dropped from the list and its place isn't booked again.
bool ResourceStackRewardAd::StillLying(Resource* obj) const {
    return UnderGrid(obj->gameObject()) && !obj->IsCollected();
}

void ResourceStackRewardAd::OnAdReward(AdType type, const AdValues& values) {
    if (!Ours(type, OwnType(), values)) return;
    StackRewardAdBase::OnAdReward(type, values);
    // The template may arrive seconds later, when the pad could be gone, so the callback holds a
    // Ref and checks it instead of using a raw this.
    engine::Ref<ResourceStackRewardAd> self(this);
    GetTemplate([self](const std::string& path) {
        if (ResourceStackRewardAd* pad = self.Get()) pad->Grant(path);
    });
}

// Spawns the pieces on the grid, then hands over just the new ones. A missing template is logged
// and grants nothing.
void ResourceStackRewardAd::Grant(const std::string& templ) {
    if (!engine::Resources::Exists(templ, ".prefab.json")) {
        engine::Log::Error("Reward pad '{}': no wood template '{}'", gameObject()->name(), templ);
        return;
    }
    // Pieces from an earlier reward may still be in the list. With 3 kept and 5 added, before is 3
    // and only indices 3 to 7 go to the loader.
    const size_t before = rewardObjects.size();
    StackController* grid = stackController.Get();
    engine::Transform* parent = grid ? grid->transform() : transform();
    const bool resetPieces = ResetPieces();
    // One piece tells the size of the rest.
    int size = 2;
    if (engine::GameObject* probe = engine::Pool::Spawn(std::string_view(templ), parent->position(),
                                                        engine::math::Identity(), parent)) {
        // PopulateStack needs the size before it asks for the first grid point, so a probe piece
        // is spawned, read and returned to the pool. Without a probe or a Resource on it, the size
        // stays 2.
        if (Resource* r = probe->GetComponent<Resource>()) size = r->Size();
        engine::Pool::Despawn(probe);
    }
    // The second callback runs even when the grid runs out of points or a spawn fails, so the
    // loader gets whatever was made: with points for 5 of 8 pieces, it gets 5.
    PopulateStack(
        templ, size,
        [parent, resetPieces](Resource* piece, const StackController::Point& point) {
            if (resetPieces) piece->OnReset();
            // Colliders are off while the pieces are placed and handed over; in this method only
            // the branch without a loader turns them on again.
            piece->ToggleCollider(false);
            piece->Init(point->Position, parent, true, false);
        },
        [self = engine::Ref<ResourceStackRewardAd>(this), before] {
            ResourceStackRewardAd* pad = self.Get();
            if (!pad) return;
            std::vector<Resource*> fresh;
            for (size_t i = before; i < pad->rewardObjects.size(); ++i)
                if (Resource* r = pad->rewardObjects[i].Get()) fresh.push_back(r);
            if (VehicleEngine::VehicleLoader* l = pad->loader.Get())
                l->AddResources(fresh);
            else
                for (Resource* r : fresh) r->ToggleCollider(true);  // no loader: they wait on the pad
        });
}

int AdLogReward::VisualLevel() {
    ForestManager* forests = ForestManager::Instance();
    TreeSystem::Forest* forest = forests ? forests->CurrentForest() : nullptr;
    TreeSystem::TreeArea* area = forest ? forest->GetTreeArea(true) : nullptr;
    // The level ends up in the template's name, so 0 or less is raised to 1.
    return area ? std::max(1, area->VisualLevel()) : 1;
}

std::string AdLogReward::TemplatePath() const { return kFallbackFolder + std::to_string(VisualLevel()); }

// Picks between a log delivered for the current map and the built-in one. With level 3 the
// built-in path is "Prefabs/Trees/Common/Logs/Log_3".
void AdLogReward::GetTemplate(const std::function<void(const std::string&)>& use) {
    const int v = VisualLevel();
    MapSystem::MapTransition* map = MapSystem::MapTransition::Instance();
    const int mapIndex = map ? map->MapIndex() : 1;
    const std::string fallback = kFallbackFolder + std::to_string(v);
    AddressableManager* delivery = AddressableManager::Instance();
    // Map index 1 or lower, or no delivery manager, uses the built-in log at once, so the callback
    // runs before this method returns.
    if (mapIndex <= 1 || !delivery) {
        use(fallback);
        return;
    }
    // A watched video always grants wood: the delivery answers only when it succeeds, so no
    // answer in time (or an unusable one) falls back to the built-in log.
    auto answered = std::make_shared<bool>(false);
    // The delivery and the timer below share the answered flag, and whichever comes first sets it.
    // Without it a delivery arriving after the timeout would call use again and grant the wood
    // twice.
    delivery->GetAddressable<engine::DeliveredAsset>(
        AddressableManager::ExtraWoodLogAddress(mapIndex, v),
        [use, fallback, answered](std::shared_ptr<const engine::DeliveredAsset> asset) {
            if (*answered) return;
            *answered = true;
            // A delivered asset counts only if its path names a prefab that exists; Grant would
            // otherwise log an error and pay nothing.
            if (asset && !asset->resourcePath.empty() &&
                engine::Resources::Exists(asset->resourcePath, ".prefab.json"))
                use(asset->resourcePath);
            else
                use(fallback);
        },
        false);
    if (GameManager* gm = GameManager::Instance())
        if (Timer* timer = gm->Timer())
            timer->Add(
                this,
                [use, fallback, answered] {
                    if (*answered) return;
                    *answered = true;
                    engine::Log::Warning("AdLogReward: no delivered log in time, granting '{}'", fallback);
                    use(fallback);
                },
                kDeliveryWait, true);
}

// ---- the cash pile

int AdCashPileReward::TokensFor(int baseMoney, int increase, int level) {
    // The sum is made in 64 bits so that a high level can't overflow int before the clamp. Base
    // 500, increase 20 and level 50 give 1500, so 150 tokens; 1509 also gives 150, a negative sum
    // gives 0, and 7500 or more gives the cap of 750.
    const long long total = static_cast<long long>(baseMoney) + static_cast<long long>(level) * increase;
    return static_cast<int>(std::clamp<long long>(total / 10, 0, kMaxTokens));
}

void AdCashPileReward::Awake() {
    StackRewardAd<Money>::Awake();
    if (PlayerStats* stats = PlayerStats::Instance())
        stats->OnLevelUpdated.Subscribe(this, &AdCashPileReward::HandleLevel);
    // The base Awake has already written the label from the stored rewardAmount; this replaces it
    // with the amount for the current level.
    HandleLevel();
}

void AdCashPileReward::OnDestroy() {
    if (PlayerStats* stats = PlayerStats::Instance()) stats->OnLevelUpdated.UnsubscribeAll(this);
    StackRewardAd<Money>::OnDestroy();
}

void AdCashPileReward::HandleLevel() {
    PlayerStats* stats = PlayerStats::Instance();
    // Without PlayerStats the amount is worked out for level 1.
    rewardAmount = TokensFor(_baseMoney, _moneyIncrease, stats ? stats->Level() : 1);
    UpdateRewardText();
}

void AdCashPileReward::UpdateRewardText() {
    // rewardAmount counts tokens here, not money, so the label multiplies: 150 tokens at the
    // default value of 10 read "+1500".
    SetLabel(_rewardCountText.Get(), "+" + std::to_string(rewardAmount * _tokenValue));
}

// Shows the money value like the label, but without the plus sign.
void AdCashPileReward::ShowPopup() {
    if (RVPopupUI* popup = RVPopupUI::Instance())
        popup->ShowPanel(popupName, _rvId, std::to_string(rewardAmount * _tokenValue));
    AdSuggested();
}

void AdCashPileReward::ShowAd(int rvId) {
    if (rvId != _rvId) return;
    if (AdManager* ads = AdManager::Instance()) ads->ShowRewardedVideoAd(AdType::EXTRA_CASHPILE_REWARD, {_rvId});
}

bool AdCashPileReward::StillLying(Money* obj) const { return UnderGrid(obj->gameObject()) && !obj->IsCollected(); }

void AdCashPileReward::OnAdReward(AdType type, const AdValues& values) {
    if (!Ours(type, AdType::EXTRA_CASHPILE_REWARD, values)) return;
    StackRewardAdBase::OnAdReward(type, values);
    StackController* grid = stackController.Get();
    if (!grid) return;
    // Lays one token per point until the amount is reached or the grid has no point left, in which
    // case the rest of the reward is not spawned.
    for (int i = 0; i < rewardAmount; ++i) {
        StackController::Point point = grid->GetPoint(1, false);
        if (!point) break;
        engine::GameObject* go =
            engine::Pool::Spawn(kTokenTemplate, grid->transform()->position(), engine::math::Identity(), grid->transform());
        Money* token = go ? go->GetComponent<Money>() : nullptr;
        if (!token) {
            engine::Log::Error("Cash pile '{}': no token template '{}'", gameObject()->name(), kTokenTemplate);
            if (go) engine::Pool::Despawn(go);
            return;
        }
        // A pooled token can still carry the transform of its last use, so position, rotation and
        // scale are all set again, relative to the grid.
        go->transform()->SetLocalPosition(point->Position);
        go->transform()->SetLocalRotation(engine::math::Identity());
        go->transform()->SetLocalScale({1, 1, 1});
        token->spawnPoint = point;
        // Booked before the next pass, so that the next GetPoint counts this place as taken.
        point->Add(1);
        // Stores token and point together, which lets ResetRV book the place again if the token is
        // still lying there.
        Remember(token, point, 1);
    }
}

// The amount is hidden while a vehicle is on the pad and comes back when it leaves.
void AdCashPileReward::TriggerEnter() { ShowLabel(_rewardCountText.Get(), false); }
void AdCashPileReward::TriggerExit() { ShowLabel(_rewardCountText.Get(), true); }

}  // namespace Monetization

// ---- the gear pad

using Monetization::AdManager;
using Monetization::AdValues;

int AdGearReward::GearsFor(int baseGear, int increase, int level) {
    // Unlike the cash pile there is no division: base 2, increase 1 and level 3 give 5 gears,
    // while level 9 gives 11, cut to the cap of 10. The 64-bit sum keeps large inputs from
    // overflowing before the clamp.
    const long long total = static_cast<long long>(baseGear) + static_cast<long long>(level) * increase;
    return static_cast<int>(std::clamp<long long>(total, 0, kMaxGears));
}

void AdGearReward::Awake() {
    StackRewardAd<Item>::Awake();
    if (PlayerStats* stats = PlayerStats::Instance()) stats->OnLevelUpdated.Subscribe(this, &AdGearReward::HandleLevel);
}

void AdGearReward::Start() {
    StackRewardAd<Item>::Start();
    // Replaces the stored amount that the base Awake put on the label with the one for the
    // player's level.
    HandleLevel();
}

void AdGearReward::OnDestroy() {
    if (PlayerStats* stats = PlayerStats::Instance()) stats->OnLevelUpdated.UnsubscribeAll(this);
    StackRewardAd<Item>::OnDestroy();
}

void AdGearReward::HandleLevel() {
    PlayerStats* stats = PlayerStats::Instance();
    rewardAmount = GearsFor(_baseGear, _gearIncrease, stats ? stats->Level() : 1);
    UpdateRewardText();
}

void AdGearReward::UpdateRewardText() {
    if (engine::Text* label = _rewardCountText.Get()) label->SetText("+" + std::to_string(rewardAmount));
}

void AdGearReward::ShowPopup() {
    if (RVPopupUI* popup = RVPopupUI::Instance()) popup->ShowPanel(popupName, _rvId, std::to_string(rewardAmount));
    AdSuggested();
}

void AdGearReward::ShowAd(int rvId) {
    if (rvId != _rvId) return;
    if (AdManager* ads = AdManager::Instance()) ads->ShowRewardedVideoAd(AdType::GEAR_REWARD, {_rvId});
}

void AdGearReward::OnAdReward(AdType type, const AdValues& values) {
    // Must stay first: the base call below hides the pad and marks its spot used without checking
    // whose video it was.
    if (!Ours(type, AdType::GEAR_REWARD, values)) return;
    StackRewardAdBase::OnAdReward(type, values);
    const auto& screen = engine::UISystem::Get().screen();
    // The gears start at the screen's centre and head 100 units to the right: on a 1920 by 1080
    // screen, from (960, 540) to (1060, 540).
    const engine::Vector3 from(screen.width / 2.0f, screen.height / 2.0f, 0);
    const engine::Vector3 to(screen.width / 2.0f + 100, screen.height / 2.0f, 0);
    if (BladeCurrencyUI* gears = BladeCurrencyUI::Instance()) {
        gears->GenerateItems(rewardAmount, from, to, "reward", "gear_rv", 1, 1, ResourceFlowReason::progression);
    } else if (PlayerStats* stats = PlayerStats::Instance()) {
        stats->AddBladeCurrency(rewardAmount);  // no counter to fly to: pay at once
    }
}

void AdGearReward::TriggerEnter() {
    if (engine::Text* label = _rewardCountText.Get()) label->gameObject()->SetActive(false);
}
void AdGearReward::TriggerExit() {
    if (engine::Text* label = _rewardCountText.Get()) label->gameObject()->SetActive(true);
}

// ---- the cash-pile zone

void CashpileZoneController::Awake() {
    // The zone's id overwrites the pile's, so the popup and the video payload for this pile use
    // the zone's number.
    if (Monetization::AdCashPileReward* pile = _cashpileRV.Get()) pile->SetRVId(_rvId);
}

void CashpileZoneController::Start() {
    // The pile starts switched off and stays so until HandleMoney finds the balance low.
    if (Monetization::AdCashPileReward* pile = _cashpileRV.Get()) pile->gameObject()->SetActive(false);
}

void CashpileZoneController::OnDestroy() {
    if (PlayerStats* stats = PlayerStats::Instance()) stats->OnMoneyUpdated.UnsubscribeAll(this);
}

void CashpileZoneController::SetInZone(bool value) {
    // A repeated value changes nothing, so two enter events in a row leave one HandleMoney
    // subscription, not two.
    if (_inZone == value) return;
    _inZone = value;
    PlayerStats* stats = PlayerStats::Instance();
    if (!stats) return;
    // Money updates are followed only while the vehicle is inside, so a low balance elsewhere
    // doesn't bring the pile back.
    if (value)
        stats->OnMoneyUpdated.Subscribe(this, &CashpileZoneController::HandleMoney);
    else
        stats->OnMoneyUpdated.UnsubscribeAll(this);
}

void CashpileZoneController::OnTriggerEnter(engine::Collider* other) {
    if (other && other->CompareTag("Vehicle")) SetInZone(true);
}
void CashpileZoneController::OnTriggerExit(engine::Collider* other) {
    if (other && other->CompareTag("Vehicle")) SetInZone(false);
}

void CashpileZoneController::HandleMoney(int balance) {
    // The limit is inclusive: a balance of 100 brings the pile back, 101 doesn't. The check runs
    // on a money update, not on entering the zone.
    if (balance > 100) return;
    Monetization::AdCashPileReward* pile = _cashpileRV.Get();
    if (!pile) return;
    // Two switches are needed: ResetRV turns on the placeholder that a reward hid, and SetActive
    // turns on the pile's own object, which Start switched off.
    pile->ResetRV();
    pile->gameObject()->SetActive(true);
}
