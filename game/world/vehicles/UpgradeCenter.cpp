/*
 * Runs a visit to the upgrade zone, from the loader driving in to the purchase and back to play.
 * The trigger callbacks feed the interaction zone, whose OnInteracted event calls Open; Open picks
 * currentVehicle, and the camera, screen content and purchases then follow that reference. Paid
 * levels come from the screen through UpgradeEvent and video levels from the ad manager through
 * HandleRewardedAd, and both end in AfterUpgrade. The screen's purchase event is heard only
 * between Open and Close, with a gap while the vehicle is being switched.
 */
#include "game/world/vehicles/UpgradeCenter.h"

#include "engine/platform/Platform.h"
#include "engine/tween/Tween.h"
#include "game/foundation/AudioManager.h"
#include "game/foundation/CameraController.h"
#include "game/foundation/PlayerStats.h"
#include "game/progression/tasks/LevelTaskManager.h"
#include "game/progression/tutorial/TutorialManager.h"
#include "game/world/harvester/VehicleChangerPoint.h"
#include "game/world/harvester/VehicleHarvester.h"
#include "game/world/vehicles/PlayerController.h"
#include "game/world/vehicles/VehicleLoader.h"

TY_REGISTER(UpgradeCenter);

using VehicleEngine::UpgradeType;
using VehicleEngine::VehicleUpgrade;

VehicleUpgrade* UpgradeCenter::FindVehicle(VehicleType type) const {
    auto* e = engine::Engine::TryCurrent();
    if (!e) return nullptr;
    for (VehicleUpgrade* v : e->FindObjectsOfType<VehicleUpgrade>(true))
        if (v->Type() == type) return v;
    return nullptr;
}

void UpgradeCenter::Awake() {
    auto* e = engine::Engine::TryCurrent();
    ui = e ? e->FindObjectOfType<UpgradeUI>(true) : nullptr;
    interaction = GetComponentInChildren<InteractionController>(true);
    harvesterVehicle = FindVehicle(VehicleType::Harvester);
    loaderVehicle = FindVehicle(VehicleType::Loader);
    if (PlayerStats* stats = PlayerStats::Instance()) {
        stats->OnMoneyUpdated.Subscribe(this, [this](int v) { CheckUpgrade(v); });
        stats->OnBladeCurrencyUpdated.Subscribe(this, [this](int v) { CheckUpgrade(v); });
    }
    if (auto* ads = Monetization::AdManager::Instance()) ads->OnRewarded.Subscribe(this, &UpgradeCenter::HandleRewardedAd);
    if (InteractionController* zone = interaction.Get()) zone->OnInteracted.Subscribe(this, &UpgradeCenter::Open);
    if (UpgradeUI* screen = ui.Get()) {
        screen->OnVehicleSelected.Subscribe(this, &UpgradeCenter::SelectVehicle);
        screen->OnClosed.Subscribe(this, &UpgradeCenter::Close);
    } else {
        engine::Log::Warning("UpgradeCenter: no UpgradeUI in the scene");
    }
}

void UpgradeCenter::Start() {
    // The tab refresh also looks up the forklift and the auto harvester, which Awake does not
    // search for.
    RefreshTabs();
    CheckUpgrade();
}

void UpgradeCenter::OnDestroy() {
    if (auto* ads = Monetization::AdManager::Instance()) ads->OnRewarded.UnsubscribeAll(this);
    if (PlayerStats* stats = PlayerStats::Instance()) {
        stats->OnMoneyUpdated.UnsubscribeAll(this);
        stats->OnBladeCurrencyUpdated.UnsubscribeAll(this);
    }
}

void UpgradeCenter::OnTriggerEnter(engine::Collider* other) {
    if (!other || !other->gameObject()->CompareTag("Vehicle")) return;
    // The collider may sit on a child of the loader, hence the search through its parents; a
    // tagged vehicle without a VehicleLoader is ignored.
    auto* loader = other->gameObject()->GetComponentInParent<VehicleEngine::VehicleLoader>();
    if (!loader) return;
    if (VehicleUpgrade* u = loader->Upgrade()) loaderVehicle = u;
    if (InteractionController* zone = interaction.Get()) zone->OnEnter(loader);
}

void UpgradeCenter::OnTriggerExit(engine::Collider* other) {
    if (!other || !other->gameObject()->CompareTag("Vehicle")) return;
    if (InteractionController* zone = interaction.Get()) zone->OnExit();
}

void UpgradeCenter::CheckUpgrade(int) {
    engine::GameObject* badge = notification.Get();
    if (!badge) return;
    const VehicleUpgrade* h = harvesterVehicle.Get();
    const VehicleUpgrade* l = loaderVehicle.Get();
    // Only these two vehicles light the badge; the amount passed by the currency events is
    // ignored, because each vehicle is asked afresh.
    badge->SetActive((h && h->CheckUpgrade()) || (l && l->CheckUpgrade()));
}

void UpgradeCenter::ListenToScreen(bool on) {
    UpgradeUI* screen = ui.Get();
    if (!screen) return;
    // Dropping the old subscription first leaves at most one handler; two would run UpgradeEvent
    // twice for one purchase.
    screen->OnUpgraded.UnsubscribeAll(this);
    if (on) screen->OnUpgraded.Subscribe(this, &UpgradeCenter::UpgradeEvent);
}

void UpgradeCenter::Open() {
    // Interacting again while the screen is up must not restart the parking moves or change the
    // chosen vehicle.
    if (isOpen) return;
    isOpen = true;
    ListenToScreen(false);
    PlayerController* player = PlayerController::Instance();
    if (player) player->Move(false);
    VehicleUpgrade* loaderUpgrade = loaderVehicle.Get();
    auto* loader = loaderUpgrade ? loaderUpgrade->GetComponent<VehicleEngine::VehicleLoader>() : nullptr;
    if (loader)
        if (engine::Transform* s = slot.Get()) {
            engine::Transform* t = loader->transform();
            engine::Tween::Move(t, s->position(), 0.3f).SetTarget(t);
            engine::Tween::Rotate(t, s->rotation(), 0.3f).SetTarget(t);
            loader->TrailerRotation(engine::Vector3(0, 90, 0), 0.3f);
        }
    // The first visit starts on the loader; later ones keep the last tab unless a rule below
    // overrides it.
    if (!currentVehicle) currentVehicle = loaderVehicle;
    TutorialManager* tutorial = TutorialManager::Instance();
    // Completed before the test for OpenUpgradeUI, so that test sees the tutorial as it stands
    // after this event.
    if (tutorial) tutorial->CompleteEvent("UpgradeCenter");
    UpgradeUI* screen = ui.Get();
    if (tutorial && tutorial->CurrentEvent("OpenUpgradeUI")) {
        if (screen) screen->ShowTutorialPanel();
        if (harvesterVehicle) currentVehicle = harvesterVehicle;
    } else if (screen) {
        screen->HideTutorialPanel();
    }
    const auto task = UpgradePanel::CurrentTaskType();
    auto* changer = VehicleChangerPoint::Instance();
    // These rules come after the tutorial's choice and win over it. A needed repair beats a loader
    // task: with IsRepairNeed set and UPGRADE_LOADER_CAPACITY current, the harvester is shown.
    if ((task && *task == TaskType::UPGRADE_BLADE_POWER) || (changer && changer->IsRepairNeed)) {
        if (harvesterVehicle) currentVehicle = harvesterVehicle;
    } else if (task && *task == TaskType::UPGRADE_LOADER_CAPACITY) {
        if (loaderVehicle) currentVehicle = loaderVehicle;
    }
    RefreshTabs();
    InitVehicle();
    ShowVehicleCamera();
    if (screen) {
        VehicleUpgrade* v = currentVehicle.Get();
        screen->Open(v, v ? v->Events : UpgradeUI::Lines{});
    }
    ListenToScreen(true);
}

void UpgradeCenter::Close() {
    ListenToScreen(false);
    if (UpgradeUI* screen = ui.Get()) screen->Close();
    if (PlayerController* player = PlayerController::Instance()) player->Move(true);
    if (CameraController* cameras = CameraController::Instance()) {
        VehicleUpgrade* l = loaderVehicle.Get();
        cameras->ShowCamera("FollowCamera", l ? l->transform() : nullptr);
    }
    // Cleared last: until then Open returns at once.
    isOpen = false;
}

VehicleUpgrade* UpgradeCenter::TabVehicle(int index) {
    switch (index) {
        case UpgradeUI::HarvesterTab:
            return harvesterVehicle.Get();
        case UpgradeUI::LoaderTab:
            return loaderVehicle.Get();
        case UpgradeUI::ForkliftTab:
            // Looked up whenever the reference is empty, so a forklift that joins the scene later
            // is found at the next tab refresh or selection.
            if (!forkliftVehicle) forkliftVehicle = FindVehicle(VehicleType::Forklift);
            return forkliftVehicle.Get();
        case UpgradeUI::AutoHarvesterTab:
            if (!autoHarvesterVehicle) autoHarvesterVehicle = FindVehicle(VehicleType::AutoHarvester);
            return autoHarvesterVehicle.Get();
        default:
            return nullptr;
    }
}

void UpgradeCenter::RefreshTabs() {
    UpgradeUI* screen = ui.Get();
    if (!screen) return;
    // Four tabs are asked for, one for each case in TabVehicle; a fifth needs this bound raised
    // too.
    for (int i = 0; i < 4; ++i) screen->SetTabOffered(i, TabVehicle(i) != nullptr);
}

void UpgradeCenter::SelectVehicle(int index) {
    // Purchases are unheard while currentVehicle and the screen's lines change, so none can land
    // on the wrong vehicle.
    ListenToScreen(false);
    // A tab without its vehicle keeps the current one.
    if (VehicleUpgrade* v = TabVehicle(index)) currentVehicle = v;
    InitVehicle();
    ListenToScreen(true);
    ShowVehicleCamera();
}

void UpgradeCenter::InitVehicle() {
    UpgradeUI* screen = ui.Get();
    VehicleUpgrade* v = currentVehicle.Get();
    if (screen && v) screen->SetContent(v, v->Events);
}

void UpgradeCenter::ShowVehicleCamera() {
    VehicleUpgrade* v = currentVehicle.Get();
    CameraController* cameras = CameraController::Instance();
    if (!v || !cameras) return;
    const VehicleType type = v->Type();
    // The camera name is built from the enum name: Harvester gives "HarvesterUpgradeCamera", so a
    // renamed type needs a renamed camera.
    cameras->ShowCamera(std::string(engine::EnumName(type)) + "UpgradeCamera", GetVehicleTranform(type));
}

// Reads the references without searching, so the forklift and auto harvester must have been found
// or set before; any other type falls back to the loader.
engine::Transform* UpgradeCenter::GetVehicleTranform(VehicleType type) const {
    const VehicleUpgrade* v = nullptr;
    switch (type) {
        case VehicleType::Harvester:
            v = harvesterVehicle.Get();
            break;
        case VehicleType::Forklift:
            v = forkliftVehicle.Get();
            break;
        case VehicleType::AutoHarvester:
            v = autoHarvesterVehicle.Get();
            break;
        default:
            v = loaderVehicle.Get();
    }
    return v ? v->transform() : nullptr;
}

void UpgradeCenter::ProcessUpgradeTask(UpgradeType type) {
    auto* tasks = TaskSystem::LevelTaskManager::Instance();
    if (!tasks) return;
    if (type == UpgradeType::Capacity) tasks->Process(TaskType::UPGRADE_LOADER_CAPACITY);
    if (type == UpgradeType::BladePower) tasks->Process(TaskType::UPGRADE_BLADE_POWER);
}

void UpgradeCenter::UpgradeEvent(Line* line, bool isFree) {
    VehicleUpgrade* v = currentVehicle.Get();
    if (!v || !line || !line->stats) return;
    const UpgradeType type = line->stats->Type;
    // The screen's line only tells the type; price and level are taken from the current vehicle's
    // own line.
    Line* own = v->FindEvent(type);
    if (!own) return;
    // Price and currency are read before Purchase raises the level, as NextPrice may differ
    // afterwards.
    const int price = own->NextPrice();
    const bool money = own->UseMoney();
    // Charges before the level rises; a short balance changes and reports nothing.
    if (!v->Purchase(type, isFree)) return;
    if (money)
        engine::Platform().analytics().ResourceFlowEvent(engine::ResourceFlow::Sink, "money", price, "upgrade",
                                                          engine::EnumName(type));
    AfterUpgrade(own, "Upgrade:");
}

void UpgradeCenter::HandleRewardedAd(AdType adType, const Monetization::AdValues& values) {
    if (adType != AdType::UPGRADE_AD) return;
    UpgradePanel::IncreaseAdCounter();
    // The payload's first value names the line, while the vehicle is whichever is current when the
    // video returns.
    const UpgradeType* type = Monetization::AdValue<UpgradeType>(values, 0);
    VehicleUpgrade* v = currentVehicle.Get();
    if (!type || !v) {
        engine::Log::Warning("UpgradeCenter: an upgrade video came back without a line or vehicle");
        return;
    }
    // The video replaces the payment, so this goes to Upgrade and not to Purchase; a refused level
    // reports nothing.
    if (!v->Upgrade(*type)) return;
    AfterUpgrade(v->FindEvent(*type), "Upgrade with ad:");
}

void UpgradeCenter::AfterUpgrade(Line* line, const std::string& designPrefix) {
    if (!line || !line->stats) return;
    if (AudioManager* audio = AudioManager::Instance())
        if (AudioItem* item = audio->GetItem("Upgrade")) item->Play();
    PlayerStats* stats = PlayerStats::Instance();
    // The event reads prefix, line name, new level, player level: a line named BladePower raised
    // to 4 by a level 7 player sends "Upgrade:BladePower:4:7". Without PlayerStats the player
    // level counts as 1.
    engine::Platform().analytics().Design(designPrefix + line->stats->Name + ":" + std::to_string(line->CurrentLevel()) +
                                          ":" + std::to_string(stats ? stats->Level() : 1));
    ProcessUpgradeTask(line->stats->Type);
    if (UpgradeUI* screen = ui.Get())
        if (VehicleUpgrade* v = currentVehicle.Get()) screen->NotifyEvent(v->Events);
    OnUpgraded.Raise(line);
}

void UpgradeCenter::SetForkliftVehicleUpgrade(VehicleUpgrade* upgrade) {
    // Passing null does not by itself hide the tab: the refresh searches the scene again and takes
    // a forklift if it finds one.
    forkliftVehicle = upgrade;
    RefreshTabs();
}

void UpgradeCenter::SetAutoHarvesterVehicleUpgrade(VehicleUpgrade* upgrade) {
    autoHarvesterVehicle = upgrade;
    RefreshTabs();
}
