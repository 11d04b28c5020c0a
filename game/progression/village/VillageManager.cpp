/*
 * Runs the village of the current map, from loading saved houses to rent display, upgrades and the
 * arrival of a new house. InitData collects the houses under the manager, lets each load its row
 * and record, and then lists the visible ones as active. AddVillageBuilding marks a further house
 * visible and remembers it as the latest, so that the next camera move to the village can hide it
 * and play its drop. Between these steps the houses work from events: rent ticks fill the bar,
 * payouts float an amount, and task and tutorial changes switch the arrow and the hand.
 */
#include "game/progression/village/VillageManager.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Pool.h"
#include "engine/tween/Tween.h"
#include "game/foundation/DataManager.h"
#include "game/foundation/GameConfig.h"
#include "game/foundation/PlayerStats.h"
#include "game/foundation/ui/FloatingUI.h"
#include "game/progression/maps/MapTransition.h"
#include "game/progression/tasks/LevelTaskManager.h"
#include "game/progression/village/RentManager.h"
#include "game/progression/village/VillageHelpers.h"
#include "game/progression/village/VillageUI.h"
#include "game/progression/village/VillageViewManager.h"

TY_REGISTER(VillageBuilding);
TY_REGISTER(VillageManager);

using BuildingSystem::detail::FadeGroup;
using BuildingSystem::detail::SetActive;
using engine::Tween;

namespace {
constexpr const char* kClickStep = "ClickOnVillageBuilding";
constexpr const char* kUpgradeStep = "UpgradeVillageBuilding";
constexpr const char* kReturnStep = "ReturnToFactory";

bool MaterialSet(const engine::Material& m) { return !m.name.empty(); }
// Cuts toward zero, so an income of 52.5 is shown and priced as 52.
int Trunc(float v) { return static_cast<int>(std::trunc(v)); }
}  // namespace

void VillageBuilding::Describe(engine::TypeBuilder<VillageBuilding>& t) {
    // The strings are the registered names of the fields; a renamed member can keep its string,
    // but a changed string no longer matches data that uses the old one.
    t.Field("targetStatsId", &VillageBuilding::targetStatsId)
        .Field("incomeText", &VillageBuilding::incomeText)
        .Field("floatingIncomeText", &VillageBuilding::floatingIncomeText)
        .Field("floatingIncomeRect", &VillageBuilding::floatingIncomeRect)
        .Field("floatingUpgradeRect", &VillageBuilding::floatingUpgradeRect)
        .Field("floatingIncomeCanvasGroup", &VillageBuilding::floatingIncomeCanvasGroup)
        .Field("floatingUpgradeCanvasGroup", &VillageBuilding::floatingUpgradeCanvasGroup)
        .Field("incomePeriodFill", &VillageBuilding::incomePeriodFill)
        .Field("coloredMat1", &VillageBuilding::coloredMat1)
        .Field("coloredMat2", &VillageBuilding::coloredMat2)
        .Field("tutorialHand", &VillageBuilding::tutorialHand)
        .Field("levelUp", &VillageBuilding::levelUp)
        .Field("isColoredComplicated", &VillageBuilding::isColoredComplicated)
        .Field("coloredMat1Index", &VillageBuilding::coloredMat1Index)
        .Field("coloredMat2Index", &VillageBuilding::coloredMat2Index)
        .Field("arrow", &VillageBuilding::arrow)
        .Field("visual", &VillageBuilding::visual);
    t.Method("OnClick", &VillageBuilding::OnClick);
}

// With a RentPrice of 100 and level 4 this gives 4 x 0.05 x 100 + 100 = 120. A house without a row
// earns 0.
float VillageBuilding::IncomeAmount() const {
    const float rent = stats ? static_cast<float>(stats->RentPrice) : 0.0f;
    const int level = UpgradeLevel();
    if (level <= 0) return rent;
    return (static_cast<float>(level) * 0.05f) * rent + rent;
}

// The part of the income that all upgrades so far have added, not the gain of the next one:
// RentPrice 100 at level 4 gives 20.
float VillageBuilding::IncomeAmountDifference() const {
    const float rent = stats ? static_cast<float>(stats->RentPrice) : 0.0f;
    const int level = UpgradeLevel();
    return level <= 0 ? 0.0f : (static_cast<float>(level) * 0.05f) * rent;
}

int VillageBuilding::UpgradePrice() const {
    // The income is truncated before it is multiplied, so the price follows the whole-dollar
    // amount the player sees. RentPrice 50 at level 1 earns 52.5, cut to 52, which costs 156 on
    // map 1 and 312 on map 2.
    return MapSystem::MapTransition::Current() * (Trunc(IncomeAmount()) * 3);
}

// The IncomeAmount formula for a level the caller picks, already truncated. The level is not
// capped at kMaxUpgradeLevel.
int VillageBuilding::GetCustomIncomeAmount(int targetUpgradeLevel) const {
    const float rent = stats ? static_cast<float>(stats->RentPrice) : 0.0f;
    if (targetUpgradeLevel <= 0) return Trunc(rent);
    return Trunc((static_cast<float>(targetUpgradeLevel) * 0.05f) * rent + rent);
}

engine::Transform* VillageBuilding::IncomeBar() const {
    engine::Image* fill = incomePeriodFill.Get();
    return fill ? fill->transform()->parent() : nullptr;
}

void VillageBuilding::ShowIncome() {
    if (engine::Text* t = incomeText.Get()) t->text = "$" + std::to_string(Trunc(IncomeAmount()));
}

// Row and record are loaded first because everything below reads them. The manager calls this for
// each house before it decides which houses are active.
void VillageBuilding::Init(const std::string& villageId) {
    stats = RecordConfig().GetBuildingStats(targetStatsId);
    if (!stats) engine::Log::Error("VillageBuilding '{}': no building row '{}'", gameObject()->name(), targetStatsId);
    const std::string record = villageId + "_VillageBuilding_" + targetStatsId;
    if (DataManager* dm = DataManager::Instance()) data = dm->GetData<VillageBuilding_Data>(record);
    // Without a DataManager the house gets a record of its own, so data is non-null from here on.
    if (!data) data = std::make_shared<VillageBuilding_Data>(record);
    SetVisual(data->IsVisible());
    // RentManager has to exist by now, since the house subscribes to its events nowhere else.
    if (auto* rents = BuildingSystem::Office::RentManager::Instance()) {
        rents->OnUpdateRentManager.Subscribe(this, &VillageBuilding::RentManagerUpdateHandler);
        rents->OnRenting.Subscribe(this, &VillageBuilding::RentGivenHandler);
    }
    ShowIncome();
    const auto* rents = BuildingSystem::Office::RentManager::Instance();
    // While the current map has no rent the bar starts at scale zero; RentManagerUpdateHandler
    // brings it back to one.
    if (!rents || rents->GetRent(MapSystem::MapTransition::Current()) <= 0)
        if (engine::Transform* bar = IncomeBar()) bar->SetLocalScale(engine::Vector3(0));
    // The renderer has to be found before CheckMaterial runs, or a house saved at level 10 would
    // come back in its plain look.
    if (engine::GameObject* v = visual.Get()) objRenderer = v->GetComponentInChildren<engine::MeshRenderer>(true);
    CheckMaterial();
}

void VillageBuilding::Start() {
    if (auto* tasks = TaskSystem::LevelTaskManager::Instance())
        tasks->OnLevelTaskChanged.Subscribe(this, &VillageBuilding::HandleLevelTaskChanged);
    // Start and completion of a step share one handler, which reads from the step itself whether
    // it is done.
    if (TutorialManager* tutorial = TutorialManager::Instance()) {
        tutorial->OnStepStarted.Subscribe(this, &VillageBuilding::TutorialHandler);
        tutorial->OnStepCompleted.Subscribe(this, &VillageBuilding::TutorialHandler);
    }
}

// Sets the record and the model together. IsVisible reads the record, so this is what makes the
// house count as built.
void VillageBuilding::AddToVillage() {
    if (data) data->SetIsVisible(true);
    SetVisual(true);
}

// Switches the model without touching the record. TranslateToVillageStartedHandler depends on
// that: it hides a house for its drop while the house still counts as built.
void VillageBuilding::SetVisual(bool value) { SetActive(visual, value); }

void VillageBuilding::SetTutorialPanel(bool value) { SetActive(tutorialHand, value); }

void VillageBuilding::UpgradeBuilding() {
    // Level 9 is the last that passes and leads to level 10; at 10 neither money nor level
    // changes.
    if (UpgradeLevel() <= kMaxUpgradeLevel - 1) {
        TutorialManager* tutorial = TutorialManager::Instance();
        // During this tutorial step the upgrade is free: the branch is taken before the wallet is
        // asked, so RemoveMoney is not called.
        if (tutorial && tutorial->EventIsActive(kUpgradeStep)) {
            Upgrade();
            tutorial->CompleteEvent(kUpgradeStep);
        } else if (PlayerStats* wallet = PlayerStats::Instance(); wallet && wallet->RemoveMoney(UpgradePrice())) {
            Upgrade();
        } else if (FloatingUI* toast = FloatingUI::Instance()) {
            toast->Show("Not Enough Money!", 150, 0);
        }
    }
    // Comes after the attempt because that may just have reached level 10. Below it the call
    // returns at once.
    CheckMaterial();
}

// Raises the level by one and plays the feedback. Price and level limit are checked in
// UpgradeBuilding, so a direct call skips both.
void VillageBuilding::Upgrade() {
    if (!data) return;
    // The level goes up before anything else, because the event's listeners, the income text and
    // the choice of sound should see the new value.
    data->SetUpgradeLevel(data->UpgradeLevel() + 1);
    if (VillageManager* village = VillageManager::Instance()) village->OnVillageBuildingUpgraded.Raise(this);
    ShowIncome();
    if (auto* tasks = TaskSystem::LevelTaskManager::Instance()) {
        // The callback holds a Ref and checks it again, since it may run at a time when the house
        // no longer exists.
        engine::Ref<VillageBuilding> self(this);
        tasks->Process(TaskType::UPGRADE_HOUSE, stats ? stats->Id : targetStatsId, [self] {
            if (VillageBuilding* h = self.Get()) SetActive(h->arrow, false);
            if (VillageViewManager* view = VillageViewManager::Instance()) view->TranslateView(false);
        });
    }
    const int level = UpgradeLevel();
    // Levels 5 and 10 get the level-up sound, the others the ordinary one.
    BuildingSystem::detail::PlaySound(level == 5 || level == 10 ? "MachineUpgrade-LevelUp" : "MachineUpgrade-Upgrade");
    if (engine::ParticleSystem* fx = levelUp.Get()) fx->Play();

    const std::string& n = gameObject()->name();
    // A quick second upgrade would otherwise have two tweens pulling at the same alpha, position
    // or scale. The ids end in the object's name, so houses need different names or they stop each
    // other's effects.
    Tween::KillId("floatingUpgradeCG_" + n);
    Tween::KillId("floatingUpgradePos_" + n);
    Tween::KillId("villageBuildingScale1_" + n);
    Tween::KillId("villageBuildingScale2_" + n);
    if (engine::Transform* r = floatingUpgradeRect.Get()) {
        // The label is put back to its start on each upgrade and then rises from 2 to 7 while it
        // fades out.
        r->rect().anchoredPosition = engine::Vector3(0, 2, 0);
        Tween::AnchorPosY(r, 7, 0.75f).SetId("floatingUpgradePos_" + n);
    }
    if (engine::CanvasGroup* g = floatingUpgradeCanvasGroup.Get()) {
        g->SetAlpha(1);
        FadeGroup(g, 0, 0.8f).SetId("floatingUpgradeCG_" + n);
    }
    if (engine::GameObject* v = visual.Get()) {
        engine::Transform* t = v->transform();
        t->SetLocalScale(engine::Vector3(1));
        engine::Ref<engine::Transform> model(t);
        // The model grows to 1.1 and shrinks back in a second tween started on completion. Each
        // half has its own id, so the kills above catch whichever one is running.
        Tween::Scale(t, 1.1f, 0.15f).SetId("villageBuildingScale1_" + n).OnComplete([model, n] {
            if (engine::Transform* m = model.Get()) Tween::Scale(m, 1.0f, 0.1f).SetId("villageBuildingScale2_" + n);
        });
    }
}

// Opens the upgrade panel for this house and moves the view to it. Taps are ignored while the
// player is being led back to the factory, and special buildings do not react.
void VillageBuilding::OnClick() {
    TutorialManager* tutorial = TutorialManager::Instance();
    if (tutorial && tutorial->EventIsActive(kReturnStep)) return;
    if (IsSpecial()) return;
    if (VillageViewManager* view = VillageViewManager::Instance()) view->FocusToTargetVillageBuilding(this);
    if (VillageBuildingUI* panel = VillageBuildingUI::Instance()) panel->Show(this);
    SetTutorialPanel(false);
    if (tutorial) tutorial->CompleteEvent(kClickStep);
    BuildingSystem::detail::PlaySound("CollectWood");
}

void VillageBuilding::PlaySpawnAnimation() {
    engine::GameObject* v = visual.Get();
    if (!v) return;
    engine::Transform* t = v->transform();
    // The resting place is read before the model is lifted, because it is the target of the drop
    // below.
    const engine::Vector3 place = t->position();
    t->SetPosition(place + engine::Vector3(0, 6, 0));
    t->SetLocalScale(engine::Vector3(0));
    v->SetActive(true);
    // The dust appears at the house's own transform, which stays on the plot while the model is
    // raised by 6.
    if (engine::GameObject* fx = engine::Pool::Spawn(VillageManager::kDustBlast, transform()->position(),
                                                     engine::math::Identity()))
        engine::Pool::Despawn(fx, 0.9f);
    Tween::Scale(t, 1.0f, 0.2f);
    // The model reaches full size after 0.2 s, while the fall starts after 0.1 s and lands at 0.6
    // s. InCubic makes it speed up toward the ground.
    Tween::Move(t, place, 0.5f).SetDelay(0.1f).SetEase(engine::Ease::InCubic);
}

// Gives a house at level 10 its coloured materials. It changes nothing below that level or when
// either material is unset, so it can be called after every upgrade attempt.
void VillageBuilding::CheckMaterial() {
    if (UpgradeLevel() < kMaxUpgradeLevel || !MaterialSet(coloredMat1) || !MaterialSet(coloredMat2)) return;
    engine::MeshRenderer* r = objRenderer.Get();
    if (!r) return;
    // The list is copied, changed and assigned back as a whole, after both slots have passed the
    // range check, so a model is not left half coloured.
    std::vector<engine::Material> mats = r->materials;
    // Simple models use slots 0 and 1; the configured indices count just for the complicated ones.
    const int a = isColoredComplicated ? coloredMat1Index : 0;
    const int b = isColoredComplicated ? coloredMat2Index : 1;
    const int count = static_cast<int>(mats.size());
    // A simple model with one material ends here, because slot 1 is outside its list.
    if (a < 0 || a >= count || b < 0 || b >= count) {
        engine::Log::Error("VillageBuilding '{}': coloured material slots {} and {} outside its {} materials",
                           gameObject()->name(), a, b, count);
        return;
    }
    mats[static_cast<size_t>(a)] = coloredMat1;
    mats[static_cast<size_t>(b)] = coloredMat2;
    r->materials = std::move(mats);
}

void VillageBuilding::RentManagerUpdateHandler(float timeRatio) {
    engine::Transform* bar = IncomeBar();
    const TutorialManager* tutorial = TutorialManager::Instance();
    if (bar) {
        // The bar stays hidden until the return step is completed. Afterwards a bar at exactly
        // zero is set to one, and any other scale is left alone. Without a TutorialManager the bar
        // is treated as released.
        if (tutorial && !tutorial->EventIsCompleted(kReturnStep))
            bar->SetLocalScale(engine::Vector3(0));
        else if (bar->localScale() == engine::Vector3(0))
            bar->SetLocalScale(engine::Vector3(1));
    }
    if (engine::Image* fill = incomePeriodFill.Get()) fill->SetFillAmount(timeRatio);
}

void VillageBuilding::RentGivenHandler(int totalRegularRent) {
    // The total serves just as a test for an empty payout; the number that floats up is this
    // house's own income.
    if (totalRegularRent == 0) return;
    engine::Transform* r = floatingIncomeRect.Get();
    engine::CanvasGroup* g = floatingIncomeCanvasGroup.Get();
    // The previous payout faded the label to 0, so it has to be made opaque again first.
    if (g) g->SetAlpha(1);
    BuildingSystem::detail::SetText(floatingIncomeText, "$" + std::to_string(Trunc(IncomeAmount())));
    if (!r) return;
    engine::Ref<VillageBuilding> self(this);
    Tween::Scale(r, 1.6f, 0.8f);
    if (g) FadeGroup(g, 0, 0.8f);
    // At 0.85 s this is the longest of the three tweens, the others taking 0.8 s. Its completion
    // can therefore clear the text and restore position and scale without cutting them off.
    Tween::AnchorPosY(r, 5, 0.85f).OnComplete([self] {
        VillageBuilding* h = self.Get();
        if (!h) return;
        BuildingSystem::detail::SetText(h->floatingIncomeText, "");
        if (engine::Transform* f = h->floatingIncomeRect.Get()) {
            f->rect().anchoredPosition = engine::Vector3(0.5f, 0, 0);
            f->SetLocalScale(engine::Vector3(1));
        }
    });
}

void VillageBuilding::HandleLevelTaskChanged(TaskSystem::LevelTaskStatEvent* task) {
    // A null task, a task of another type or a house without a row gives false, which also
    // switches off an arrow left from the task before.
    const bool mine = task && task->Stat && task->Stat->Type == TaskType::UPGRADE_HOUSE && stats &&
                      task->Stat->Id == stats->Id;
    SetActive(arrow, mine);
}

void VillageBuilding::TutorialHandler(TutorialManager::TutorialStep& step) {
    if (step.Action == kClickStep) SetTutorialPanel(!step.Completed());
}

// ---------------------------------------------------------------- register

void VillageManager::Awake() { InitData(); }

void VillageManager::Start() {
    if (VillageViewManager* view = VillageViewManager::Instance())
        view->OnTranslateToVillageStarted.Subscribe(this, &VillageManager::TranslateToVillageStartedHandler);
}

void VillageManager::InitData() {
    // Both Awake and GetAvailableBuildings call this, and whichever comes first does the work. A
    // second pass would subscribe the houses to the rent events again.
    if (isInitilized) return;
    if (DataManager* dm = DataManager::Instance()) data = dm->GetData<VillageManager_Data>(id);
    if (!data) data = std::make_shared<VillageManager_Data>(id);
    villageStats = RecordConfig().GetVillageStats(MapSystem::MapTransition::Current());
    villageBuildings.clear();
    activeBuildings.clear();
    for (VillageBuilding* house : gameObject()->GetComponentsInChildren<VillageBuilding>(false)) villageBuildings.emplace_back(house);
    for (auto& h : villageBuildings)
        if (VillageBuilding* house = h.Get()) house->Init(id);
    // Needs a loop of its own after Init, because IsVisible reads the record that Init loads.
    for (auto& h : villageBuildings)
        if (VillageBuilding* house = h.Get(); house && house->IsVisible()) activeBuildings.push_back(h);
    isInitilized = true;
}

VillageBuilding* VillageManager::FindVillageBuilding(const std::string& buildingId) const {
    for (const auto& h : villageBuildings)
        if (VillageBuilding* house = h.Get(); house && house->targetStatsId == buildingId) return house;
    return nullptr;
}

bool VillageManager::AddVillageBuilding(const std::string& buildingId) {
    VillageBuilding* house = FindVillageBuilding(buildingId);
    // An unknown or already built house is turned away before the task is processed, so repeating
    // the call does not count as finishing another house.
    if (!house || house->IsVisible()) return false;
    if (auto* tasks = TaskSystem::LevelTaskManager::Instance())
        tasks->Process(TaskType::FINISH_HOUSE, house->stats ? house->stats->Id : buildingId);
    house->AddToVillage();
    // Kept until the view next moves to the village. When several houses are added before that,
    // the last one gets the drop.
    latestVillageBuilding = house;
    // A double entry would raise ActiveBuildingCount, and the completion percentage is computed
    // from that number.
    const bool listed = std::any_of(activeBuildings.begin(), activeBuildings.end(),
                                    [house](const engine::Ref<VillageBuilding>& r) { return r.Get() == house; });
    if (!listed) activeBuildings.emplace_back(house);
    return true;
}

std::vector<VillageBuilding*> VillageManager::GetAvailableBuildings() {
    // Makes the answer valid for a caller that gets here before Awake has run.
    InitData();
    std::vector<VillageBuilding*> result;
    for (const auto& h : villageBuildings) {
        VillageBuilding* house = h.Get();
        if (!house || std::find(result.begin(), result.end(), house) != result.end()) continue;
        const bool active = std::any_of(activeBuildings.begin(), activeBuildings.end(),
                                        [house](const engine::Ref<VillageBuilding>& r) { return r.Get() == house; });
        if (!active) result.push_back(house);
    }
    return result;
}

// Houses without a row are passed over, so a village with no unbuilt regular house, even an empty
// one, counts as not locked.
bool VillageManager::CheckSpecialIsLocked() const {
    for (const auto& h : villageBuildings)
        if (VillageBuilding* house = h.Get(); house && house->stats && !house->stats->IsSpecial && !house->IsVisible())
            return true;
    return false;
}

// The first special building with this map index decides; without one the answer is false.
bool VillageManager::CheckSpecialCompleted(int mapIndex) const {
    for (const auto& h : villageBuildings)
        if (VillageBuilding* house = h.Get(); house && house->stats && house->stats->IsSpecial &&
                                              house->stats->MapIndex == mapIndex)
            return house->IsVisible();
    return false;
}

void VillageManager::TranslateToVillageStartedHandler(float cameraChangeTime) {
    VillageBuilding* house = latestVillageBuilding.Get();
    if (!house) return;
    // Hides the model as the camera sets off, so the house is not seen standing before it drops.
    house->SetVisual(false);
    engine::Ref<VillageManager> self(this);
    engine::Ref<VillageBuilding> target(house);
    // With a camera change of 1.5 s the drop starts after 2 s.
    if (::Timer* timer = BuildingSystem::detail::SharedTimer())
        timer->Add(this, [self, target] {
            if (VillageBuilding* h = target.Get()) h->PlaySpawnAnimation();
            // Forgets the house once its drop has started, so the next move to the village does
            // not play it again.
            if (VillageManager* m = self.Get()) m->latestVillageBuilding.Reset();
        }, cameraChangeTime + 0.5f);
}
