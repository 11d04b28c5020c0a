/*
 * Declares the scene component that keeps the task list's open state and its rows. Scene
 * references and the argument-free commands are exposed by name through Describe, while the state
 * flags, the canvas and the row lists stay outside it and have to be filled by code at run time.
 * The private helpers take a template path or a flag, so the two template constants and the
 * notification state have one entry point each.
 */
#pragma once
// The daily list: a tab on the right edge that slides the day's tasks in, fills their rows and
// pops open by itself to mark newly completed tasks as claimed. Rebuilt at every day change.
#include <vector>

#include "engine/anim/Animation.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "game/progression/tasks/ui/TaskPanel.h"

namespace VehicleEngine {
// A forward declaration is enough here because the pawn is only passed by pointer; code that reads
// the pawn needs its full header.
class VehiclePawn;
}

namespace TaskSystem::UI {

class TaskUI : public engine::Component {
public:
    static constexpr const char* kPanelTemplate = "Prefabs/UI/TaskPanel";
    static constexpr const char* kOptionalTemplate = "Prefabs/UI/TaskOptional";
    // The two tab positions lie 385 units apart on x (400 - 15), which is the whole travel of the
    // slide.
    static constexpr float kShownTabX = 15;
    static constexpr float kHiddenTabX = 400;
    static constexpr float kClaimDelay = 0.5f;
    static constexpr float kHideAfterClaim = 1.0f;

    engine::Ref<engine::Transform> taskButton;
    engine::Ref<engine::Transform> taskView;
    engine::Ref<engine::Transform> glimmer;
    engine::Ref<engine::Text> dayText;
    engine::Ref<engine::Transform> content;
    engine::Ref<engine::Transform> notification;
    engine::Ref<engine::Transform> trigger;
    engine::Ref<engine::Animation> buttonAnim;
    engine::Ref<engine::Canvas> canvas;
    bool isShow = false;
    bool isInit = false;
    bool isNotification = false;
    // Row objects and their TaskPanel components sit in separate lists, so code that removes rows
    // must look at both.
    std::vector<engine::Ref<engine::GameObject>> elements;
    std::vector<engine::Ref<TaskPanel>> panels;

    // The quoted names are what gets registered: renaming a member in C++ alone leaves the old
    // name in place for whatever looks it up.
    static void Describe(engine::TypeBuilder<TaskUI>& t) {
        t.Field("taskButton", &TaskUI::taskButton);
        t.Field("taskView", &TaskUI::taskView);
        t.Field("glimmer", &TaskUI::glimmer);
        t.Field("dayText", &TaskUI::dayText);
        t.Field("content", &TaskUI::content);
        t.Field("notification", &TaskUI::notification);
        t.Field("trigger", &TaskUI::trigger);
        t.Field("buttonAnim", &TaskUI::buttonAnim);
        t.Method("Init", &TaskUI::Init);
        t.Method("Clear", &TaskUI::Clear);
        t.Method("CheckTasks", &TaskUI::CheckTasks);
        t.Method("Show", &TaskUI::Show);
        t.Method("Hide", &TaskUI::Hide);
        t.Method("Toggle", &TaskUI::Toggle);
        t.Method("Claim", &TaskUI::Claim);
        t.Method("ResetPanels", &TaskUI::ResetPanels);
        t.Method("ShowPanels", &TaskUI::ShowPanels);
        t.Method("HideView", &TaskUI::HideView);
        t.Method("ShowView", &TaskUI::ShowView);
        t.Method("RefreshPanels", &TaskUI::RefreshPanels);
    }

    void Awake() override;
    void Start() override;

    void Init();
    void Clear();
    void CheckTasks();
    void Show();
    void Hide();
    void Toggle();
    void Claim();
    void ResetPanels();
    void ShowPanels();
    void RefreshPanels();
    void VehicleChangeEvent(VehicleEngine::VehiclePawn* pawn, float delay);
    void HideView();
    void ShowView();
    // Accepts the garage flag and ignores it, so this handler leaves the list as it is.
    void GarageOpened(bool) {}

    // Some row of today's list is complete and not yet claimed.
    bool HasClaimableTask() const;

private:
    engine::GameObject* AddRow(const char* templatePath);
    void SetNotification(bool on);
};

}  // namespace TaskSystem::UI
