/*
 * Runs a pad where a vehicle pays for an object bit by bit and the finished object then takes the
 * pad's place. Control goes from OnTriggerEnter through the zone's OnInteracted to Interact, whose
 * tween drives Unlocking and ends in PaymentEnded, which calls Unlock once the price is met. The
 * record keeps the amount paid and the unlocked flag, so a part payment carries over and an
 * unlocked pad places its object again at start. The template comes from the resource folder or a
 * later delivery, and unlocking waits for it.
 */
#include "game/progression/maps/UnlockController.h"

#include <algorithm>

#include "engine/core/Pool.h"
#include "engine/platform/Platform.h"
#include "engine/tween/Tween.h"
#include "game/foundation/DataManager.h"
#include "game/foundation/Extensions.h"
#include "game/foundation/PlayerStats.h"
#include "game/mill/economy/DropMoney.h"
#include "game/progression/maps/MapTransition.h"
#include "game/progression/tasks/LevelTaskManager.h"
#include "game/progression/village/FXController.h"

TY_REGISTER(UnlockSystem::UI::UnlockUI);
TY_REGISTER(UnlockSystem::UnlockController);

using engine::Tween;

namespace UnlockSystem {

// Shows what is still owed, not what was paid: 30 of 120 gives the text for 90 and a fill of 0.25.
// A maximum of zero gives an empty fill instead of a division by zero.
void UI::UnlockUI::SetContent(int value, int maxValue) {
    const std::string missing = Extensions::FormatNumber(maxValue - value);
    if (engine::Text* t = amountText.Get()) t->text = missing;
    if (engine::TextMesh* t = amountMesh.Get()) t->text = missing;
    if (engine::Image* f = fill.Get())
        f->SetFillAmount(maxValue > 0 ? static_cast<float>(value) / static_cast<float>(maxValue) : 0.0f);
}

// The first map has no suffix and later maps do: Office is "UnlockController_Office" on map 1 and
// "UnlockController_Office_2" on map 2. Changing the format would cut pads off from their saved
// payments.
std::string UnlockController::RecordId(const std::string& id, int mapIndex) {
    std::string record = "UnlockController_" + id;
    if (mapIndex > 1) record += "_" + std::to_string(mapIndex);
    return record;
}

// Seconds for the payment tween, by the amount still owed: 99 takes 0.25, 400 takes 0.8, and 1500
// takes 1.5. From 1000 upwards it is a second per thousand, held between 1.25 and 2, so 1000 takes
// 1.25 and 5000 takes 2.
float UnlockController::PaymentDuration(int remaining) {
    if (remaining < 100) return 0.25f;
    if (remaining < 400) return 0.5f;
    if (remaining < 1000) return 0.8f;
    return std::clamp(static_cast<float>(remaining) / 1000.0f, 1.25f, 2.0f);
}

void UnlockController::Awake() {
    const std::string record = RecordId(id, MapSystem::MapTransition::Current());
    if (DataManager* dm = DataManager::Instance()) data = dm->GetData<UnlockController_Data>(record);
    // Keeps data from being null without a DataManager, as the other methods use it unchecked.
    if (!data) data = std::make_shared<UnlockController_Data>(record);
    ui = GetComponentInChildren<UI::UnlockUI>(true);
    buffer = data->PriceAmount();
    // A delivered template arrives later; the zone is armed either way, so the pad takes
    // payments while the asset is on its way.
    interaction = GetComponentInChildren<InteractionController>(true);
    if (InteractionController* zone = interaction.Get()) zone->OnInteracted.Subscribe(this, [this] { Interact(); });
    if (isAddressable) {
        gameObjectHolder = GetComponent<AddressableAssetHolder>();
        if (AddressableAssetHolder* holder = gameObjectHolder.Get()) {
            // An asset that is already there is handled at once, since its loaded event may have
            // been raised before this pad could subscribe.
            if (holder->CurrentAsset()) HandleAddressablesLoaded(holder->CurrentAsset());
            else
                holder->OnAssetLoaded.Subscribe(this, [this](std::shared_ptr<const engine::DeliveredAsset> a) {
                    HandleAddressablesLoaded(a);
                });
        } else {
            engine::Log::Error("UnlockController '{}': delivered template but no AddressableAssetHolder", id);
        }
        if (UI::UnlockUI* u = ui.Get()) u->SetContent(data->PriceAmount(), price);
        return;
    }
    std::string err;
    unlockObject = engine::Resources::LoadPrefab(kTemplateFolder + id, &err);
    if (!unlockObject) engine::Log::Error("UnlockController '{}': {}", id, err);
    // A pad bought earlier puts its object back without the pop and the finishing effect, then
    // hides itself.
    if (data->Unlocked()) {
        Place(false);
        gameObject()->SetActive(false);
    } else if (UI::UnlockUI* u = ui.Get()) {
        u->SetContent(data->PriceAmount(), price);
    }
}

// Finishes what Awake could not do without the template. An empty delivery returns before
// unsubscribing, so a later one is still taken.
void UnlockController::HandleAddressablesLoaded(const std::shared_ptr<const engine::DeliveredAsset>& asset) {
    if (!asset || !asset->prefab) return;
    unlockObject = asset->prefab;
    if (data->Unlocked()) {
        Place(false);
        gameObject()->SetActive(false);
    } else if (UI::UnlockUI* u = ui.Get()) {
        u->SetContent(data->PriceAmount(), price);
    }
    if (AddressableAssetHolder* holder = gameObjectHolder.Get()) holder->OnAssetLoaded.UnsubscribeAll(this);
}

// False means there was no template; a template that could not be instantiated still counts as
// placed.
bool UnlockController::Place(bool popUp) {
    if (!unlockObject) return false;
    engine::Transform* at = spawnPoint ? spawnPoint.Get() : transform();
    // The object goes under the pad's parent, not under the pad, so it stays visible when the pad
    // is deactivated.
    engine::GameObject* go =
        engine::Instantiate(*unlockObject, at->position(), at->rotation(), transform()->parent());
    if (!go) {
        engine::Log::Error("UnlockController '{}': the template couldn't be placed", id);
        return true;  // the pad hides all the same
    }
    if (!popUp) return true;
    go->transform()->SetLocalScale({1, 0, 1});
    Tween::ScaleY(go->transform(), 1.0f, 0.3f).SetEase(engine::Ease::OutBack);
    if (FXController* fx = go->GetComponentInChildren<FXController>(true)) fx->PlayBuildingFinishedFX();
    return true;
}

// Remembers the vehicle as the source of the flying bills, and starts the zone only if the wallet
// holds something.
void UnlockController::OnTriggerEnter(engine::Collider* other) {
    if (!other || !other->CompareTag("Vehicle") || Unlocked()) return;
    auto* loader = other->GetComponentInParent<VehicleEngine::VehicleLoader>(true);
    if (!loader) return;
    vehicle = loader;
    PlayerStats* stats = PlayerStats::Instance();
    if (stats && stats->CurrentMoney() > 0)
        if (InteractionController* zone = interaction.Get()) zone->OnEnter(loader);
}

void UnlockController::OnTriggerExit(engine::Collider* other) {
    if (!other || !other->CompareTag("Vehicle")) return;
    if (!other->GetComponentInParent<VehicleEngine::VehicleLoader>(true)) return;
    // Driving off ends a running payment. What was already moved into the record stays there and
    // counts next time.
    Tween::KillId(kTweenId);
    vehicle.Reset();
    if (InteractionController* zone = interaction.Get()) zone->OnExit();
}

// Starts a payment towards the full price or as far as the wallet reaches. With price 500, 100
// paid and 150 in the wallet, 400 is owed, the target is 250 and the tween runs 0.8 s.
void UnlockController::Interact() {
    PlayerStats* stats = PlayerStats::Instance();
    currentMoney = stats ? stats->CurrentMoney() : 0;
    const int remaining = price - data->PriceAmount();
    if (remaining <= 0) {
        // Paid in full earlier but never placed (its template was missing then).
        Unlock();
        return;
    }
    if (currentMoney <= 0) {
        OnCouldntUnlocked.Raise(id, remaining);
        return;
    }
    const int target = currentMoney >= remaining ? price : data->PriceAmount() + currentMoney;
    buffer = data->PriceAmount();
    // Set before the tween starts, because PaymentEnded ignores any ending while this is false.
    paying_ = true;
    engine::Ref<UnlockController> self(this);
    int shown = data->PriceAmount();
    // The tween only counts from the paid amount to the target; the money itself moves in
    // Unlocking. The callbacks go through self, so a tween that outlives the pad does nothing.
    Tween::ToInt([shown]() mutable { return shown; },
                 [self](int v) {
                     if (UnlockController* c = self.Get()) c->Unlocking(v);
                 },
                 target, PaymentDuration(remaining))
        .SetEase(engine::Ease::Linear)
        .SetId(kTweenId)
        .SetTarget(this)
        .OnComplete([self] {
            if (UnlockController* c = self.Get()) c->PaymentEnded(true);
        })
        .OnKill([self] {
            if (UnlockController* c = self.Get()) c->PaymentEnded(false);
        });
}

// One step: the tween's value says how much should have been paid by now; the wallet is
// charged the difference, never more than it holds, so money that arrives or is spent while
// the payment runs stays what it is.
void UnlockController::Unlocking(int value) {
    PlayerStats* stats = PlayerStats::Instance();
    if (!stats || stats->CurrentMoney() <= 0) {
        Tween::KillId(kTweenId);
        return;
    }
    // With 100 paid, a tween value of 130 and 20 in the wallet, the step is 20. The lower bound of
    // 0 keeps a value behind the paid amount from giving money back.
    const int step = std::min(std::max(0, value - data->PriceAmount()), stats->CurrentMoney());
    // The record grows only when the wallet really gave the money, so the two stay in balance.
    if (step > 0 && stats->RemoveMoney(step)) data->SetPriceAmount(data->PriceAmount() + step);
    if (UI::UnlockUI* u = ui.Get()) u->SetContent(data->PriceAmount(), price);
    if (VehicleEngine::VehicleLoader* loader = vehicle.Get())
        if (engine::GameObject* bill =
                engine::Pool::Spawn(DropMoney::kPath, loader->transform()->position(), engine::math::Identity()))
            if (DropMoney* m = bill->GetComponent<DropMoney>()) m->Collect(moneyPoint.Get());
}

void UnlockController::PaymentEnded(bool completed) {
    // The first ending wins: once a payment is closed, a further completion or kill callback for
    // it is dropped.
    if (!paying_) return;
    if (completed) {
        paying_ = false;
        buffer = data->PriceAmount();
        // Completion does not mean paid in full, since the target may have been partial or the
        // wallet may have shrunk meanwhile; the record decides.
        if (data->PriceAmount() >= price) Unlock();
        else OnCouldntUnlocked.Raise(id, price - data->PriceAmount());
        return;
    }
    paying_ = false;
    buffer = data->PriceAmount();
}

// The paid route: it checks the template first, so analytics are sent only for an unlock that goes
// ahead. The full price is reported once, not per step.
void UnlockController::Unlock() {
    if (Unlocked()) return;
    if (!unlockObject) {
        // Refused rather than half done: the pad stays, and what was paid stays in it.
        engine::Log::Error("UnlockController '{}': no template to place; the purchase waits, {} paid kept", id,
                           data->PriceAmount());
        return;
    }
    DebugUnlock();
    engine::Platform().analytics().ResourceFlowEvent(engine::ResourceFlow::Sink, "money", price, "unlock", id);
    const PlayerStats* stats = PlayerStats::Instance();
    engine::Platform().analytics().Design(id + ":UnlockedDay:" + std::to_string(stats ? stats->Level() : 1));
}

// Does the actual unlocking without looking at the price or charging anything; the paid route runs
// through here too.
void UnlockController::DebugUnlock() {
    if (Unlocked() || !unlockObject) {
        if (!unlockObject) engine::Log::Error("UnlockController '{}': no template to place", id);
        return;
    }
    // The flag is saved before OnUnlocked is raised, so a listener that reads the record finds the
    // pad already unlocked.
    data->SetUnlocked(true);
    Place(true);
    gameObject()->SetActive(false);
    OnUnlocked.Raise(id);
    CheckProcess();
}

// Reports the unlock to the level tasks by exact id; an id not listed here reports nothing. The
// three forklifts share one task type and pass no target name.
void UnlockController::CheckProcess() {
    auto* tasks = TaskSystem::LevelTaskManager::Instance();
    if (!tasks) return;
    if (id == "DebarkerMachine") tasks->Process(TaskType::OPEN_MACHINE, "Debarker");
    else if (id == "CantingMachine") tasks->Process(TaskType::OPEN_MACHINE, "Canting");
    else if (id == "ResawMachine") tasks->Process(TaskType::OPEN_MACHINE, "Resaw");
    else if (id == "Office") tasks->Process(TaskType::OPEN_REALTOR, "Office");
    else if (id == "Forklift-Debarker" || id == "Forklift-Canting" || id == "Forklift-Resaw")
        tasks->Process(TaskType::OPEN_FORKLIFT);
}

}  // namespace UnlockSystem
