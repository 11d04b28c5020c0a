/*
 * Drives one line's panel from both sides: money, gear and line events come in, and button clicks
 * go out as payments. SetUpgradeEvent binds a line, fills the picture and texts, caches both
 * prices and picks a state, which ApplyView turns into visible objects. The cached prices feed the
 * buttons' interactable flag, the line's has-upgrade flag and the amount charged, so they have to
 * be set before money or gears are compared with them. A click pays first and changes the line
 * afterwards, and the line's own events then move the panel to its next state.
 */
#include "game/mill/machines/upgrades/MachineUpgradePanelController.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/tween/Tween.h"
#include "game/foundation/AudioManager.h"
#include "game/foundation/Extensions.h"
#include "game/foundation/PlayerPrefs.h"
#include "game/foundation/PlayerStats.h"
#include "game/foundation/ui/HUD.h"
#include "game/mill/machines/upgrades/MachineUpgrade.h"
#include "game/mill/machines/upgrades/MachineUpgradeUIManager.h"
#include "game/progression/tutorial/TutorialManager.h"

TY_REGISTER(MachineUpgradePanelController);

namespace {
void SetActive(const engine::Ref<engine::GameObject>& ref, bool on) {
    if (engine::GameObject* go = ref.Get()) go->SetActive(on);
}
void SetActive(const engine::Ref<engine::Button>& ref, bool on) {
    if (engine::Button* b = ref.Get()) b->gameObject()->SetActive(on);
}
// Empty refs are skipped, so a layout may leave some of the copies of a label unassigned.
void SetTexts(const std::vector<engine::Ref<engine::Text>>& texts, const std::string& value) {
    for (const auto& ref : texts)
        if (engine::Text* t = ref.Get()) t->SetText(value);
}
// The step in the content's default number format: "0.1", "2", "-0.25".
std::string StepText(float value) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.2f", static_cast<double>(value));
    // Two decimals are printed first and then trimmed: 0.1 gives "0.10" and then "0.1", while 10
    // gives "10.00", "10." and then "10". The decimal point stops the zero trimming, which is why
    // the zero of 10 survives.
    std::string s = buf;
    while (!s.empty() && s.back() == '0') s.pop_back();
    if (!s.empty() && s.back() == '.') s.pop_back();
    return s;
}
// Does nothing when either side is null or the parent is already right, so callers can pass a
// target that may not exist.
void ReParent(engine::Transform* moved, engine::Transform* parent) {
    if (moved && parent && moved->parent() != parent) moved->SetParent(parent, false);
}
}  // namespace

void MachineUpgradePanelController::Awake() {
    if (engine::Button* b = _upgradeButton.Get()) {
        // Remembered before the tutorial can move the button, because SetTutorialPanel(false)
        // needs this parent to put it back.
        _defaultParent = b->transform()->parent();
        b->onClick.Subscribe(this, [this] { HandleUpgradeButtonClick(); });
    }
    if (engine::Button* b = _levelUpButton.Get()) b->onClick.Subscribe(this, [this] { HandleLevelUpButtonClick(); });
    if (PlayerStats* stats = PlayerStats::Instance()) {
        stats->OnMoneyUpdated.Subscribe(this, [this](int m) { HandleMoney(m); });
        stats->OnBladeCurrencyUpdated.Subscribe(this, [this](int g) { HandleGears(g); });
    }
    if (HUD* hud = HUD::Instance()) hud->OnStarted.Subscribe(this, [this] { CheckNotification(); });
    if (TutorialManager* tutorial = TutorialManager::Instance())
        tutorial->OnStepCompleted.Subscribe(this, [this](TutorialManager::TutorialStep& step) {
            if (step.Action == "PerformMachineUpgrade") SetTutorialPanel(false);
        });
}

// The handlers registered in Awake and SetUpgradeEvent capture this panel, so they are removed
// from the shared objects and the line before it goes away. A singleton that is already gone is
// skipped.
void MachineUpgradePanelController::OnDestroy() {
    Unbind();
    if (PlayerStats* stats = PlayerStats::Instance()) {
        stats->OnMoneyUpdated.UnsubscribeAll(this);
        stats->OnBladeCurrencyUpdated.UnsubscribeAll(this);
    }
    if (HUD* hud = HUD::Instance()) hud->OnStarted.UnsubscribeAll(this);
    if (TutorialManager* tutorial = TutorialManager::Instance()) tutorial->OnStepCompleted.UnsubscribeAll(this);
    if (engine::Button* b = _upgradeButton.Get()) b->onClick.UnsubscribeAll(this);
    if (engine::Button* b = _levelUpButton.Get()) b->onClick.UnsubscribeAll(this);
}

// Unsubscribes before the reset, since the weak pointer is the panel's one way to reach the line.
// If the line has already expired there is nothing left to detach from.
void MachineUpgradePanelController::Unbind() {
    if (auto line = _upgradeEvent.lock()) {
        line->OnLevelUpAvailable.UnsubscribeAll(this);
        line->OnLevelUpPerformed.UnsubscribeAll(this);
        line->OnLevelMaxed.UnsubscribeAll(this);
        line->OnMachineUnlocked.UnsubscribeAll(this);
    }
    _upgradeEvent.reset();
}

// Unbinding first means that binding the same line twice does not run each handler twice. A null
// line leaves the panel unbound, with its last texts and view still in place.
void MachineUpgradePanelController::SetUpgradeEvent(std::shared_ptr<MachineUpgradeEvent> line) {
    Unbind();
    _upgradeEvent = line;
    if (!line) return;
    line->OnLevelUpAvailable.Subscribe(this, [this] { HandleLevelUpAvailable(); });
    line->OnLevelUpPerformed.Subscribe(this, [this](MachineUpgradeEvent*) { HandleLevelUpPerformed(); });
    line->OnLevelMaxed.Subscribe(this, [this] { HandleLevelMaxed(); });
    line->OnMachineUnlocked.Subscribe(this, [this](bool v) { HandleUnlocked(v); });
    SetStaticContent();
    // Sets _upgradePrice and _levelUpPrice, which HandleMoney and HandleGears compare against just
    // below. In the other order the buttons would be judged by the previous line's prices.
    SetDynamicDataContent(false);
    PlayerStats* stats = PlayerStats::Instance();
    HandleMoney(stats ? stats->CurrentMoney() : 0);
    HandleGears(stats ? stats->BladeCurrency() : 0);
    // The maximum is tested before the unlock flag, so a line at its top level shows the maxed
    // view even when it is not marked unlocked.
    if (line->IsMax())
        _state = MachineUpgradePanelState::MachineMaxLevel;
    else if (line->IsUnlocked())
        _state = line->LevelUpAvailable() ? MachineUpgradePanelState::MachineLevelUp
                                          : MachineUpgradePanelState::MachineUpgradable;
    else
        _state = MachineUpgradePanelState::MachineNotAvailable;
    ApplyView();
}

// Fills what depends on the row and the map but not on upgrade progress, apart from the star row,
// which also takes the current level. SetDynamicDataContent does the rest after every upgrade.
void MachineUpgradePanelController::SetStaticContent() {
    MachineUpgradeEvent* line = UpgradeEvent();
    const auto* row = line ? line->Stat() : nullptr;
    if (!row) return;
    const int map = CurrentMapIndex();
    if (engine::Image* img = _renderImage.Get()) {
        // Pictures are indexed from 0 by map: with three Renders, map 2 takes the last one, while
        // map 3 clears the picture and logs a warning.
        if (map >= 0 && map < static_cast<int>(row->Renders.size())) {
            img->sprite.path = row->Renders[static_cast<size_t>(map)];
        } else {
            img->sprite.path.clear();
            engine::Log::Warning("MachineUpgradePanelController: '{}' has no picture for map {} ({} given)", line->Id(),
                                 map, row->Renders.size());
        }
    }
    if (engine::Image* img = _lockedRenderImage.Get()) img->sprite.path = row->LockedRender;
    SetTexts(_upgradeNameTexts, row->Name);
    if (engine::Text* t = _upgradeDescriptionText.Get())
        t->SetText("+" + StepText(row->AmountOfIncrease) + " " + row->UpgradeDescription);
    if (StarContainerController* stars = _starContainerController.Get()) stars->Init(row->MaxLevel, line->CurrentLevel());
}

// Reads the counter, level and prices back from the line, so it must run after the line has
// changed. With animate false the bar jumps straight to its value.
void MachineUpgradePanelController::SetDynamicDataContent(bool animate) {
    MachineUpgradeEvent* line = UpgradeEvent();
    const auto* row = line ? line->Stat() : nullptr;
    if (!row) return;
    if (engine::Text* t = _levelText.Get()) t->SetText("Level " + std::to_string(line->CurrentLevel()));
    if (engine::Text* t = _upgradeCountText.Get())
        t->SetText(std::to_string(line->UpgradeCount()) + "/" + std::to_string(row->UpgradeAmount));
    if (engine::Image* fill = _upgradeFillImage.Get()) {
        // Stops a fill still running from an earlier click, which would otherwise keep writing its
        // own values over the new ones. The tween below is tagged with the same image so that this
        // call can find it.
        engine::Tween::Kill(fill);
        // With 3 of 10 upgrades bought the bar stands at 0.3. A row whose UpgradeAmount is 0 or
        // less shows a full bar instead of dividing by zero.
        const float target = row->UpgradeAmount > 0
                                 ? static_cast<float>(line->UpgradeCount()) / static_cast<float>(row->UpgradeAmount)
                                 : 1.0f;
        if (animate) {
            // The tween callbacks hold a Ref and test it on each call rather than keeping the raw
            // image pointer, as the image may go away before the tween ends.
            engine::Ref<engine::Image> ref(fill);
            engine::Tween::FillAmount(
                fill, [ref] { return ref ? ref->fillAmount() : 0.0f; },
                [ref](float v) {
                    if (engine::Image* i = ref.Get()) i->SetFillAmount(v);
                },
                target, 0.15f)
                .SetEase(engine::Ease::Linear)
                .SetTarget(fill);
        } else {
            fill->SetFillAmount(target);
        }
    }
    SetUpgradePrice(MachineUpgradePrices::UpgradePrice(*line, CurrentMapIndex()));
    SetLevelUpPrice(MachineUpgradePrices::LevelUpPrice(*line, CurrentMapIndex()));
    if (StarContainerController* stars = _starContainerController.Get()) stars->ActivateStar(line->CurrentLevel());
}

// Returns just the increase part. The amount shown and charged is _upgradePrice, which
// SetDynamicDataContent takes from MachineUpgradePrices::UpgradePrice.
int MachineUpgradePanelController::CalculateUpgradePrice() const {
    MachineUpgradeEvent* line = UpgradeEvent();
    return line ? MachineUpgradePrices::UpgradeIncrease(*line, CurrentMapIndex()) : 0;
}

// As with CalculateUpgradePrice, this is the increase and not the gear price charged; it is 0 when
// no line is bound.
int MachineUpgradePanelController::CalculatelevelUpPrice() const {
    MachineUpgradeEvent* line = UpgradeEvent();
    return line ? MachineUpgradePrices::LevelUpIncrease(*line, CurrentMapIndex()) : 0;
}

// Stores and prints the same number, so the label agrees with what a click charges. The button's
// interactable flag is left to HandleMoney.
void MachineUpgradePanelController::SetUpgradePrice(int price) {
    _upgradePrice = price;
    SetTexts(_upgradeButtonPriceTexts, std::to_string(price));
}

void MachineUpgradePanelController::SetLevelUpPrice(int price) {
    _levelUpPrice = price;
    SetTexts(_levelUpButtonPriceTexts, std::to_string(price));
}

void MachineUpgradePanelController::SetState(MachineUpgradePanelState state) {
    _state = state;
    ApplyView();
}

// The one place that maps the state to visible objects, so a new state has to be handled here. The
// upgrade button stays visible on a locked panel, but HandleUpgradeButtonClick ignores clicks in
// that state. The ad button is switched off in every state.
void MachineUpgradePanelController::ApplyView() {
    const bool locked = _state == MachineUpgradePanelState::MachineNotAvailable;
    SetActive(_lockedView, locked);
    SetActive(_unlockedView, !locked);
    SetActive(_upgradeButton, locked || _state == MachineUpgradePanelState::MachineUpgradable);
    SetActive(_levelUpButton, _state == MachineUpgradePanelState::MachineLevelUp);
    SetActive(_adButton, false);
    SetActive(_maxImage, _state == MachineUpgradePanelState::MachineMaxLevel);
    RefreshLevelUpHand();
}

bool MachineUpgradePanelController::FirstLevelUpDone() { return PlayerPrefs::GetInt(kFirstLevelUpPref, 0) != 0; }

// The pointing hand needs three things: the level-up state, no level-up ever bought on any panel,
// and enough gears. The last is read from the button's interactable flag, so HandleGears sets that
// flag before calling here.
void MachineUpgradePanelController::RefreshLevelUpHand() {
    const engine::Button* b = _levelUpButton.Get();
    SetActive(levelupHand, _state == MachineUpgradePanelState::MachineLevelUp && !FirstLevelUpDone() && b &&
                               b->interactable);
}

void MachineUpgradePanelController::HandleMoney(int money) {
    if (engine::Button* b = _upgradeButton.Get()) b->interactable = money >= _upgradePrice;
    CheckNotification();
}

void MachineUpgradePanelController::HandleGears(int gears) {
    if (engine::Button* b = _levelUpButton.Get()) b->interactable = gears >= _levelUpPrice;
    RefreshLevelUpHand();
    CheckNotification();
}

// Tells the line whether its next step can be paid for now. With a price of 50 and 60 money an
// upgradable panel reports true, but in the level-up state the money is ignored and gears decide.
// Missing player stats count as zero of both.
void MachineUpgradePanelController::CheckNotification() {
    MachineUpgradeEvent* line = UpgradeEvent();
    if (!line) return;
    PlayerStats* stats = PlayerStats::Instance();
    const int money = stats ? stats->CurrentMoney() : 0;
    const int gears = stats ? stats->BladeCurrency() : 0;
    // Locked and maxed panels offer no step, so they report none and the badge can stop.
    bool has = false;
    if (_state == MachineUpgradePanelState::MachineUpgradable)
        has = money >= _upgradePrice;
    else if (_state == MachineUpgradePanelState::MachineLevelUp)
        has = gears >= _levelUpPrice;
    line->SetHasUpgrade(has);
}

// A maxed panel ignores changes of the unlock flag. On unlocking, the line is asked whether its
// counter is already full, so the panel can go straight to the gear view.
void MachineUpgradePanelController::HandleUnlocked(bool unlocked) {
    if (_state == MachineUpgradePanelState::MachineMaxLevel) return;
    MachineUpgradeEvent* line = UpgradeEvent();
    if (!unlocked)
        SetState(MachineUpgradePanelState::MachineNotAvailable);
    else
        SetState(line && line->LevelUpAvailable() ? MachineUpgradePanelState::MachineLevelUp
                                                  : MachineUpgradePanelState::MachineUpgradable);
    CheckNotification();
}

void MachineUpgradePanelController::HandleLevelUpAvailable() { SetState(MachineUpgradePanelState::MachineLevelUp); }

void MachineUpgradePanelController::HandleLevelUpPerformed() { SetState(MachineUpgradePanelState::MachineUpgradable); }

// The texts, bar and stars are refreshed before the view changes, and the final check clears the
// has-upgrade flag because the maxed state offers no step.
void MachineUpgradePanelController::HandleLevelMaxed() {
    SetDynamicDataContent(false);
    SetState(MachineUpgradePanelState::MachineMaxLevel);
    CheckNotification();
}

void MachineUpgradePanelController::HandleUpgradeButtonClick() {
    // The locked shared pointer keeps the line alive for the whole click, including the events
    // raised while it is being changed.
    auto line = _upgradeEvent.lock();
    if (!line || _state != MachineUpgradePanelState::MachineUpgradable) return;
    PlayerStats* stats = PlayerStats::Instance();
    // Payment comes before the upgrade, because Upgrade expects the caller to have paid. A refused
    // payment leaves the line as it was and disables the button until HandleMoney next compares
    // the amounts.
    if (!stats || !stats->RemoveMoney(_upgradePrice)) {
        if (engine::Button* b = _upgradeButton.Get()) b->interactable = false;
        return;
    }
    line->Upgrade();
    if (engine::ParticleSystem* p = fx.Get()) p->Play();
    if (engine::Image* img = _renderImage.Get()) {
        engine::Transform* t = img->transform();
        engine::Tween::Kill(t);
        t->SetLocalScale(engine::math::One());
        engine::Tween::PunchPosition(t, engine::Vector3(1.5f, 1.5f, 1.5f), 0.25f, 1, 1.0f).SetTarget(t);
    }
    SetDynamicDataContent(true);
    if (AudioManager* audio = AudioManager::Instance())
        if (AudioItem* item = audio->GetItem("MachineUpgrade-Upgrade")) item->Play();
    // Uses the same action name that the handler in Awake looks for when it closes the tutorial
    // panel, so the two strings have to stay equal.
    if (TutorialManager* tutorial = TutorialManager::Instance()) tutorial->CompleteEvent("PerformMachineUpgrade");
}

// Mirrors the upgrade click with gears: the state check, then the payment, then the change to the
// line. A refused payment disables the button and stops before the first-level-up mark is written.
void MachineUpgradePanelController::HandleLevelUpButtonClick() {
    auto line = _upgradeEvent.lock();
    if (!line || _state != MachineUpgradePanelState::MachineLevelUp) return;
    PlayerStats* stats = PlayerStats::Instance();
    if (!stats || !stats->RemoveBladeCurrency(_levelUpPrice)) {
        if (engine::Button* b = _levelUpButton.Get()) b->interactable = false;
        return;
    }
    line->LevelUp();
    // Written and saved before RefreshLevelUpHand runs below, so the hand is already off for good
    // when that call reads the mark.
    PlayerPrefs::SetInt(kFirstLevelUpPref, 1);
    PlayerPrefs::Save();
    if (MachineUpgradeUIManager* screen = MachineUpgradeUIManager::Instance()) screen->HideView();
    SetDynamicDataContent(false);
    RefreshLevelUpHand();
}

void MachineUpgradePanelController::Show() {
    // A locked panel hides its star row; there is nothing to pop in.
    StarContainerController* stars = _starContainerController.Get();
    if (stars && stars->gameObject()->activeInHierarchy()) stars->StartRoutine(stars->ShowAnimation());
}

// Shows or hides the tutorial overlay and moves the upgrade button along with it: under
// tutorialPanel while shown, back to _defaultParent afterwards. Without a tutorialPanel the button
// stays where it is.
void MachineUpgradePanelController::SetTutorialPanel(bool value) {
    if (_state != MachineUpgradePanelState::MachineUpgradable) return;
    SetActive(tutorialPanel, value);
    SetActive(hand, value);
    engine::Button* b = _upgradeButton.Get();
    if (!b) return;
    engine::Transform* target = value ? (tutorialPanel ? tutorialPanel->transform() : nullptr) : _defaultParent.Get();
    ReParent(b->transform(), target);
}

// A panel without a line sorts before one that has a line (0 - 1 = -1), and two unbound panels are
// equal. The map outweighs the type, so map 1 with type 5 comes before map 2 with type 0. A line
// without stats counts as type 0.
int MachineUpgradePanelController::CompareTo(const MachineUpgradePanelController& other) const {
    const MachineUpgradeEvent* a = UpgradeEvent();
    const MachineUpgradeEvent* b = other.UpgradeEvent();
    if (!a || !b) return (a ? 1 : 0) - (b ? 1 : 0);
    if (a->MapId() != b->MapId()) return a->MapId() < b->MapId() ? -1 : 1;
    const int ta = a->stats ? static_cast<int>(a->stats->Type) : 0;
    const int tb = b->stats ? static_cast<int>(b->stats->Type) : 0;
    if (ta != tb) return ta < tb ? -1 : 1;
    return 0;
}
