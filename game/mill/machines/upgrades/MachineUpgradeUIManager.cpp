/*
 * Drives the upgrade screen through its viewer and keeps the HUD button in step with upgrades and
 * the tutorial. Panels are added one per line, put in order at the first successful ShowView and
 * shown again at each later one. The button opens the screen, beats its badge on the upgrade
 * manager's signal, and moves under a tutorial parent and back as tutorial steps start and
 * complete. Subscriptions are keyed by the subscriber, so each class can drop its own in
 * OnDestroy.
 */
#include "game/mill/machines/upgrades/MachineUpgradeUIManager.h"

#include <algorithm>
#include <cctype>

#include "engine/core/Pool.h"
#include "engine/tween/Tween.h"
#include "game/foundation/GameConfig.h"
#include "game/foundation/SavedProperty.h"
#include "game/foundation/ui/HUD.h"
#include "game/mill/machines/upgrades/MachineUpgrade.h"
#include "game/progression/tutorial/TutorialManager.h"

TY_REGISTER(MachineUpgradeUIManager);
TY_REGISTER(MachineUpgradeButtonController);

namespace {
// Lets callers pass references that are unset or whose object is gone.
void SetActive(const engine::Ref<engine::GameObject>& ref, bool on) {
    if (engine::GameObject* go = ref.Get()) go->SetActive(on);
}
// Works byte by byte. The cast to unsigned char is needed, as toupper is undefined for negative
// values other than EOF.
std::string Upper(std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}
}  // namespace

// --- MachineUpgradeUIManager

void MachineUpgradeUIManager::Awake() {
    // Without a UIViewer on this same object the screen can't be shown: ShowView returns at once.
    if (auto* v = gameObject()->GetComponent<UIViewer>()) _viewer = v;
    if (TutorialManager* tutorial = TutorialManager::Instance())
        tutorial->OnStepCompleted.Subscribe(this, [this](TutorialManager::TutorialStep& step) {
            if (step.Action == "PerformMachineUpgrade") SetActive(tutorialPanel, false);
        });
}

void MachineUpgradeUIManager::Start() {
    engine::Text* title = _mapNameText.Get();
    if (!title) return;
    auto map = RecordConfig().GetMapStats(CurrentMapIndex());
    title->SetText(map ? Upper(map->Name) : std::string());
}

void MachineUpgradeUIManager::OnDestroy() {
    if (TutorialManager* tutorial = TutorialManager::Instance()) tutorial->OnStepCompleted.UnsubscribeAll(this);
    Singleton<MachineUpgradeUIManager>::OnDestroy();
}

// Shares ownership of the line with the new panel. Returns null for a null line or a failed spawn,
// and then nothing is added to the list. The panel goes to the end of the list; the first ShowView
// does the sorting.
MachineUpgradePanelController* MachineUpgradeUIManager::AddMachineUpgradePanel(std::shared_ptr<MachineUpgradeEvent> line) {
    if (!line) return nullptr;
    engine::Transform* parent = _panelContainer.Get();
    if (!parent) parent = transform();
    engine::GameObject* go = engine::Pool::Spawn(kPanelTemplate, parent->position(), engine::math::Identity(), parent);
    auto* panel = go ? go->GetComponent<MachineUpgradePanelController>() : nullptr;
    if (!panel) {
        engine::Log::Error("MachineUpgradeUIManager: {} has no MachineUpgradePanelController", kPanelTemplate);
        return nullptr;
    }
    panel->SetUpgradeEvent(std::move(line));
    _machineUpgradePanels.emplace_back(panel);
    return panel;
}

bool MachineUpgradeUIManager::IsShown() const {
    const UIViewer* v = _viewer.Get();
    return v && v->IsShow();
}

// Everything after the viewer's answer depends on it: if the viewer declines, no sorting, tutorial
// step or panel animation happens.
void MachineUpgradeUIManager::ShowView() {
    UIViewer* v = _viewer.Get();
    if (!v || !v->ShowView()) return;
    // Sorted once only, so panels keep their places on later openings even if CompareTo would now
    // order them differently.
    if (!_isSorted) {
        _isSorted = true;
        // Twice, as the first pass can leave a child behind the one it was swapped with.
        ReOrderPanels();
        ReOrderPanels();
    }
    TutorialManager* tutorial = TutorialManager::Instance();
    if (tutorial) tutorial->StartEvent("PerformMachineUpgrade");
    // Asked after StartEvent, so the guide shows only if the step is really the current one.
    const bool guided = tutorial && tutorial->CurrentEvent("PerformMachineUpgrade");
    SetActive(tutorialPanel, guided);
    for (auto& ref : _machineUpgradePanels)
        if (MachineUpgradePanelController* p = ref.Get()) {
            p->Show();
            p->SetTutorialPanel(guided);
        }
}

void MachineUpgradeUIManager::HideView() {
    if (UIViewer* v = _viewer.Get()) v->HideView();
    SetActive(tutorialPanel, false);
    for (auto& ref : _machineUpgradePanels)
        if (MachineUpgradePanelController* p = ref.Get()) {
            // Scales the stars back to zero, so the row is empty until it is animated again.
            if (StarContainerController* stars = p->_starContainerController.Get()) stars->Hide();
            p->SetTutorialPanel(false);
        }
}

// Sorts the list with CompareTo, then moves the container's children to match. Without a container
// only the list changes.
void MachineUpgradeUIManager::ReOrderPanels() {
    std::stable_sort(_machineUpgradePanels.begin(), _machineUpgradePanels.end(), [](const auto& a, const auto& b) {
        const MachineUpgradePanelController* pa = a.Get();
        const MachineUpgradePanelController* pb = b.Get();
        // Dead references go to the end, so live panels hold indexes 0 upwards, which serve as
        // sibling indexes below. Two dead ones compare as equal, as the sort needs a strict order.
        if (!pa || !pb) return pa != nullptr && pb == nullptr;
        return pa->CompareTo(*pb) < 0;
    });
    engine::Transform* container = _panelContainer.Get();
    if (!container) return;
    // Moving a child shifts its siblings while the loop runs. To turn A, B, C into C, A, B, one
    // pass moves A to 1 and C to 0, giving C, B, A: B slid to place 0 after the loop had passed
    // it. The next pass moves B to 2 and gives C, A, B.
    for (int i = 0; i < container->childCount(); ++i) {
        engine::Transform* child = container->GetChild(i);
        auto* panel = child ? child->gameObject()->GetComponent<MachineUpgradePanelController>() : nullptr;
        if (!panel) continue;
        for (size_t k = 0; k < _machineUpgradePanels.size(); ++k) {
            const MachineUpgradePanelController* other = _machineUpgradePanels[k].Get();
            if (other && other->UpgradeEvent() == panel->UpgradeEvent()) {
                child->SetSiblingIndex(static_cast<int>(k));
                break;
            }
        }
    }
}

// --- MachineUpgradeButtonController

void MachineUpgradeButtonController::Awake() {
    if (auto* b = gameObject()->GetComponent<engine::Button>()) {
        _button = b;
        b->onClick.Subscribe(this, [this] { HandleButtonClick(); });
    }
    // Must be stored before any SetTutorialPanel(true), which moves the button away from this
    // parent.
    _defaultParent = transform()->parent();
    if (MachineUpgradeManager* manager = MachineUpgradeManager::Instance())
        manager->OnHasUpgrade.Subscribe(this, [this](bool v) { HandleHasUpgrade(v); });
    if (TutorialManager* tutorial = TutorialManager::Instance()) {
        tutorial->OnStepStarted.Subscribe(this, [this](TutorialManager::TutorialStep& step) {
            if (step.Action == "OpenMachineUpgradeUI") SetTutorialPanel(true);
        });
        // Chains the steps: completing "DebarkerPopup" starts "OpenMachineUpgradeUI", whose start
        // brings up the pointer in the handler above, and whose completion takes it down here.
        tutorial->OnStepCompleted.Subscribe(this, [this](TutorialManager::TutorialStep& step) {
            if (step.Action == "DebarkerPopup") {
                if (TutorialManager* t = TutorialManager::Instance()) t->StartEvent("OpenMachineUpgradeUI");
            } else if (step.Action == "OpenMachineUpgradeUI") {
                SetTutorialPanel(false);
            }
        });
    }
    // The button sits inside the HUD: its own HUD, so a second HUD being built elsewhere can't confuse it.
    HUD* hud = gameObject()->GetComponentInParent<HUD>();
    if (!hud) hud = HUD::Instance();
    if (hud) {
        // Kept so that OnDestroy unsubscribes from this same HUD, whichever way it was found.
        hud_ = hud;
        hud->OnStarted.Subscribe(this, [this] { HandleStarted(); });
    }
}

void MachineUpgradeButtonController::OnDestroy() {
    if (engine::Button* b = _button.Get()) b->onClick.UnsubscribeAll(this);
    if (MachineUpgradeManager* manager = MachineUpgradeManager::Instance()) manager->OnHasUpgrade.UnsubscribeAll(this);
    if (TutorialManager* tutorial = TutorialManager::Instance()) {
        tutorial->OnStepStarted.UnsubscribeAll(this);
        tutorial->OnStepCompleted.UnsubscribeAll(this);
    }
    if (HUD* hud = hud_.Get()) hud->OnStarted.UnsubscribeAll(this);
}

void MachineUpgradeButtonController::HandleButtonClick() {
    if (MachineUpgradeUIManager* screen = MachineUpgradeUIManager::Instance()) screen->ShowView();
    TutorialManager* tutorial = TutorialManager::Instance();
    if (tutorial && !tutorial->EventIsCompleted("OpenMachineUpgradeUI")) tutorial->CompleteEvent("OpenMachineUpgradeUI");
    // Also needed when the step was completed earlier: HandleStarted can show the pointer then,
    // and this click completes no step that would hide it.
    SetTutorialPanel(false);
}

void MachineUpgradeButtonController::HandleHasUpgrade(bool hasUpgrade) {
    engine::Transform* badge = _notificationTransform.Get();
    if (badge) badge->gameObject()->SetActive(hasUpgrade);
    // Cancelled first in both cases, so repeated signals don't stack several beats.
    CancelInvoke("HeartBeat");
    if (hasUpgrade) {
        InvokeRepeating("HeartBeat", _notificationFirstAnimationDelay, _notificationRepeatingAnimationDelay);
    } else if (badge) {
        engine::Tween::Kill(badge);
        // A beat killed halfway could leave the badge at up to 1.2 times its size.
        badge->SetLocalScale(engine::math::One());
    }
}

// Two quick pulses with a pause, 0.6 s in all. That fits within the default repeat of 1.5 s;
// nothing is killed here, so a repeat delay under 0.6 s would overlap the beats.
void MachineUpgradeButtonController::HeartBeat() {
    engine::Transform* badge = _notificationTransform.Get();
    if (!badge) return;
    engine::Tween::Sequence()
        .Append(engine::Tween::Scale(badge, 1.2f, 0.1f))
        .Append(engine::Tween::Scale(badge, 1.0f, 0.1f))
        .AppendInterval(0.2f)
        .Append(engine::Tween::Scale(badge, 1.2f, 0.1f))
        .Append(engine::Tween::Scale(badge, 1.0f, 0.1f))
        .SetTarget(badge);
}

// Catches up with steps completed before this button subscribed, as it gets no event for those.
void MachineUpgradeButtonController::HandleStarted() {
    TutorialManager* tutorial = TutorialManager::Instance();
    if (!tutorial) return;
    if (tutorial->EventIsCompleted("DebarkerPopup") && !tutorial->CurrentEvent("OpenMachineUpgradeUI"))
        tutorial->StartEvent("OpenMachineUpgradeUI");
    // The screen has been opened but no upgrade made yet, so the player is pointed to the button
    // again.
    if (tutorial->EventIsCompleted("OpenMachineUpgradeUI") && !tutorial->EventIsCompleted("PerformMachineUpgrade"))
        SetTutorialPanel(true);
}

void MachineUpgradeButtonController::SetTutorialPanel(bool value) {
    SetActive(tutorialPanel, value);
    SetActive(hand, value);
    // With no target set the button stays where it is, and it is not parented again when already
    // there.
    engine::Transform* target = value ? tutorialParent.Get() : _defaultParent.Get();
    if (target && transform()->parent() != target) transform()->SetParent(target, false);
}
