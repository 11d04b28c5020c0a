/*
 * Connects a machine in the world to its upgrade group: it turns the group's upgrades into
 * production speed and its level-ups into a change of looks. Start waits for the manager if
 * needed, and Bind then attaches the group, initialises it and unlocks its lines. After that the
 * group's three events drive everything: init sets look and speed, an upgrade recomputes the
 * speed, and a level-up plays a timed show with camera, squash and new part.
 */
#include "game/mill/machines/upgrades/MachineUpgradeReceiver.h"

#include "engine/tween/Tween.h"
#include "game/foundation/AudioManager.h"
#include "game/foundation/CameraController.h"
#include "game/foundation/Vibration.h"
#include "game/mill/machines/Machine.h"

TY_REGISTER(MachineUpgradeReceiver);

void MachineUpgradeReceiver::Start() {
    MachineUpgradeManager* manager = MachineUpgradeManager::Instance();
    if (!manager) {
        engine::Log::Warning("MachineUpgradeReceiver on '{}': no MachineUpgradeManager in the scene",
                             gameObject()->name());
        return;
    }
    // The manager may start before or after this component, so both orders are handled: bind now,
    // or wait for its event.
    if (manager->IsInitialized()) {
        Bind();
        return;
    }
    manager->OnManagerInitialized.Subscribe(this, [this] {
        // Dropped before binding, so the event can't bind this receiver a second time.
        if (auto* m = MachineUpgradeManager::Instance()) m->OnManagerInitialized.UnsubscribeAll(this);
        Bind();
    });
}

void MachineUpgradeReceiver::OnDestroy() {
    if (MachineUpgrade* group = _machineUpgrade.Get()) {
        group->OnUpgraded.UnsubscribeAll(this);
        group->OnLevelUp.UnsubscribeAll(this);
        group->OnInitUpgrade.UnsubscribeAll(this);
    }
}

void MachineUpgradeReceiver::Bind() {
    MachineUpgradeManager* manager = MachineUpgradeManager::Instance();
    MachineUpgrade* group = manager ? manager->GetMachineUpgrade(type) : nullptr;
    if (!group) {
        // The machine keeps the speed its own content gives it.
        engine::Log::Warning("MachineUpgradeReceiver on '{}': no upgrade group for {}", gameObject()->name(),
                             engine::EnumName(type));
        return;
    }
    // Subscribing comes before InitUpgrades, so an OnInitUpgrade raised during that call already
    // reaches HandleInit.
    SetMachineUpgrade(group);
    group->InitUpgrades();
    group->SetMachineEventUnlockState(true);
}

// Detaches from the old group first, so a machine never listens to two groups. Passing null just
// detaches.
void MachineUpgradeReceiver::SetMachineUpgrade(MachineUpgrade* group) {
    if (MachineUpgrade* old = _machineUpgrade.Get()) {
        old->OnUpgraded.UnsubscribeAll(this);
        old->OnLevelUp.UnsubscribeAll(this);
        old->OnInitUpgrade.UnsubscribeAll(this);
    }
    _machineUpgrade = group;
    if (!group) return;
    group->OnUpgraded.Subscribe(this, [this](MachineUpgradeEvent* l) { HandleUpgraded(l); });
    group->OnLevelUp.Subscribe(this, [this](MachineUpgradeEvent* l) { HandleLevelUp(l); });
    group->OnInitUpgrade.Subscribe(this, [this](MachineUpgradeEvent* l) { HandleInit(l); });
}

// Before the first look entry applies, look is null: the part and bar colour stay as they are, but
// the speed is still set.
void MachineUpgradeReceiver::HandleInit(MachineUpgradeEvent* line) {
    if (!line) return;
    const auto* look = line->GetLastVisualVisualUpgrade();
    if (look) ShowPart(look->Index);
    RecomputeSpeed();
    if (look)
        if (engine::Image* bar = _productionBarImage.Get()) bar->color = look->FillColor;
}

void MachineUpgradeReceiver::HandleUpgraded(MachineUpgradeEvent*) {
    if (Vibration* v = Vibration::Instance()) v->Haptic(engine::HapticPreset::LightImpact, this);
    RecomputeSpeed();
}

// Rebuilds the speed from scratch, so repeated calls don't add an upgrade twice. The base comes
// from the group's last line alone, and every line adds its step times its total upgrades. With a
// last BaseValue of 2, 5 steps of 0.1 and 2 steps of 0.5, the result is 2 + 0.5 + 1 = 3.5.
void MachineUpgradeReceiver::RecomputeSpeed() {
    MachineUpgrade* group = _machineUpgrade.Get();
    if (!group || group->Events.empty()) return;
    const auto* last = group->Events.back()->Stat();
    float speed = last ? last->BaseValue : 0;
    for (const auto& line : group->Events)
        if (const auto* row = line->Stat()) speed += row->AmountOfIncrease * static_cast<float>(line->TotalUpgradeCount());
    SetSpeed(speed);
}

void MachineUpgradeReceiver::SetSpeed(float speed) {
    productionSpeed_ = speed;
    if (auto* machine = GetComponent<MachineSystem::Machine>()) machine->SetProductionSpeed(speed);
}

// Plays the show only for levels that have a look entry. The camera moves at once, the squash
// starts after kShowDelay, and the camera returns after kShowDelay + kShowLength. Speed is not
// touched here.
void MachineUpgradeReceiver::HandleLevelUp(MachineUpgradeEvent* line) {
    if (!line || !line->IsVisualUpgradeTime()) return;
    // Held weakly across the show's delay.
    std::weak_ptr<MachineUpgradeEvent> weak;
    // The event hands over a raw pointer, so the owning entry is looked up in the group to get a
    // weak one. If it isn't found, the show still plays but no look is applied.
    if (MachineUpgrade* group = _machineUpgrade.Get())
        for (const auto& l : group->Events)
            if (l.get() == line) weak = l;
    CameraController* cameras = CameraController::Instance();
    if (cameras) cameras->ShowCamera("MachineCamera", transform());
    Invoke(
        "LevelUpShow",
        [this, weak] {
            engine::Transform* body = visual.Get();
            // Runs at the low point of the squash, so the part is swapped while the body is at
            // half height and about to spring back. Without a body it runs directly.
            auto finish = [this, weak] {
                if (AudioManager* audio = AudioManager::Instance())
                    if (AudioItem* item = audio->GetItem("MachineUpgrade-LevelUp")) item->Play();
                if (engine::Transform* b = visual.Get())
                    engine::Tween::ScaleY(b, 1.0f, 0.2f).SetEase(engine::Ease::OutBack).SetTarget(b);
                if (engine::ParticleSystem* fx = upgradeEffect.Get()) fx->Play();
                if (Vibration* v = Vibration::Instance()) v->Haptic(engine::HapticPreset::LightImpact, this);
                if (auto l = weak.lock())
                    if (const auto* look = l->GetLastVisualUpgrade()) ApplyLook(*look);
            };
            if (!body) {
                finish();
                return;
            }
            engine::Tween::ScaleY(body, 0.5f, 0.2f).SetTarget(body).OnComplete(finish);
        },
        kShowDelay);
    Invoke(
        "LevelUpShowEnd",
        [] {
            if (CameraController* c = CameraController::Instance()) c->ShowCamera("FollowCamera", nullptr);
        },
        kShowDelay + kShowLength);
}

void MachineUpgradeReceiver::ApplyLook(const VehicleEngine::MachineVisualUpgradeData& look) {
    ShowPart(look.Index);
    if (engine::Image* bar = _productionBarImage.Get()) bar->color = look.FillColor;
}

void MachineUpgradeReceiver::ShowPart(int index) {
    // Checked before anything is hidden, so a bad index leaves the current part showing. With
    // three parts, 0 to 2 pass if their refs are set.
    if (index < 0 || index >= static_cast<int>(parts.size()) || !parts[static_cast<size_t>(index)]) {
        engine::Log::Warning("MachineUpgradeReceiver on '{}': no visual part {} (it has {})", gameObject()->name(),
                             index, parts.size());
        return;
    }
    for (auto& p : parts)
        if (engine::GameObject* go = p.Get()) go->SetActive(false);
    engine::GameObject* shown = parts[static_cast<size_t>(index)].Get();
    shown->SetActive(true);
    engine::Transform* t = shown->transform();
    // Stops an earlier grow tween before the width is reset to 0, so that two tweens don't pull on
    // the same scale.
    engine::Tween::Kill(t);
    t->SetLocalScale(engine::Vector3(0, 1, 1));
    engine::Tween::ScaleX(t, 1.0f, 0.15f).SetTarget(t);
}

// Index of the first part whose own active flag is set, or -1 if there is none; inactive parents
// are not considered.
int MachineUpgradeReceiver::ShownPart() const {
    for (size_t i = 0; i < parts.size(); ++i)
        if (const engine::GameObject* go = parts[i].Get(); go && go->activeSelf()) return static_cast<int>(i);
    return -1;
}
