/*
 * Repositions its object from a table keyed by day slot, subscribing to the day change before the
 * first placement.
 */
#include "game/progression/days/TransformController.h"

#include "game/progression/days/DayManager.h"

TY_REGISTER(TransformController);

void TransformController::Start() {
    if (auto* days = DaySystem::DayManager::Instance()) days->OnNextDay.Subscribe(this, [this] { CheckPosition(); });
    CheckPosition();
}

const TransformController::TransformData* TransformController::FindData() const {
    if (datas.empty()) return nullptr;
    auto* days = DaySystem::DayManager::Instance();
    // Slot 1 stands in when there is no DayManager.
    const int slot = days ? days->TempDay() : 1;
    for (const auto& d : datas)
        if (d.Day == slot) return &d;
    // With entries for slots 1 and 2, slot 3 gets the entry for 2 if that is listed last.
    return &datas.back();
}

void TransformController::CheckPosition() {
    const TransformData* d = FindData();
    if (!d) {
        engine::Log::Warning("TransformController '{}': no positions", gameObject()->name());
        return;
    }
    transform()->SetPosition(d->Position);
}
