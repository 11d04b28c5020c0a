/*
 * Runs the village's UI: the upgrade panel for one building, the HUD button that leads to the
 * village, and the village screen's own controls. Show stores a building and UpdateUI repaints the
 * panel from its level and stats row; a click on upgrade changes the building and repaints by the
 * same path. Closing takes time, so the current building is dropped only once the viewer has
 * finished hiding. Tutorial steps reach the panel through one handler, which closes the panel and
 * starts the next step a second after the upgrade step completes. The HUD button follows the
 * current level task instead and is highlighted while that task is a house upgrade.
 */
#include "game/progression/village/VillageUI.h"

#include <cmath>
#include <fmt/format.h>

#include "engine/tween/Tween.h"
#include "game/foundation/Vibration.h"
#include "game/foundation/ui/GameplayLinks.h"
#include "game/progression/tasks/LevelTaskManager.h"
#include "game/progression/village/VillageHelpers.h"
#include "game/progression/village/VillageManager.h"
#include "game/progression/village/VillageViewManager.h"

TY_REGISTER(VillageBuildingBoxUI);
TY_REGISTER(VillageBuildingBoxController);
TY_REGISTER(VillageBuildingUI);
TY_REGISTER(VillageButtonUI);
TY_REGISTER(VillageUI);

using BuildingSystem::detail::SetActive;
using BuildingSystem::detail::SetText;
using engine::Tween;

namespace {
// kUpgradeStep is compared with step.Action and kReturnStep is passed to StartEvent. If
// kUpgradeStep stops matching the tutorial's action name, TutorialHandler returns early without
// any message.
constexpr const char* kUpgradeStep = "UpgradeVillageBuilding";
constexpr const char* kReturnStep = "ReturnToFactory";

void LightHaptic(const engine::Component* caller) {
    if (Vibration* v = Vibration::Instance()) v->Haptic(engine::HapticPreset::LightImpact, caller);
}
// Shared by the HUD button and the village screen's button, so both behave alike. The haptic plays
// even when there is no VillageViewManager to move the view.
void ToggleView(engine::Component* caller) {
    LightHaptic(caller);
    if (VillageViewManager* view = VillageViewManager::Instance()) view->TranslateView(false);
}
// Drops the fraction instead of rounding, so a rent of 312.5 is shown as 312.
int Trunc(float v) { return static_cast<int>(std::trunc(v)); }
}  // namespace

// ---------------------------------------------------------------- level box

void VillageBuildingBoxUI::Awake() {
    // Resets the box to its neutral look. Anything written to it before Awake runs is lost.
    SetIsGreen(false);
    SetIncomeText("");
}

void VillageBuildingBoxUI::SetIncomeText(const std::string& text) { SetText(incomeText, text); }
void VillageBuildingBoxUI::SetIsGreen(bool isGreen) { SetActive(greenBox, isGreen); }
// No separate flag is kept: the answer is read back from the object that SetIsGreen switches, and
// a missing greenBox counts as not green.
bool VillageBuildingBoxUI::IsGreen() const {
    const engine::GameObject* g = greenBox.Get();
    return g && g->activeSelf();
}

// ---------------------------------------------------------------- upgrade panel

void VillageBuildingUI::Describe(engine::TypeBuilder<VillageBuildingUI>& t) {
    // viewer and currentBuilding are not described because they are set at run time, by Awake and
    // Show.
    t.Field("houseNameText", &VillageBuildingUI::houseNameText)
        .Field("levelText", &VillageBuildingUI::levelText)
        .Field("upgradePriceText", &VillageBuildingUI::upgradePriceText)
        .Field("incomeText", &VillageBuildingUI::incomeText)
        .Field("premiumImage", &VillageBuildingUI::premiumImage)
        .Field("upgradeMaxed", &VillageBuildingUI::upgradeMaxed)
        .Field("upgradeButton", &VillageBuildingUI::upgradeButton)
        .Field("houseRender", &VillageBuildingUI::houseRender)
        .Field("tutorialPanel", &VillageBuildingUI::tutorialPanel)
        .Field("tutorialHand", &VillageBuildingUI::tutorialHand)
        .Field("boxesParent", &VillageBuildingUI::boxesParent)
        .Field("boxes", &VillageBuildingUI::boxes);
    // These two methods are exposed by their string names, so a rename in C++ should leave the
    // strings as they are or update whatever refers to them.
    t.Method("OnClickLevelUp", &VillageBuildingUI::OnClickLevelUp);
    t.Method("Hide", &VillageBuildingUI::Hide);
}

void VillageBuildingUI::Awake() {
    viewer = GetComponent<UIViewer>();
    // Too few boxes is reported but does not stop the panel: UpdateUI loops over the boxes that
    // exist and SetBox ignores bad indexes. The closing price is written only to index kBoxCount -
    // 1, so a short list never shows it.
    if (static_cast<int>(boxes.size()) < kBoxCount)
        engine::Log::Error("VillageBuildingUI '{}': {} level boxes, {} needed", gameObject()->name(), boxes.size(),
                           kBoxCount);
    // Lets gameplay code close the panel through the link without holding a reference to it.
    GameplayLinks::Get().VillageBuildingPanelHide.Bind(this, [this] { Hide(); });
}

void VillageBuildingUI::Start() {
    // Started and completed steps go to the same handler, which tells them apart by
    // step.Completed(). If no TutorialManager exists when Start runs, the panel does not subscribe
    // later.
    if (TutorialManager* tutorial = TutorialManager::Instance()) {
        tutorial->OnStepStarted.Subscribe(this, &VillageBuildingUI::TutorialHandler);
        tutorial->OnStepCompleted.Subscribe(this, &VillageBuildingUI::TutorialHandler);
    }
}

VillageBuilding* VillageBuildingUI::CurrentBuilding() const { return currentBuilding.Get(); }

bool VillageBuildingUI::IsShown() const {
    const UIViewer* v = viewer.Get();
    return v && v->IsShow();
}

void VillageBuildingUI::Show(VillageBuilding* house) {
    // A repeated request for the building already on show is ignored, while a different building
    // replaces the content of the open panel.
    if (!house || (house == currentBuilding.Get() && IsShown())) return;
    currentBuilding = house;
    // Painted before the viewer opens, so the panel does not appear with the previous building's
    // data.
    UpdateUI();
    if (UIViewer* v = viewer.Get()) v->ShowView();
}

// A null text means "leave the text alone", which differs from passing an empty string. Bad
// indexes and unset boxes are skipped.
void VillageBuildingUI::SetBox(int index, const std::string* text, bool green) {
    if (index < 0 || index >= static_cast<int>(boxes.size())) return;
    VillageBuildingBoxUI* box = boxes[static_cast<size_t>(index)].Get();
    if (!box) return;
    if (text) box->SetIncomeText(*text);
    box->SetIsGreen(green);
}

void VillageBuildingUI::UpdateUI() {
    VillageBuilding* house = currentBuilding.Get();
    // Without a building or its stats row the panel keeps what it showed before.
    if (!house || !house->stats) return;
    const BuildingStats& row = *house->stats;
    SetText(houseNameText, row.Name);
    SetText(upgradePriceText, std::to_string(house->UpgradePrice()));
    SetText(incomeText, fmt::format("${}", house->IncomeAmount()));
    const int level = house->UpgradeLevel();
    const float rent = static_cast<float>(row.RentPrice);
    // Rent plus a quarter, cut to a whole number: a RentPrice of 250 gives 312.5 and so "$312". It
    // closes the first tier and opens the second, which is why both branches below use it.
    const std::string quarter = "$" + std::to_string(Trunc(rent * 0.25f + rent));
    if (level < VillageBuilding::kMaxUpgradeLevel) {
        // Levels 0 to 4 form the first tier, and the second starts at 5. With a RentPrice of 200
        // the end boxes read $200 and $250 in the first tier, then $250 and $300 in the second.
        const bool second = level >= 5;
        SetText(levelText, second ? "LEVEL : 2" : "LEVEL : 1");
        const std::string first = second ? quarter : "$" + std::to_string(row.RentPrice);
        const std::string last = second ? "$" + std::to_string(Trunc(rent * 0.5f + rent)) : quarter;
        // Progress restarts with each tier. Level 4 turns boxes 0 to 4 green, level 5 gives 0 and
        // leaves only the first box green, and level 7 gives 2 and lights boxes 0 to 2.
        const int reached = second ? level - 5 : level;
        for (int i = 0; i < static_cast<int>(boxes.size()); ++i)
            SetBox(i, i == 0 ? &first : (i == kBoxCount - 1 ? &last : nullptr), i <= reached);
        ShowHideObject(premiumImage.Get(), false, 0.1f);
        // Undoes the zero scale set for a maxed building, since the same panel is reused for every
        // building.
        if (engine::Transform* b = boxesParent.Get()) b->SetLocalScale(engine::Vector3(1));
        ShowHideObject(upgradeMaxed.Get(), false, 0.05f);
        ShowHideObject(upgradeButton.Get(), true, 0.25f);
        if (engine::Image* img = houseRender.Get()) img->sprite = engine::AssetPath{row.Render};
    } else {
        SetText(levelText, "LEVEL : 3");
        ShowHideObject(premiumImage.Get(), true, 0.15f);
        // The boxes are hidden by scale alone and are not repainted at the top level; the other
        // branch brings them back.
        if (engine::Transform* b = boxesParent.Get()) b->SetLocalScale(engine::Vector3(0));
        ShowHideObject(upgradeMaxed.Get(), true, 0.05f);
        ShowHideObject(upgradeButton.Get(), false, 0.1f);
        // The coloured picture is optional, so a row without one falls back to its normal render.
        if (engine::Image* img = houseRender.Get())
            img->sprite = engine::AssetPath{row.ColoredRender.empty() ? row.Render : row.ColoredRender};
    }
}

void VillageBuildingUI::ShowHideObject(engine::GameObject* go, bool isActive, float duration) {
    // An object already in the wanted state is left alone, so repainting the panel does not replay
    // the pop-in of something already visible.
    if (!go || go->activeSelf() == isActive) return;
    engine::Transform* t = go->transform();
    // Stops an earlier scale tween on this transform, so that two of them don't pull at the same
    // scale.
    Tween::Kill(t);
    if (isActive) {
        // Scaled to zero before activation, otherwise it could flash at full size before growing.
        t->SetLocalScale(engine::Vector3(0));
        go->SetActive(true);
        Tween::Scale(t, 1.0f, duration);
    } else {
        t->SetLocalScale(engine::Vector3(1));
        // The object may be destroyed before the tween ends, so the callback holds a reference and
        // checks it. Deactivation waits for the end because an inactive object would not be seen
        // shrinking.
        engine::Ref<engine::GameObject> ref(go);
        Tween::Scale(t, 0.0f, duration).OnComplete([ref] {
            if (engine::GameObject* g = ref.Get()) g->SetActive(false);
        });
    }
}

void VillageBuildingUI::Hide() {
    UIViewer* v = viewer.Get();
    // Nothing to animate, so the building is forgotten at once.
    if (!v || !v->IsShow()) {
        currentBuilding.Reset();
        return;
    }
    engine::Ref<VillageBuildingUI> self(this);
    v->HideView([self] {
        // Show may have opened the panel again, perhaps for another building, before this callback
        // runs. The IsShown check keeps that newer building from being cleared.
        if (VillageBuildingUI* p = self.Get(); p && !p->IsShown()) p->currentBuilding.Reset();
    });
}

void VillageBuildingUI::OnFingerOldHandler() {
    if (IsShown()) Hide();
}

void VillageBuildingUI::OnClickLevelUp() {
    VillageBuilding* house = currentBuilding.Get();
    if (!house) return;
    // The result of the upgrade is not inspected; UpdateUI reads the level afresh, so the panel
    // shows whatever the building now holds. Going from level 4 to 5, for example, switches the
    // label to "LEVEL : 2" and leaves one green box.
    house->UpgradeBuilding();
    UpdateUI();
}

void VillageBuildingUI::TutorialHandler(TutorialManager::TutorialStep& step) {
    if (step.Action != kUpgradeStep) return;
    // An unfinished step means it has just started, so the hand and the panel come up and stay
    // until the completed event.
    if (!step.Completed()) {
        SetActive(tutorialHand, true);
        SetActive(tutorialPanel, true);
        return;
    }
    // The hand goes at once, while the tutorial panel stays for one more second so the player can
    // see the result of the upgrade.
    SetActive(tutorialHand, false);
    if (::Timer* timer = BuildingSystem::detail::SharedTimer())
        timer->Add(this, [this] {
            // The upgrade panel is told to close before the next step begins, so the return step
            // does not start with it still in use.
            SetActive(tutorialPanel, false);
            Hide();
            if (TutorialManager* tutorial = TutorialManager::Instance()) tutorial->StartEvent(kReturnStep);
        }, 1.0f);
}

// ---------------------------------------------------------------- HUD village button

void VillageButtonUI::Describe(engine::TypeBuilder<VillageButtonUI>& t) {
    t.Field("anim", &VillageButtonUI::anim)
        .Field("redDot", &VillageButtonUI::redDot)
        .Field("visibleController", &VillageButtonUI::visibleController);
    t.Method("HandleVillageViewButtonClick", &VillageButtonUI::HandleVillageViewButtonClick);
}

void VillageButtonUI::HandleVillageViewButtonClick() { ToggleView(this); }

// Animation and red dot are switched together, so the button never shows one without the other
// being asked to match.
void VillageButtonUI::SetHighlight(bool on) {
    if (engine::Animation* a = anim.Get()) {
        if (on)
            a->Play();
        else
            a->Stop();
    }
    SetActive(redDot, on);
}

void VillageButtonUI::Start() {
    auto* tasks = TaskSystem::LevelTaskManager::Instance();
    if (tasks) tasks->OnLevelTaskChanged.Subscribe(this, &VillageButtonUI::HandleLevelTaskChanged);
    SetHighlight(false);
    if (tasks) {
        // A house upgrade may already be the current task when the button starts, and no change
        // event would announce it, so the state is checked once by hand after subscribing.
        TaskSystem::LevelTaskStatEvent* current = tasks->currentLevelTaskStatEvent.get();
        if (current && current->Stat && current->Stat->Type == TaskType::UPGRADE_HOUSE) SetHighlight(true);
    }
}

void VillageButtonUI::HandleLevelTaskChanged(TaskSystem::LevelTaskStatEvent* task) {
    // A null task, or one without a stat, switches the highlight off.
    SetHighlight(task && task->Stat && task->Stat->Type == TaskType::UPGRADE_HOUSE);
}

// ---------------------------------------------------------------- village screen

void VillageUI::Describe(engine::TypeBuilder<VillageUI>& t) {
    t.Field("bottomView", &VillageUI::bottomView)
        .Field("tutorialPanel", &VillageUI::tutorialPanel)
        .Field("nonInteractablePanel", &VillageUI::nonInteractablePanel);
    t.Method("HandleVillageViewButtonClick", &VillageUI::HandleVillageViewButtonClick);
}

// Show and Hide depend on this lookup; called before it, or without a UIViewer on the object, they
// do nothing.
void VillageUI::Awake() { viewer = GetComponent<UIViewer>(); }

void VillageUI::HandleVillageViewButtonClick() { ToggleView(this); }

void VillageUI::Show() {
    if (UIViewer* v = viewer.Get()) v->ShowView();
}

void VillageUI::Hide() {
    if (UIViewer* v = viewer.Get()) v->HideView();
}

// These three switches are independent: each toggles its own object, and none opens or closes the
// screen itself.
void VillageUI::SetButtonsVisibility(bool value) { SetActive(bottomView, value); }
void VillageUI::SetTutorialPanel(bool value) { SetActive(tutorialPanel, value); }
void VillageUI::SetNonInteractablePanel(bool value) { SetActive(nonInteractablePanel, value); }
