/*
 * Drives the part panels, groups them by set and opens or closes the screen around them. A panel
 * derives its state from the part's record, the player's level and the player's money, then
 * switches its child objects to match; set panels order their part panels and pass refreshes down.
 * A purchase or a video reward marks the part as owned, hands it to the Garage as the worn one and
 * then recomputes the state, because the state is read back from the part. Both also raise
 * OnPanelUpdated, which makes the screen refresh its sets, since money spent on one part can
 * change what the others offer.
 */
#include "game/world/vehicles/customization/CustomizationUI.h"

#include <algorithm>

#include "engine/platform/Platform.h"
#include "game/foundation/CameraController.h"
#include "game/foundation/PlayerStats.h"
#include "game/foundation/ui/HUD.h"
#include "game/progression/days/DayManager.h"
#include "game/progression/tasks/LevelTaskManager.h"
#include "game/progression/tasks/ui/TaskUI.h"
#include "game/world/vehicles/PlayerController.h"
#include "game/world/vehicles/VehicleLoader.h"
#include "game/world/vehicles/customization/Garage.h"

TY_REGISTER(Customization::CustomizablePanel);
TY_REGISTER(Customization::ColorSetPanel);
TY_REGISTER(Customization::CustomizationUI);

namespace Customization {
namespace {
using State = CustomizablePanelState;

// False without a TutorialManager, so the panels then keep their tutorial panel hidden.
bool TutorialActive() {
    const TutorialManager* t = TutorialManager::Instance();
    return t && t->EventIsActive(CustomizationUI::kTutorialStep);
}
bool ScreenShown() {
    const CustomizationUI* ui = CustomizationUI::Instance();
    return ui && ui->IsShow();
}
// Without PlayerStats the player counts as level 1 with no money: a part that needs level 2 is
// then locked, and one priced at 5 is too expensive.
int Level() {
    const PlayerStats* s = PlayerStats::Instance();
    return s ? s->Level() : 1;
}
int Money() {
    const PlayerStats* s = PlayerStats::Instance();
    return s ? s->CurrentMoney() : 0;
}
// Looked up on each call instead of cached; null when no engine is running or the scene has no
// task list.
TaskSystem::UI::TaskUI* TaskList() {
    auto* e = engine::Engine::TryCurrent();
    return e ? e->FindObjectOfType<TaskSystem::UI::TaskUI>(true) : nullptr;
}
// An unset reference is skipped, so a screen or panel without a tutorial object still works.
void SetActive(const engine::Ref<engine::GameObject>& ref, bool on) {
    if (engine::GameObject* go = ref.Get()) go->SetActive(on);
}
}  // namespace

// --- CustomizablePanel

void CustomizablePanel::Describe(engine::TypeBuilder<CustomizablePanel>& t) {
    // loader, stats and changingFields are left out because they are filled at run time, by Awake,
    // CreateCustomizablePanel and the first redraw.
    t.Field("moneyText", &CustomizablePanel::moneyText)
        .Field("lockedLevelText", &CustomizablePanel::lockedLevelText)
        .Field("NotPreviewBg", &CustomizablePanel::NotPreviewBg)
        .Field("LockedBg", &CustomizablePanel::LockedBg)
        .Field("renderObject", &CustomizablePanel::renderObject)
        .Field("notEnoughMoneyButton", &CustomizablePanel::notEnoughMoneyButton)
        .Field("enoughMoneyButton", &CustomizablePanel::enoughMoneyButton)
        .Field("notSelectedButton", &CustomizablePanel::notSelectedButton)
        .Field("selectedButton", &CustomizablePanel::selectedButton)
        .Field("watchAdButton", &CustomizablePanel::watchAdButton)
        .Field("moneyTextGameObject", &CustomizablePanel::moneyTextGameObject)
        .Field("freeButton", &CustomizablePanel::freeButton)
        .Field("renderImage", &CustomizablePanel::renderImage)
        .Field("tutorialPanel", &CustomizablePanel::tutorialPanel);
    t.Method("OnClickPreview", &CustomizablePanel::OnClickPreview)
        .Method("OnClickSelect", &CustomizablePanel::OnClickSelect)
        .Method("OnClickPurchase", &CustomizablePanel::OnClickPurchase)
        .Method("OnClickWatchAd", &CustomizablePanel::OnClickWatchAd);
}

// The loader is looked up once and later tells SetPanelState whether a trailer is attached. Both
// tutorial events share one handler, which reads the step to tell a start from a completion.
void CustomizablePanel::Awake() {
    auto* e = engine::Engine::TryCurrent();
    loader = e ? e->FindObjectOfType<VehicleEngine::VehicleLoader>(true) : nullptr;
    if (TutorialManager* t = TutorialManager::Instance()) {
        t->OnStepStarted.Subscribe(this, &CustomizablePanel::TutorialEvent);
        t->OnStepCompleted.Subscribe(this, &CustomizablePanel::TutorialEvent);
    }
}

void CustomizablePanel::Start() {
    if (auto* ads = Monetization::AdManager::Instance())
        ads->OnRewarded.Subscribe(this, &CustomizablePanel::OnPurchaseReward);
}

// Mirrors the subscriptions of Awake and Start, so managers that outlive the panel keep no handler
// into it.
void CustomizablePanel::OnDestroy() {
    if (auto* ads = Monetization::AdManager::Instance()) ads->OnRewarded.UnsubscribeAll(this);
    if (TutorialManager* t = TutorialManager::Instance()) {
        t->OnStepStarted.UnsubscribeAll(this);
        t->OnStepCompleted.UnsubscribeAll(this);
    }
}

// Binds the panel to a part and its stats row and writes the two texts, which the refreshes below
// leave alone. With a null row it stops after the binding, and later refreshes don't change the
// buttons.
void CustomizablePanel::CreateCustomizablePanel(CustomizablePart* part, std::shared_ptr<CustomizableStats> row) {
    _customizablePart = part;
    stats = std::move(row);
    // Named after its part, so each panel has a path of its own.
    if (part) gameObject()->SetName("Panel_" + part->gameObject()->name());
    if (!stats) return;
    if (engine::Text* t = lockedLevelText.Get()) t->SetText("LEVEL " + std::to_string(stats->RequiredLevel));
    if (engine::Text* t = moneyText.Get()) t->SetText(std::to_string(stats->Price));
}

// Takes a ready-made state and redraws; the overload without arguments works the state out first
// and ends here.
void CustomizablePanel::SetPanelState(State state) {
    _panelState = state;
    UpdatePanelState();
}

// Ownership is tested first, then level, then money. With a price of 500 and a required level of
// 5, a level 4 player with 900 gets Locked, a level 5 player with 300 gets
// NotPurchasedNotEnoughMoney, and one with exactly 500 gets NotPurchasedEnoughMoney. An owned part
// ignores both numbers.
void CustomizablePanel::SetPanelState() {
    // Done before the early return, so the tutorial panel follows the screen even on a panel
    // without a part.
    SetTutorialPanel(ScreenShown() && TutorialActive());
    CustomizablePart* part = Part();
    if (!part || !stats) return;
    const VehicleEngine::VehicleLoader* l = loader.Get();
    // With no trailer attached there is nothing to wear the part, so the whole panel is switched
    // off and _panelState keeps its old value. A later refresh with a trailer switches it on
    // again.
    if (part->Type() == CustomizablePartType::TRAILER && (!l || !l->Trailer())) {
        gameObject()->SetActive(false);
        return;
    }
    gameObject()->SetActive(true);
    State state;
    if (part->IsPurchased())
        state = part->IsActive() ? State::PurchasedSelected : State::PurchasedNotSelected;
    else if (Level() < stats->RequiredLevel)
        state = State::Locked;
    else
        state = Money() < stats->Price ? State::NotPurchasedNotEnoughMoney : State::NotPurchasedEnoughMoney;
    SetPanelState(state);
}

void CustomizablePanel::ArrangeChangingFieldsList() {
    // An object that UpdatePanelState wants to show must be in this list; one missing here would
    // keep whatever visibility it had.
    changingFields = {notEnoughMoneyButton, enoughMoneyButton, notSelectedButton, selectedButton, watchAdButton,
                      moneyTextGameObject,  NotPreviewBg,      LockedBg,          renderObject,   freeButton};
}

// One pass turns the kept objects on and the rest off. Null entries in keep do no harm, because
// null references are skipped before the search.
void CustomizablePanel::CloseChangingFieldsExcept(const std::vector<engine::GameObject*>& keep) {
    for (auto& ref : changingFields)
        if (engine::GameObject* go = ref.Get())
            go->SetActive(std::find(keep.begin(), keep.end(), go) != keep.end());
}

// Redraws from the stored _panelState, so after a change of level, money or ownership call
// SetPanelState() without arguments instead.
void CustomizablePanel::UpdatePanelState() {
    // The list holds copies of the references and is built once; a field assigned after the first
    // redraw wouldn't reach it.
    if (changingFields.empty()) ArrangeChangingFieldsList();
    const CustomizablePart* part = Part();
    if (!part || !stats) return;
    if (engine::Image* img = renderImage.Get()) {
        // Ownership outranks level here too: an owned part shows its normal picture even if the
        // player is below the required level.
        const bool locked = !part->IsPurchased() && Level() < stats->RequiredLevel;
        img->sprite = engine::AssetPath{locked ? stats->LockedRender : stats->Render};
    }
    // Zero and negative prices both count as free, the same test OnClickPurchase uses.
    const bool free = stats->Price <= 0;
    bool offer = false;
    std::vector<engine::GameObject*> shown;
    switch (_panelState) {
        // A locked part shows its price with the not-enough-money button, even if the player could
        // pay for it.
        case State::Locked:
            shown = {LockedBg.Get(), moneyTextGameObject.Get(), notEnoughMoneyButton.Get(), renderObject.Get()};
            break;
        case State::NotPurchasedEnoughMoney:
            // Free is tested before the video offer, so a part that costs nothing shows the free
            // button even when isShowingAd_ is set.
            if (free)
                shown = {NotPreviewBg.Get(), freeButton.Get(), renderObject.Get()};
            else if (isShowingAd_)
                shown = {NotPreviewBg.Get(), watchAdButton.Get(), renderObject.Get()}, offer = true;
            else
                shown = {NotPreviewBg.Get(), enoughMoneyButton.Get(), moneyTextGameObject.Get(), renderObject.Get()};
            break;
        // No test for free is needed here: with a balance of 0 or more, a price of 0 can't be
        // above it.
        case State::NotPurchasedNotEnoughMoney:
            if (isShowingAd_)
                shown = {NotPreviewBg.Get(), watchAdButton.Get(), renderObject.Get()}, offer = true;
            else
                shown = {NotPreviewBg.Get(), notEnoughMoneyButton.Get(), moneyTextGameObject.Get(), renderObject.Get()};
            break;
        case State::PurchasedNotSelected:
            shown = {NotPreviewBg.Get(), notSelectedButton.Get(), renderObject.Get()};
            break;
        case State::PurchasedSelected:
            shown = {NotPreviewBg.Get(), selectedButton.Get(), renderObject.Get()};
            break;
    }
    CloseChangingFieldsExcept(shown);
    // Reported on each redraw that shows the watch-ad button, after the objects have been
    // switched.
    if (offer) Monetization::RewardedAdSuggested(AdType::CUSTOMIZATION_REWARD);
}

// A preview changes what the loader shows, not what is owned or worn, so any part may be tried on,
// even a locked one.
void CustomizablePanel::OnClickPreview() {
    Garage* garage = Garage::Instance();
    if (garage && Part()) garage->OnPreviewPartChanged(Part());
    SetPanelState();
}

void CustomizablePanel::OnClickSelect() {
    CustomizablePart* part = Part();
    // Only an owned part can be worn.
    if (!part || !part->IsPurchased()) return;
    // Must come before SetPanelState, which reads the active flag that the Garage sets here.
    if (Garage* garage = Garage::Instance()) garage->OnActivePartChanged(part);
    SetPanelState();
}

// The checks come before the payment and the payment before any gain, so a failed RemoveMoney
// leaves part, tutorial and tasks untouched. The ownership test keeps a second click from charging
// again.
void CustomizablePanel::OnClickPurchase() {
    CustomizablePart* part = Part();
    PlayerStats* wallet = PlayerStats::Instance();
    if (!part || !stats || !wallet || part->IsPurchased()) return;
    // A part below its level can't be bought, whatever button the panel shows.
    if (wallet->Level() < stats->RequiredLevel) return;
    if (!wallet->RemoveMoney(stats->Price)) return;
    TaskType task;
    // A free part completes the tutorial step and counts for the free-skin task; a paid one is
    // logged as spent money and counts for the ordinary purchase task.
    if (stats->Price <= 0) {
        if (TutorialManager* t = TutorialManager::Instance()) t->CompleteEvent(CustomizationUI::kTutorialStep);
        if (CustomizationUI* ui = CustomizationUI::Instance()) ui->HideTutorialPanel();
        task = TaskType::GARAGE_PURCHASE_FREE_SKIN;
    } else {
        // The item id joins set and type with an underscore, so the same part type in two sets is
        // reported as two items.
        engine::Platform().analytics().ResourceFlowEvent(
            engine::ResourceFlow::Sink, "money", stats->Price, "garage_purchase",
            std::string(engine::EnumName(part->ColorSet())) + "_" + std::string(engine::EnumName(part->Type())));
        task = TaskType::GARAGE_PURCHASE;
    }
    if (auto* tasks = TaskSystem::LevelTaskManager::Instance()) tasks->Process(task);
    // The part must be owned before the Garage puts it on and before the state is computed; a
    // bought part is worn at once.
    part->Purchase();
    if (Garage* garage = Garage::Instance()) garage->OnActivePartChanged(part);
    SetPanelState();
    // Lets the other panels see the smaller balance. With 500 in hand and two unlocked parts at
    // 300, buying one leaves 200, and the other changes to NotPurchasedNotEnoughMoney.
    OnPanelUpdated.Raise();
}

// The part's object name goes along with the request; OnPurchaseReward compares it to find the
// panel the reward belongs to.
void CustomizablePanel::OnClickWatchAd() {
    const CustomizablePart* part = Part();
    if (!part) return;
    if (auto* ads = Monetization::AdManager::Instance())
        ads->ShowRewardedVideoAd(AdType::CUSTOMIZATION_REWARD, {part->gameObject()->name()});
}

// Each panel hears each reward, so the handler filters by ad type and then by name. Value 0 must
// be the part's name as a string; without it nothing changes.
void CustomizablePanel::OnPurchaseReward(AdType type, const Monetization::AdValues& values) {
    if (type != AdType::CUSTOMIZATION_REWARD) return;
    CustomizablePart* part = Part();
    const std::string* name = Monetization::AdValue<std::string>(values, 0);
    if (!part || !name || *name != part->gameObject()->name()) return;
    // Uses up the offer: the count goes from 1 to 0, and CreateAdForPart places no new one until
    // the Garage refills it.
    if (Garage* garage = Garage::Instance()) garage->dayAdRewardCount -= 1;
    part->Purchase();
    if (Garage* garage = Garage::Instance()) garage->OnActivePartChanged(part);
    SetPanelState();
    OnPanelUpdated.Raise();
}

// Serves both the start and the completion of a step: the highlight shows while the step is
// unfinished and the screen is open.
void CustomizablePanel::TutorialEvent(TutorialManager::TutorialStep& step) {
    if (step.Action != CustomizationUI::kTutorialStep) return;
    SetTutorialPanel(ScreenShown() && !step.Completed());
}

void CustomizablePanel::SetTutorialPanel(bool value) { SetActive(tutorialPanel, value); }

// --- ColorSetPanel

void ColorSetPanel::Init(CustomizationUI* ui) {
    // Runs after the start delay and again at each opening, so it must be repeatable: it drops
    // dead references, sorts, attaches the panels anew and renews their subscriptions.
    transform()->SetLocalScale(engine::Vector3(1, 1, 1));
    std::vector<CustomizablePanel*> live;
    for (auto& ref : partPanels)
        if (CustomizablePanel* p = ref.Get()) {
            // Detached first, so that attaching the panels one by one in sorted order below also
            // sets their order as children.
            p->transform()->SetParent(nullptr, false);
            // Without this, each further Init would add another handler, and one purchase would
            // refresh the whole screen several times.
            if (ui) p->OnPanelUpdated.UnsubscribeAll(ui);
            live.push_back(p);
        }
    // Sorts by required level, then by price, with 0 for both when there are no stats. Level 2 at
    // 500 comes before level 3 at 100, and equal pairs keep their present order.
    std::stable_sort(live.begin(), live.end(), [](const CustomizablePanel* a, const CustomizablePanel* b) {
        const CustomizableStats* sa = a->Stats();
        const CustomizableStats* sb = b->Stats();
        const int la = sa ? sa->RequiredLevel : 0, lb = sb ? sb->RequiredLevel : 0;
        if (la != lb) return la < lb;
        return (sa ? sa->Price : 0) < (sb ? sb->Price : 0);
    });
    // CreateAd walks this list, so the sorted order also decides which part is considered first
    // for the video offer.
    partPanels.assign(live.begin(), live.end());
    engine::Transform* parent = contentParent ? contentParent.Get() : transform();
    for (CustomizablePanel* p : live) {
        p->transform()->SetParent(parent, false);
        p->transform()->SetLocalScale(engine::Vector3(1, 1, 1));
        if (ui) p->OnPanelUpdated.Subscribe(ui, &CustomizationUI::CallPanelUpdatedEvent);
    }
}

void ColorSetPanel::PanelUpdatedEvent() {
    for (auto& ref : partPanels)
        if (CustomizablePanel* p = ref.Get()) p->SetPanelState();
}

// The parent is set before the duplicate check: adding a known panel again moves it under the
// content but doesn't list it twice.
void ColorSetPanel::AddCustomizablePanel(CustomizablePanel* panel) {
    if (!panel) return;
    engine::Transform* parent = contentParent ? contentParent.Get() : transform();
    panel->transform()->SetParent(parent, false);
    for (auto& ref : partPanels)
        if (ref.Get() == panel) return;
    partPanels.emplace_back(panel);
}

// Takes the first panel whose part is unlocked but not owned, whether or not the player can pay.
// It goes by the state stored at the last refresh and sets just the flag, without a redraw.
CustomizablePanel* ColorSetPanel::CreateAd() {
    for (auto& ref : partPanels) {
        CustomizablePanel* p = ref.Get();
        if (!p) continue;
        const State s = p->PanelState();
        if (s == State::NotPurchasedNotEnoughMoney || s == State::NotPurchasedEnoughMoney) {
            p->SetIsShowingAd(true);
            return p;
        }
    }
    return nullptr;
}

// Clears flags without redrawing, so a refresh has to follow. A null argument clears the whole
// set.
void ColorSetPanel::CancelAdsExcept(const CustomizablePanel* keep) {
    for (auto& ref : partPanels)
        if (CustomizablePanel* p = ref.Get(); p && p != keep) p->SetIsShowingAd(false);
}

// --- CustomizationUI

void CustomizationUI::Awake() {
    viewer = GetComponent<UIViewer>();
    scrollRect = GetComponentInChildren<engine::ScrollRect>(true);
    // However the step ends (a free part, a reset), the list scrolls again.
    if (TutorialManager* t = TutorialManager::Instance())
        t->OnStepCompleted.Subscribe(this, [this](TutorialManager::TutorialStep& step) {
            if (step.Action == kTutorialStep) HideTutorialPanel();
        });
}

void CustomizationUI::Start() {
    ScrollToTop();
    // Invoke reaches Init by its registered name. Open calls Init as well, so a screen opened
    // before the delay has passed is still set up.
    Invoke("Init", kInitDelay);
}

void CustomizationUI::OnDestroy() {
    if (TutorialManager* t = TutorialManager::Instance()) t->OnStepCompleted.UnsubscribeAll(this);
}

// Also false while no viewer has been found, so callers need no check of their own.
bool CustomizationUI::IsShow() const {
    const UIViewer* v = viewer.Get();
    return v && v->IsShow();
}

// A vertical position of 1 is the top. Movement is stopped first, so leftover inertia can't carry
// the list away again.
void CustomizationUI::ScrollToTop() {
    if (engine::ScrollRect* s = scrollRect.Get()) {
        s->StopMovement();
        s->SetNormalizedPosition(engine::Vector2(0, 1));
    }
}

void CustomizationUI::SetScrolling(bool on) {
    if (engine::ScrollRect* s = scrollRect.Get()) {
        s->StopMovement();
        s->SetEnabled(on);
    }
}

void CustomizationUI::Init() {
    // Loops over a copy, so a set added during the calls can't invalidate the iteration.
    const auto snapshot = setPanels;
    for (auto& ref : snapshot)
        if (ColorSetPanel* p = ref.Get()) p->Init(this);
}

// Handler for each part panel's OnPanelUpdated, bound in ColorSetPanel::Init: a purchase in one
// set refreshes the panels of all sets.
void CustomizationUI::CallPanelUpdatedEvent() {
    const auto snapshot = setPanels;
    for (auto& ref : snapshot)
        if (ColorSetPanel* p = ref.Get()) p->PanelUpdatedEvent();
}

// The first set with a candidate wins, and then the flag is cleared on the other panels of all
// sets. With no quota left or no candidate it returns before that clearing.
void CustomizationUI::CreateAdForPart() {
    const Garage* garage = Garage::Instance();
    if (!garage || garage->dayAdRewardCount <= 0) return;
    CustomizablePanel* chosen = nullptr;
    for (auto& ref : setPanels)
        if (ColorSetPanel* p = ref.Get())
            if ((chosen = p->CreateAd())) break;
    if (!chosen) return;
    for (auto& ref : setPanels)
        if (ColorSetPanel* p = ref.Get()) p->CancelAdsExcept(chosen);
}

CustomizablePanel* CustomizationUI::AdPanel() const {
    for (auto& ref : setPanels)
        if (const ColorSetPanel* s = ref.Get())
            for (auto& pref : s->partPanels)
                if (CustomizablePanel* p = pref.Get(); p && p->isShowingAd()) return p;
    return nullptr;
}

// A set already listed stays where it is. Without a content transform the screen's own transform
// becomes the parent.
void CustomizationUI::AddPanelToContent(ColorSetPanel* setPanel) {
    if (!setPanel) return;
    for (auto& ref : setPanels)
        if (ref.Get() == setPanel) return;
    setPanels.emplace_back(setPanel);
    setPanel->transform()->SetParent(content ? content.Get() : transform(), false);
}

void CustomizationUI::Open() {
    UIViewer* v = viewer.Get();
    // The result of ShowView guards the rest: if the view isn't shown, HUD, camera and player stay
    // as they were.
    if (!v || !v->ShowView()) return;
    Init();
    // Placed before CallPanelUpdatedEvent, whose redraw is what makes the watch-ad button appear.
    CreateAdForPart();
    if (auto* days = DaySystem::DayManager::Instance()) days->HideView();
    if (auto* list = TaskList()) list->HideView();
    if (HUD* hud = HUD::Instance()) hud->HideViews();
    if (CameraController* cameras = CameraController::Instance()) {
        const Garage* garage = Garage::Instance();
        cameras->ShowCamera("GarageCamera", garage ? garage->transform() : nullptr);
    }
    ScrollToTop();
    // Must follow ShowView, since each panel shows its tutorial highlight only while the screen
    // counts as shown.
    CallPanelUpdatedEvent();
    if (TutorialManager* tutorial = TutorialManager::Instance())
        if (auto* step = tutorial->CurrentEvent(kTutorialStep))
            if (engine::GameObject* arrow = step->arrow.Get()) arrow->SetActive(false);
    if (HUD* hud = HUD::Instance()) hud->HideDescription();
    if (PlayerController* player = PlayerController::Instance()) player->Stop(true);
}

// Brings back what Open hid and returns the camera to the player; does nothing if the screen isn't
// shown.
void CustomizationUI::Close() {
    if (!IsShow()) return;
    if (auto* days = DaySystem::DayManager::Instance()) days->ShowView();
    if (auto* list = TaskList()) list->ShowView();
    if (HUD* hud = HUD::Instance()) hud->ShowViews();
    if (CameraController* cameras = CameraController::Instance()) cameras->ShowCamera("FollowCamera", nullptr);
    // The player is released and OnExit raised from the callback, so the Garage ends the visit
    // when HideView reports back, not at the click.
    if (UIViewer* v = viewer.Get())
        v->HideView([this] {
            if (PlayerController* player = PlayerController::Instance()) player->Stop(false);
            OnExit.Raise();
        });
}

// Locks the list while the tutorial panel is up. HideTutorialPanel has to follow at some point, or
// the list stays unscrollable.
void CustomizationUI::ShowTutorialPanel() {
    SetActive(tutorialPanel, true);
    SetScrolling(false);
}

void CustomizationUI::HideTutorialPanel() {
    SetActive(tutorialPanel, false);
    SetScrolling(true);
}

}  // namespace Customization
