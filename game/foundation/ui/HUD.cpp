/*
 * Runs the map scene's overlay: it reacts to gameplay events and scripted calls by switching,
 * fading and reparenting UI objects that content wires into its fields. Awake loads the two pooled
 * templates and subscribes to GameplayLinks; from then on vehicle changes, tutorial steps and the
 * day start drive the panels. Closing the joystick hint raises OnStarted, which lets play begin.
 * Unlock cards share one panel, one closing timer and one closing fade. Experience icons and the
 * house card are spawned here, but their flight and crediting belong to ItemUI and FlyInLedger.
 */
#include "game/foundation/ui/HUD.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Pool.h"
#include "engine/tween/Tween.h"
#include "engine/ui/RectLayout.h"
#include "engine/ui/UISystem.h"
#include "game/foundation/AudioManager.h"
#include "game/foundation/Vibration.h"
#include "game/foundation/ui/UIDelay.h"

TY_REGISTER(HUD);

// Binds content names to members, so renaming a string here breaks the link with data that uses
// it. "Cancel" is also the name ShowCard passes to Invoke and CancelInvoke, so those strings must
// stay in step.
void HUD::Describe(engine::TypeBuilder<HUD>& t) {
    t.Field("full", &HUD::full);
    t.Field("fullView", &HUD::fullView);
    t.Field("settingsView", &HUD::settingsView);
    t.Field("joystickPanel", &HUD::joystickPanel);
    t.Field("bottomPanel", &HUD::bottomPanel);
    t.Field("sidePanel", &HUD::sidePanel);
    t.Field("unlockPanel", &HUD::unlockPanel);
    t.Field("bladePanel", &HUD::bladePanel);
    t.Field("treePanel", &HUD::treePanel);
    t.Field("bladeRender", &HUD::bladeRender);
    t.Field("treeRender", &HUD::treeRender);
    t.Field("context", &HUD::context);
    t.Field("descriptionText", &HUD::descriptionText);
    t.Field("warningText", &HUD::warningText);
    t.Field("nextDayWarning", &HUD::nextDayWarning);
    t.Field("mapView", &HUD::mapView);
    t.Field("mapTutorialView", &HUD::mapTutorialView);
    t.Field("mapButtonView", &HUD::mapButtonView);
    t.Field("villageView", &HUD::villageView);
    t.Field("villageTutorialView", &HUD::villageTutorialView);
    t.Field("villageButtonView", &HUD::villageButtonView);
    t.Field("tutorialPanel", &HUD::tutorialPanel);
    t.Field("mapHand", &HUD::mapHand);
    t.Field("villageHand", &HUD::villageHand);
    t.Field("pAutoPanel", &HUD::pAutoPanel);
    t.Field("pAutoOn", &HUD::pAutoOn);
    t.Field("pAutoOff", &HUD::pAutoOff);
    t.Field("pAutoSlider", &HUD::pAutoSlider);
    t.Field("pAutoLogCount", &HUD::pAutoLogCount);
    t.Field("levelbarCanvasGroup", &HUD::levelbarCanvasGroup);
    t.Field("contentCompletedObj", &HUD::contentCompletedObj);
    t.Field("xpTarget", &HUD::xpTarget);
    t.Field("xpParent", &HUD::xpParent);
    t.Method("HandleVillageViewButtonClick", &HUD::HandleVillageViewButtonClick);
    t.Method("Cancel", &HUD::Cancel);
    t.Method("CheckForDailyRewardPanel", &HUD::CheckForDailyRewardPanel);
    t.Method("HideWarning", &HUD::HideWarning);
    t.Method("HideNextDayWarning", &HUD::HideNextDayWarning);
}

namespace {

// Both overloads ignore null, so a panel that content leaves unwired is skipped and the callers
// need no checks of their own. The Component overload switches the whole owning object, not just
// the component.
void SetActive(engine::GameObject* go, bool on) {
    if (go) go->SetActive(on);
}
void SetActive(engine::Component* c, bool on) {
    if (c) c->gameObject()->SetActive(on);
}

// Kills the group's tweens, sets `from` and fades to `to`; `done` follows the end.
void Fade(engine::CanvasGroup* group, float from, float to, float duration, std::function<void()> done = {}) {
    if (!group) return;
    engine::Tween::Kill(group);
    group->SetAlpha(from);
    auto tw = engine::Tween::Fade(
        group, [group] { return group->alpha(); }, [group](float a) { group->SetAlpha(a); }, to, duration);
    // An empty `done` is not attached, since calling an empty std::function would throw.
    if (done) tw.OnComplete(std::move(done));
}

// Silently does nothing when there is no audio manager or it has no item of that name.
void PlaySound(const char* name) {
    if (AudioManager* audio = AudioManager::Instance())
        if (AudioItem* item = audio->GetItem(name)) item->Play();
}

}  // namespace

// A template that fails to load is logged and left null, and the HUD carries on: GenerateItems
// then has its experience credited without icons, and GenerateBuildingCard shows nothing.
void HUD::Awake() {
    std::string error;
    xpPrefab = engine::Resources::LoadPrefab(kXpTemplate, &error);
    if (!xpPrefab) engine::Log::Error("HUD: {}", error);
    buildingCard = engine::Resources::LoadPrefab(kBuildingCardTemplate, &error);
    if (!buildingCard) engine::Log::Error("HUD: {}", error);
    // Cached once for ShowCard, which accepts a null animation, so a panel without one still
    // opens.
    if (engine::Transform* b = bladePanel.Get())
        bladePanelAnim = b->gameObject()->GetComponent<engine::Animation>();
    if (engine::Transform* t = treePanel.Get())
        treePanelAnim = t->gameObject()->GetComponent<engine::Animation>();

    GameplayLinks& links = GameplayLinks::Get();
    links.OnVehicleChanged.Subscribe(this, &HUD::VehicleChangeEvent);
    links.OnTutorialStepStarted.Subscribe(this, &HUD::CheckEvent);
    links.OnTutorialStepCompleted.Subscribe(this, &HUD::CheckEvent);
    // This id is kept because HandleDayStarted removes its own subscription after the first call.
    dayStarted_ = links.OnDayStarted.Subscribe(this, &HUD::HandleDayStarted);
}

// Until that tutorial is completed the village view starts hidden; GenerateBuildingCard or a
// village step in SetTutorialPanel turns it on later.
void HUD::Start() { SetActive(villageView.Get(), GameplayLinks::Get().TutorialCompleted("VillageButtonUI")); }

void HUD::OnDestroy() {
    // Payouts whose icons are still in flight are settled before the HUD goes, so leaving the
    // scene early doesn't lose them.
    FlyInLedger::Get().SettleAll();
    Singleton<HUD>::OnDestroy();
}

// ---------------------------------------------------------------- vehicle switch and views

void HUD::VehicleChangeEvent(VehicleKind pawn, float) {
    if (pawn == VehicleKind::Harvester)
        HideViews();
    else if (pawn == VehicleKind::Loader)
        ShowViews();
}

// The settings group only fades and its object stays active, while the bottom and side panels
// switch off at once.
void HUD::HideViews() {
    Fade(settingsView.Get(), 1, 0, 0.2f);
    SetActive(bottomPanel.Get(), false);
    SetActive(sidePanel.Get(), false);
}

void HUD::ShowViews() {
    Fade(settingsView.Get(), 0, 1, 0.2f);
    SetActive(bottomPanel.Get(), true);
    SetActive(sidePanel.Get(), true);
}

// ---------------------------------------------------------------- joystick hint

void HUD::HandleDayStarted() {
    if (!GameplayLinks::Get().PawnUsed.Or(false)) ShowJoystickPanel();
    // Once per scene.
    GameplayLinks::Get().OnDayStarted.Unsubscribe(dayStarted_);
}

void HUD::ShowJoystickPanel() {
    // Reset before the panel check, so IsCompleted reports false even when no panel is wired.
    isCompleted = false;
    engine::CanvasGroup* panel = joystickPanel.Get();
    if (!panel) return;
    engine::Tween::Kill(panel);
    // Made transparent before it is activated, so the panel can't appear at its old alpha ahead of
    // the fade.
    panel->SetAlpha(0);
    panel->gameObject()->SetActive(true);
    Fade(panel, 0, 1, 0.2f);
}

// Closes the hint and starts play. The state change, the panels and OnStarted don't wait for the
// 0.2 s fade, and they happen even without a joystick panel.
void HUD::HideJoystickPanel() {
    if (engine::CanvasGroup* panel = joystickPanel.Get()) {
        engine::Ref<engine::CanvasGroup> ref(panel);
        // Starts from the current alpha, so closing halfway through the fade-in doesn't jump to
        // full. The object is switched off only when the fade ends, through a Ref because the
        // panel may be gone by then.
        Fade(panel, panel->alpha(), 0, 0.2f, [ref] { SetActive(ref.Get(), false); });
    }
    isCompleted = true;
    GameplayLinks& links = GameplayLinks::Get();
    // The game starts in the loader when no controller says otherwise.
    if (links.PawnType.Or(VehicleKind::Loader) == VehicleKind::Loader) {
        SetActive(bottomPanel.Get(), true);
        SetActive(sidePanel.Get(), true);
    }
    OnStarted.Raise();
    // Chapter index -1 on the last map means there is nothing left to play. Both conditions are
    // needed, and a missing answer to either leaves the level bar in place.
    std::optional<int> chapter = links.LevelTaskChapterIndex.Or(std::nullopt);
    if (chapter && *chapter == -1 && links.MapIsLast.Or(false)) SetContentCompleted();
}

void HUD::SetContentCompleted() {
    // The bar is made transparent rather than deactivated, so its object stays active in the
    // hierarchy.
    if (engine::CanvasGroup* bar = levelbarCanvasGroup.Get()) bar->SetAlpha(0);
    SetActive(contentCompletedObj.Get(), true);
}

// ---------------------------------------------------------------- full banner

void HUD::ShowFullView() {
    // Repeated calls return here, so they don't restart the fade. The flag is set even when no
    // group is wired, which keeps ShowFullView and HideFullView paired.
    if (showFullView) return;
    showFullView = true;
    engine::CanvasGroup* group = full.Get();
    if (!group) return;
    group->gameObject()->SetActive(true);
    const engine::Vector2 size{650, 170};
    group->transform()->rect().sizeDelta = size;
    if (engine::Transform* v = fullView.Get()) v->rect().sizeDelta = size;
    Fade(group, 0, 1, 0.2f);
}

void HUD::HideFullView() {
    if (!showFullView) return;
    showFullView = false;
    engine::CanvasGroup* group = full.Get();
    if (!group) return;
    engine::Ref<engine::CanvasGroup> ref(group);
    Fade(group, 1, 0, 0.2f, [ref] { SetActive(ref.Get(), false); });
}

// ---------------------------------------------------------------- tutorial

void HUD::CheckEvent(const TutorialStepView& step) {
    const std::string& a = step.Action;
    if (a == "MapUI2" || a == "MapUI3" || a == "MapUI4")
        SetTutorialPanel(!step.Completed, "Map");
    else if (a == "VillageButtonUI" || a == "ReturnToFactory")
        SetTutorialPanel(!step.Completed, "Village");
    if (step.Completed || step.Description.empty())
        HideDescription();
    else
        ShowDescription(step.Description);
}

// Lifts a button above the tutorial overlay while `value` is true and returns it to its normal
// parent when false. An unknown target changes nothing.
void HUD::SetTutorialPanel(bool value, const std::string& target) {
    engine::Transform* button = nullptr;
    engine::Transform* place = nullptr;
    if (target == "Map") {
        SetActive(tutorialPanel.Get(), value);
        SetActive(mapHand.Get(), value);
        button = mapButtonView.Get();
        place = value ? mapTutorialView.Get() : mapView.Get();
    } else if (target == "Village") {
        // Turned on for both values, because villageView is the parent the button returns to and
        // an inactive parent would hide it.
        SetActive(villageView.Get(), true);
        SetActive(tutorialPanel.Get(), value);
        SetActive(villageHand.Get(), value);
        button = villageButtonView.Get();
        place = value ? villageTutorialView.Get() : villageView.Get();
    } else {
        return;
    }
    // Keeps its place relative to the new parent.
    if (button && place && button->parent() != place) engine::ui::SetParent(button, place, false);
}

// The click closes the overlay itself before it reports the tutorial step as complete.
void HUD::HandleVillageViewButtonClick() {
    Vibration::Instance()->Haptic(engine::HapticPreset::LightImpact, this);
    GameplayLinks& links = GameplayLinks::Get();
    links.VillageTranslateView(false);
    SetTutorialPanel(false, "Village");
    links.CompleteTutorial("VillageButtonUI");
}

void HUD::ShowDescription(const std::string& description) {
    if (engine::Text* t = descriptionText.Get()) t->SetText(description);
    ShowDescription();
}

void HUD::ShowDescription() { SetActive(descriptionText.Get(), true); }

void HUD::HideDescription() { SetActive(descriptionText.Get(), false); }

// ---------------------------------------------------------------- unlock cards

void HUD::ShowCard(engine::Transform* card, engine::Animation* anim, float duration) {
    // Without this, an earlier card's timer would close the new one too soon. With two cards of 3
    // s shown at 0 s and 2 s, closing starts at 5 s, not at 3 s.
    CancelInvoke("Cancel");
    // A card shown while the previous one fades out stays: that fade must not finish.
    unlockFade_.Kill();
    if (card) {
        engine::Tween::Kill(card);
        card->gameObject()->SetActive(true);
    }
    if (engine::CanvasGroup* panel = unlockPanel.Get()) {
        panel->gameObject()->SetActive(true);
        // Cancel leaves the panel at alpha 0, so it must be restored before a card can be seen
        // again.
        panel->SetAlpha(1);
    }
    if (card) {
        card->SetLocalScale(engine::Vector3(0));
        engine::Tween::Scale(card, 1.0f, 0.2f).SetEase(engine::Ease::OutBack);
    }
    if (anim) anim->Play();
    Invoke("Cancel", duration);
}

void HUD::ShowBladePanel(const engine::AssetPath& _render, float duration) {
    if (engine::Image* i = bladeRender.Get()) i->sprite = _render;
    ShowCard(bladePanel.Get(), bladePanelAnim.Get(), duration);
}

void HUD::ShowTreePanel(const engine::AssetPath& _render, const std::string& description, float duration) {
    if (engine::Image* i = treeRender.Get()) i->sprite = _render;
    if (engine::Text* t = context.Get()) t->SetText(description);
    ShowCard(treePanel.Get(), treePanelAnim.Get(), duration);
}

// Closes whichever card is open, by the timer or by a direct call. It doesn't use the Fade helper
// because the tween must be kept in unlockFade_, where ShowCard can stop it.
void HUD::Cancel() {
    engine::CanvasGroup* panel = unlockPanel.Get();
    if (!panel) return;
    engine::Ref<HUD> self(this);
    unlockFade_.Kill();
    unlockFade_ = engine::Tween::Fade(
        panel, [panel] { return panel->alpha(); }, [panel](float a) { panel->SetAlpha(a); }, 0.0f, 0.25f);
    unlockFade_.OnComplete([self] {
        // The HUD may be destroyed during the fade, so it is looked up again. Both cards are
        // switched off because the panel doesn't record which was shown.
        HUD* h = self.Get();
        if (!h) return;
        SetActive(h->bladePanel.Get(), false);
        SetActive(h->treePanel.Get(), false);
        SetActive(h->unlockPanel.Get(), false);
    });
}

// ---------------------------------------------------------------- permanent auto harvester

void HUD::SetPermanentAutoHarvesterUI(bool value) { SetActive(pAutoPanel.Get(), value); }

// Exactly one of the two markers is shown: a value of 0 or less selects the off marker, and the
// number is printed in either case.
void HUD::HandlePermanentAutoHarvester(int, int value) {
    SetActive(pAutoOn.Get(), value > 0);
    SetActive(pAutoOff.Get(), value <= 0);
    if (engine::Text* t = pAutoLogCount.Get()) t->SetText(std::to_string(value));
}

// Sets the bar to value / maxValue: 30 of 40 fills 0.75. A negative value is clamped to 0, and a
// value that has reached maxValue leaves the bar empty.
void HUD::SetAutoHarvesterContent(float value, float maxValue) {
    engine::Image* slider = pAutoSlider.Get();
    if (!slider) return;
    float fill = 0;
    // No capacity (or a broken one) shows an empty bar rather than dividing by it.
    if (maxValue > 0 && std::isfinite(value) && value < maxValue)
        fill = std::clamp(value / maxValue, 0.0f, 1.0f);
    slider->SetFillAmount(fill);
}

// ---------------------------------------------------------------- fly-ins

void HUD::GenerateItems(int amount, engine::Transform* spawnPoint, engine::Transform* targetPoint) {
    if (amount == 0) return;
    const engine::Vector3 spawn = flyin::PositionOf(spawnPoint);
    const engine::Vector3 scatter = targetPoint ? flyin::PositionOf(targetPoint) : spawn;
    engine::Ref<HUD> self(this);
    flyin::Burst(this, ItemUIType::XP, amount, 1, spawn, scatter, xpTarget.Get(),
                 [self](const engine::Vector3& p) -> engine::GameObject* {
                     HUD* h = self.Get();
                     // A null result is a valid answer: Burst then credits that icon's share at
                     // once.
                     if (!h || !h->xpPrefab) return nullptr;
                     engine::Transform* parent = h->xpParent.Get() ? h->xpParent.Get() : h->transform();
                     return engine::Pool::Get().Spawn(*h->xpPrefab, p, engine::math::Identity(), parent);
                 });
}

// Plays the finished-building sequence: 0.25 s wait, 0.5 s pop-up, 1.25 s hold, then a 1 s flight,
// so the card lands about 3 s after the call. Each step looks up the card or HUD again, as either
// may be gone by then.
void HUD::GenerateBuildingCard(const BuildingStats& stats) {
    if (!buildingCard) return;
    const auto& screen = engine::UISystem::Get().screen();
    // Rounded down to whole pixels: a width of 1081 gives 540.
    const engine::Vector3 centre(std::floor(screen.width / 2.0f), std::floor(screen.height / 2.0f), 0);
    engine::GameObject* go =
        engine::Pool::Get().Spawn(*buildingCard, centre, engine::math::Identity(), transform());
    auto* card = go ? go->GetComponent<BuildingCard>() : nullptr;
    if (!card) {
        engine::Log::Error("HUD: '{}' has no BuildingCard", kBuildingCardTemplate);
        // An object without the component would never land and return itself, so it goes back to
        // the pool here.
        if (go) engine::Pool::Despawn(go);
        return;
    }
    card->SetContent(stats);
    // The view is the card's flight target and may still be hidden since Start, so it is shown
    // before the card flies.
    SetActive(villageView.Get(), true);
    engine::Ref<BuildingCard> ref(card);
    engine::Ref<HUD> self(this);
    ui_delay::After(this, 0.25f, [self, ref] {
        BuildingCard* c = ref.Get();
        if (!c) return;
        PlaySound("HouseCard");
        c->Show([self, ref] {
            if (HUD* h = self.Get())
                ui_delay::After(h, 1.25f, [self, ref] {
                    if (HUD* hh = self.Get()) hh->FlyBuildingCard(ref);
                });
        });
    });
}

void HUD::FlyBuildingCard(engine::Ref<BuildingCard> ref) {
    BuildingCard* card = ref.Get();
    if (!card) return;
    card->GoToTarget(1, villageView.Get(), 0.2f, 1.0f, nullptr);
    // The flight takes 1 s, so this sound starts 0.1 s before the landing.
    ui_delay::After(this, 0.9f, [] { PlaySound("HouseCardSent"); });
}

void HUD::CheckForDailyRewardPanel() { GameplayLinks::Get().DailyRewardCheck(); }

// ---------------------------------------------------------------- warnings

void HUD::ShowWarning(const std::string& warning) {
    if (engine::Text* t = warningText.Get()) {
        t->SetText(warning);
        t->gameObject()->SetActive(true);
    }
}

void HUD::HideWarning() { SetActive(warningText.Get(), false); }

void HUD::ShowNextDayWarning(float) { SetActive(nextDayWarning.Get(), true); }

// Unlike HideWarning, this leaves the text up for another 1.5 s. The Ref is copied so the delayed
// call doesn't touch the HUD.
void HUD::HideNextDayWarning() {
    engine::Ref<engine::Text> ref = nextDayWarning;
    ui_delay::After(this, 1.5f, [ref] { SetActive(ref.Get(), false); });
}
