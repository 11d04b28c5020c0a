/*
 * Takes one popup at a time from request to close. Ask opens a panel through TryOpen or queues it
 * in waiting_; the hide buttons go through Close, or GoToCurrencyPanel for the gear, and both end
 * in Closed, which releases the player and calls OpenNext. Two fields carry the state: open_ names
 * the panel from opening until its hide animation has ended, and closing_ marks that last stretch.
 */
#include "game/foundation/ui/PopupUI.h"

#include <algorithm>

#include "engine/tween/Tween.h"
#include "engine/ui/RectLayout.h"
#include "game/foundation/DataManager.h"
#include "game/foundation/Extensions.h"
#include "game/foundation/Vibration.h"
#include "game/foundation/ui/BladeCurrencyUI.h"

TY_REGISTER(PopupUI);

void PopupUI::Describe(engine::TypeBuilder<PopupUI>& t) {
    t.Field("gearPanel", &PopupUI::gearPanel);
    t.Field("magnetPanel", &PopupUI::magnetPanel);
    t.Field("debarkerPanel", &PopupUI::debarkerPanel);
    t.Field("cantPanel", &PopupUI::cantPanel);
    t.Field("resawPanel", &PopupUI::resawPanel);
    t.Field("planterPanel", &PopupUI::planterPanel);
    t.Field("housePanel", &PopupUI::housePanel);
    t.Field("forkliftPanel", &PopupUI::forkliftPanel);
    t.Field("autoHarvesterPanel", &PopupUI::autoHarvesterPanel);
    t.Field("debarkerBand", &PopupUI::debarkerBand);
    t.Field("cantBand", &PopupUI::cantBand);
    t.Field("resawBand", &PopupUI::resawBand);
    t.Field("gearIcon", &PopupUI::gearIcon);
    t.Field("gearIconAnim", &PopupUI::gearIconAnim);
    t.Field("gearIconSizeCurve", &PopupUI::gearIconSizeCurve);
    t.Field("debarkerInputText", &PopupUI::debarkerInputText);
    t.Field("debarkerOutputText", &PopupUI::debarkerOutputText);
    t.Field("cantingInputText", &PopupUI::cantingInputText);
    t.Field("cantingOutputText", &PopupUI::cantingOutputText);
    t.Field("resawInputText", &PopupUI::resawInputText);
    t.Field("resawOutputText", &PopupUI::resawOutputText);
    t.Method("ShowMagnetPanel", &PopupUI::ShowMagnetPanel);
    t.Method("HideMagnetPanel", &PopupUI::HideMagnetPanel);
    t.Method("HideDebarkerPanel", &PopupUI::HideDebarkerPanel);
    t.Method("HideCantPanel", &PopupUI::HideCantPanel);
    t.Method("HideResawPanel", &PopupUI::HideResawPanel);
    t.Method("HidePlanterPanel", &PopupUI::HidePlanterPanel);
    t.Method("HideHousePanel", &PopupUI::HideHousePanel);
    t.Method("HideForkliftPanel", &PopupUI::HideForkliftPanel);
    t.Method("HideAutoHarvesterPanel", &PopupUI::HideAutoHarvesterPanel);
    t.Method("HideGearPanel", &PopupUI::HideGearPanel);
    t.Method("GoToCurrencyPanel", &PopupUI::GoToCurrencyPanel);
}

namespace {

// The action is compared with the step's Action as exact text, and the first match wins. Most of
// these names return in the Hide methods, which complete the step; PlantTrees and
// ResawForkliftBought open a popup too, but closing it does not complete them.
struct StepPopup {
    const char* action;
    PopupUI::Panel panel;
};
// The steps whose start opens a popup.
constexpr StepPopup kStepPopups[] = {
    {"DebarkerPopup", PopupUI::Panel::Debarker},
    {"CantingPopup", PopupUI::Panel::Cant},
    {"ResawPopup", PopupUI::Panel::Resaw},
    {"PlantTrees", PopupUI::Panel::Planter},
    {"HousePopup", PopupUI::Panel::House},
    {"ResawForkliftBought", PopupUI::Panel::Forklift},
    {"AutoHarvesterPopup", PopupUI::Panel::AutoHarvester},
};

void SetActive(engine::GameObject* go, bool on) {
    if (go) go->SetActive(on);
}

}  // namespace

// The icon's size and position are taken here, before any flight can change them, because TryOpen
// puts them back for each gear popup.
void PopupUI::Awake() {
    viewer_ = GetComponent<UIViewer>();
    if (engine::Transform* icon = gearIcon.Get()) {
        gearIconSize_ = icon->rect().sizeDelta;
        gearIconPosition_ = icon->rect().anchoredPosition;
    }
    GameplayLinks::Get().OnTutorialStepStarted.Subscribe(this, &PopupUI::HandleStepStarted);
}

void PopupUI::Start() { SetRates(); }

// The value of ten pieces going in against the pieces that come out.
void PopupUI::SetRates() {
    // Ten pieces go in at each machine; the debarker gives ten back, canting and resaw twenty.
    // With a cant worth 8 and a plank worth 6, the resaw shows 80 against 120. Without a config
    // the texts keep what they have.
    DataManager* dm = DataManager::Instance();
    GameConfig* config = dm ? dm->Config() : nullptr;
    if (!config) return;
    auto m = [config](ResourceType type) {
        return config->GetResourceStats(type, ResourceTier::COMMON).MoneyAmount;
    };
    auto set = [](const engine::Ref<engine::Text>& text, int value) {
        if (engine::Text* t = text.Get()) t->SetText(Extensions::FormatNumber(value));
    };
    set(debarkerInputText, m(ResourceType::LOG) * 10);
    set(debarkerOutputText, m(ResourceType::DEBARKED_LOG) * 10);
    set(cantingInputText, m(ResourceType::DEBARKED_LOG) * 10);
    set(cantingOutputText, m(ResourceType::CANT) * 20);
    set(resawInputText, m(ResourceType::CANT) * 10);
    set(resawOutputText, m(ResourceType::PLANK) * 20);
}

engine::Transform* PopupUI::PanelOf(Panel p) const {
    switch (p) {
        case Panel::Gear:
            return gearPanel.Get();
        case Panel::Magnet:
            return magnetPanel.Get();
        case Panel::Debarker:
            return debarkerPanel.Get();
        case Panel::Cant:
            return cantPanel.Get();
        case Panel::Resaw:
            return resawPanel.Get();
        case Panel::Planter:
            return planterPanel.Get();
        case Panel::House:
            return housePanel.Get();
        case Panel::Forklift:
            return forkliftPanel.Get();
        case Panel::AutoHarvester:
            return autoHarvesterPanel.Get();
    }
    return nullptr;
}

engine::GameObject* PopupUI::BandOf(Panel p) const {
    switch (p) {
        case Panel::Debarker:
            return debarkerBand.Get();
        case Panel::Cant:
            return cantBand.Get();
        case Panel::Resaw:
            return resawBand.Get();
        default:
            return nullptr;
    }
}

// ---------------------------------------------------------------- opening

void PopupUI::HandleStepStarted(const TutorialStepView& step) {
    for (const StepPopup& s : kStepPopups)
        if (step.Action == s.action) {
            // The step's name travels with the request, so OpenNext can drop it if the step is
            // over by then.
            Ask({s.panel, step.Action, nullptr, nullptr});
            return;
        }
}

void PopupUI::ShowGearPanel(engine::Component* gear, Action arrived) {
    Ask({Panel::Gear, "GearCollect", engine::Ref<engine::Component>(gear), std::move(arrived)});
}

void PopupUI::ShowMagnetPanel() { Ask({Panel::Magnet, "", nullptr, nullptr}); }

// A request for the panel already on show, or already queued, is dropped: with Cant open, two
// calls for Resaw leave one entry. While the open panel is closing, its own request may queue
// again.
void PopupUI::Ask(Request r) {
    if (TryOpen(r)) return;
    // Another popup is up: this one waits its turn (once).
    if (open_ == r.panel && !closing_) return;
    for (const Request& w : waiting_)
        if (w.panel == r.panel) return;
    waiting_.push_back(std::move(r));
}

// Nothing changes until the viewer has accepted, so a false result leaves the request intact for
// the caller to queue. The viewer refuses when it is already shown.
bool PopupUI::TryOpen(const Request& r) {
    if (open_ || closing_) return false;
    UIViewer* viewer = viewer_.Get();
    if (viewer && !viewer->ShowView()) return false;
    open_ = r.panel;
    if (r.panel == Panel::Gear) {
        gearItem = r.gear;
        gearArrived_ = r.arrived;
        // The last flight left the icon hidden at the counter.
        if (engine::Transform* icon = gearIcon.Get()) {
            engine::Tween::Kill(icon);
            icon->rect().sizeDelta = gearIconSize_;
            icon->rect().anchoredPosition = gearIconPosition_;
            icon->SetLocalScale(engine::Vector3(1));
            icon->gameObject()->SetActive(true);
        }
        if (engine::Animation* anim = gearIconAnim.Get()) anim->Play();
    }
    GameplayLinks::Get().PlayerStop(true);
    SetActive(BandOf(r.panel), true);
    if (engine::Transform* p = PanelOf(r.panel)) p->gameObject()->SetActive(true);
    return true;
}

// Opens the oldest request that still matters and stops there, since a successful TryOpen sets
// open_ and ends the loop. Gear requests and those without a step skip the test for a finished
// step, as does every request while TutorialEventIsActive is unbound.
void PopupUI::OpenNext() {
    GameplayLinks& links = GameplayLinks::Get();
    while (!waiting_.empty() && !open_) {
        Request r = std::move(waiting_.front());
        waiting_.erase(waiting_.begin());
        // A step finished meanwhile needs no explaining any more.
        if (r.panel != Panel::Gear && !r.step.empty() && links.TutorialEventIsActive.Bound() &&
            !links.TutorialActive(r.step))
            continue;
        // A refusal here comes from the viewer; the request goes back to the front to keep its
        // turn.
        if (!TryOpen(r)) {
            waiting_.insert(waiting_.begin(), std::move(r));
            return;
        }
    }
}

// ---------------------------------------------------------------- closing

void PopupUI::Close(Panel panel, const char* completes) {
    if (open_ != panel || closing_) return;
    // Done while open_ is still set: if completing this step starts the next one at once, its
    // popup is queued and opens from Closed.
    if (completes) GameplayLinks::Get().CompleteTutorial(completes);
    Vibration::Instance()->Haptic(engine::HapticPreset::LightImpact, this);
    // The viewer counts as hidden as soon as HideView starts and would accept another ShowView, so
    // this flag holds TryOpen off until Closed.
    closing_ = true;
    engine::Ref<PopupUI> self(this);
    auto end = [self, panel] {
        if (PopupUI* p = self.Get()) p->Closed(panel);
    };
    if (UIViewer* viewer = viewer_.Get())
        viewer->HideView(end);
    else
        end();
}

void PopupUI::Closed(Panel panel) {
    GameplayLinks::Get().PlayerStop(false);
    if (engine::Transform* p = PanelOf(panel)) p->gameObject()->SetActive(false);
    SetActive(BandOf(panel), false);
    if (panel == Panel::Gear) {
        gearItem.Reset();
        gearArrived_ = nullptr;
    }
    // Both must be cleared before OpenNext, or TryOpen would refuse every waiting request.
    open_.reset();
    closing_ = false;
    OpenNext();
}

// In these methods the name passed is the step to complete; nullptr closes the popup and leaves
// the tutorial alone.
void PopupUI::HideDebarkerPanel() { Close(Panel::Debarker, "DebarkerPopup"); }
void PopupUI::HideCantPanel() { Close(Panel::Cant, "CantingPopup"); }
void PopupUI::HideResawPanel() { Close(Panel::Resaw, "ResawPopup"); }
void PopupUI::HidePlanterPanel() { Close(Panel::Planter, nullptr); }
void PopupUI::HideHousePanel() { Close(Panel::House, "HousePopup"); }
void PopupUI::HideForkliftPanel() { Close(Panel::Forklift, nullptr); }
void PopupUI::HideAutoHarvesterPanel() { Close(Panel::AutoHarvester, "AutoHarvesterPopup"); }
void PopupUI::HideMagnetPanel() { Close(Panel::Magnet, nullptr); }

// The gear's way to close: the icon flies to the currency counter first, and the reward, the step
// and the hiding follow when it lands. The flag is set before the flight, so a second tap can't
// credit the gear twice.
void PopupUI::GoToCurrencyPanel() {
    if (open_ != Panel::Gear || closing_) return;
    closing_ = true;
    Vibration::Instance()->Haptic(engine::HapticPreset::LightImpact, this);
    if (engine::Animation* anim = gearIconAnim.Get()) anim->Stop();
    engine::Ref<PopupUI> self(this);
    auto landed = [self] {
        PopupUI* p = self.Get();
        if (!p) return;
        // No credit if the gear was destroyed during the flight; the step is completed either way.
        if (p->gearItem && p->gearArrived_) p->gearArrived_();
        GameplayLinks::Get().CompleteTutorial("GearCollect");
        SetActive(p->gearIcon ? p->gearIcon->gameObject() : nullptr, false);
        auto end = [self] {
            if (PopupUI* pp = self.Get()) pp->Closed(Panel::Gear);
        };
        if (UIViewer* viewer = p->viewer_.Get())
            viewer->HideView(end);
        else
            end();
    };
    engine::Transform* icon = gearIcon.Get();
    BladeCurrencyUI* counter = BladeCurrencyUI::Instance();
    engine::Transform* target = counter ? counter->Target() : nullptr;
    // With nothing to fly or nowhere to land, the landing runs at once, so the popup still closes.
    if (!icon || !target) {
        landed();
        return;
    }
    // The resize takes 0.6 and the move 0.65, so the icon has its final size when the move's end
    // calls landed.
    engine::Tween::Size(icon, engine::ui::RectSize(target), 0.6f).SetEase(gearIconSizeCurve);
    engine::Tween::Move(icon, flyin::PositionOf(target), 0.65f)
        .SetEase(engine::Ease::InBack)
        .OnComplete(landed);
}
