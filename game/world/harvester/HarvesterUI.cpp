/*
 * Runs the harvester's heat bar, broken view, power badges, back button and temperature lesson.
 * Awake subscribes to the dock, tutorial, ads and harvester, and their events then drive the rest:
 * a vehicle change shows or hides the interface, cooldown values fill the heat bar, and power
 * events swap the heat or broken view for a badge. A badge's stored configuration row links it to
 * a later ad extension and is cleared when the power ends. The lesson borrows the global time
 * scale and must give it back. View tweens are killed by target before a new one starts, so that
 * opposing animations do not fight over one view.
 */
#include "game/world/harvester/HarvesterUI.h"

#include <string>

#include "game/ads/AdToolbox.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/tween/Tween.h"
#include "game/foundation/GameConfig.h"
#include "game/foundation/GameManager.h"
#include "game/foundation/PlayerPrefs.h"
#include "game/foundation/SavedProperty.h"
#include "game/foundation/Timer.h"
#include "game/foundation/Vibration.h"
#include "game/foundation/ui/HUD.h"
#include "game/world/forest/Forest.h"
#include "game/world/forest/ForestManager.h"
#include "game/world/harvester/VehicleChangerPoint.h"
#include "game/world/harvester/VehicleHarvester.h"
#include "game/world/vehicles/VehiclePowerUp.h"

TY_REGISTER(HarvesterUI);

using VehicleEngine::PowerEvent;

namespace {
void SetShown(engine::Transform* t, bool value) {
    if (t) t->gameObject()->SetActive(value);
}
void SetShown(engine::GameObject* o, bool value) {
    if (o) o->SetActive(value);
}
bool Shown(const engine::Transform* t) { return t && t->gameObject()->activeSelf(); }

void SetColor(engine::Image* image, const engine::Color& c) {
    if (image) image->color = c;
}

// The configuration's own row for this event, so the badge reads its live timer.
std::shared_ptr<PowerEvent> OwnRow(PowerEvent& event) {
    // Compared by address, not by type, so a copy of a row finds no match and gives null.
    for (const auto& row : RecordConfig().PowerupEvents)
        if (row.get() == &event) return row;
    return nullptr;
}

Timer* SharedTimer() {
    GameManager* gm = GameManager::Instance();
    return gm ? gm->Timer() : nullptr;
}

void GrowX(engine::Transform* t, float duration) {
    if (!t) return;
    // Also stops a PopOut still shrinking this view, whose completion would deactivate it after it
    // had grown back.
    engine::Tween::Kill(t);
    const engine::Vector3 s = t->localScale();
    // Only x starts from 0, and it grows to 1 whatever it was before; y and z keep their values.
    // The object is not activated here, so callers do that themselves.
    t->SetLocalScale(engine::Vector3(0, s.y, s.z));
    engine::Tween::ScaleX(t, 1, duration).SetEase(engine::Ease::OutBack);
}
}  // namespace

void HarvesterUI::Awake() {
    canvas = GetComponent<engine::Canvas>();
    // The interface stays dark until the dock reports that the harvester was entered.
    if (engine::Canvas* c = canvas.Get()) c->SetEnabled(false);
    if (auto* e = engine::Engine::TryCurrent())
        harvester = e->FindObjectOfType<VehicleEngine::VehicleHarvester>(true);
    if (VehicleChangerPoint* dock = VehicleChangerPoint::Instance()) {
        dock->OnVehicleChanged.Subscribe(this, &HarvesterUI::VehicleChanged);
        dock->OnUpgraded.Subscribe(this, &HarvesterUI::VehicleUpgradeEvent);
    }
    if (TutorialManager* tutorial = TutorialManager::Instance()) {
        tutorial->OnStepStarted.Subscribe(this, &HarvesterUI::TutorialEvent);
        tutorial->OnStepCompleted.Subscribe(this, &HarvesterUI::TutorialEvent);
    }
    if (auto* ads = Monetization::AdManager::Instance())
        ads->OnRewarded.Subscribe(this, &HarvesterUI::PowerUpExtendeRewarded);
    // The harvester is looked up once, above. If there is none, heat, power and repair events stay
    // unbound, and the queries below answer as for an unbroken harvester without powers.
    if (VehicleEngine::VehicleHarvester* h = harvester.Get()) {
        h->OnCooldown.Subscribe(this, &HarvesterUI::SetValue);
        h->OnPowerUp.Subscribe(this, &HarvesterUI::PowerUpEvent);
        h->OnRepaired.Subscribe(this, &HarvesterUI::RepairEvent);
    } else {
        engine::Log::Warning("HarvesterUI: no harvester in the scene");
    }
    if (engine::Canvas* p = pointerUI.Get()) p->SetEnabled(false);
}

void HarvesterUI::Start() {
    // Fills the bar from the current state, which would otherwise wait for the first cooldown
    // event.
    if (VehicleEngine::VehicleHarvester* h = harvester.Get()) SetValue(h->CurrentCooldown(), h->Durability());
}

void HarvesterUI::OnDestroy() {
    if (VehicleEngine::VehicleHarvester* h = harvester.Get()) {
        h->OnCooldown.UnsubscribeAll(this);
        h->OnPowerUp.UnsubscribeAll(this);
    }
    // If the object goes in the middle of the lesson, its completion finds no one to call, and the
    // whole game would stay at the lesson's time scale.
    if (showTutorialPanel) engine::Time::SetTimeScale(lessonTimeScale_);
    Singleton<HarvesterUI>::OnDestroy();
}

bool HarvesterUI::Broken() const {
    const VehicleEngine::VehicleHarvester* h = harvester.Get();
    return h && h->IsRepairNeed();
}

bool HarvesterUI::AnyPower() const {
    const VehicleEngine::VehicleHarvester* h = harvester.Get();
    return h && h->IsPower();
}

// The hand points at the first repair only: the blade must be broken, the "OpenUpgradeUI" lesson
// done and the first-repair preference still 0.
bool HarvesterUI::HandShown() const {
    TutorialManager* tutorial = TutorialManager::Instance();
    return Broken() && tutorial && tutorial->EventIsCompleted("OpenUpgradeUI") &&
           PlayerPrefs::GetInt(kFirstRepairPref, 0) == 0;
}

// ---- heat bar

void HarvesterUI::SetValue(float value, float maxValue) {
    // A full bar is latched: later values are ignored until exactly 0 arrives. With a maximum of
    // 10, a value of 10 sets the latch, 6 is then ignored, 0 releases it and a following 5 shows
    // 50%.
    if (value == 0)
        isFull = false;
    else if (isFull)
        return;
    // A harvester with no durability reads as full rather than dividing by zero.
    const float share = maxValue > 0 ? value / maxValue : 1.0f;
    for (engine::Image* image : {fill.Get(), engineerFill.Get()})
        if (image) image->SetFillAmount(share);
    if (engine::Text* t = amountText.Get()) t->SetText(std::to_string(static_cast<int>(share * 100)) + "%");
    // This text uses its own scale, so a share of 0.5 reads 75% here and 50% in the other text.
    if (engine::Text* t = amountTextEngineer.Get())
        t->SetText(std::to_string(static_cast<int>(share * 150)) + "%");
    if (share >= 1) StartPulse();
}

// Besides pulsing, this sets the isFull latch. When Show calls it for a blade in need of repair,
// the bar therefore stops following values until 0 comes in.
void HarvesterUI::StartPulse() {
    for (engine::Image* image : {fill.Get(), engineerFill.Get(), brokenFill.Get()}) {
        if (!image) continue;
        // The reset to white matters: a restarted loop would otherwise take a half-dimmed colour
        // as its bright end.
        StopPulse(image);
        engine::Ref<engine::Image> ref(image);
        engine::Tween::ColorTo(
            image, [ref] { return ref ? ref->color : engine::Color::White(); },
            [ref](engine::Color c) {
                if (engine::Image* i = ref.Get()) i->color = c;
            },
            engine::Color(0.6f, 0.6f, 0.6f, 1), 0.5f)
            .SetEase(engine::Ease::Linear)
            .SetLoops(-1, engine::LoopType::Yoyo);
    }
    isFull = true;
}

void HarvesterUI::StopPulse(engine::Image* image) {
    if (!image) return;
    engine::Tween::Kill(image);
    SetColor(image, engine::Color::White());
}

// ---- showing and hiding

void HarvesterUI::VehicleChanged(VehiclePawn* pawn, float delay) {
    // Only the loader hides the interface and only the harvester shows it; a null pawn or another
    // type changes nothing.
    if (!pawn) return;
    if (pawn->type == VehicleType::Loader) {
        Hide(delay);
        if (engine::Canvas* p = pointerUI.Get()) p->SetEnabled(false);
    } else if (pawn->type == VehicleType::Harvester) {
        Show();
        if (engine::Canvas* p = pointerUI.Get()) p->SetEnabled(true);
    }
}

void HarvesterUI::Show() {
    const bool broken = Broken();
    SetShown(hand.Get(), HandShown());
    VehicleChangerPoint* dock = VehicleChangerPoint::Instance();
    if (dock && dock->IsRepairNeed) StartPulse();
    if (engine::Canvas* c = canvas.Get()) c->SetEnabled(true);
    SetShown(warningPanel.Get(), broken && !AnyPower());
    bool showBack = true;
    // Until the tutorial is closed, the back button can be withheld.
    if (!RecordConfig().TutorialClose) {
        ForestManager* forests = ForestManager::Instance();
        TreeSystem::Forest* forest = forests ? forests->CurrentForest() : nullptr;
        // In the first cuts of the tutorial forest the method ends here, with the canvas already
        // on but the back button and both views left as they were.
        if (ForestManager::MapIndex() == 1 && forest && forest->IsTutorialActive() &&
            forest->NumberOfCuts() < kTutorialCuts)
            return;
        TutorialManager* tutorial = TutorialManager::Instance();
        const VehicleEngine::VehicleHarvester* h = harvester.Get();
        const VehicleEngine::VehiclePowerUp* powers = h ? h->HarvesterPowerUp() : nullptr;
        // The owned mega blade keeps the heat away, so the lesson that brings the button never
        // comes: without it the player would have no way out.
        const bool megaBladeOwned = powers && powers->PermanentMegaBlade();
        // A missing tutorial manager counts as a finished lesson, so the player is not left
        // without the button.
        showBack = megaBladeOwned || !tutorial || tutorial->EventIsCompleted("ShowTemperature");
    }
    engine::Transform* b = backButton.Get();
    // Off screen is not enough: the back key presses any active back button.
    SetShown(b, showBack);
    if (b && showBack) {
        // Hide leaves the button at x 320, so it has to be placed again before it grows.
        b->rect().anchoredPosition.x = 40;
        b->rect().anchoredPosition.y = 0;
        GrowX(b, 0.5f);
    }
    // While a power runs, its badge stands in for both views, and PowerUpEvent brings them back.
    if (!AnyPower()) {
        SetShown(colldownView.Get(), !broken);
        SetShown(brokenView.Get(), broken);
    }
    // Both are placed, even the inactive one, because Hide moved them to x -320 and RepairEvent
    // may later switch between them without moving either.
    for (engine::Transform* view : {colldownView.Get(), brokenView.Get()}) {
        if (!view) continue;
        view->rect().anchoredPosition.x = 0;
        view->rect().anchoredPosition.y = 350;
        GrowX(view, 0.5f);
    }
}

// The delay holds back the two views but not the back button. The canvas goes off when the heat
// view has left, so a delay of 1 means about 1.2 s; without that view it goes off at once.
void HarvesterUI::Hide(float delay) {
    if (engine::Transform* b = backButton.Get()) {
        engine::Tween::Kill(b);
        engine::Ref<engine::Transform> ref(b);
        engine::Tween::AnchorPosX(b, 320, 0.2f).OnComplete([ref] {
            if (engine::Transform* t = ref.Get()) t->gameObject()->SetActive(false);
        });
    }
    if (engine::Transform* v = colldownView.Get()) {
        engine::Tween::Kill(v);
        engine::Ref<HarvesterUI> self(this);
        engine::Tween::AnchorPosX(v, -320, 0.2f).SetDelay(delay).OnComplete([self] {
            HarvesterUI* ui = self.Get();
            if (!ui) return;
            ui->StopPulse(ui->fill.Get());
            if (engine::Canvas* c = ui->canvas.Get()) c->SetEnabled(false);
        });
    } else if (engine::Canvas* c = canvas.Get()) {
        c->SetEnabled(false);
    }
    if (engine::Transform* v = brokenView.Get()) {
        engine::Tween::Kill(v);
        engine::Tween::AnchorPosX(v, -320, 0.2f).SetDelay(delay);
    }
    // An offer still waiting on the timer would otherwise open after the player has left the
    // harvester.
    DismissExtendOffer();
}

void HarvesterUI::Back() {
    if (Vibration* v = Vibration::Instance()) v->Haptic(engine::HapticPreset::LightImpact, this);
    if (VehicleChangerPoint* dock = VehicleChangerPoint::Instance()) dock->Cancel();
}

void HarvesterUI::VehicleUpgradeEvent(bool) {
    if (engine::Text* t = descriptionText.Get()) t->SetText(kTaskLine);
}

void HarvesterUI::RepairEvent(bool broken) {
    SetShown(brokenView.Get(), broken);
    SetShown(colldownView.Get(), !broken);
    // A running power holds the warning back even when the blade is broken.
    SetShown(warningPanel.Get(), broken && !AnyPower());
    SetShown(hand.Get(), HandShown());
}

// ---- powers

void HarvesterUI::PopIn(engine::Transform* view, float duration) {
    if (!view) return;
    SetShown(view, true);
    GrowX(view, duration);
}

// The view stays active while it shrinks and is switched off only at the end, so the animation can
// be seen.
void HarvesterUI::PopOut(engine::Transform* view) {
    if (!view) return;
    engine::Tween::Kill(view);
    engine::Ref<engine::Transform> ref(view);
    engine::Tween::ScaleX(view, 0, 0.2f).OnComplete([ref] {
        if (engine::Transform* t = ref.Get()) t->gameObject()->SetActive(false);
    });
}

// Restarts the bar at full and drains it evenly to 0. A negative time is treated as 0.
void HarvesterUI::StartRunDown(engine::Image* image, float seconds) {
    if (!image) return;
    engine::Tween::Kill(image);
    image->SetFillAmount(1);
    engine::Ref<engine::Image> ref(image);
    engine::Tween::FillAmount(
        image, [ref] { return ref ? ref->fillAmount() : 0.0f; },
        [ref](float v) {
            if (engine::Image* i = ref.Get()) i->SetFillAmount(v);
        },
        0.0f, seconds > 0 ? seconds : 0.0f)
        .SetEase(engine::Ease::Linear);
}

void HarvesterUI::DismissExtendOffer() {
    if (Timer* t = SharedTimer()) t->Dismiss(kExtendTimerTag);
}

void HarvesterUI::PowerUpEvent(PowerEvent& event, bool isExtended, bool isPermanent) {
    const VehicleEngine::VehicleHarvester* h = harvester.Get();
    if (!h) return;
    const bool broken = Broken();
    SetShown(warningPanel.Get(), broken && !AnyPower());
    // Magnet has no badge here, so its events leave another power's pending offer alone.
    if (event.Type != PowerType::Magnet) DismissExtendOffer();
    struct Badge {
        PowerType type;
        bool active;
        engine::Transform* view;
        engine::Image* fill;
        // Points at the member itself, so that a write through the badge changes the stored power.
        std::shared_ptr<PowerEvent>* stored;
    };
    const Badge badges[] = {
        {PowerType::NoCooldown, h->IsPowerNoCooldown, noCooldownView.Get(), noCooldownFill.Get(),
         &noCooldownPower},
        {PowerType::MegaBlade, h->IsPowerMegaBlade, megabladeView.Get(), megaBladeFill.Get(),
         &megaBladePower},
        {PowerType::Boomerang, h->IsPowerBoomerang, boomerangView.Get(), boomerangFill.Get(),
         &boomerangPower},
    };
    for (const Badge& b : badges) {
        // All three powers are checked on every event, so an ended power is noticed by its cleared
        // flag, whichever event came in. Dropping the row also stops a late ad reward from
        // reviving its bar.
        if (!b.active) {
            PopOut(b.view);
            b.stored->reset();
            continue;
        }
        // A badge already on screen keeps its run-down. The type test keeps an event from opening
        // the badge of some other active power.
        if (Shown(b.view) || event.Type != b.type) continue;
        PopOut(colldownView.Get());
        PopOut(brokenView.Get());
        if (b.type == PowerType::MegaBlade && isPermanent) return;  // the owned blade has no badge
        PopIn(b.view, 0.3f);
        *b.stored = OwnRow(event);
        // Without a row the badge still runs down, but no extension is offered and an ad reward
        // finds nothing to extend.
        if (!*b.stored) engine::Log::Warning("HarvesterUI: power event not in the configuration's rows");
        StartRunDown(b.fill, event.TimeRemaining());
        // The mega blade and a power that was already extended get no offer.
        if (b.type == PowerType::MegaBlade || isExtended) continue;
        if (Timer* t = SharedTimer()) {
            // The member's address is copied out because the badge array is gone when the timer
            // fires. The row is read only then, so a power that has ended by that time gives null
            // and no offer.
            std::shared_ptr<PowerEvent>* stored = b.stored;
            t->Add(
                this, [this, stored] { ShowPowerUpExtendButton(5, *stored); }, 5, false, kExtendTimerTag);
        }
    }
    // The heat or broken view returns only when the last power is over and the harvester is in use
    // and not moving.
    const bool inUse = !h->NotUsed() && !h->IsMoving();
    if (!AnyPower() && inUse) {
        SetShown(colldownView.Get(), !broken);
        SetShown(brokenView.Get(), broken);
        // PopOut left the x scale at 0, so a view that was merely activated would stay invisible.
        GrowX(colldownView.Get(), 0.3f);
        GrowX(brokenView.Get(), 0.3f);
    }
}

void HarvesterUI::ShowPowerUpExtendButton(float timeToDisable, std::shared_ptr<PowerEvent> powerEvent) {
    engine::Transform* offer = adPowerUpExtendUI.Get();
    if (!offer || !powerEvent) return;
    PopIn(offer, 0.3f);
    if (auto* extend = offer->gameObject()->GetComponent<Monetization::AdPowerUpExtendUI>())
        extend->ShowExtendPowerUp(timeToDisable, std::move(powerEvent));
}

void HarvesterUI::PowerUpExtendeRewarded(AdType type, const Monetization::AdValues&) {
    std::shared_ptr<PowerEvent> stored;
    engine::Image* image = nullptr;
    if (type == AdType::POWERUP_EXTEND_BOOMERANG) {
        stored = boomerangPower;
        image = boomerangFill.Get();
    } else if (type == AdType::POWERUP_EXTEND_NOCOOLDOWN) {
        stored = noCooldownPower;
        image = noCooldownFill.Get();
    } else {
        return;
    }
    // The power already ended: its restart opens the badge again.
    if (!stored) return;
    // The bar starts again at full over the combined time. With 4 s left and a PowerupRVTime of
    // 30, it drains over 34 s.
    StartRunDown(image, stored->TimeRemaining() + static_cast<float>(RecordConfig().PowerupRVTime));
}

// ---- the temperature lesson

void HarvesterUI::TutorialEvent(TutorialManager::TutorialStep& step) {
    // This handler hears steps both starting and completing. The second test keeps the completion,
    // which CancelTutorialPanel itself reports, from opening the lesson again.
    if (step.Action == "ShowTemperature" && !step.Completed()) ShowTemperatureTutorialPanel();
}

void HarvesterUI::ShowTemperatureTutorialPanel() {
    // A second start would save the lesson's own time scale as the one to give back.
    if (showTutorialPanel) return;
    showTutorialPanel = true;
    if (engine::Transform* v = colldownView.Get())
        if (engine::Transform* parent = tutorialView.Get()) v->SetParent(parent, false);
    for (auto& panel : tutorialPanels) SetShown(panel.Get(), true);
    if (HUD* hud = HUD::Instance()) hud->HideDescription();
    // A video or the level-up screen may hold the game at 0: give back what was found.
    lessonTimeScale_ = engine::Time::timeScale();
    engine::Time::SetTimeScale(kLessonTimeScale);
    lessonClock_ = 1;
    engine::Ref<HarvesterUI> self(this);
    // Counts from 1 to 0 in unscaled time, so the lesson lasts kLessonSeconds whatever time scale
    // was just set. Its completion closes the lesson.
    engine::Tween::ToFloat([self] { return self ? self->lessonClock_ : 0.0f; },
                           [self](float v) {
                               if (HarvesterUI* ui = self.Get()) ui->lessonClock_ = v;
                           },
                           0.0f, kLessonSeconds)
        .SetEase(engine::Ease::Linear)
        .SetUnscaled()
        .SetLink(this)
        .OnComplete([self] {
            if (HarvesterUI* ui = self.Get()) ui->CancelTutorialPanel();
        });
}

// Undoes the opening step by step: time scale, parent of the heat view, panels and description.
void HarvesterUI::CancelTutorialPanel() {
    engine::Time::SetTimeScale(lessonTimeScale_);
    if (engine::Transform* v = colldownView.Get())
        if (engine::Transform* parent = inGameView.Get()) v->SetParent(parent, false);
    for (auto& panel : tutorialPanels) SetShown(panel.Get(), false);
    if (HUD* hud = HUD::Instance()) hud->ShowDescription();
    if (TutorialManager* tutorial = TutorialManager::Instance()) tutorial->CompleteEvent("ShowTemperature");
    // Cleared only after CompleteEvent, which may call back into TutorialEvent while the lesson is
    // still closing.
    showTutorialPanel = false;
    if (VehicleChangerPoint* dock = VehicleChangerPoint::Instance()) dock->Break();
}
