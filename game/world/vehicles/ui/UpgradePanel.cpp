/*
 * Shows one upgrade line as a panel with its caption, cell bar, price and buy or video button, and
 * reports clicks on it. Init is the way in: it fills the panel, pops it up, sets the task
 * highlight and starts listening to the wallet. From then on a wallet change reruns the price
 * check for the line's currency, which decides whether the button can be pressed. The panel
 * doesn't charge or upgrade by itself: Upgrade raises OnClicked with the line, and the video
 * button only requests an ad. UpgradeBar draws the cells and must be rebuilt before it is filled.
 */
#include "game/world/vehicles/ui/UpgradePanel.h"

#include <algorithm>
#include <optional>

#include "engine/core/Serialization.h"
#include "engine/tween/Tween.h"
#include "game/foundation/ABParameters.h"
#include "game/ads/AdManager.h"
#include "game/foundation/Extensions.h"
#include "game/foundation/PlayerPrefs.h"
#include "game/foundation/PlayerStats.h"
#include "game/foundation/GameConfig.h"
#include "game/foundation/SavedProperty.h"
#include "game/progression/tasks/LevelTaskManager.h"
#include "game/progression/tutorial/TutorialManager.h"
#include "game/world/harvester/VehicleChangerPoint.h"

TY_REGISTER(UpgradeBar);
TY_REGISTER(UpgradePanel);

using VehicleEngine::UpgradeType;

namespace {
constexpr const char* kTutorialStep = "OpenUpgradeUI";

// Both small helpers skip a null, so a panel may leave these fields unset.
void SetActive(engine::GameObject* go, bool on) {
    if (go) go->SetActive(on);
}
void SetText(const engine::Ref<engine::Text>& ref, const std::string& s) {
    if (engine::Text* t = ref.Get()) t->SetText(s);
}
// Without a tutorial manager the answer is no, so repairs then show their normal price.
bool TutorialActive() {
    TutorialManager* t = TutorialManager::Instance();
    return t && t->EventIsActive(kTutorialStep);
}
}  // namespace

// Any missing link in the chain gives nullopt, which ShouldHighlight treats as no match.
std::optional<TaskType> UpgradePanel::CurrentTaskType() {
    auto* tasks = TaskSystem::LevelTaskManager::Instance();
    if (!tasks || !tasks->currentLevelTaskStatEvent || !tasks->currentLevelTaskStatEvent->Stat) return std::nullopt;
    return tasks->currentLevelTaskStatEvent->Stat->Type;
}

// --- UpgradeBar

void UpgradeBar::ClearCells() {
    // The cells and isStar_ share their indexes, so they are cleared together with the fill count.
    for (auto& c : cells)
        if (engine::Image* img = c.Get()) engine::Destroy(img->gameObject());
    cells.clear();
    isStar_.clear();
    filled_ = 0;
}

// Builds a fresh, unfilled row of cells. The listed levels are positions counted from 1: a value
// of 5 with {3} gives plain cells at 1, 2, 4 and 5 and a star at 3. A cell without a template is
// skipped in both lists, so they stay in step but the bar gets shorter.
void UpgradeBar::SetMaxValue(int value, const std::vector<int>& visualUpgradeLevels) {
    ClearCells();
    for (int i = 1; i <= value; ++i) {
        const bool star = std::find(visualUpgradeLevels.begin(), visualUpgradeLevels.end(), i) != visualUpgradeLevels.end();
        engine::Image* templ = star ? starCell.Get() : cellPrefab.Get();
        if (!templ) {
            engine::Log::Warning("UpgradeBar on '{}': no {} template", gameObject()->name(), star ? "star" : "cell");
            continue;
        }
        engine::GameObject* go = engine::Instantiate(templ->gameObject(), transform());
        auto* img = go ? go->GetComponent<engine::Image>() : nullptr;
        if (!img) continue;
        // The copy is switched on explicitly, so the template itself may be kept inactive.
        go->SetActive(true);
        cells.emplace_back(img);
        isStar_.push_back(star);
    }
}

// Only fills cells and never empties one, so SetMaxValue has to run first when the value goes
// down. A value above the number of cells fills them all, and zero or less fills none.
void UpgradeBar::SetValue(int value) {
    filled_ = 0;
    for (size_t i = 0; i < cells.size() && static_cast<int>(i) < value; ++i)
        if (engine::Image* img = cells[i].Get()) {
            img->sprite = fillRender;
            // Without art the fill still reads: a filled cell is drawn bright.
            if (fillRender.empty()) img->color = engine::Color{1.0f, 0.76f, 0.16f, 1};
            ++filled_;
        }
}

int UpgradeBar::FilledCount() const { return filled_; }

std::vector<int> UpgradeBar::StarPositions() const {
    std::vector<int> out;
    for (size_t i = 0; i < isStar_.size(); ++i)
        if (isStar_[i]) out.push_back(static_cast<int>(i) + 1);
    return out;
}

// --- UpgradePanel

void UpgradePanel::Describe(engine::TypeBuilder<UpgradePanel>& t) {
    using P = UpgradePanel;
    t.Field("icon", &P::icon)
        .Field("upgradeBar", &P::upgradeBar)
        .Field("levelText", &P::levelText)
        .Field("nameText", &P::nameText)
        .Field("moneyText", &P::moneyText)
        .Field("moneyText2", &P::moneyText2)
        .Field("main", &P::main)
        .Field("hand", &P::hand)
        .Field("buyView", &P::buyView)
        .Field("buyButton", &P::buyButton)
        .Field("_adButton", &P::_adButton)
        .Field("moneyImage", &P::moneyImage)
        .Field("nanMoneyImage", &P::nanMoneyImage)
        .Field("moneyIcon", &P::moneyIcon)
        .Field("bladeCurrencyIcon", &P::bladeCurrencyIcon)
        .Field("nanMoneyIcon", &P::nanMoneyIcon)
        .Field("nanBladeCurrencyIcon", &P::nanBladeCurrencyIcon)
        .Field("repairPanel", &P::repairPanel)
        .Field("brokenPanel", &P::brokenPanel)
        .Field("goodPanel", &P::goodPanel)
        .Field("tutorialPanel", &P::tutorialPanel)
        .Field("_buyButtonAnimation", &P::_buyButtonAnimation)
        .Field("_buyButtonGlimmer", &P::_buyButtonGlimmer)
        .Field("_notification", &P::_notification)
        .Field("label", &P::label)
        .Field("stroke", &P::stroke);
    t.Method("Upgrade", &P::Upgrade).Method("OnAdButtonClick", &P::OnAdButtonClick);
}

void UpgradePanel::SetCurrentDayAdCounter(int value) {
    _currentDayAdCounter = value;
    // Raised on each call at or above the limit, not just when it is crossed, so listeners must
    // cope with repeats.
    if (value >= kDailyAdLimit) OnAdLimitReached.Raise();
}

void UpgradePanel::OnEnable() {
    OnAdLimitReached.Subscribe(this, [this] {
        if (engine::Button* ad = _adButton.Get()) ad->gameObject()->SetActive(false);
        if (engine::Button* buy = buyButton.Get()) buy->gameObject()->SetActive(true);
    });
    if (auto* tasks = TaskSystem::LevelTaskManager::Instance())
        tasks->OnLevelTaskCompleted.Subscribe(this, [this] {
            // The highlight goes only if this line matches the task the manager still names when
            // the event arrives.
            if (ShouldHighlight()) LowLight();
        });
}

void UpgradePanel::OnDisable() { StopListening(); }

// OnClicked loses all its listeners here, whoever added them, so they must subscribe again after
// the panel is disabled. OnEnable restores the ad limit and task subscriptions; the wallet ones
// come back through Init, which is why the flag is reset.
void UpgradePanel::StopListening() {
    OnAdLimitReached.UnsubscribeAll(this);
    if (auto* tasks = TaskSystem::LevelTaskManager::Instance()) tasks->OnLevelTaskCompleted.UnsubscribeAll(this);
    if (PlayerStats* stats = PlayerStats::Instance()) {
        stats->OnMoneyUpdated.UnsubscribeAll(this);
        stats->OnBladeCurrencyUpdated.UnsubscribeAll(this);
    }
    walletListening_ = false;
    OnClicked.Clear();
}

void UpgradePanel::ListenToWallet() {
    // Init may run many times on one panel; the flag keeps a wallet change from triggering the
    // same check twice. If PlayerStats is absent the flag stays false and a later Init tries
    // again.
    if (walletListening_) return;
    PlayerStats* stats = PlayerStats::Instance();
    if (!stats) return;
    walletListening_ = true;
    // Both currencies are heard whatever the line uses, because each check returns at once for a
    // row priced in the other one.
    stats->OnMoneyUpdated.Subscribe(this, [this](int m) { CheckPrice(m); });
    stats->OnBladeCurrencyUpdated.Subscribe(this, [this](int g) { CheckBladePrice(g); });
}

// Two pairs match: the blade power task with the BladePower line, and the loader capacity task
// with the Capacity line. Other lines are never highlighted.
bool UpgradePanel::ShouldHighlight() const {
    const Line* line = CurrentEvent();
    const auto task = CurrentTaskType();
    if (!line || !line->stats || !task) return false;
    return (*task == TaskType::UPGRADE_BLADE_POWER && line->stats->Type == UpgradeType::BladePower) ||
           (*task == TaskType::UPGRADE_LOADER_CAPACITY && line->stats->Type == UpgradeType::Capacity);
}

void UpgradePanel::Init(const std::shared_ptr<Line>& line) {
    // The content goes in first, since ShouldHighlight reads the line stored there.
    SetContent(line);
    Show();
    if (!_buyButtonAnimation || !_buyButtonGlimmer) return;
    if (ShouldHighlight())
        Highlight();
    else
        LowLight();
    ListenToWallet();
}

std::string UpgradePanel::GetName(UpgradeType type) {
    switch (type) {
        case UpgradeType::BladeDurability:
        case UpgradeType::BladePower:
            return "Power";
        case UpgradeType::VehicleSpeed:
        case UpgradeType::ForkliftSpeed:
            return "Speed";
        case UpgradeType::ForkliftEnergy:
            return "Energy";
        case UpgradeType::ForkliftCapacity:
            return "Capacity";
        default:
            return std::string(engine::EnumName(type));
    }
}

// Capacities start from a base at level 1 and add one step per level: a base of 10 and a step of 5
// give 20 at level 3. The remaining captions use level * 5 + 10, so level 4 reads 30, whatever the
// row's own increase is.
std::string UpgradePanel::Caption(const Line& line) {
    if (!line.stats) return "";
    const int level = line.CurrentLevel();
    const int step = static_cast<int>(line.stats->AmountOfIncrease);
    switch (line.stats->Type) {
        case UpgradeType::BladeRepair:
            return "";
        case UpgradeType::Capacity:
            return std::to_string(RecordConfig().LoaderCapacity + (level - 1) * step) + " Capacity";
        case UpgradeType::AutoHarvesterCapacity:
            return std::to_string(ABParameters::AUTO_HARVESTER_DEFAULT_AMOUNT + (level - 1) * step) + " CAPACITY";
        case UpgradeType::AutoHarvesterSpeed:
            return std::to_string(level * 5 + 10) + " CUT SPEED";
        default:
            return std::to_string(level * 5 + 10) + " " + GetName(line.stats->Type);
    }
}

// Levels are shown in pages of v cells, and only upgrades on the current page get a star. With v =
// 5 and level 7 the page is 1, covering levels 6 to 10; an upgrade at 8 lands on cell 3, and one
// at 10 has remainder 0 and so takes cell 5.
std::vector<int> UpgradePanel::StarPositions(const Line& line) {
    std::vector<int> stars;
    const UpgradeStats* row = line.Stat();
    // A cell count of zero or less leaves here, before the divisions by v.
    if (!row || row->VisibleCellCount <= 0) return stars;
    const int v = row->VisibleCellCount;
    // A maxed line steps back one page: at a maximum of 10 with v = 5, 10 / 5 gives 2, and the
    // last full page is 1.
    const int page = line.CurrentLevel() / v - (line.IsMax() ? 1 : 0);
    for (const auto& m : row->VisualUpgrades)
        if (m.Level > v * page && m.Level <= v * (page + 1)) stars.push_back(m.Level % v == 0 ? v : m.Level % v);
    return stars;
}

void UpgradePanel::SetContent(const std::shared_ptr<Line>& line) {
    // Stored before anything else because the price checks below read it. A line without a row
    // stops right after this, leaving the earlier visuals in place.
    currentEvent_ = line;
    const UpgradeStats* row = line ? line->Stat() : nullptr;
    if (!row) return;
    if (engine::Image* i = icon.Get()) i->sprite.path = row->Render;
    SetText(nameText, row->Name);
    SetText(levelText, Caption(*line));
    if (engine::Image* i = moneyImage.Get()) i->sprite = row->UseMoney ? moneyIcon : bladeCurrencyIcon;
    if (engine::Image* i = nanMoneyImage.Get()) i->sprite = row->UseMoney ? nanMoneyIcon : nanBladeCurrencyIcon;
    const int v = std::max(row->VisibleCellCount, 0);
    const auto stars = StarPositions(*line);
    UpgradeBar* bar = upgradeBar.Get();
    PlayerStats* stats = PlayerStats::Instance();
    if (line->IsMax()) {
        SetText(moneyText, "MAX");
        SetText(moneyText2, "MAX");
        if (bar) {
            bar->SetMaxValue(v, stars);
            bar->SetValue(v);
        }
    } else {
        const std::string price = Extensions::FormatNumber(line->NextPrice());
        SetText(moneyText, price);
        SetText(moneyText2, price);
        if (bar) {
            bar->SetMaxValue(v, stars);
            // Fills the cells of the current page only: with v = 5, level 7 fills two, and level 5
            // fills none because a new page begins. The test on v avoids a remainder by zero.
            bar->SetValue(v > 0 ? line->CurrentLevel() % v : 0);
        }
    }
    // A missing wallet counts as empty. This check runs before the repair branch, because
    // ShowTutorialPanel has to overwrite its price and button state.
    if (row->UseMoney)
        CheckPrice(stats ? stats->CurrentMoney() : 0);
    else
        CheckBladePrice(stats ? stats->BladeCurrency() : 0);
    const bool repair = row->Type == UpgradeType::BladeRepair;
    if (line->IsMax()) {
        // A maxed line stops here, before the repair states.
    } else if (repair) {
        if (TutorialActive())
            ShowTutorialPanel();
        else
            HideTutorialPanel();
    }
    auto* changer = VehicleChangerPoint::Instance();
    // Without a changer the blade counts as not broken. For a line that isn't a blade repair, all
    // three panels are switched off.
    const bool broken = changer && changer->IsRepairNeed;
    SetActive(brokenPanel.Get(), repair && broken);
    SetActive(goodPanel.Get(), repair && !broken);
    SetActive(repairPanel.Get(), repair && !broken);
}

void UpgradePanel::Show() {
    auto pop = [](engine::Transform* t) {
        if (!t) return;
        // An earlier pop is stopped first, so calling Show again restarts from zero instead of
        // running two tweens on one scale.
        engine::Tween::Kill(t);
        t->SetLocalScale(engine::Vector3(0, 0, 0));
        engine::Tween::Scale(t, 1.0f, 0.2f).SetEase(engine::Ease::OutBack).SetTarget(t);
    };
    pop(main.Get());
    if (engine::Button* b = buyButton.Get()) pop(b->transform());
    if (engine::Button* b = _adButton.Get()) pop(b->transform());
    if (engine::GameObject* r = repairPanel.Get()) pop(r->transform());
}

void UpgradePanel::Highlight() {
    highlighted_ = true;
    const engine::Color red{255 / 255.0f, 30 / 255.0f, 0, 1};
    if (engine::Transform* g = _buyButtonGlimmer.Get()) g->gameObject()->SetActive(true);
    if (engine::Animation* a = _buyButtonAnimation.Get()) a->Play();
    if (engine::Image* i = icon.Get()) i->color = red;
    if (engine::Image* i = label.Get()) i->color = red;
    SetActive(stroke.Get(), true);
    SetActive(_notification.Get(), true);
    if (engine::Transform* g = _buyButtonGlimmer.Get()) {
        // The glimmer is put at its left end before the tween starts, so each loop sweeps from
        // -350 to 350 in 1.5 seconds. The loop count of -1 never ends; LowLight has to kill it.
        g->rect().anchoredPosition.x = -350;
        engine::Tween::Kill(g);
        engine::Tween::AnchorPosX(g, 350, 1.5f).SetLoops(-1, engine::LoopType::Restart).SetTarget(g);
    }
}

void UpgradePanel::LowLight() {
    highlighted_ = false;
    const engine::Color dark{16 / 255.0f, 16 / 255.0f, 16 / 255.0f, 1};
    if (engine::Image* i = icon.Get()) i->color = dark;
    if (engine::Image* i = label.Get()) i->color = dark;
    SetActive(stroke.Get(), false);
    SetActive(_notification.Get(), false);
    if (engine::Animation* a = _buyButtonAnimation.Get()) a->Stop();
    if (engine::Transform* g = _buyButtonGlimmer.Get()) {
        // The sweep has no end of its own, so it is stopped before its object is switched off.
        engine::Tween::Kill(g);
        g->gameObject()->SetActive(false);
    }
}

void UpgradePanel::CheckPrice(int money) {
    Line* line = CurrentEvent();
    const UpgradeStats* row = line ? line->Stat() : nullptr;
    if (!row || !row->UseMoney) return;
    // A repair costs the row's price at any level, while other lines multiply it: a price of 200
    // at level 3 asks 600.
    const int price = row->Type == UpgradeType::BladeRepair ? row->Price : row->Price * line->CurrentLevel();
    engine::Button* buy = buyButton.Get();
    engine::Button* ad = _adButton.Get();
    // Having exactly the price is enough.
    if (buy) buy->interactable = money >= price;
    // The video replaces the buy button only if the line can still grow, the money is short and
    // the day's ads aren't used up. It also requires a buy button, which is why the branch below
    // uses buy without a test.
    const bool offer = !line->IsMax() && buy && !buy->interactable && _currentDayAdCounter < kDailyAdLimit;
    if (offer) {
        Monetization::RewardedAdSuggested(AdType::UPGRADE_AD);
        if (ad) ad->gameObject()->SetActive(true);
        buy->gameObject()->SetActive(false);
    } else {
        if (ad) ad->gameObject()->SetActive(false);
        if (buy) buy->gameObject()->SetActive(true);
    }
    // Enough money would have enabled the button above, so a maxed line locks it again here; its
    // text stays at MAX.
    if (line->IsMax()) {
        if (buy) buy->interactable = false;
    } else {
        SetText(moneyText, Extensions::FormatNumber(price));
    }
}

// Blade currency prices are not multiplied by the level and no video is offered for them, so the
// buy button stays visible and is merely locked when the player can't pay or the line is maxed.
void UpgradePanel::CheckBladePrice(int bladeCurrency) {
    Line* line = CurrentEvent();
    const UpgradeStats* row = line ? line->Stat() : nullptr;
    if (!row || row->UseMoney) return;
    engine::Button* buy = buyButton.Get();
    if (buy) {
        buy->interactable = bladeCurrency >= row->Price;
        buy->gameObject()->SetActive(true);
    }
    if (engine::Button* ad = _adButton.Get()) ad->gameObject()->SetActive(false);
    if (line->IsMax() && buy) buy->interactable = false;
}

void UpgradePanel::ShowTutorialPanel() {
    engine::GameObject* overlay = tutorialPanel.Get();
    SetActive(overlay, true);
    engine::Button* buy = buyButton.Get();
    // The button moves under the overlay while the tutorial shows; HideTutorialPanel puts it back
    // under buyView.
    if (buy && overlay) buy->transform()->SetParent(overlay->transform(), true);
    SetActive(hand.Get(), true);
    SetText(moneyText, "FREE");
    if (buy) {
        buy->gameObject()->SetActive(true);
        buy->interactable = true;
    }
    if (engine::Button* ad = _adButton.Get()) ad->gameObject()->SetActive(false);
}

// Runs for every repair line that is not maxed while the tutorial step is inactive, even if the
// overlay was never shown. The closing price check replaces the FREE text and the forced button
// state for a line paid with money.
void UpgradePanel::HideTutorialPanel() {
    engine::Button* buy = buyButton.Get();
    if (buy && buyView) buy->transform()->SetParent(buyView.Get(), true);
    SetActive(hand.Get(), false);
    SetActive(tutorialPanel.Get(), false);
    PlayerStats* stats = PlayerStats::Instance();
    CheckPrice(stats ? stats->CurrentMoney() : 0);
}

void UpgradePanel::Upgrade() {
    Line* line = CurrentEvent();
    if (!line) return;
    // Read before the event, since a listener may finish the tutorial step and the click would
    // then no longer count as free.
    const bool isFree = TutorialActive();
    OnClicked.Raise(line, isFree);
    TutorialManager* tutorial = TutorialManager::Instance();
    // Checked after the listeners have run; a missing tutorial manager counts as done. The
    // preference is written once, on the first click that finds the step done and the preference
    // still 0. In the other cases the step is completed instead.
    const bool stepDone = !tutorial || tutorial->EventIsCompleted(kTutorialStep);
    if (PlayerPrefs::GetInt(kFirstRepairPref, 0) != 0 || !stepDone) {
        if (tutorial) tutorial->CompleteEvent(kTutorialStep);
    } else {
        PlayerPrefs::SetInt(kFirstRepairPref, 1);
        PlayerPrefs::Save();
    }
}

void UpgradePanel::OnAdButtonClick() {
    // This only asks for the video: the line isn't upgraded and the day's ad counter isn't changed
    // here.
    Line* line = CurrentEvent();
    if (!line || !line->stats) return;
    // The payload carries the line's type as a value: the reward finds the line again.
    if (auto* ads = Monetization::AdManager::Instance())
        ads->ShowRewardedVideoAd(AdType::UPGRADE_AD, {line->stats->Type});
}
