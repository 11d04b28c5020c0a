/*
 * Awake loads the saved record, gathers the active child forests and picks the one whose day
 * equals the day cycle's slot; each OnNextDay picks again. When a forest finishes, DisplayWarning
 * shows the sign that the next pick hides. CheckPowerUpGenerate arms the power-up flag, which then
 * holds until a running power, CancelPowerUpGenerate or the setter clears it. The fertilised
 * forest is kept as an index into forests: SetFertilised stores it and the first matching
 * IsFertilised call uses it up.
 */
#include "game/world/forest/ForestManager.h"

#include "engine/core/Input.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/tween/Tween.h"
#include "game/ads/MegaBladePowerUpAdButtonController.h"
#include "game/foundation/ABParameters.h"
#include "game/foundation/DataManager.h"
#include "game/progression/days/DayManager.h"
#include "game/progression/maps/MapTransition.h"
#include "game/progression/tasks/LevelTaskManager.h"
#include "game/world/forest/MagnetStackPositionController.h"

TY_REGISTER(ForestManager);

namespace {
// The day cycle is still growing its counters; read them when they are there.
template <typename D>
int ReadTempDay(D* d) {
    // The tests run at compile time and depend on D, so a day manager without the member still
    // compiles and reads as 1. A method is tried first, then a number field.
    if constexpr (requires { d->TempDay(); }) return d->TempDay();
    else if constexpr (requires { d->TempDay + 0; }) return d->TempDay;
    else return 1;
}
template <typename D>
int ReadCurrentDay(D* d) {
    if constexpr (requires { d->CurrentDay(); }) return d->CurrentDay();
    else if constexpr (requires { d->CurrentDay + 0; }) return d->CurrentDay;
    else return 1;
}
}  // namespace

int ForestManager::TempDay() {
    auto* days = DaySystem::DayManager::Instance();
    return days ? ReadTempDay(days) : 1;
}

int ForestManager::CurrentDay() {
    auto* days = DaySystem::DayManager::Instance();
    return days ? ReadCurrentDay(days) : 1;
}

int ForestManager::MapIndex() {
    return MapSystem::MapTransition::Current();
}

void ForestManager::Awake() {
    if (auto* dm = DataManager::Instance()) data = dm->GetData<ForestManager_Data>(id);
    if (!data) data = std::make_shared<ForestManager_Data>(id);
    forests.clear();
    // Inactive children are left out, so a forest's index, which the record stores for the
    // fertilised one, depends on child order and on which children are active here.
    for (engine::Transform* child : transform()->children()) {
        if (!child->gameObject()->activeSelf()) continue;
        if (auto* f = child->gameObject()->GetComponent<TreeSystem::Forest>()) forests.emplace_back(f);
    }
    InitForest();
    // Subscribed before any forest or task does at scene start, so the forest is chosen first.
    if (auto* days = DaySystem::DayManager::Instance()) days->OnNextDay.Subscribe(this, &ForestManager::InitForest);
}

void ForestManager::Start() {
    for (auto& ref : forests)
        if (TreeSystem::Forest* f = ref.Get()) f->OnFinished.Subscribe(this, &ForestManager::DisplayWarning);
}

void ForestManager::Update() {
    if (!engine::Input::GetKeyDown(engine::KeyCode::F)) return;
    for (auto& ref : forests) {
        TreeSystem::Forest* f = ref.Get();
        if (f && f->gameObject()->activeInHierarchy()) f->CutForest();
    }
}

void ForestManager::InitForest() {
    if (engine::GameObject* sign = forestNextDayWarning.Get()) sign->SetActive(false);
    // Raised before the new pick: listeners receive the forest being left, and CurrentForest()
    // still returns it. The first call, from Awake, has no previous forest and raises nothing.
    if (TreeSystem::Forest* previous = currentForest_.Get()) OnForestChanged.Raise(previous);
    currentForest_ = GetForest();
}

TreeSystem::Forest* ForestManager::GetForest() const {
    const int slot = TempDay();
    // The first forest in list order wins when several share a day; a slot that matches none
    // leaves the current forest null.
    for (auto& ref : forests)
        if (TreeSystem::Forest* f = ref.Get(); f && f->day == slot) return f;
    return nullptr;
}

void ForestManager::ResetForests() {
    for (auto& ref : forests)
        if (TreeSystem::Forest* f = ref.Get(); f && f->refresh) f->ResetForest();
}

void ForestManager::CheckPowerUpGenerate(bool isPower) {
    // While a power runs the counter is held at 0, so the wait for the next drop begins only after
    // it ends.
    if (isPower || MegaBladePowerUpAdButtonController::AdPowerUpActive) {
        powerUpGenerating_ = false;
        data->SetCounter(0);
        return;
    }
    if (powerUpGenerating_) return;
    auto* dm = DataManager::Instance();
    const GameConfig* config = dm ? dm->Config() : nullptr;
    if (!config) return;
    switch (config->PowerUpMethod) {
        case PowerUpMethod::Rule_1:
            data->SetCounter(data->Counter() + engine::Time::deltaTime());
            if (data->Counter() >= config->PowerupGenerateTime) powerUpGenerating_ = true;
            break;
        case PowerUpMethod::Rule_3:
            data->SetCounter(data->Counter() + engine::Time::deltaTime());
            if (ABParameters::POWER_UP_GENERATE_TIME <= data->Counter()) powerUpGenerating_ = true;
            break;
        case PowerUpMethod::Rule_2: {
            TreeSystem::Forest* f = CurrentForest();
            // With no current forest the count is -1, which matches none of the three values
            // below.
            const int cuts = f ? f->NumberOfCuts() : -1;
            if (cuts == 6 || cuts == 37 || cuts == 60) powerUpGenerating_ = true;
            break;
        }
    }
}

// Without resetTime the counter keeps its value, so under a timed rule whose time has run out the
// next check arms the flag again at once.
void ForestManager::CancelPowerUpGenerate(bool resetTime) {
    powerUpGenerating_ = false;
    if (resetTime) data->SetCounter(0);
}

void ForestManager::SetFertilised() {
    int i = -1;
    for (size_t k = 0; k < forests.size(); ++k)
        if (forests[k].Get() == CurrentForest()) i = static_cast<int>(k);
    if (i < 0 || forests.empty()) {
        engine::Log::Warning("ForestManager: no current forest to fertilise");
        return;
    }
    // Chooses the forest before the current one and wraps at the start: with 3 forests, current
    // index 0 becomes 3 and stores 2, while current index 2 stores 1.
    if (i == 0) i = static_cast<int>(forests.size());
    data->SetFertilisedForestIndex(i - 1);
    if (TreeSystem::Forest* f = forests[i - 1].Get()) f->OnFertilised();
}

bool ForestManager::IsFertilised(TreeSystem::Forest* forest) {
    for (size_t k = 0; k < forests.size(); ++k) {
        if (forests[k].Get() != forest) continue;
        if (static_cast<int>(k) != FertilisedForestIndex()) return false;
        // Asking uses up the mark, so a second call for the same forest returns false until
        // SetFertilised marks it again.
        data->SetFertilisedForestIndex(-1);
        return true;
    }
    return false;
}

void ForestManager::DisplayWarning(float) {
    engine::GameObject* sign = forestNextDayWarning.Get();
    TreeSystem::Forest* f = CurrentForest();
    if (!sign || !f) return;
    sign->transform()->SetPosition(f->transform()->position() + engine::Vector3(0, 0, 45));
    sign->transform()->SetLocalScale(engine::Vector3(0));
    sign->SetActive(true);
    engine::Tween::Scale(sign->transform(), 1.0f, 0.3f);
    if (auto* spot = MagnetStackPositionController::Instance()) spot->SetHint(true);
}
