/*
 * Runs the ship's voyage, from sailing out through the wait to the return. SailAway records the
 * departure, sets a timer for SailBack and moves the ship out; SailBack brings it home and raises
 * OnShipArrived. The harbour flag, departure time and ad reduction sit in the saved record, from
 * which HandleOnStart picks up a voyage after a restart. The voyage length is read from the orders
 * screen, so its delivery total must be in place before a departure or a resume.
 */
#include "game/mill/orders/ShipMovementController.h"

#include <chrono>

#include "engine/tween/Tween.h"
#include "game/foundation/AudioManager.h"
#include "game/foundation/DataManager.h"
#include "game/foundation/GameConfig.h"
#include "game/foundation/ui/HUD.h"
#include "game/mill/orders/OrderUIController.h"
#include "game/mill/orders/ShipPopupController.h"
#include "game/mill/orders/ShipStackController.h"

TY_REGISTER(ShipMovementController);

namespace {
constexpr const char* kSound = "ShipDepart/Arrival";
constexpr int kDepartClip = 0;
constexpr int kArrivalClip = 1;
}  // namespace

// Falls back to a record built here when there is no DataManager or it returns none, so Data() can
// dereference the pointer without a check.
void ShipMovementController::LoadRecord() const {
    if (_data) return;
    if (DataManager* dm = DataManager::Instance()) _data = dm->GetData<ShipMovementController_Data>(id);
    if (!_data) _data = std::make_shared<ShipMovementController_Data>(id);
}

ShipMovementController_Data& ShipMovementController::Data() const {
    LoadRecord();
    return *_data;
}

bool ShipMovementController::IsInHarbour() const { return Data().IsInHarbour(); }

void ShipMovementController::Awake() {
    LoadRecord();
    if (HUD* hud = HUD::Instance()) hud->OnStarted.Subscribe(this, [this] { HandleOnStart(); });
}

float ShipMovementController::AnimationDuration() { return RecordConfig().ShipMovementAnimationDuration; }

// Counts from departure to docking, return animation included. Without the orders screen it equals
// one animation, so the wait before SailBack comes to zero.
float ShipMovementController::VoyageLength() {
    if (OrderUIController* screen = OrderUIController::Instance()) return screen->TotalDeliveryTime();
    return AnimationDuration();
}

// Cancels the pending call of the same name first, so a new time replaces the old one instead of
// running the method twice. Negative delays become zero.
void ShipMovementController::Schedule(const char* method, float delay) {
    CancelInvoke(std::string_view(method));
    Invoke(std::string_view(method), delay > 0 ? delay : 0.0f);
}

std::vector<engine::Vector3> ShipMovementController::PathPoints(
    const std::vector<engine::Ref<engine::Transform>>& path) const {
    std::vector<engine::Vector3> points;
    for (const auto& p : path)
        if (p) points.push_back(p->position());
    return points;
}

void ShipMovementController::PlaySound(int clip) {
    if (AudioManager* audio = AudioManager::Instance())
        if (AudioItem* item = audio->GetItem(kSound)) item->Play(clip);
}

void ShipMovementController::PlayFX(bool play) {
    for (const auto& fx : _shipSailFX) {
        if (!fx) continue;
        if (play)
            fx->Play();
        else
            fx->Stop();
    }
}

void ShipMovementController::SailAway() {
    ShipMovementController_Data& data = Data();
    data.SetIsInHarbour(false);
    // Cleared for each departure, or HandleOnStart would add the previous voyage's reduction to
    // this one.
    data.SetAdWatched(false);
    data.SetShipDepartTime(ShipMovementController_Data::LocalNow());
    const float T = VoyageLength();
    const float A = AnimationDuration();
    // The return animation is part of the voyage: with T = 60 and A = 5, SailBack starts at 55
    // seconds and the ship docks at 60.
    Schedule(kSailBack, T - A);
    if (ShipPopupController* popup = ShipPopupController::Instance()) {
        popup->SetRemainingSeconds(T, false);
        popup->StartCountDown();
    }
    // Raised once the record and the countdown are set, so listeners already find the ship out of
    // harbour.
    OnShipDeparted.Raise();
    PlaySound(kDepartClip);
    PlayFX(true);
    engine::Tween::Kill(gameObject());
    engine::Ref<ShipMovementController> self(this);
    engine::PathOptions options;
    engine::Tween::Path(transform(), PathPoints(_sailAwayPath), A, options)
        .SetEase(engine::Ease::Linear)
        .OnComplete([self] {
            if (ShipMovementController* ship = self.Get())
                if (engine::GameObject* model = ship->_modelContainer.Get()) model->SetActive(false);
        });
}

void ShipMovementController::SailBack() {
    Schedule(kClearShipStacks, 1.0f);
    // The ship is moved to the start of the return path before its model is shown, so the jump is
    // not seen.
    if (engine::Transform* start = _sailBackPosition.Get()) transform()->SetPosition(start->position());
    if (engine::GameObject* model = _modelContainer.Get()) model->SetActive(true);
    transform()->SetLocalRotation(engine::math::Identity());
    engine::Tween::Kill(gameObject());
    engine::Ref<ShipMovementController> self(this);
    engine::PathOptions options;
    engine::Tween::Path(transform(), PathPoints(_sailBackPath), AnimationDuration(), options)
        .SetEase(engine::Ease::InOutSine)
        .OnComplete([self] {
            ShipMovementController* ship = self.Get();
            if (!ship) return;
            // The flag turns true only when the path ends. A game closed during the return
            // therefore still counts as under way, and HandleOnStart settles it.
            ship->Data().SetIsInHarbour(true);
            ship->PlaySound(kArrivalClip);
            ship->PlayFX(false);
            ship->OnShipArrived.Raise();
        });
}

// The first argument is the wait until SailBack starts, not until docking. The reduction is stored
// because the departure time stays unchanged, and HandleOnStart needs both.
void ShipMovementController::SetShipReturnTime(float time, float reducedTime) {
    ShipMovementController_Data& data = Data();
    CancelInvoke(std::string_view(kSailBack));
    data.SetAdWatched(true);
    data.SetTimeReduction(reducedTime);
    Schedule(kSailBack, time);
}

void ShipMovementController::ClearShipStacks() {
    if (ShipStackController* cargo = ShipStackController::Instance()) cargo->ClearStacks();
}

void ShipMovementController::ShipArrivedOffline() { OnShipArrived.Raise(); }

void ShipMovementController::HandleOnStart() {
    // Every close of the joystick hint raises OnStarted; the voyage resumes once per scene run.
    if (resumed_) return;
    resumed_ = true;
    ShipMovementController_Data& data = Data();
    if (data.IsInHarbour()) return;
    const auto now = ShipMovementController_Data::LocalNow();
    double elapsed = std::chrono::duration<double>(now - data.ShipDepartTime()).count();
    if (elapsed < 0) {
        engine::Log::Warning("ShipMovementController '{}': departure {} is later than now {}; no time has passed", id,
                             ShipMovementController_Data::FormatDateTime(data.ShipDepartTime()),
                             ShipMovementController_Data::FormatDateTime(now));
        elapsed = 0;
    }
    engine::Log::Info("before ad: {}", elapsed);
    if (data.AdWatched()) {
        // The reduction counts as time already sailed: 100 real seconds plus a reduction of 300
        // give 400.
        elapsed += data.TimeReduction();
        engine::Log::Info("after ad: {}", elapsed);
    }
    data.SetIsInHarbour(false);
    if (engine::GameObject* model = _modelContainer.Get()) model->SetActive(false);
    const double T = VoyageLength();
    const double A = AnimationDuration();
    // The voyage ended while the game was closed, so no return is animated: the ship is put in
    // harbour, and the arrival event and the clearing of the cargo follow a second later.
    if (elapsed > T) {
        if (OrderUIController* screen = OrderUIController::Instance()) screen->SetShipdeparted();
        data.SetIsInHarbour(true);
        if (engine::GameObject* model = _modelContainer.Get()) model->SetActive(true);
        Schedule(kShipArrivedOffline, 1.0f);
        Schedule(kClearShipStacks, 1.0f);
        return;
    }
    // With T = 600, A = 5 and 400 elapsed, SailBack starts in 195 seconds while the countdown
    // shows 200. When less than A is left, the delay clamps to zero and the ship sails in at once.
    Schedule(kSailBack, static_cast<float>(T - elapsed - A));
    if (ShipPopupController* popup = ShipPopupController::Instance()) {
        popup->SetRemainingSeconds(static_cast<float>(T - elapsed), data.AdWatched());
        popup->StartCountDown();
    }
}
