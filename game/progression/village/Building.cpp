/*
 * Turns delivered planks into a finished house. Init loads the saved count and shows the matching
 * stage, TriggerEvent notes which vehicle or forklift stands at the site, and Update takes planks
 * from them on every second frame. A plank counts as soon as it is let go, through Delivered,
 * while the bar and the model follow only when it lands, through Landed. The full count leads to
 * Complete, which swaps the models, pays the gears and tells listeners; Cancel instead lifts the
 * site away and destroys it.
 */
#include "game/progression/village/Building.h"

#include <cmath>

#include "engine/camera/Camera.h"
#include "engine/core/Pool.h"
#include "engine/platform/Platform.h"
#include "engine/tween/Tween.h"
#include "game/foundation/DataManager.h"
#include "game/foundation/Extensions.h"
#include "game/foundation/GameConfig.h"
#include "game/foundation/ui/BladeCurrencyUI.h"
#include "game/foundation/ui/HUD.h"
#include "game/progression/village/BuildingAgent.h"
#include "game/progression/village/VillageHelpers.h"
#include "game/progression/village/VillageViewManager.h"
#include "game/world/vehicles/PlayerController.h"

TY_REGISTER(BuildingPart);
TY_REGISTER(BuildingPreview);
TY_REGISTER(BuildingSystem::UI::BuildingBottomUI);
TY_REGISTER(BuildingSystem::Building);

using engine::Tween;

void BuildingPart::Show() {
    // ArrangeModelChange calls this again for parts already up, and without this check they would
    // replay the pop on each landing.
    if (gameObject()->activeSelf()) return;
    // Shrunk before activation so that the part cannot appear at full size first.
    transform()->SetLocalScale({0, 0, 0});
    gameObject()->SetActive(true);
    Tween::Scale(transform(), 1.0f, 0.2f).SetEase(engine::Ease::OutBack);
}

void BuildingPart::Hide() { gameObject()->SetActive(false); }

void BuildingPreview::Hide() { gameObject()->SetActive(false); }

namespace BuildingSystem {

namespace {
constexpr const char* kDustBlast = "Prefabs/Effects/WhiteDustBlast";

void DustBlast(const engine::Vector3& at) {
    if (engine::GameObject* fx = engine::Pool::Spawn(kDustBlast, at, engine::math::Identity()))
        engine::Pool::Despawn(fx, 0.9f);
}
}  // namespace

void UI::BuildingBottomUI::SetContent(int value, int maxValue) {
    if (engine::Text* t = amountText.Get())
        t->text = Extensions::FormatNumber(value) + "/" + Extensions::FormatNumber(maxValue);
    // A maximum of 0 gives an empty bar instead of a division by zero; 30 of 40 fills it to 0.75.
    if (engine::Image* f = fill.Get())
        f->SetFillAmount(maxValue > 0 ? static_cast<float>(value) / static_cast<float>(maxValue) : 0.0f);
}

// Compared as floats without rounding: at a rate of 0.5 and 21 planks the limit is 10.5, so the
// 11th plank is the first to pass. A site that needs 0 planks passes at once.
bool Building::IsFinishProcess() const {
    return static_cast<float>(ProcessValue()) >=
           RecordConfig().BuildingCompletionRate * static_cast<float>(stats.ResourceAmount);
}

void Building::Awake() {
    bottomUI = GetComponentInChildren<UI::BuildingBottomUI>(true);
    _fxController = GetComponentInChildren<FXController>(true);
    triggerBox = GetComponentInChildren<TriggerBox>(true);
    if (TriggerBox* box = triggerBox.Get())
        box->OnTrigger.Subscribe(this, [this](bool enter, engine::Collider* other) { TriggerEvent(enter, other); });
    interaction = GetComponentInChildren<InteractionController>(true);
    if (InteractionController* zone = interaction.Get()) zone->OnInteracted.Subscribe(this, &Building::Dropping);
    for (BuildingPreview* p : gameObject()->GetComponentsInChildren<BuildingPreview>(true)) previews.emplace_back(p);
    for (BuildingPart* p : gameObject()->GetComponentsInChildren<BuildingPart>(true)) parts.emplace_back(p);
    // Parts and previews are paired by index, so part 3 replaces preview 3. Surplus parts still
    // appear, but with no preview to hide.
    if (previews.size() < parts.size())
        engine::Log::Warning("Building '{}': {} parts but only {} previews", gameObject()->name(), parts.size(),
                             previews.size());
}

void Building::Init(const std::string& id, const BuildingStats& buildingStats, bool generate,
                    const std::vector<engine::Ref<engine::Transform>>& path) {
    stats = buildingStats;
    // A parent id "A" and a building "Hut" share the record "A_Building_Hut", so the same building
    // under another parent keeps its own progress.
    const std::string record = id + "_Building_" + stats.Id;
    if (DataManager* dm = DataManager::Instance()) data = dm->GetData<Building_Data>(record);
    if (!data) data = std::make_shared<Building_Data>(record);
    // Has to come before the completed check below, or a newly generated site would show up as the
    // old finished house.
    if (generate) {
        data->SetIsCompleted(false);
        data->SetItemAmount(0);
    }
    if (data->IsCompleted()) {
        ShowFinished(true);
    } else {
        ShowFinished(false);
        // ArrangeModelChange only ever adds parts, so all are hidden first and the saved share is
        // then put back.
        for (auto& p : parts)
            if (BuildingPart* part = p.Get()) part->Hide();
        const int max = stats.ResourceAmount;
        ArrangeModelChange(max > 0 ? static_cast<float>(ProcessValue()) / static_cast<float>(max) : 0.0f);
        if (UI::BuildingBottomUI* bar = bottomUI.Get()) bar->SetContent(ProcessValue(), max);
    }
    returnPath = path;
}

void Building::ShowFinished(bool finished) {
    detail::SetActive(visual, !finished);
    detail::SetActive(floor, !finished);
    detail::SetActive(combine, finished);
    detail::SetActive(hud, finished);
}

void Building::FocusBuilding() { detail::ShowCamera("BuildingCamera", transform()); }

void Building::DefocusBuilding() { detail::ShowCamera("FollowCamera", nullptr); }

// The field is typed as a plain component because the header only forward-declares BuildingAgent.
// The result is null when no forklift is at the site.
BuildingAgent* Building::Agent() const { return dynamic_cast<BuildingAgent*>(agent.Get()); }

void Building::SendAgentBack() {
    if (BuildingAgent* a = Agent()) a->Return(returnPath);
}

void Building::TriggerEvent(bool enter, engine::Collider* other) {
    if (!other) return;
    if (other->CompareTag("Vehicle")) {
        auto* loader = other->GetComponentInParent<VehicleEngine::VehicleLoader>(true);
        if (!loader) return;
        if (enter) {
            // Remembered even when the vehicle is empty or the house is done; only the interaction
            // zone and the camera depend on having planks to give.
            vehicleLoader = loader;
            if (!IsCompleted() && !loader->PlanksIsEmpty()) {
                if (InteractionController* zone = interaction.Get()) zone->OnEnter(loader);
                FocusBuilding();
            }
        } else {
            if (InteractionController* zone = interaction.Get()) zone->OnExit();
            DefocusBuilding();
            vehicleLoader.Reset();
            // Ends the unloading with the visit: the next one needs a new interaction before
            // planks drop.
            dropping = false;
        }
        return;
    }
    if (!other->CompareTag("Agent")) return;
    auto* found = other->GetComponentInParent<BuildingAgent>(true);
    if (!enter) {
        agent.Reset();
        agentDropping = false;
        return;
    }
    if (!found) return;
    agent = dynamic_cast<engine::Component*>(found);
    // A finished site has no use for planks: the forklift goes back rather than parking on it.
    if (!IsCompleted() && found->HasResources()) agentDropping = true;
    else found->Return(returnPath);
}

void Building::Dropping() { dropping = true; }

void Building::Update() {
    // Skipping odd frames halves the pace: at 60 frames a second each source is asked for a plank
    // 30 times. Before Init there is no record and nothing happens.
    if (!data || data->IsCompleted() || engine::Time::frameCount() % 2 != 0) return;
    // The landing callbacks can run after the site is destroyed. This reference then yields null,
    // and the piece goes back to its pool without touching the building.
    engine::Ref<Building> self(this);
    VehicleEngine::VehicleLoader* loader = vehicleLoader.Get();
    if (dropping && loader) {
        if (loader->Drop(
                dropPoint.Get(), ResourceType::PLANK,
                [self](Resource* piece) {
                    if (Building* b = self.Get()) b->Landed(piece);
                    else if (piece) piece->ReturnToPool();
                },
                nullptr))
            Delivered(false);
    }
    // The loader's plank may have finished the house: the forklift then keeps its load.
    if (data->IsCompleted()) return;
    BuildingAgent* a = Agent();
    // A forklift that drops nothing is sent back along the path; its exit from the trigger clears
    // agentDropping.
    if (agentDropping && a) {
        if (a->DropResource(dropPoint.Get(), [self](Resource* piece) {
                if (Building* b = self.Get()) b->Landed(piece);
                else if (piece) piece->ReturnToPool();
            }))
            Delivered(true);
        else
            a->Return(returnPath);
    }
}

// Counting at the drop rather than at the landing keeps pieces still in the air from being asked
// for twice. With 19 of 20 in, the next plank makes 20, raises OnUpdated and completes the house
// while it is still flying. The flag around Complete tells it who brought that plank.
void Building::Delivered(bool byAgent) {
    data->SetItemAmount(data->ItemAmount() + 1);
    OnUpdated.Raise();
    if (data->ItemAmount() >= stats.ResourceAmount) {
        completing_ = byAgent;
        Complete();
        completing_ = false;
    }
}

// Shows the current count, not the count when this piece left. If three of ten are in the air, the
// first to land already shows 3/10 and the others repeat it. The plank that finishes the house
// changes only the bar, since the site's model is hidden by then.
void Building::Landed(Resource* piece) {
    const int max = stats.ResourceAmount;
    if (UI::BuildingBottomUI* bar = bottomUI.Get()) bar->SetContent(ProcessValue(), max);
    if (!IsCompleted())
        ArrangeModelChange(max > 0 ? static_cast<float>(ProcessValue()) / static_cast<float>(max) : 0.0f);
    if (piece) piece->ReturnToPool();
}

// Rounds up, so any progress shows something. With 5 parts, 3 of 20 planks give 0.75 and one part,
// 6 of 20 give 1.5 and two parts. A ratio of 0 shows none, and one above 1 stops at the last part.
void Building::ArrangeModelChange(float ratio) {
    const float shown = static_cast<float>(parts.size()) * ratio;
    for (size_t i = 0; i < parts.size() && static_cast<float>(i) < shown; ++i) {
        if (i < previews.size())
            if (BuildingPreview* p = previews[i].Get()) p->Hide();
        if (BuildingPart* p = parts[i].Get()) p->Show();
    }
}

void Building::Complete() {
    if (!data || data->IsCompleted()) return;
    // Set before anything is paid or raised, so a second call, even from a listener, returns at
    // the check above and the gears are paid once.
    data->SetIsCompleted(true);
    dropping = false;
    ShowFinished(true);
    if (engine::Transform* model = combine.Get()) {
        // Flattened to zero height first, so the tween makes the house rise from the ground.
        model->SetLocalScale({1, 0, 1});
        Tween::ScaleY(model, 1.0f, 0.3f).SetEase(engine::Ease::OutBack);
    }
    if (BladeCurrencyUI* gears = BladeCurrencyUI::Instance()) {
        engine::Camera* cam = engine::Camera::main();
        const engine::Vector3 p =
            cam ? cam->WorldToScreenPoint(transform()->position()) : transform()->position();
        gears->GenerateItems(stats.Gear, p, p, "progression", "building_complete", 1, 1,
                             ResourceFlowReason::progression);
    } else if (PlayerStats* player = PlayerStats::Instance()) {
        // No HUD in the scene: paid straight away so the gears are not lost.
        player->AddBladeCurrency(stats.Gear);
    }
    // Worked out before agentDropping is cleared below. A call to Complete from outside Delivered
    // leaves completing_ false and so reports false.
    const bool byAgent = completing_ && agentDropping && agent;
    OnCompleted.Raise(byAgent);
    if (byAgent) SendAgentBack();
    agentDropping = false;
    if (FXController* fx = _fxController.Get()) fx->PlayBuildingFinishedFX();
    detail::PlaySound(kCompletedSound);
    engine::Platform().analytics().Design("House:" + Id() + "_Open:" + std::to_string(detail::PlayerLevel()));
}

void Building::Cancel(std::function<void()> callback, bool isForklift, bool rented) {
    if (data) data->SetItemAmount(0);
    if (rented)
        if (HUD* h = HUD::Instance()) h->GenerateBuildingCard(stats);
    // The camera follows the site while it lifts off; the completion step hands it back to the
    // player's pawn. For a forklift site the camera is left alone both times.
    if (!isForklift) detail::ShowCamera("FollowCamera", transform());
    engine::Transform* t = transform();
    const bool special = rented && stats.IsSpecial;
    // Record and reference are copied into the callback, so it needs no direct access to a
    // building that may be gone.
    std::shared_ptr<Building_Data> record = data;
    engine::Ref<Building> self(this);
    Tween::MoveY(t, t->position().y + 4.0f, 0.3f).SetDelay(0.3f);
    // Both tweens wait 0.3 seconds and run for 0.3, so one completion handler serves both, about
    // 0.6 seconds after the call.
    Tween::Scale(t, 0.75f, 0.3f).SetDelay(0.3f).OnComplete([self, isForklift, special, record, callback] {
        Building* b = self.Get();
        if (!isForklift) {
            PlayerController* player = PlayerController::Instance();
            detail::ShowCamera("FollowCamera", player && player->Pawn() ? player->Pawn()->transform() : nullptr);
        }
        if (b) DustBlast(b->transform()->position());
        if (special) {
            if (VillageViewManager* view = VillageViewManager::Instance()) {
                // Shown only from the factory, and taken back only by whoever showed it.
                const bool opened = !view->IsAtVillage() && !view->InputPending();
                if (opened) view->TranslateToVillageView(true);
                // Attached to the view, not the site, because the site is destroyed a few lines
                // below while this runs 4 seconds later. The view is looked up again then, and
                // switched back only if the village is still showing.
                if (::Timer* timer = detail::SharedTimer())
                    timer->Add(view, [record, opened] {
                        if (record) record->SetItemAmount(0);
                        if (VillageViewManager* v = VillageViewManager::Instance(); v && opened && v->IsAtVillage())
                            v->TranslateToDefaultView();
                    }, 4.0f);
            }
        }
        // Runs before the destroy, so the caller can still reach the building.
        if (callback) callback();
        if (b) engine::Destroy(b->gameObject());
    });
}

}  // namespace BuildingSystem
