/*
 * Drives the office screen: a pager of houses to build, the progress of the one on the plot, and
 * the map's house collection. OfficeUI::Init fills the collection once, when addressable loads are
 * idle, while ShowView rebuilds the pager at each opening. A page turn sets selectedBuilding,
 * AddBuilding hands it to the BuildingSlot and closes the screen, and the slot's OnUpdated
 * refreshes the panel from then on. The tutorial overlay borrows the build button and gives it
 * back when the screen closes.
 */
#include "game/progression/village/OfficeUI.h"

#include <algorithm>
#include <cctype>

#include "engine/core/Serialization.h"
#include "engine/ui/RectLayout.h"
#include "game/foundation/AddressableManager.h"
#include "game/foundation/GameConfig.h"
#include "game/foundation/PlayerStats.h"
#include "game/foundation/Vibration.h"
#include "game/progression/maps/MapTransition.h"
#include "game/progression/tasks/LevelTaskManager.h"
#include "game/progression/tasks/TaskIndicator.h"
#include "game/progression/village/BuildingManager.h"
#include "game/progression/village/VillageHelpers.h"
#include "game/world/vehicles/PlayerController.h"

TY_REGISTER(BuildingSystem::UI::BuildingPanel);
TY_REGISTER(BuildingSystem::Office::UI::VillageBuildingPanel);
TY_REGISTER(BuildingSystem::Office::UI::BuildingSlotPanel);
TY_REGISTER(BuildingSystem::Office::UI::OfficeUI);

namespace BuildingSystem {

namespace {
using detail::SetActive;
void SetText(const engine::Ref<engine::Text>& t, const std::string& value) {
    if (engine::Text* x = t.Get()) x->text = value;
}
void LightHaptic(const engine::Component* caller) {
    if (Vibration* v = Vibration::Instance()) v->Haptic(engine::HapticPreset::LightImpact, caller);
}
// Tutorial steps that put the overlay on this screen; other steps leave it alone.
const char* const kOfficeSteps[] = {"OfficeUI", "AddBuildingUI", "RentBuildingUI"};
}  // namespace

// All gates must pass. With RequiredLevel 5 and RequiredTaskIndex 3, level 5 at task 3 is enough,
// while level 9 at task 2 is not; a special house also needs the village's lock lifted.
bool IsAvailable(const BuildingStats& stats, bool specialLocked, int playerLevel, int taskIndex) {
    return (!stats.IsSpecial || !specialLocked) && playerLevel >= stats.RequiredLevel &&
           taskIndex >= stats.RequiredTaskIndex;
}

// Without a village manager no special lock applies, and without a task manager the task index
// counts as 0.
bool IsAvailable(const BuildingStats& stats) {
    const VillageManager* village = VillageManager::Instance();
    const auto* tasks = TaskSystem::LevelTaskManager::Instance();
    return IsAvailable(stats, village && village->IsSpecialLocked(), detail::PlayerLevel(),
                       tasks ? tasks->TaskStatIndex : 0);
}

// --- chooser page

void UI::BuildingPanel::Awake() {
    // Availability depends on the player level, so a page already built must be checked again
    // after a level-up.
    if (PlayerStats* stats = PlayerStats::Instance()) stats->OnLevelUpdated.Subscribe(this, &BuildingPanel::Check);
}

void UI::BuildingPanel::OnDestroy() {
    if (PlayerStats* stats = PlayerStats::Instance()) stats->OnLevelUpdated.UnsubscribeAll(this);
}

// Keeps a copy of the row, which the chooser reads back when this page is selected. A house that
// is not available yet still gets its page, with the unlock view shown.
void UI::BuildingPanel::SetContent(const BuildingStats& row) {
    Building = row;
    SetText(rentText, "$" + std::to_string(row.RentPrice) + " p/hour");
    if (engine::Image* i = render.Get()) i->sprite = engine::AssetPath{row.SquareRender};
    SetText(gearText, "+" + std::to_string(row.Gear));
    SetText(nameText, row.Name);
    SetText(resourceText, std::to_string(row.ResourceAmount));
    SetActive(unlockView, !IsAvailable(row));
}

// --- collection entry

std::string Office::UI::VillageBuildingPanel::Id() const {
    // Empty when the house is gone or has no row.
    const VillageBuilding* house = building.Get();
    return house && house->stats ? house->stats->Id : std::string();
}

// The completed view needs an available house that is visible in the village; otherwise, also for
// a missing house, the normal view stands.
void Office::UI::VillageBuildingPanel::SetContent(VillageBuilding* house) {
    building = house;
    SetActive(mainView, true);
    if (house && house->stats && IsAvailable(*house->stats)) {
        SetActive(completedView, house->IsVisible());
        SetActive(normalView, !house->IsVisible());
    } else {
        SetActive(completedView, false);
        SetActive(normalView, true);
    }
}

// Repeats the choice of view for the same house, whose visibility or availability may have changed
// since.
void Office::UI::VillageBuildingPanel::NotifyContent() { SetContent(building.Get()); }

// --- chooser

namespace Office::UI {

void BuildingSlotPanel::Describe(engine::TypeBuilder<BuildingSlotPanel>& t) {
    t.Field("unlockPanel", &BuildingSlotPanel::unlockPanel)
        .Field("previousButton", &BuildingSlotPanel::previousButton)
        .Field("nextButton", &BuildingSlotPanel::nextButton)
        .Field("buildButton", &BuildingSlotPanel::buildButton)
        .Field("adButton", &BuildingSlotPanel::adButton)
        .Field("buildingNameText", &BuildingSlotPanel::buildingNameText)
        .Field("buildingCompletedNameText", &BuildingSlotPanel::buildingCompletedNameText)
        .Field("resourceAmountText", &BuildingSlotPanel::resourceAmountText)
        .Field("resourceCompletedAmountText", &BuildingSlotPanel::resourceCompletedAmountText)
        .Field("emptyView", &BuildingSlotPanel::emptyView)
        .Field("buildingView", &BuildingSlotPanel::buildingView)
        .Field("scrollRect", &BuildingSlotPanel::scrollRect)
        .Field("render", &BuildingSlotPanel::render)
        .Field("processBar", &BuildingSlotPanel::processBar)
        .Field("scroll", &BuildingSlotPanel::scroll)
        .Field("tutorialPanel", &BuildingSlotPanel::tutorialPanel)
        .Field("tutorialHand", &BuildingSlotPanel::tutorialHand);
    t.Method("AddBuilding", &BuildingSlotPanel::AddBuilding)
        .Method("Get", &BuildingSlotPanel::Get)
        .Method("Cancel", &BuildingSlotPanel::Cancel)
        .Method("NextPage", &BuildingSlotPanel::NextPage)
        .Method("PreviousPage", &BuildingSlotPanel::PreviousPage);
}

// `listeningToAds_` remembers that the subscription was made, so OnDestroy asks for the ad manager
// only when there is something to undo.
void BuildingSlotPanel::Start() {
    if (Monetization::AdManager* ads = Monetization::AdManager::Instance()) {
        ads->OnRewarded.Subscribe(this, [this](AdType type, const Monetization::AdValues& v) { OnRewardedGet(type, v); });
        listeningToAds_ = true;
    }
    // The selection follows this event: NextPage and PreviousPage merely move the scroller and
    // leave the rest to PanelSelected.
    if (engine::ScrollSnap* s = scroll.Get())
        s->onSelectionChanged.Subscribe(this, [this](int selected, int previous) { PanelSelected(selected, previous); });
}

void BuildingSlotPanel::OnDestroy() {
    if (!listeningToAds_) return;
    if (Monetization::AdManager* ads = Monetization::AdManager::Instance()) ads->OnRewarded.UnsubscribeAll(this);
}

// Rebuilds the pager from the village's available houses, so the list is current at each opening.
// `panels` must keep the scroller's page order, because PanelSelected uses the page index to look
// up the house.
void BuildingSlotPanel::Init() {
    engine::ScrollSnap* s = scroll.Get();
    // Takes the old pages off the scroller before their references are dropped; the page count
    // ends the loop early if the scroller holds fewer.
    for (size_t i = 0; i < panels.size() && s && s->pageCount() > 0; ++i) s->RemoveFromBack();
    panels.clear();
    selectedBuilding.reset();
    VillageManager* village = VillageManager::Instance();
    std::string err;
    auto page = engine::Resources::LoadPrefab(kPageTemplate, &err);
    if (!page) engine::Log::Error("BuildingSlotPanel: {}", err);
    if (village && page && s) {
        for (VillageBuilding* house : village->GetAvailableBuildings()) {
            if (!house->stats) continue;
            engine::GameObject* go = engine::Instantiate(*page, transform());
            if (!go) continue;
            s->AddToBack(go);
            auto* p = go->GetComponent<BuildingSystem::UI::BuildingPanel>();
            if (!p) continue;
            p->SetContent(*house->stats);
            panels.emplace_back(p);
        }
        if (s->pageCount() > 0) s->SnapTo(0, true);
    }
    if (!panels.empty() && panels.front()) {
        // The first house is selected by hand, so the choice does not depend on the scroller
        // reporting the snap to page 0.
        selectedBuilding = std::make_shared<BuildingStats>(panels.front()->Building);
        OnBuildingSelected.Raise(*selectedBuilding);
    }
    // Also runs when there are no pages: the build button is then disabled and the name cleared.
    SetBuildingContent();
}

void BuildingSlotPanel::SetBuildingContent() {
    if (engine::Button* b = buildButton.Get()) b->interactable = selectedBuilding && IsAvailable(*selectedBuilding);
    SetText(buildingCompletedNameText, selectedBuilding ? selectedBuilding->Name : std::string());
    // A single page leaves nothing to turn, so scrolling and both arrows are switched off.
    const bool paged = panels.size() > 1;
    if (engine::ScrollRect* r = scrollRect.Get()) r->SetEnabled(paged);
    SetActive(previousButton, paged);
    SetActive(nextButton, paged);
}

void BuildingSlotPanel::PanelSelected(int selected, int /*previous*/) {
    // The scroller may report an index with no panel behind it, such as 0 while Init adds the
    // first page and `panels` is still empty. The selection is then left as it was.
    if (selected < 0 || static_cast<size_t>(selected) >= panels.size() || !panels[selected]) return;
    selectedBuilding = std::make_shared<BuildingStats>(panels[selected]->Building);
    SetBuildingContent();
    OnBuildingSelected.Raise(*selectedBuilding);
}

void BuildingSlotPanel::NextPage() {
    if (engine::ScrollSnap* s = scroll.Get()) s->Next();
}

void BuildingSlotPanel::PreviousPage() {
    if (engine::ScrollSnap* s = scroll.Get()) s->Previous();
}

void BuildingSlotPanel::AddBuilding() {
    LightHaptic(this);
    // The button's state is as old as the last SetBuildingContent, so availability is tested
    // again.
    if (!selectedBuilding || !IsAvailable(*selectedBuilding)) return;
    if (TutorialManager* tutorial = TutorialManager::Instance()) {
        // Both steps count as done once a house is chosen; OfficeController::Open then holds the
        // screen back until the rent step starts or is completed.
        tutorial->CompleteEvent("AddBuildingUI");
        tutorial->CompleteEvent("OfficeUI");
    }
    // A slot that accepts the choice records it at once, so the SetContent below already shows the
    // plot as occupied although the house drops in later.
    if (BuildingSlot* s = slot.Get()) s->GenerateBuilding(*selectedBuilding);
    SetContent();
    if (OfficeUI* office = OfficeUI::Instance()) {
        office->NotifyVillageContent();
        office->HideView();
    }
    // The task arrow is off while the house is being built; BuildingSlot::Complete turns it on
    // again.
    if (auto* arrow = engine::Engine::Current().FindObjectOfType<TaskSystem::TaskArrow>(true)) arrow->ToggleArrow(false);
}

// Leaves the former slot first, so its updates stop reaching this panel. A null slot is allowed
// and shows the empty view.
void BuildingSlotPanel::SetSlot(BuildingSlot* s) {
    if (BuildingSlot* old = slot.Get()) old->OnUpdated.UnsubscribeAll(this);
    slot = s;
    if (s) s->OnUpdated.Subscribe(this, &BuildingSlotPanel::SetContent);
    SetContent();
}

void BuildingSlotPanel::SetContent() {
    BuildingSlot* s = slot.Get();
    const bool occupied = s && s->NotEmpty();
    SetActive(emptyView, !occupied);
    SetActive(buildingView, occupied);
    // After a restart the plot can be occupied before its Stats exist, while the template is still
    // being delivered: the views switch, but the details wait.
    if (!s || !s->Stats) return;
    if (engine::Image* i = render.Get()) i->sprite = engine::AssetPath{s->Stats->SquareRender};
    engine::Slider* bar = processBar.Get();
    BuildingSystem::Building* site = s->Site();
    // Between the choice and the drop there is a row but no house yet, so the progress bar reads
    // zero.
    if (!site) {
        if (bar) bar->SetValueWithoutNotify(0);
        return;
    }
    const int max = s->Stats->ResourceAmount;
    if (bar) {
        // The range is set first so that the value is measured against this house's need: a
        // ProcessValue of 12 with a ResourceAmount of 40 gives a bar from 0 to 40 standing at 12,
        // and the text 12/40.
        bar->SetRange(0, static_cast<float>(max));
        bar->SetValueWithoutNotify(static_cast<float>(site->ProcessValue()));
    }
    SetText(resourceCompletedAmountText, std::to_string(site->ProcessValue()) + "/" + std::to_string(max));
    // A finished house waits for its rent; the video has nothing left to finish.
    if (engine::Button* ad = adButton.Get()) ad->gameObject()->SetActive(site->IsFinishProcess() && !s->IsCompleted());
}

void BuildingSlotPanel::Show() {
    Init();
    SetContent();
    BuildingSlot* s = slot.Get();
    // Reports the ad offer under the same condition that shows its button in SetContent.
    if (s && s->Site() && s->Site()->IsFinishProcess() && !s->IsCompleted())
        Monetization::RewardedAdSuggested(AdType::COMPLETE_BUILDING);
}

// Requests the video and changes nothing on the plot. The slot's id goes along so that
// OnRewardedGet can match the reward to it.
void BuildingSlotPanel::Get() {
    BuildingSlot* s = slot.Get();
    if (Monetization::AdManager* ads = Monetization::AdManager::Instance(); ads && s)
        ads->ShowRewardedVideoAd(AdType::COMPLETE_BUILDING, {s->Id()});
    LightHaptic(this);
}

void BuildingSlotPanel::OnRewardedGet(AdType type, const Monetization::AdValues& values) {
    if (type != AdType::COMPLETE_BUILDING) return;
    BuildingSlot* s = slot.Get();
    const std::string* target = Monetization::AdValue<std::string>(values, 0);
    // A reward without an id, or with another slot's id, is ignored. The comparison is with the
    // slot attached now, not the one at the time of the request.
    if (!s || !target || *target != s->Id()) return;
    s->Get();
    SetContent();
}

void BuildingSlotPanel::Cancel() {
    LightHaptic(this);
    if (BuildingSlot* s = slot.Get()) s->Cancel(false);
    SetContent();
}

// Moves the one build button under the tutorial panel, or back under `emptyView`. It stays where
// it is when the target is missing or already its parent, so repeated calls with the same value do
// not lay it out again.
void BuildingSlotPanel::SetTutorialPanels(bool value) {
    SetActive(tutorialPanel, value);
    SetActive(tutorialHand, value);
    engine::Button* b = buildButton.Get();
    engine::Transform* to = value ? (tutorialPanel ? tutorialPanel->transform() : nullptr) : emptyView.Get();
    if (!b || !to || b->transform()->parent() == to) return;
    // Laid out first: a screen just shown has not placed its rects yet this frame.
    engine::ui::Refresh(b->transform());
    engine::ui::Refresh(to);
    engine::ui::SetParent(b->transform(), to, true);
}

// --- screen

bool OfficeUI::OfficeStep(const std::string& action) {
    return std::find(std::begin(kOfficeSteps), std::end(kOfficeSteps), action) != std::end(kOfficeSteps);
}

void OfficeUI::Awake() {
    viewer = GetComponent<UIViewer>();
    panel = GetComponentInChildren<BuildingSlotPanel>(true);
    std::string err;
    villageBuildingPanel = engine::Resources::LoadPrefab(kRegularEntry, &err);
    if (!villageBuildingPanel) engine::Log::Error("OfficeUI: {}", err);
    villageSpecialBuildingPanel = engine::Resources::LoadPrefab(kSpecialEntry, &err);
    if (!villageSpecialBuildingPanel) engine::Log::Error("OfficeUI: {}", err);
    if (TutorialManager* tutorial = TutorialManager::Instance()) {
        // One handler serves both events and tells them apart by the step's own Completed().
        tutorial->OnStepStarted.Subscribe(this, &OfficeUI::TutorialHandler);
        tutorial->OnStepCompleted.Subscribe(this, &OfficeUI::TutorialHandler);
    }
}

void OfficeUI::Start() {
    BuildingManager* manager = BuildingManager::Instance();
    if (BuildingSlotPanel* p = panel.Get()) p->SetSlot(manager ? manager->Slot() : nullptr);
    AddressableManager* delivery = AddressableManager::Instance();
    // The collection waits until no addressable load is running. Init can also be reached from the
    // loading event and from Update, and `initialized` lets the first of them win.
    if (!delivery || delivery->IsIdle()) {
        Init();
        return;
    }
    delivery->OnAddressableLoading.Subscribe(this, [this](bool loading) {
        if (loading) return;
        Init();
        if (AddressableManager* d = AddressableManager::Instance()) d->OnAddressableLoading.UnsubscribeAll(this);
    });
}

void OfficeUI::Init() {
    if (initialized) return;
    // Set before the work, so a later caller cannot fill the collection a second time.
    initialized = true;
    const int map = MapSystem::MapTransition::Current();
    if (auto stats = RecordConfig().GetMapStats(map)) {
        if (engine::Image* i = mapRender.Get()) i->sprite = engine::AssetPath{stats->RealtorRender};
        std::string name = stats->Name + " HOUSE COLLECTION";
        // toupper is undefined for negative values other than EOF, hence the unsigned char. A map
        // named Oak Bay gives OAK BAY HOUSE COLLECTION.
        std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::toupper(c); });
        SetText(mapName, name);
    }
    VillageManager* village = VillageManager::Instance();
    engine::Transform* content = villageContent.Get();
    if (!village || !content) return;
    village->InitData();
    for (const auto& h : village->VillageBuildings()) {
        VillageBuilding* house = h.Get();
        if (!house) continue;
        // Special houses use their own entry prefab. If one of the two failed to load, its houses
        // are left out and the others still appear.
        const auto& templ = house->IsSpecial() ? villageSpecialBuildingPanel : villageBuildingPanel;
        if (!templ) continue;
        engine::GameObject* go = engine::Instantiate(*templ, content);
        auto* entry = go ? go->GetComponent<VillageBuildingPanel>() : nullptr;
        if (!entry) continue;
        entry->SetContent(house);
        villagePanels.emplace_back(entry);
    }
}

bool OfficeUI::IsShow() const { return viewer && viewer->IsShow(); }

// Goes no further when the viewer refuses to open. The player is stopped here and released in
// HideView, so a successful show has to be followed by a hide.
void OfficeUI::ShowView() {
    UIViewer* v = viewer.Get();
    if (!v || !v->ShowView()) return;
    TutorialManager* tutorial = TutorialManager::Instance();
    if (tutorial) tutorial->StartEvent("OfficeUI");
    if (PlayerController* player = PlayerController::Instance()) player->Move(false);
    if (BuildingSlotPanel* p = panel.Get()) p->Show();
    NotifyVillageContent();
    bool overlay = false;
    // Read after StartEvent, which may have just made the first of these steps active.
    if (tutorial)
        for (const char* step : kOfficeSteps) overlay = overlay || tutorial->EventIsActive(step);
    SetTutorialPanel(overlay);
    OnVisibilityChanged.Raise();
}

void OfficeUI::HideView() {
    if (PlayerController* player = PlayerController::Instance()) player->Move(true);
    OnVisibilityChanged.Raise();
    if (UIViewer* v = viewer.Get()) v->HideView();
    // Gives the build button back to the empty view for the next ordinary opening.
    SetTutorialPanel(false);
}

void OfficeUI::Exit() {
    LightHaptic(this);
    HideView();
}

void OfficeUI::HandleBuildingCompleted(engine::Transform* target) {
    // With the screen closed the player is not interrupted; closing and glancing at the house is
    // for one who had the screen open.
    if (!IsShow()) return;
    HideView();
    detail::GlanceAt(target, this);
}

void OfficeUI::NotifyVillageContent() {
    for (auto& entry : villagePanels)
        if (VillageBuildingPanel* e = entry.Get()) e->NotifyContent();
}

// The overlay and the chooser's button must switch together, or the button would stay under a
// hidden panel.
void OfficeUI::SetTutorialPanel(bool value) {
    SetActive(tutorialPanel, value);
    if (BuildingSlotPanel* p = panel.Get()) p->SetTutorialPanels(value);
}

// Steps of other screens are ignored. A started step shows the overlay if the screen is open; a
// completed one hides it until another office step starts.
void OfficeUI::TutorialHandler(TutorialManager::TutorialStep& step) {
    if (!OfficeStep(step.Action)) return;
    SetTutorialPanel(IsShow() && !step.Completed());
}

void OfficeUI::Update() {
    // A map whose loads are all uncounted never announces their end: idle is enough.
    if (!initialized)
        if (AddressableManager* d = AddressableManager::Instance(); !d || d->IsIdle()) {
            // Unsubscribed before Init, since the loading event has nothing left to start
            // afterwards.
            if (d) d->OnAddressableLoading.UnsubscribeAll(this);
            Init();
        }
    if (engine::Input::GetKeyDown(engine::KeyCode::Tab)) ShowView();
}

}  // namespace Office::UI

}  // namespace BuildingSystem
