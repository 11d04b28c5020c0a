/*
 * Keeps a pile of pieces on the map until it has been taken and used. Awake hides a pile whose
 * record is completed; otherwise it subscribes to the child pieces. Being collected and being
 * added to an order lead to the same check, which fades the pile out once no piece is left. A
 * later completion event then turns collected into completed, the only one of the two states that
 * outlasts the next Awake.
 */
#include "game/world/forest/LogsPickController.h"

#include "engine/core/Log.h"
#include "engine/tween/Tween.h"
#include "game/foundation/DataManager.h"
#include "game/world/forest/ForestManager.h"
#include "game/world/items/Resource.h"

TY_REGISTER(LogsPickController);

// The key is built from type and map alone, so two piles of one type on one map would share a
// record.
std::string LogsPickController::RecordId(ResourceType type, int mapIndex) {
    return std::string(engine::EnumName(type)) + "_LogPickController_" + std::to_string(mapIndex);
}

void LogsPickController::Awake() {
    const std::string id = RecordId(type, ForestManager::MapIndex());
    if (auto* dm = DataManager::Instance()) data = dm->GetData<LogsPickController_Data>(id);
    if (!data) data = std::make_shared<LogsPickController_Data>(id);
    if (data->Completed()) {
        gameObject()->SetActive(false);
        return;
    }
    if (engine::Transform* marker = fill.Get())
        engine::Tween::Scale(marker, 1.1f, 0.5f).SetEase(engine::Ease::Linear).SetLoops(-1, engine::LoopType::Yoyo);
    canvasGroup = gameObject()->GetComponentInChildren<engine::CanvasGroup>();
    logs.clear();
    for (Resource* piece : gameObject()->GetComponentsInChildren<Resource>()) {
        if (piece->Type() == ResourceType::CANT) piece->Release();
        piece->OnCollected.Subscribe(this, &LogsPickController::CheckPickup);
        piece->OnAddedToOrder.Subscribe(this, &LogsPickController::HandleResourceAddedToOrder);
        piece->OnCompleted.Subscribe(this, &LogsPickController::CompletedEvent);
        logs.emplace_back(piece);
    }
    // Taken but never used before the last save: the pile lies here again.
    data->SetCollected(false);
}

void LogsPickController::CheckPickup(Resource*, VehicleType) { CheckAllCollected(); }

void LogsPickController::HandleResourceAddedToOrder(Resource*) { CheckAllCollected(); }

void LogsPickController::CompletedEvent(Resource*) {
    // A piece completed before the whole pile was taken leaves the record open.
    if (data && data->Collected()) data->SetCompleted(true);
}

void LogsPickController::CheckAllCollected() {
    for (auto& ref : logs) {
        // A piece that went back to the pool was consumed, so it counts as taken.
        if (Resource* piece = ref.Get(); piece && !piece->IsCollected()) return;
    }
    // Both piece events lead here and can come again after the last pick-up; this keeps the fade
    // from starting twice.
    if (data->Collected()) return;
    data->SetCollected(true);
    engine::CanvasGroup* group = canvasGroup.Get();
    if (!group) {
        gameObject()->SetActive(false);
        return;
    }
    // The fade outlasts this call, and the Refs read as null if the group or the pile is destroyed
    // meanwhile.
    engine::Ref<engine::CanvasGroup> keep(group);
    engine::Ref<engine::GameObject> pile(gameObject());
    engine::Tween::Fade(
        group, [keep] { return keep ? keep->alpha() : 0.0f; },
        [keep](float a) {
            if (keep) keep->SetAlpha(a);
        },
        0.0f, 0.2f)
        .SetEase(engine::Ease::Linear)
        .OnComplete([pile] {
            if (engine::GameObject* g = pile.Get()) g->SetActive(false);
        });
}
