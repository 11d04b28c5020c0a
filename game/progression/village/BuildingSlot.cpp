/*
 * Runs the plot from choice to departure: a chosen house is recorded, dropped in, built up by its
 * Building component, marked complete and rented out, which frees the plot again. The saved
 * NotEmpty and IsCompleted flags hold the state; Stats and Building are its runtime side, filled
 * by GenerateBuilding or, after a restart, by Init. Completion arrives from the site's event
 * through Complete or from the reward through Get, and both end in RentLater. The screen follows
 * along through OnUpdated.
 */
#include "game/progression/village/BuildingSlot.h"

#include "engine/core/Pool.h"
#include "engine/platform/Platform.h"
#include "engine/tween/Tween.h"
#include "game/foundation/DataManager.h"
#include "game/foundation/GameConfig.h"
#include "game/foundation/ui/FloatingUI.h"
#include "game/progression/tasks/LevelTaskManager.h"
#include "game/progression/tasks/TaskIndicator.h"
#include "game/progression/tutorial/TutorialManager.h"
#include "game/progression/village/BuildingManager.h"
#include "game/progression/village/OfficeUI.h"
#include "game/progression/village/RentManager.h"
#include "game/progression/village/VillageHelpers.h"

TY_REGISTER(BuildingSystem::BuildingSlot);

using engine::Tween;

namespace BuildingSystem {

using detail::SetActive;

void BuildingSlot::Awake() {
    if (DataManager* dm = DataManager::Instance()) data = dm->GetData<BuildingSlot_Data>(id);
    // Without a stored record the plot still works, on a fresh and empty one.
    if (!data) data = std::make_shared<BuildingSlot_Data>(id);
}

void BuildingSlot::ShowGround(bool special) {
    SetActive(emptyRegular, !special);
    SetActive(emptySpecial, special);
}

void BuildingSlot::Listen(BuildingSystem::Building* site) {
    site->OnCompleted.Subscribe(this, &BuildingSlot::Complete);
    site->OnUpdated.Subscribe(this, &BuildingSlot::OnUpdate);
}

void BuildingSlot::Unlisten() {
    if (BuildingSystem::Building* site = Building.Get()) {
        site->OnCompleted.UnsubscribeAll(this);
        site->OnUpdated.UnsubscribeAll(this);
    }
}

// Null means there is no template or it carries no Building; the record is left as it was.
// `generate` is true for a newly chosen house and false for a restored one.
BuildingSystem::Building* BuildingSlot::Place(bool generate) {
    BuildingManager* manager = BuildingManager::Instance();
    const BuildingManager::Template* templ = manager && Stats ? manager->GetBuilding(Stats->Id) : nullptr;
    if (!templ || !templ->prefab) return nullptr;
    engine::GameObject* go =
        engine::Instantiate(*templ->prefab, transform()->position(), transform()->rotation(), transform());
    BuildingSystem::Building* site = go ? go->GetComponent<BuildingSystem::Building>() : nullptr;
    if (!site) {
        engine::Log::Error("BuildingSlot '{}': the template of '{}' has no Building", id, Stats->Id);
        if (go) engine::Destroy(go);
        return nullptr;
    }
    Building = site;
    site->Init(id, *Stats, generate, path);
    return site;
}

// Leaves `initialized` false until the saved house could be placed, so the manager can call again
// after each delivery.
void BuildingSlot::Init() {
    if (initialized || !data) return;
    if (!data->NotEmpty()) {
        SetActive(emptyView, true);
        ShowGround(false);
        initialized = true;
        return;
    }
    BuildingManager* manager = BuildingManager::Instance();
    if (!manager || !manager->GetBuilding(data->BuildingId())) return;  // delivered later, or never
    Stats = RecordConfig().GetBuildingStats(data->BuildingId());
    if (!Stats) return;
    ShowGround(Stats->IsSpecial);
    BuildingSystem::Building* site = Place(false);
    if (!site) return;
    if (data->IsCompleted()) {
        // Nothing is subscribed on this branch, so completing the restored house does not run the
        // slot's own Complete and its side effects.
        site->Complete();
        // Finished but never rented (the rent failed, or the game closed in that second).
        RentLater(false);
    } else {
        Listen(site);
    }
    initialized = true;
}

void BuildingSlot::GenerateBuilding(const BuildingStats& stats) {
    if (!data || data->NotEmpty()) return;
    BuildingManager* manager = BuildingManager::Instance();
    if (!manager || !manager->GetBuilding(stats.Id)) return;
    // Recorded before the house appears, so a second choice during the drop delay is refused by
    // the guard above.
    data->SetNotEmpty(true);
    data->SetBuildingId(stats.Id);
    detail::GlanceAt(transform(), this);
    Stats = std::make_shared<BuildingStats>(stats);
    ShowGround(stats.IsSpecial);
    engine::Ref<BuildingSlot> self(this);
    ::Timer* timer = detail::SharedTimer();
    auto drop = [self] {
        BuildingSlot* s = self.Get();
        // The plot may have been cancelled during the 0.6 s wait, or cancelled and filled again.
        // If two drops are then pending, the first places the current Stats and the second finds
        // Building set.
        if (!s || !s->data || !s->data->NotEmpty() || s->Building) return;
        BuildingSystem::Building* site = s->Place(true);
        if (!site) return;
        engine::Transform* t = site->transform();
        const engine::Vector3 rest = t->position();
        t->SetPosition(rest + engine::Vector3(0, 5, 0));
        // Starts 5 units up at zero scale, grows for 0.1 s, then falls for 0.3 s: it lands 0.4 s
        // after the drop begins, about 1 s after the choice.
        t->SetLocalScale({0, 0, 0});
        if (engine::GameObject* fx =
                engine::Pool::Spawn(kDustBlast, s->transform()->position(), engine::math::Identity()))
            engine::Pool::Despawn(fx, 0.9f);
        Tween::Scale(t, 1.0f, 0.1f);
        Tween::Move(t, rest, 0.3f).SetDelay(0.1f).SetEase(engine::Ease::InCubic).OnComplete([] {
            if (TutorialManager* tutorial = TutorialManager::Instance()) tutorial->StartEvent("HousePopup");
        });
        // Subscribed after Place, so events raised while the site initializes do not reach the
        // slot.
        s->Listen(site);
        s->OnUpdated.Raise();
        detail::PlaySound(BuildingSystem::Building::kCompletedSound);
    };
    if (timer) timer->Add(this, drop, 0.6f);
    else drop();
}

void BuildingSlot::Complete(bool isForklift) {
    // The flag makes completion run once per house: after Get has set it, an OnCompleted from the
    // site ends here.
    if (!data || data->IsCompleted()) return;
    data->SetIsCompleted(true);
    Unlisten();
    OnUpdated.Raise();
    if (auto* office = Office::UI::OfficeUI::Instance()) office->HandleBuildingCompleted(transform());
    RentLater(isForklift);
    if (auto* arrow = engine::Engine::Current().FindObjectOfType<TaskSystem::TaskArrow>(true)) arrow->ToggleArrow(true);
}

// The reference covers a slot destroyed during the one-second wait. Rent checks the record again,
// since the house may have left in the meantime.
void BuildingSlot::RentLater(bool isForklift) {
    engine::Ref<BuildingSlot> self(this);
    auto rent = [self, isForklift] {
        if (BuildingSlot* s = self.Get()) s->Rent(isForklift);
    };
    if (::Timer* timer = detail::SharedTimer()) timer->Add(this, rent, 1.0f);
    else rent();
}

bool BuildingSlot::Rent(bool isForklift) {
    if (!data || !data->NotEmpty() || !data->IsCompleted() || !Stats) return false;
    Office::RentManager* rents = Office::RentManager::Instance();
    // A refused rent leaves the house finished on the plot and its record untouched, which is what
    // lets Init try again after a restart.
    if (!rents || !rents->AddRent(data->BuildingId())) {
        if (FloatingUI* toast = FloatingUI::Instance()) toast->Show(kNoRentSlots, 150, 0);
        return false;
    }
    engine::Platform().analytics().Design("House:" + Stats->Id + "_Rent:" + std::to_string(detail::PlayerLevel()));
    if (auto* tasks = TaskSystem::LevelTaskManager::Instance()) tasks->Process(TaskType::RENT_HOUSE, Stats->Id);
    // The office's tutorial overlay waits for the first rented house.
    if (TutorialManager* tutorial = TutorialManager::Instance()) tutorial->CompleteEvent("RentBuildingUI");
    data->SetIsCompleted(false);
    Depart(isForklift, true);
    return true;
}

void BuildingSlot::Cancel(bool isForklift) { Depart(isForklift, false); }

// Shared end of renting and cancelling. The plot lets go of the house at once and can take another
// while the old one is still departing. BuildingId stays in the record, so NotEmpty decides
// whether it counts.
void BuildingSlot::Depart(bool isForklift, bool rented) {
    if (!data) return;
    data->SetNotEmpty(false);
    data->SetIsCompleted(false);
    Unlisten();
    if (BuildingSystem::Building* site = Building.Get()) {
        engine::Ref<BuildingSlot> self(this);
        site->Cancel(
            [self] {
                if (BuildingSlot* s = self.Get()) s->OnAnimationsUpdated.Raise();
            },
            isForklift, rented);
    }
    Building.Reset();
    Stats.reset();
    SetActive(emptyView, true);
    OnUpdated.Raise();
}

void BuildingSlot::Get() {
    BuildingSystem::Building* site = Building.Get();
    if (!site || !data || data->IsCompleted()) return;
    // Set before the site completes: the slot is still subscribed at that point, and an
    // OnCompleted would otherwise schedule a second rent through Complete.
    data->SetIsCompleted(true);
    site->Complete();
    Unlisten();
    if (auto* office = Office::UI::OfficeUI::Instance()) office->HideView();
    detail::GlanceAt(transform(), this);
    OnUpdated.Raise();
    RentLater(false);
}

// Frees the plot without renting. The id is reported first because Stats is cleared further down.
void BuildingSlot::Sell() {
    if (!data || !Stats) return;
    engine::Platform().analytics().Design("House:" + Stats->Id + "_Sell:" + std::to_string(detail::PlayerLevel()));
    if (auto* tasks = TaskSystem::LevelTaskManager::Instance()) tasks->Process(TaskType::SELL_HOUSE, Stats->Id);
    data->SetNotEmpty(false);
    data->SetIsCompleted(false);
    Unlisten();
    Building.Reset();
    Stats.reset();
    SetActive(emptyView, true);
    OnUpdated.Raise();
}

void BuildingSlot::Update() {
    if (engine::Input::GetKeyDown(engine::KeyCode::C)) Get();
}

}  // namespace BuildingSystem
