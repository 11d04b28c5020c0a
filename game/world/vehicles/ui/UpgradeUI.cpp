/*
 * Runs the vehicle upgrade screen: shows and hides it, fills it with pooled panels and passes
 * clicks on as events. Open only brings the view up and ignores its arguments, so SetContent has
 * to be called as well to fill it. SetContent starts a routine that adds the panels one by one,
 * and NotifyEvent later refreshes them in place by index. A click on a panel comes back through
 * UpgradeEvent. Level task changes take a separate path and only switch the two notification
 * marks.
 */
#include "game/world/vehicles/ui/UpgradeUI.h"

#include "engine/core/Pool.h"
#include "game/foundation/ui/HUD.h"
#include "game/progression/days/DayManager.h"
#include "game/progression/tasks/LevelTaskManager.h"
#include "game/progression/tasks/ui/TaskUI.h"
#include "game/progression/tutorial/TutorialManager.h"
#include "game/world/vehicles/PlayerController.h"

TY_REGISTER(UpgradeUI);

using VehicleEngine::UpgradeType;

namespace {
void SetActive(const engine::Ref<engine::GameObject>& ref, bool on) {
    if (engine::GameObject* go = ref.Get()) go->SetActive(on);
}
// Looked up on each call, with no pointer kept. The result is null when no engine is current or no
// list is found, so callers test it.
TaskSystem::UI::TaskUI* TaskList() {
    auto* e = engine::Engine::TryCurrent();
    return e ? e->FindObjectOfType<TaskSystem::UI::TaskUI>(true) : nullptr;
}
}  // namespace

void UpgradeUI::Awake() {
    // A viewer on the same object replaces the reference; without one, whatever was set before
    // stays.
    if (auto* v = gameObject()->GetComponent<UIViewer>()) viewer = v;
    panels.clear();
    if (auto* tasks = TaskSystem::LevelTaskManager::Instance())
        tasks->OnLevelTaskChanged.Subscribe(this, [this](TaskSystem::LevelTaskStatEvent*) { HandleLevelTaskChanged(); });
    // The subscription reports later changes only, so the marks are set once here for the task
    // that is already current.
    HandleLevelTaskChanged();
}

void UpgradeUI::OnDestroy() {
    // The handler captures this, so it has to be removed before the component is gone.
    if (auto* tasks = TaskSystem::LevelTaskManager::Instance()) tasks->OnLevelTaskChanged.UnsubscribeAll(this);
}

void UpgradeUI::HandleLevelTaskChanged() {
    // With no current task the optional is empty and both marks go off. A task has one type, so at
    // most one mark is on.
    const auto task = UpgradePanel::CurrentTaskType();
    SetActive(_loaderNotification, task && *task == TaskType::UPGRADE_LOADER_CAPACITY);
    SetActive(_harvesterNotification, task && *task == TaskType::UPGRADE_BLADE_POWER);
}

bool UpgradeUI::IsShown() const {
    const UIViewer* v = viewer.Get();
    return v && v->IsShow();
}

void UpgradeUI::Open(VehicleEngine::VehicleUpgrade*, const Lines&) {
    UIViewer* v = viewer.Get();
    // If the view does not come up, nothing else may change: the HUD would be hidden and the
    // player stopped with no screen in front of them.
    if (!v || !v->ShowView()) return;
    if (auto* days = DaySystem::DayManager::Instance()) days->HideView();
    if (auto* list = TaskList()) list->HideView();
    if (HUD* hud = HUD::Instance()) hud->HideViews();
    if (TutorialManager* tutorial = TutorialManager::Instance())
        if (auto* step = tutorial->CurrentEvent("OpenUpgradeUI"))
            if (engine::GameObject* arrow = step->arrow.Get()) arrow->SetActive(false);
    if (HUD* hud = HUD::Instance()) hud->HideDescription();
    if (PlayerController* player = PlayerController::Instance()) player->Stop(true);
}

// Brings back what Open hid and releases the player, even when there is no viewer. The HUD
// description and the tutorial arrow are not brought back here.
void UpgradeUI::Close() {
    if (auto* days = DaySystem::DayManager::Instance()) days->ShowView();
    if (auto* list = TaskList()) list->ShowView();
    if (HUD* hud = HUD::Instance()) hud->ShowViews();
    if (PlayerController* player = PlayerController::Instance()) player->Stop(false);
    if (UIViewer* v = viewer.Get()) v->HideView();
}

engine::Button* UpgradeUI::TabButton(int index) const {
    switch (index) {
        case HarvesterTab:
            return harvesterButton.Get();
        case LoaderTab:
            return loaderButton.Get();
        case ForkliftTab:
            return forkliftButton.Get();
        case AutoHarvesterTab:
            return autoHarvesterButton.Get();
        default:
            return nullptr;
    }
}

void UpgradeUI::SetTabOffered(int index, bool offered) {
    // Indexes outside the four tabs are ignored. The flag is stored even when the tab has no
    // button, so TabOffered does not depend on the button.
    if (index < 0 || index >= static_cast<int>(offered_.size())) return;
    offered_[static_cast<size_t>(index)] = offered;
    if (engine::Button* b = TabButton(index)) b->gameObject()->SetActive(offered);
}

bool UpgradeUI::TabOffered(int index) const {
    return index >= 0 && index < static_cast<int>(offered_.size()) && offered_[static_cast<size_t>(index)];
}

void UpgradeUI::SetContent(VehicleEngine::VehicleUpgrade* vehicle, const Lines& lines) {
    // With no vehicle the screen falls back to Loader for both the title and the selected tab.
    const VehicleType type = vehicle ? vehicle->Type() : VehicleType::Loader;
    const std::array<std::pair<int, VehicleType>, 4> tabs = {{{HarvesterTab, VehicleType::Harvester},
                                                               {LoaderTab, VehicleType::Loader},
                                                               {ForkliftTab, VehicleType::Forklift},
                                                               {AutoHarvesterTab, VehicleType::AutoHarvester}}};
    // The shown vehicle's own tab cannot be clicked. For a Forklift, tab 2 is turned off and tabs
    // 0, 1 and 3 are turned on.
    for (auto [index, tabType] : tabs)
        if (engine::Button* b = TabButton(index)) b->interactable = tabType != type;
    if (engine::Text* t = contentTitle.Get()) t->SetText(std::string(engine::EnumName(type)));
    // A quick tab switch must not let the previous vehicle's routine add its panels too.
    StopRoutine(building_);
    building_ = StartRoutine(BuildPanels(lines));
}

// Takes the lines by value because the routine goes on after SetContent returns; a reference could
// outlive the caller's vector.
engine::Routine UpgradeUI::BuildPanels(Lines lines) {
    for (auto& ref : panels)
        if (UpgradePanel* p = ref.Get()) engine::Pool::Despawn(p->gameObject());
    panels.clear();
    engine::Transform* parent = content.Get();
    if (parent) parent->gameObject()->SetActive(true);
    if (!parent) parent = transform();
    for (size_t i = 0; i < lines.size() && panels.size() < lines.size(); ++i) {
        const auto& line = lines[i];
        if (!line || !line->stats) continue;
        const char* templ = line->stats->Type == UpgradeType::BladeRepair ? kRepairPanel : kUpgradePanel;
        engine::GameObject* go = engine::Pool::Spawn(templ, parent->position(), engine::math::Identity(), parent);
        // A panel the pool hands back keeps its old place under the list: the list shows the lines' order.
        if (go) go->transform()->SetAsLastSibling();
        auto* panel = go ? go->GetComponent<UpgradePanel>() : nullptr;
        if (!panel) {
            engine::Log::Error("UpgradeUI: {} has no UpgradePanel", templ);
            continue;
        }
        panel->Init(line);
        panel->OnClicked.Subscribe(this, [this](Line* l, bool free) { UpgradeEvent(l, free); });
        panels.emplace_back(panel);
        // Waits after each panel, so three lines appear at about 0, 0.1 and 0.2 seconds. A line
        // that was skipped costs no wait, since continue jumps past this.
        co_await engine::WaitForSeconds(kPanelInterval);
    }
}

void UpgradeUI::NotifyEvent(const Lines& lines) {
    // Panel i takes lines[i], so that must be the line the panel was built from. The shorter list
    // sets the end, so a call during building touches just the panels already made.
    for (size_t i = 0; i < panels.size() && i < lines.size(); ++i)
        if (UpgradePanel* p = panels[i].Get()) p->SetContent(lines[i]);
}

void UpgradeUI::ShowTutorialPanel() { SetActive(tutorialPanel, true); }

void UpgradeUI::HideTutorialPanel() { SetActive(tutorialPanel, false); }

void UpgradeUI::SelectVehicle(int index) { OnVehicleSelected.Raise(index); }

void UpgradeUI::OnClose() { OnClosed.Raise(); }

void UpgradeUI::UpgradeEvent(Line* line, bool isFree) {
    // Raised before the hints are hidden, with the panel's free flag passed on unchanged.
    OnUpgraded.Raise(line, isFree);
    HideTutorialPanel();
    for (auto& ref : panels)
        if (UpgradePanel* p = ref.Get()) p->HideTutorialPanel();
}
