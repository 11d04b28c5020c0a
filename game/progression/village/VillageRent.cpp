/*
 * Shows the rent waiting on the maps and lets the player collect it, through a counter, a screen
 * with one panel per map and a button that opens the screen. The screen builds its panels once
 * asset loading is idle and gives each a state by comparing its map with the current one. From
 * then on RentManager's payout event refreshes the totals, and each panel notes whether it has
 * something to collect. The button reads those notes through the screen a second later, to show
 * its badge and start the collecting step of the tutorial. A collection runs from the panel to
 * RentManager and on to MoneyUI.
 */
#include "game/progression/village/VillageRent.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "engine/core/Pool.h"
#include "engine/tween/Tween.h"
#include "engine/ui/RectLayout.h"
#include "game/foundation/AddressableManager.h"
#include "game/foundation/Extensions.h"
#include "game/foundation/GameConfig.h"
#include "game/foundation/ui/HUD.h"
#include "game/foundation/ui/MoneyUI.h"
#include "game/progression/maps/MapTransition.h"
#include "game/progression/village/RentManager.h"
#include "game/progression/village/VillageHelpers.h"
#include "game/progression/village/VillageManager.h"

TY_REGISTER(RentUI);
TY_REGISTER(VillageRentPanelProgressViewController);
TY_REGISTER(VillageRentPanelController);
TY_REGISTER(VillageRentUIController);
TY_REGISTER(VillageRentButtonController);

using BuildingSystem::Office::RentManager;
using BuildingSystem::detail::Dollars;
using BuildingSystem::detail::SetActive;
using BuildingSystem::detail::SetText;
using engine::Tween;

namespace {
constexpr const char* kCollectStep = "CollectRent";
constexpr const char* kReturnStep = "ReturnToFactory";

std::string Upper(std::string s) {
    // The lambda takes unsigned char because toupper is undefined for negative char values.
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return s;
}
// Keeps a negative amount from reducing the sum of the others: -5 and 30 add up to 30, not 25.
int Positive(int v) { return v > 0 ? v : 0; }
}  // namespace

// ---------------------------------------------------------------- HUD counter

int RentUI::GetTotalRentAmount() {
    const RentManager* rents = RentManager::Instance();
    const auto* maps = MapSystem::MapManager::Instance();
    if (!rents || !maps) return 0;
    int total = 0;
    for (const auto& entry : maps->Maps()) {
        // Fake maps and entries without a stat do not count toward the total.
        if (!entry || !entry->Stat || entry->Stat->IsFake) continue;
        total += Positive(rents->GetRent(entry->Index())) + Positive(rents->GetSpecialRent(entry->Index()));
    }
    return total;
}

void RentUI::Start() {
    // The text has to be found before SetContent runs, which writes to it.
    amountText = GetComponentInChildren<engine::Text>(true);
    SetText(amountText, Extensions::FormatNumber(GetTotalRentAmount()));
    if (RentManager* rents = RentManager::Instance()) rents->OnRenting.Subscribe(this, &RentUI::SetContent);
    // Draws the icon and number once at the start; without it they would wait for the first
    // payout.
    SetContent(0);
}

// Ignores the event's amount and adds up all maps again, so the counter also covers rent left from
// earlier payouts. A total of 0 hides both icon and number.
void RentUI::SetContent(int) {
    const int total = GetTotalRentAmount();
    SetActive(icon, total > 0);
    if (engine::Text* t = amountText.Get()) {
        t->gameObject()->SetActive(total > 0);
        t->text = Extensions::FormatNumber(total);
    }
    engine::Transform* t = target.Get();
    if (!t) return;
    // Stopping the running tween and going back to scale 1 lets a payout during the pop start
    // cleanly, not from a half-grown size.
    Tween::Kill(t);
    t->SetLocalScale(engine::Vector3(1));
    engine::Ref<engine::Transform> ref(t);
    Tween::Scale(t, 1.1f, 0.15f).OnComplete([ref] {
        if (engine::Transform* x = ref.Get()) Tween::Scale(x, 1.0f, 0.15f);
    });
}

// ---------------------------------------------------------------- progress view

void VillageRentPanelProgressViewController::Describe(engine::TypeBuilder<VillageRentPanelProgressViewController>& t) {
    using V = VillageRentPanelProgressViewController;
    t.Field("_state", &V::_state)
        .Field("_lockedView", &V::_lockedView)
        .Field("_unlockedView", &V::_unlockedView)
        .Field("_headerTexts", &V::_headerTexts)
        .Field("_rentFillImage", &V::_rentFillImage)
        .Field("_rentText", &V::_rentText)
        .Field("_lockDescText", &V::_lockDescText);
}

void VillageRentPanelProgressViewController::SetState(VillageRentPanelProgressState state) {
    _state = state;
    SetView();
}

void VillageRentPanelProgressViewController::SetView() {
    // Any state other than Unlocked shows the locked view, so exactly one of the two views is
    // switched on.
    const bool unlocked = _state == VillageRentPanelProgressState::Unlocked;
    SetActive(_lockedView, !unlocked);
    SetActive(_unlockedView, unlocked);
}

void VillageRentPanelProgressViewController::SetHeaderText(const std::string& text) {
    for (const auto& h : _headerTexts) SetText(h, text);
}

void VillageRentPanelProgressViewController::SetLockedText(const std::string& text) { SetText(_lockDescText, text); }

void VillageRentPanelProgressViewController::UpdateRentText(int amount) { SetText(_rentText, Dollars(amount)); }

void VillageRentPanelProgressViewController::UpdateRentProgress(float progress) {
    if (engine::Image* img = _rentFillImage.Get()) img->SetFillAmount(progress);
}

// ---------------------------------------------------------------- one map's panel

void VillageRentPanelController::Describe(engine::TypeBuilder<VillageRentPanelController>& t) {
    using P = VillageRentPanelController;
    t.Field("_state", &P::_state)
        .Field("_container", &P::_container)
        .Field("_lockedView", &P::_lockedView)
        .Field("_unlockedView", &P::_unlockedView)
        .Field("_lockedVillageNameText", &P::_lockedVillageNameText)
        .Field("_unlockedVillageNameText", &P::_unlockedVillageNameText)
        .Field("_unlockedVillageRenderImage", &P::_unlockedVillageRenderImage)
        .Field("_houseProgressController", &P::_houseProgressController)
        .Field("_specialBuildingProgressController", &P::_specialBuildingProgressController)
        .Field("_collectButton", &P::_collectButton)
        .Field("_collectButtonText", &P::_collectButtonText)
        .Field("_moneyTarget", &P::_moneyTarget)
        .Field("_villageCompletionView", &P::_villageCompletionView)
        .Field("_villageCompletionFillImage", &P::_villageCompletionFillImage)
        .Field("_villageCompletionPercentText", &P::_villageCompletionPercentText)
        .Field("tutorialPanel", &P::tutorialPanel)
        .Field("hand", &P::hand);
    t.Method("HandleCollectButtonClick", &P::HandleCollectButtonClick);
}

void VillageRentPanelController::Awake() {
    if (engine::Button* b = _collectButton.Get()) {
        // The tutorial moves the button to another parent, so its own is remembered here for
        // SetTutorialPanel(false) to restore.
        _defaultParent = b->transform()->parent();
        b->onClick.Subscribe(this, [this] { HandleCollectButtonClick(); });
    }
    if (RentManager* rents = RentManager::Instance()) {
        rents->OnRenting.Subscribe(this, &VillageRentPanelController::HandleOnRenting);
        rents->OnUpdateRentManager.Subscribe(this, &VillageRentPanelController::HandleRentManagerUpdate);
    }
    // The HUD's start triggers a first refresh, so rent already waiting can be collected before
    // the next payout.
    if (HUD* hud = HUD::Instance()) hud->OnStarted.Subscribe(this, &VillageRentPanelController::HandleOnStarted);
    if (TutorialManager* tutorial = TutorialManager::Instance()) {
        tutorial->OnStepStarted.Subscribe(this, &VillageRentPanelController::HandleTutorialStarted);
        tutorial->OnStepCompleted.Subscribe(this, &VillageRentPanelController::HandleTutorialCompleted);
    }
}

void VillageRentPanelController::OnDestroy() {
    if (RentManager* rents = RentManager::Instance()) {
        rents->OnRenting.UnsubscribeAll(this);
        rents->OnUpdateRentManager.UnsubscribeAll(this);
        // This subscription is made in SetContent, and just by the current map's panel; the call
        // is made here for every panel.
        rents->OnUpdated.UnsubscribeAll(this);
    }
    if (HUD* hud = HUD::Instance()) hud->OnStarted.UnsubscribeAll(this);
    if (TutorialManager* tutorial = TutorialManager::Instance()) {
        tutorial->OnStepStarted.UnsubscribeAll(this);
        tutorial->OnStepCompleted.UnsubscribeAll(this);
    }
}

void VillageRentPanelController::SetState(VillageRentPanelState state) {
    _state = state;
    SetView();
}

// Number and button caption change together here, so the caption matches what TotalRent() is based
// on.
void VillageRentPanelController::SetTotalRent(int value) {
    _totalRent = value;
    SetText(_collectButtonText, Dollars(value));
}

// Fills the panel for one map; both arguments may be null. For the current map it also starts
// following the village's progress, which can move the panel to Completed, so the starting state
// has to be set before this call.
void VillageRentPanelController::SetContent(std::shared_ptr<VillageStats> village,
                                            std::shared_ptr<MapSystem::MapManager::MapEvent> entry) {
    _villageStats = std::move(village);
    _mapEvent = std::move(entry);
    // A map without a stat gives an empty name. A map called "Forest" reads "UNLOCK FOREST" while
    // it is locked.
    const std::string mapName = _mapEvent && _mapEvent->Stat ? Upper(_mapEvent->Stat->Name) : std::string();
    SetText(_lockedVillageNameText, "UNLOCK " + mapName);
    // A map without a village row: its name, and no picture.
    SetText(_unlockedVillageNameText, _villageStats ? mapName + ": " + _villageStats->VillageName : mapName);
    if (engine::Image* img = _unlockedVillageRenderImage.Get()) {
        img->sprite = engine::AssetPath{_villageStats ? _villageStats->Render : std::string()};
        // The picture object is switched off when there is no path, so no empty image is left
        // standing.
        img->gameObject()->SetActive(_villageStats && !_villageStats->Render.empty());
    }
    if (auto* v = _houseProgressController.Get()) {
        v->SetHeaderText("Rent");
        v->SetLockedText("Build houses to\r\n unlock");
    }
    if (auto* v = _specialBuildingProgressController.Get()) {
        v->SetHeaderText("Visitors");
        v->SetLockedText("Build special\r\n building to unlock");
    }
    // MapManager's other maps have nothing to follow here: VillageManager holds the houses of the
    // current map, and its counts would be wrong for them.
    if (MapIndex() == MapSystem::MapTransition::Current()) {
        UpdateVillageProgress();
        // The flag keeps a second SetContent from subscribing again, which would run the handler
        // twice per update.
        if (RentManager* rents = RentManager::Instance(); rents && !listensToUpdates_) {
            rents->OnUpdated.Subscribe(this, &VillageRentPanelController::HandleOnUpdated);
            listensToUpdates_ = true;
        }
    }
}

// Derives all sub-views from _state. Locked returns first, Unlocked next, and what follows is the
// Completed case.
void VillageRentPanelController::SetView() {
    using S = VillageRentPanelState;
    using PS = VillageRentPanelProgressState;
    SetActive(_lockedView, _state == S::Locked);
    SetActive(_unlockedView, _state != S::Locked);
    if (_state == S::Locked) {
        SetActive(_villageCompletionView, false);
        return;
    }
    // The completion display belongs to a village in progress, so a completed one hides it again.
    SetActive(_villageCompletionView, _state == S::Unlocked);
    auto* house = _houseProgressController.Get();
    auto* special = _specialBuildingProgressController.Get();
    if (_state == S::Unlocked) {
        const VillageManager* village = VillageManager::Instance();
        // One active house is enough to open the house row; the row for the special building stays
        // locked until the village is complete.
        const bool built = village && village->ActiveBuildingCount() >= 1;
        if (house) house->SetState(built ? PS::Unlocked : PS::Locked);
        if (special) special->SetState(PS::Locked);
        return;
    }
    if (house) house->SetState(PS::Unlocked);
    if (special) special->SetState(PS::Unlocked);
    // A complete village has no more progress to show, so the panel stops listening. Clearing the
    // flag lets a later SetContent subscribe again.
    if (RentManager* rents = RentManager::Instance(); rents && listensToUpdates_) {
        rents->OnUpdated.UnsubscribeAll(this);
        listensToUpdates_ = false;
    }
}

void VillageRentPanelController::UpdateVillageProgress() {
    const VillageManager* village = VillageManager::Instance();
    // A village without houses would lead to a division by zero below.
    if (!village || village->VillageBuildingCount() <= 0) return;
    // Both counts are cast because integer division would give 0 until the last house. With 3 of 8
    // houses the share is 0.375, the text "38%".
    const float share =
        static_cast<float>(village->ActiveBuildingCount()) / static_cast<float>(village->VillageBuildingCount());
    if (engine::Image* fill = _villageCompletionFillImage.Get()) fill->SetFillAmount(share);
    // Whole percent, halves away from zero.
    SetText(_villageCompletionPercentText, std::to_string(static_cast<int>(std::round(share * 100.0f))) + "%");
    // Equal counts divide to exactly 1, so the comparison holds as soon as the last house is
    // active. The state change redraws the panel and ends the subscription.
    if (share >= 1.0f) SetState(VillageRentPanelState::Completed);
}

void VillageRentPanelController::HandleOnUpdated(const std::string& type) {
    // Other kinds of update do not add a house and leave the panel as it is.
    if (type != "AddRent") return;
    UpdateVillageProgress();
    // An ordinary addition does not run SetView, so the house row is opened here for the first
    // house.
    if (auto* house = _houseProgressController.Get()) house->SetState(VillageRentPanelProgressState::Unlocked);
}

void VillageRentPanelController::HandleOnRenting(int) {
    const RentManager* rents = RentManager::Instance();
    const int map = MapIndex();
    // Asks for both kinds of rent of this map and ignores the event's amount, which is why
    // HandleOnStarted can pass 0.
    SetTotalRent(rents ? rents->GetRent(map) + rents->GetSpecialRent(map) : 0);
    // The screen's ShouldHaveNotification reads this flag, and the button's badge depends on that.
    HasCollectableRent = TotalRent() > 0;
    // This is also where the button comes back to life after a collection has switched it off.
    if (engine::Button* b = _collectButton.Get()) b->interactable = TotalRent() > 0;
}

void VillageRentPanelController::HandleOnStarted() { HandleOnRenting(0); }

// Both rows get the same ratio, as regular and special rent share one period.
void VillageRentPanelController::HandleRentManagerUpdate(float progress) {
    if (auto* v = _houseProgressController.Get()) v->UpdateRentProgress(progress);
    if (auto* v = _specialBuildingProgressController.Get()) v->UpdateRentProgress(progress);
}

void VillageRentPanelController::HandleCollectButtonClick() {
    // Switched off before anything else, so a second tap cannot start another collection;
    // HandleOnRenting switches it on again when there is rent.
    if (engine::Button* b = _collectButton.Get()) b->interactable = false;
    if (TutorialManager* tutorial = TutorialManager::Instance()) tutorial->CompleteEvent(kCollectStep);
    SetTotalRent(0);
    RentManager* rents = RentManager::Instance();
    // The sum paid out is the one RentManager returns, not the number on the button, which is
    // already back at 0.
    const int amount = rents ? rents->CollectRent(MapIndex()) : 0;
    if (amount <= 0) return;
    if (MoneyUI* money = MoneyUI::Instance()) {
        // The money flies from the button, or from the panel itself when no button is set.
        engine::Button* b = _collectButton.Get();
        money->GenerateItems(amount, b ? b->transform() : transform(), _moneyTarget.Get(), "rent",
                             "map_" + std::to_string(MapIndex()), 1, 1, ResourceFlowReason::progression);
    }
}

// Income texts are written on opening rather than by an event, so upgrades made since the last
// visit appear. Then the container grows from zero, with a small overshoot from OutBack.
void VillageRentPanelController::ShowPanel() {
    const RentManager* rents = RentManager::Instance();
    const int map = MapIndex();
    if (auto* v = _houseProgressController.Get()) v->UpdateRentText(rents ? rents->GetIncome(map) : 0);
    if (auto* v = _specialBuildingProgressController.Get()) v->UpdateRentText(rents ? rents->GetSpecialIncome(map) : 0);
    engine::Transform* c = _container.Get();
    if (!c) return;
    Tween::Kill(c);
    c->SetLocalScale(engine::Vector3(0));
    Tween::Scale(c, 1.0f, 0.2f).SetEase(engine::Ease::OutBack);
}

// Hides by scale and leaves the object active. Leaving tutorial mode first puts the collect button
// back under its own parent.
void VillageRentPanelController::HidePanel() {
    SetTutorialPanel(false);
    if (engine::Transform* c = _container.Get()) {
        Tween::Kill(c);
        c->SetLocalScale(engine::Vector3(0));
    }
}

void VillageRentPanelController::SetTutorialPanel(bool value) {
    // Every panel receives the tutorial event, so the locked ones have to drop out here.
    if (_state == VillageRentPanelState::Locked) return;
    SetActive(tutorialPanel, value);
    SetActive(hand, value);
    engine::Button* b = _collectButton.Get();
    if (!b) return;
    engine::Transform* bt = b->transform();
    // The button itself moves into the tutorial panel and back. When the target is missing it
    // stays where it is.
    engine::Transform* place = value ? (tutorialPanel ? tutorialPanel->transform() : nullptr) : _defaultParent.Get();
    if (place && bt->parent() != place) engine::ui::SetParent(bt, place, false);
    // Scale and position are set outright, so the button looks the same under either parent.
    bt->SetLocalScale(engine::Vector3(1));
    bt->rect().anchoredPosition = engine::Vector3(-20, 0, 0);
}

void VillageRentPanelController::HandleTutorialStarted(TutorialManager::TutorialStep& step) {
    if (step.Action == kCollectStep) SetTutorialPanel(true);
}

void VillageRentPanelController::HandleTutorialCompleted(TutorialManager::TutorialStep& step) {
    if (step.Action == kCollectStep) SetTutorialPanel(false);
}

// ---------------------------------------------------------------- rent screen

void VillageRentUIController::Describe(engine::TypeBuilder<VillageRentUIController>& t) {
    t.Field("_villagePanelContainer", &VillageRentUIController::_villagePanelContainer)
        .Field("_backButton", &VillageRentUIController::_backButton);
    t.Method("ShowView", &VillageRentUIController::ShowView);
    t.Method("HideView", &VillageRentUIController::HideView);
}

void VillageRentUIController::Awake() {
    _viewer = GetComponent<UIViewer>();
    _villagePanels.clear();
    if (engine::Button* b = _backButton.Get()) b->onClick.Subscribe(this, [this] { HandleBackButtonClick(); });
    std::string err;
    // Loaded once for all panels. After a failure the error is logged and Init builds no panels.
    panelTemplate = engine::Resources::LoadPrefab(kPanelTemplate, &err);
    if (!panelTemplate) engine::Log::Error("VillageRentUIController: {}", err);
    if (TutorialManager* tutorial = TutorialManager::Instance())
        tutorial->OnStepStarted.Subscribe(this, &VillageRentUIController::HandleTutorialStarted);
}

void VillageRentUIController::Start() {
    AddressableManager* delivery = AddressableManager::Instance();
    // With nothing loading the panels can be built at once; otherwise HandleAssetLoaded or Update
    // does it later, whichever notices the end first.
    if (!delivery || delivery->IsIdle()) {
        Init();
        return;
    }
    delivery->OnAddressableLoading.Subscribe(this, &VillageRentUIController::HandleAssetLoaded);
}

void VillageRentUIController::Update() {
    // A map whose loads are all uncounted never announces their end: idle is enough.
    if (initialized) return;
    if (AddressableManager* delivery = AddressableManager::Instance(); !delivery || delivery->IsIdle()) {
        // Dropping the subscription before Init leaves just one of the two waiting paths in play.
        if (delivery) delivery->OnAddressableLoading.UnsubscribeAll(this);
        Init();
    }
}

void VillageRentUIController::OnDestroy() {
    if (TutorialManager* tutorial = TutorialManager::Instance()) tutorial->OnStepStarted.UnsubscribeAll(this);
    if (AddressableManager* delivery = AddressableManager::Instance()) delivery->OnAddressableLoading.UnsubscribeAll(this);
    Singleton<VillageRentUIController>::OnDestroy();
}

void VillageRentUIController::HandleAssetLoaded(bool loading) {
    // The event also reports that loading has begun; just its end matters, and not when Update has
    // already built the panels.
    if (loading || initialized) return;
    if (AddressableManager* delivery = AddressableManager::Instance()) delivery->OnAddressableLoading.UnsubscribeAll(this);
    Init();
}

void VillageRentUIController::Init() {
    // Set before the early return, so a missing MapManager or template does not make Update try
    // again every frame.
    initialized = true;
    const auto* maps = MapSystem::MapManager::Instance();
    if (!maps || !panelTemplate) return;
    // Without a container the panels are placed under the screen itself.
    engine::Transform* parent = _villagePanelContainer ? _villagePanelContainer.Get() : transform();
    for (const auto& entry : maps->Maps()) {
        if (!entry) continue;
        auto village = RecordConfig().GetVillageStats(entry->Index());
        engine::GameObject* go = engine::Pool::Get().Spawn(*panelTemplate, parent->position(), engine::math::Identity(), parent);
        auto* panel = go ? go->GetComponent<VillageRentPanelController>() : nullptr;
        if (!panel) continue;
        // Named by map, so a panel can be found by its path (input scripts, tools).
        go->SetName("VillageRentPanel_" + std::to_string(entry->Index()));
        _villagePanels.emplace_back(panel);
        // State comes before content on purpose: SetContent may raise the current map's panel from
        // Unlocked to Completed when all its houses stand, and setting the state afterwards would
        // undo that.
        panel->_state = GetVillageRentPanelState(entry->Index());
        panel->SetView();
        panel->SetContent(village, entry);
        // Panels begin at scale zero and wait for ShowView to bring them in.
        panel->HidePanel();
    }
}

// With map 3 as the current one, map 2 is Completed, map 3 Unlocked and map 4 Locked.
VillageRentPanelState VillageRentUIController::GetVillageRentPanelState(int mapIndex) {
    const int current = MapSystem::MapTransition::Current();
    if (mapIndex < current) return VillageRentPanelState::Completed;
    if (mapIndex == current) return VillageRentPanelState::Unlocked;
    return VillageRentPanelState::Locked;
}

bool VillageRentUIController::IsShown() const {
    const UIViewer* v = _viewer.Get();
    return v && v->IsShow();
}

void VillageRentUIController::ShowView() {
    UIViewer* v = _viewer.Get();
    // The panels are animated when the viewer reports that it really opened; a refused request
    // starts no routine.
    if (v && v->ShowView()) StartRoutine(ShowPanels());
}

// Brings the panels in one after another, 0.1 s apart: the first at once, the fifth after about
// 0.4 s. Each Ref is checked when its turn comes, because the routine runs over many frames.
engine::Routine VillageRentUIController::ShowPanels() {
    for (size_t i = 0; i < _villagePanels.size(); ++i) {
        if (VillageRentPanelController* p = _villagePanels[i].Get()) p->ShowPanel();
        co_await engine::WaitForSeconds(0.1f);
    }
}

void VillageRentUIController::HideView() {
    if (UIViewer* v = _viewer.Get()) v->HideView();
    for (const auto& p : _villagePanels)
        if (VillageRentPanelController* panel = p.Get()) panel->HidePanel();
}

void VillageRentUIController::HandleBackButtonClick() { HideView(); }

void VillageRentUIController::HandleTutorialStarted(TutorialManager::TutorialStep& step) {
    // The step leads the player to the rent button first.
    if (step.Action == kCollectStep && IsShown()) HideView();
}

// True as soon as one panel has rent to collect. Before Init there are no panels, so the answer is
// false.
bool VillageRentUIController::ShouldHaveNotification() const {
    return std::any_of(_villagePanels.begin(), _villagePanels.end(), [](const engine::Ref<VillageRentPanelController>& p) {
        const VillageRentPanelController* panel = p.Get();
        return panel && panel->HasCollectableRent;
    });
}

// Returns null for a map without a panel, which includes every map until Init has run.
VillageRentPanelController* VillageRentUIController::Panel(int mapIndex) const {
    for (const auto& p : _villagePanels)
        if (VillageRentPanelController* panel = p.Get(); panel && panel->MapIndex() == mapIndex) return panel;
    return nullptr;
}

// ---------------------------------------------------------------- HUD rent button

void VillageRentButtonController::Describe(engine::TypeBuilder<VillageRentButtonController>& t) {
    using B = VillageRentButtonController;
    t.Field("_container", &B::_container)
        .Field("_notificationContainer", &B::_notificationContainer)
        .Field("_notificationTransform", &B::_notificationTransform)
        .Field("tutorialPanel", &B::tutorialPanel)
        .Field("hand", &B::hand)
        .Field("tutorialParent", &B::tutorialParent);
    t.Method("CheckNotification", &B::CheckNotification);
}

void VillageRentButtonController::Awake() {
    _villageRentButton = GetComponent<engine::Button>();
    // The tutorial moves the button under tutorialParent, so the way back is remembered here.
    _defaultParent = transform()->parent();
    if (engine::Button* b = _villageRentButton.Get()) b->onClick.Subscribe(this, [this] { HandleVillageRentButtonClick(); });
    if (RentManager* rents = RentManager::Instance())
        rents->OnRenting.Subscribe(this, &VillageRentButtonController::HandleOnRenting);
    if (HUD* hud = HUD::Instance()) hud->OnStarted.Subscribe(this, &VillageRentButtonController::HandleOnStarted);
    if (TutorialManager* tutorial = TutorialManager::Instance()) {
        tutorial->OnStepStarted.Subscribe(this, &VillageRentButtonController::HandleTutorialStarted);
        tutorial->OnStepCompleted.Subscribe(this, &VillageRentButtonController::HandleTutorialCompleted);
    }
}

void VillageRentButtonController::OnDestroy() {
    if (RentManager* rents = RentManager::Instance()) rents->OnRenting.UnsubscribeAll(this);
    if (HUD* hud = HUD::Instance()) hud->OnStarted.UnsubscribeAll(this);
    if (TutorialManager* tutorial = TutorialManager::Instance()) {
        tutorial->OnStepStarted.UnsubscribeAll(this);
        tutorial->OnStepCompleted.UnsubscribeAll(this);
    }
}

void VillageRentButtonController::Start() {
    const VillageManager* village = VillageManager::Instance();
    // On map 1 the button stays hidden until a house is active, as there is no rent to collect
    // before that; later maps show it from the start.
    SetVisible(MapSystem::MapTransition::Current() != 1 || (village && village->ActiveBuildingCount() >= 1));
}

// Both possible parents are switched along with the button, since an inactive parent would keep it
// hidden.
void VillageRentButtonController::SetVisible(bool visible) {
    gameObject()->SetActive(visible);
    SetActive(tutorialParent, visible);
    SetActive(_defaultParent, visible);
}

void VillageRentButtonController::HandleVillageRentButtonClick() {
    // Ends the highlight first, so the button is back in its place when the screen opens.
    SetTutorialPanel(false);
    if (VillageRentUIController* screen = VillageRentUIController::Instance()) screen->ShowView();
}

void VillageRentButtonController::HandleOnRenting(int) {
    // A new payout restarts the one-second wait, so several in a row lead to one check. The delay
    // also lets the panels update their flags from the same event, whatever the order of the
    // handlers.
    CancelInvoke(&VillageRentButtonController::CheckNotification);
    Invoke(&VillageRentButtonController::CheckNotification, 1.0f);
}

void VillageRentButtonController::HandleOnStarted() { Invoke(&VillageRentButtonController::CheckNotification, 0.1f); }

void VillageRentButtonController::CheckNotification() {
    const HUD* hud = HUD::Instance();
    // While the HUD is not finished the badge is left as it is; without a HUD the check goes on.
    if (hud && !hud->IsCompleted()) return;
    const VillageRentUIController* screen = VillageRentUIController::Instance();
    if (!screen || !screen->ShouldHaveNotification()) {
        SetActive(_notificationContainer, false);
        return;
    }
    SetActive(_notificationContainer, true);
    // This check runs after payouts, so a step already under way must not be started over.
    if (TutorialManager* tutorial = TutorialManager::Instance(); tutorial && !tutorial->EventIsActive(kCollectStep))
        tutorial->StartEvent(kCollectStep);
}

void VillageRentButtonController::SetTutorialPanel(bool value) {
    SetActive(tutorialPanel, value);
    SetActive(hand, value);
    // The target is tutorialParent during the step and the remembered parent otherwise. A missing
    // target leaves the button where it is, and the position is reset in both cases.
    engine::Transform* place = value ? (tutorialParent ? tutorialParent->transform() : nullptr) : _defaultParent.Get();
    if (place && transform()->parent() != place) engine::ui::SetParent(transform(), place, false);
    transform()->rect().anchoredPosition = engine::Vector3(0, 0, 0);
}

void VillageRentButtonController::HandleTutorialStarted(TutorialManager::TutorialStep& step) {
    if (step.Action == kCollectStep) SetTutorialPanel(true);
}

void VillageRentButtonController::HandleTutorialCompleted(TutorialManager::TutorialStep& step) {
    if (step.Action == kCollectStep) SetTutorialPanel(false);
    // Shows the button that Start may have kept hidden on map 1.
    if (step.Action == kReturnStep) SetVisible(true);
}

// Two beats of 0.2 s with a pause of 0.2 s between them, 0.6 s in all. The sequence is played once
// per call.
void VillageRentButtonController::HeartBeat() {
    engine::Transform* t = _notificationTransform.Get();
    if (!t) return;
    auto seq = Tween::Sequence();
    seq.Append(Tween::Scale(t, 1.2f, 0.1f))
        .Append(Tween::Scale(t, 1.0f, 0.1f))
        .AppendInterval(0.2f)
        .Append(Tween::Scale(t, 1.2f, 0.1f))
        .Append(Tween::Scale(t, 1.0f, 0.1f));
}
