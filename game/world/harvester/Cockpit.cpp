/*
 * Slides the harvester's cockpit in and out as the player changes vehicle, and drives its lever,
 * dashboard, repair screen and progress panel. Vehicle change events reach the manager, which
 * shows or hides the harvester cockpit, while the lever reads the joystick through the manager's
 * current cockpit. The repair state is read from the dock on each repair event and again when the
 * cockpit has slid in. Tween callbacks hold a Ref and test it again, because the object may be
 * gone by the time they run.
 */
#include "game/world/harvester/Cockpit.h"

#include <algorithm>
#include <string>

#include "engine/core/Input.h"
#include "engine/tween/Tween.h"
#include "game/world/harvester/VehicleChangerPoint.h"
#include "game/world/harvester/VehicleHarvester.h"
#include "game/world/vehicles/PlayerController.h"
#include "game/world/vehicles/VehiclePlanterChangerPoint.h"

TY_REGISTER(CockpitSystem::UI::CockpitUI);
TY_REGISTER(CockpitSystem::Joystick);
TY_REGISTER(CockpitSystem::CockpitController);
TY_REGISTER(CockpitSystem::CockpitManager);

namespace CockpitSystem {
namespace {
void ShowObject(const engine::Ref<engine::GameObject>& go, bool value) {
    if (engine::GameObject* g = go.Get()) g->SetActive(value);
}
}  // namespace

// ---- cut progress panel

namespace UI {
void CockpitUI::Awake() { canvas = GetComponent<engine::Canvas>(); }

void CockpitUI::SetContent(float value, float maxValue) {
    // With a maximum of zero or less, a positive value counts as full and anything else as empty,
    // so nothing is divided by zero. For example, 30 of 120 gives 0.25: a quarter of the bar and
    // "25%".
    float share = maxValue > 0 ? value / maxValue : (value > 0 ? 1.0f : 0.0f);
    // NaN or infinity would pass through the division and has no valid conversion to int, so it
    // reads as empty.
    if (!std::isfinite(share)) share = 0;
    share = std::max(0.0f, share);
    if (engine::Image* bar = processBar.Get()) bar->SetFillAmount(std::min(share, 1.0f));
    // The cast drops the fraction, so a share of 0.999 shows as 99%, and 120 of 100 is held at
    // 100%.
    const int percent = std::clamp(static_cast<int>(share * 100.0f), 0, 100);
    if (engine::Text* t = amountText.Get()) t->text = std::to_string(percent) + "%";
}

void CockpitUI::Show() {
    if (engine::Canvas* c = canvas.Get()) c->SetEnabled(true);
    engine::Transform* p = panel.Get();
    if (!p) return;
    // Hide targets its sequence at this panel, so the kill also removes its last step, which would
    // otherwise switch the canvas off under the panel just shown.
    engine::Tween::Kill(p);
    // Unscaled time lets the panel slide in even while the game's time scale is 0.
    engine::Tween::AnchorPosX(p, 100, 0.2f).SetUnscaled(true);
}

// Starts from the shown position, waits 0.5 s, slides out in 0.2 s and only then disables the
// canvas. Without a panel the canvas goes off at once.
void CockpitUI::Hide() {
    engine::Transform* p = panel.Get();
    if (p) {
        engine::Tween::Kill(p);
        // The height is the layout's (under the counters), not a fixed one.
        p->rect().anchoredPosition.x = 100;
    }
    engine::Ref<engine::Canvas> c(canvas.Get());
    if (!p) {
        if (engine::Canvas* cv = c.Get()) cv->SetEnabled(false);
        return;
    }
    engine::Tween::Sequence()
        .AppendInterval(0.5f)
        .Append(engine::Tween::AnchorPosX(p, -100, 0.2f))
        .AppendCallback([c] {
            if (engine::Canvas* cv = c.Get()) cv->SetEnabled(false);
        })
        .SetTarget(p);
}
}  // namespace UI

// ---- lever

void Joystick::Update() {
    // With no finger or several fingers down, the tilt and the selected flag stay as they were.
    if (engine::Input::touchCount() != 1) return;
    const engine::Touch touch = engine::Input::GetTouch(0);
    if (touch.phase == engine::TouchPhase::Began) {
        selected = true;
    } else if (touch.phase == engine::TouchPhase::Moved && selected) {
        CockpitManager* manager = CockpitManager::Instance();
        if (manager) {
            if (CockpitController* cockpit = manager->CurrentCockpit())
                if (engine::DynamicJoystick* j = cockpit->Joystick()) {
                    // Vertical input turns the lever about x and horizontal about z. With the
                    // multiplier at 20, v = 0.5 and h = -1 give the angles (-10, 0, -20).
                    const float v = j->Vertical(), h = j->Horizontal();
                    for (auto& m : meshes)
                        if (engine::Transform* t = m.Get())
                            t->SetLocalEulerAngles(
                                engine::Vector3(-v * axisMultiplier, 0, h * axisMultiplier));
                }
            if (PlayerController* player = PlayerController::Instance()) player->Stop(false);
        }
    } else if (touch.phase == engine::TouchPhase::Ended || touch.phase == engine::TouchPhase::Canceled) {
        Release();
    }
}

// Ends the drag and levels the lever in 0.15 s. Further Moved touches tilt nothing until a new
// touch begins, even if the finger is still down.
void Joystick::Release() {
    selected = false;
    for (auto& m : meshes)
        if (engine::Transform* t = m.Get())
            engine::Tween::LocalRotate(t, engine::Vector3(0, 0, 0), 0.15f).SetLink(this);
}

// ---- cockpit

void CockpitController::FindParts() {
    // Set even when a part is missing, so the lazy callers search the children once at most. A
    // reference assigned earlier, such as by SetJoystick, is kept.
    found_ = true;
    if (!joystickInput) joystickInput = GetComponentInChildren<engine::DynamicJoystick>(true);
    if (!ui) ui = GetComponentInChildren<UI::CockpitUI>(true);
    if (!joystick) joystick = GetComponentInChildren<CockpitSystem::Joystick>(true);
}

engine::DynamicJoystick* CockpitController::Joystick() {
    if (!joystickInput && !found_) FindParts();
    return joystickInput.Get();
}

void CockpitController::Awake() {
    FindParts();
    // Keeps the handler from being subscribed twice. The flag stays false when no dock or
    // harvester is found, so another Awake could still bind it.
    if (repairBound_) return;
    VehicleChangerPoint* dock = VehicleChangerPoint::Instance();
    if (auto* h = dock ? dock->VehicleHarvester() : nullptr) {
        repairBound_ = true;
        h->OnRepaired.Subscribe(this, &CockpitController::CheckRepairPanel);
    }
}

void CockpitController::ShowUI() {
    if (!found_) FindParts();
    if (UI::CockpitUI* u = ui.Get()) u->Show();
}

void CockpitController::HideUI() {
    if (!found_) FindParts();
    if (UI::CockpitUI* u = ui.Get()) u->Hide();
}

void CockpitController::SetProcessContent(float value, float maxValue) {
    if (!found_) FindParts();
    if (UI::CockpitUI* u = ui.Get()) u->SetContent(value, maxValue);
}

// Each call sets all six objects, so the last call wins. Magnet has no dashboard of its own and
// leaves the normal one on, and only the boomerang swaps the joystick model. An active MegaBlade
// therefore shows megaBlade with normalJoystick.
void CockpitController::SetVisual(PowerType type, bool isActive) {
    ShowObject(normal, !(isActive && type != PowerType::Magnet));
    ShowObject(normalJoystick, !(isActive && type == PowerType::Boomerang));
    ShowObject(megaBlade, isActive && type == PowerType::MegaBlade);
    ShowObject(noCooldown, isActive && type == PowerType::NoCooldown);
    ShowObject(boomerang, isActive && type == PowerType::Boomerang);
    ShowObject(boomerangJoystick, isActive && type == PowerType::Boomerang);
}

void CockpitController::HideRepairPanel() {
    ShowObject(repairVisual, false);
    ShowObject(goodVisual, false);
}

// The repair visuals stay hidden during the 0.5 s slide and are set at its end, just before the
// callback. Without a mesh both happen at once.
void CockpitController::Show(std::function<void()> callback) {
    HideRepairPanel();
    gameObject()->SetActive(true);
    engine::Transform* m = mesh.Get();
    engine::Ref<CockpitController> self(this);
    auto done = [self, cb = std::move(callback)] {
        if (CockpitController* c = self.Get()) c->CheckRepairPanel(false);
        if (cb) cb();
    };
    if (!m) {
        done();
        return;
    }
    // Stops a Hide still in progress, whose completion would deactivate the cockpit just shown.
    engine::Tween::Kill(m);
    m->SetLocalPosition(engine::Vector3(0, 0, 2));
    engine::Tween::LocalMove(m, engine::Vector3(0, 0, 0), 0.5f).SetTarget(m).OnComplete(done);
}

// The object stays active until the 0.4 s slide ends, so that the movement can be seen.
void CockpitController::Hide() {
    HideRepairPanel();
    engine::Transform* m = mesh.Get();
    engine::Ref<engine::GameObject> go(gameObject());
    if (!m) {
        gameObject()->SetActive(false);
        return;
    }
    engine::Tween::Kill(m);
    engine::Tween::LocalMove(m, engine::Vector3(0, 0, 2), 0.4f).SetTarget(m).OnComplete([go] {
        if (engine::GameObject* g = go.Get()) g->SetActive(false);
    });
}

void CockpitController::Release() {
    if (CockpitSystem::Joystick* lever = joystick.Get()) lever->Release();
}

// The argument is ignored and the dock decides, so the call with false from Show still brings up
// the broken state when a repair is due. Without a dock the blade counts as good.
void CockpitController::CheckRepairPanel(bool) {
    VehicleChangerPoint* dock = VehicleChangerPoint::Instance();
    const bool broken = dock && dock->IsRepairNeed;
    ShowObject(repairVisual, broken);
    ShowObject(goodVisual, !broken);
    engine::Renderer* screen = repairScreen.Get();
    if (screen && screen->materialCount() > 1) {
        engine::Tween::Kill(screen);
        // Back to transparent red first, or a repaired screen would keep whatever alpha the killed
        // loop had reached.
        screen->SetMaterialColor(1, engine::Color(1, 0, 0, 0));
        if (broken) {
            engine::Ref<engine::Renderer> ref(screen);
            // The alpha swings between 0 and 0.5, one second each way, until the next check kills
            // the loop.
            engine::Tween::ColorTo(
                screen, [ref] { return ref ? ref->GetMaterialColor(1) : engine::Color(1, 0, 0, 0); },
                [ref](engine::Color c) {
                    if (engine::Renderer* r = ref.Get()) r->SetMaterialColor(1, c);
                },
                engine::Color(1, 0, 0, 0.5f), 1.0f)
                .SetEase(engine::Ease::Linear)
                .SetLoops(-1, engine::LoopType::Yoyo);
        }
    }
    if (engine::Animation* a = anim.Get()) {
        if (broken)
            a->Play();
        else
            a->Stop();
    }
}

// ---- manager

void CockpitManager::Awake() {
    currentCockpit = harvesterCockpit;
    if (VehicleChangerPoint* dock = VehicleChangerPoint::Instance())
        dock->OnVehicleChanged.Subscribe(this, &CockpitManager::VehicleChanged);
    if (auto* point = VehiclePlanterChangerPoint::Instance())
        point->OnVehicleChanged.Subscribe(this, &CockpitManager::VehicleChanged);
}

engine::Vector2 CockpitManager::Direction() {
    CockpitController* c = CurrentCockpit();
    engine::DynamicJoystick* j = c ? c->Joystick() : nullptr;
    return j ? j->Direction() : engine::Vector2(0, 0);
}

void CockpitManager::VehicleChanged(VehiclePawn* pawn, float) {
    CockpitController* cockpit = harvesterCockpit.Get();
    // The lever is levelled before the null check, since a finger may still hold it when the
    // vehicle changes. A pawn of a type not tested below leaves the cockpit as it is.
    if (CockpitController* c = CurrentCockpit()) c->Release();
    if (!pawn || !cockpit) return;
    if (pawn->type == VehicleType::Loader || pawn->type == VehicleType::Planter)
        cockpit->Hide();
    else if (pawn->type == VehicleType::Harvester)
        cockpit->Show([] {});
}

}  // namespace CockpitSystem
