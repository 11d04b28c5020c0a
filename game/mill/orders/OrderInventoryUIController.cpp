/*
 * Spawns a cell for each of four wood types and keeps the counts current. Each cell listens to the
 * inventory, recounting on every update, and to the row, flashing when its own type is added to an
 * order. The row only raises the event; each cell decides whether it is meant.
 */
#include "game/mill/orders/OrderInventoryUIController.h"

#include <algorithm>

#include "engine/core/Pool.h"
#include "engine/tween/Tween.h"
#include "game/foundation/GameConfig.h"
#include "game/foundation/RewardStageTweens.h"
#include "game/foundation/SavedProperty.h"
#include "game/mill/economy/InventoryManager.h"

TY_REGISTER(OrderInventoryCellController);
TY_REGISTER(OrderInventoryUIController);

using engine::Tween;

void OrderInventoryCellController::Awake() {
    // The updated resource is ignored: the cell recounts its own type whatever changed.
    if (auto* inventory = InventorySystem::InventoryManager::Instance())
        inventory->OnUpdated.Subscribe(this, [this](Resource*) { SetAmount(); });
    // Subscribed only here, so a cell that wakes while there is no row instance won't flash.
    if (OrderInventoryUIController* row = OrderInventoryUIController::Instance())
        row->OnResourceAdded.Subscribe(this, [this](ResourceType type) { HandleResourceAdded(type); });
}

void OrderInventoryCellController::SetStat(const ResourceStats& stat) {
    _stat = stat;
    if (engine::Image* i = _resourceRenderImage.Get()) i->sprite.path = stat.Render;
    if (engine::Text* t = _resourceNameText.Get()) t->SetText(stat.Name);
}

void OrderInventoryCellController::SetAmount() {
    auto* inventory = InventorySystem::InventoryManager::Instance();
    // Shows 0 without an inventory and for a negative count.
    const int count = inventory ? std::max(0, inventory->GetResourceCount(Type())) : 0;
    if (engine::Text* t = _resourceAmountText.Get()) t->SetText(std::to_string(count));
}

void OrderInventoryCellController::HandleResourceAdded(ResourceType type) {
    if (type != Type()) return;
    if (engine::ParticleSystem* p = _particles.Get()) {
        p->Play();
        // The delayed stop holds a Ref, as the particle system may be gone 0.3 s later.
        engine::Ref<engine::ParticleSystem> ref(p);
        Invoke(
            "StopParticles",
            [ref] {
                if (engine::ParticleSystem* ps = ref.Get()) ps->Stop();
            },
            0.3f);
    }
    engine::Transform* t = transform();
    Tween::Kill(t);
    // Back to normal size first, so additions in quick succession each pulse from 1 to 1.1 and
    // back instead of starting partway.
    t->SetLocalScale(engine::Vector3(1));
    Tween::Sequence()
        .Append(Tween::Scale(t, 1.1f, 0.1f).SetEase(engine::Ease::InQuad))
        .Append(Tween::Scale(t, 1.0f, 0.1f).SetEase(engine::Ease::OutQuad))
        .SetTarget(t);
    if (engine::CanvasGroup* flash = _flashImage.Get()) {
        // Killed separately from the scale pulse, as this tween's target is the canvas group and
        // not the transform.
        Tween::Kill(flash);
        Tween::Sequence()
            .Append(rewardstage::Fade(flash, 1, 0.1f).SetUnscaled(false).SetEase(engine::Ease::Linear))
            .Append(rewardstage::Fade(flash, 0, 0.1f).SetUnscaled(false).SetEase(engine::Ease::Linear))
            .SetTarget(flash);
    }
}

// Uses the row's own transform when no container is set.
void OrderInventoryUIController::Awake() {
    engine::Transform* parent = _cellContainer ? _cellContainer.Get() : transform();
    const GameConfig& config = RecordConfig();
    for (ResourceType type : {ResourceType::LOG, ResourceType::DEBARKED_LOG, ResourceType::CANT, ResourceType::PLANK}) {
        engine::GameObject* go = engine::Pool::Spawn(OrderInventoryCellController::kTemplate, parent->position(),
                                                     engine::math::Identity(), parent);
        OrderInventoryCellController* cell = go ? go->GetComponent<OrderInventoryCellController>() : nullptr;
        // One failure ends the loop; cells already made stay in the row.
        if (!cell) {
            engine::Log::Error("OrderInventoryUIController: could not spawn the cell '{}'",
                               OrderInventoryCellController::kTemplate);
            return;
        }
        // Must come before SetAmount, which counts the type held in the stat.
        cell->SetStat(config.GetResourceStats(type, ResourceTier::COMMON));
        cell->SetAmount();
        _inventoryCells.emplace_back(cell);
    }
}
