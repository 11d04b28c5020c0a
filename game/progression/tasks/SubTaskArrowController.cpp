/*
 * Turns the current level task and the state of the yard into one piece of guidance: where the
 * line arrow points, its colour and the helper words on the task card. Game events end in
 * CheckTarget, which takes the active routine from the flags, snapshots the game into a World,
 * lets Decide and Routine choose an Outcome and hands that to Apply. The choosing code reads
 * nothing but the snapshot, while Resolve turns the chosen Place into a live transform. Init must
 * run before most events are heard, and it looks up the machines before it subscribes, because
 * which unlock events it needs depends on what it found.
 */
#include "game/progression/tasks/SubTaskArrowController.h"

#include "game/foundation/AddressableManager.h"
#include "game/foundation/PlayerStats.h"
#include "game/foundation/ui/HUD.h"
#include "game/mill/economy/InventoryManager.h"
#include "game/mill/economy/SellPoint.h"
#include "game/mill/machines/MachineKinds.h"
#include "game/progression/tasks/LevelTaskManager.h"
#include "game/progression/tasks/LevelTaskViewController.h"
#include "game/progression/tasks/TaskLineArrowController.h"
#include "game/progression/village/BuildingManager.h"
#include "game/progression/village/OfficeController.h"
#include "game/progression/village/OfficeUI.h"
#include "game/world/forest/ForestManager.h"
#include "game/world/forest/TreeArea.h"
#include "game/world/harvester/VehicleChangerPoint.h"
#include "game/world/harvester/VehicleHarvester.h"
#include "game/world/vehicles/UpgradeCenter.h"
#include "game/world/vehicles/VehicleCollector.h"
#include "game/world/vehicles/VehicleLoader.h"

TY_REGISTER(SubTaskArrowController);

using Outcome = SubTaskArrowController::Outcome;
using Place = SubTaskArrowController::Place;
using Hint = SubTaskArrowController::Hint;
using Kind = Outcome::Kind;

namespace {

// Unless the caller says otherwise, a pointing outcome also takes down helper text left by an
// earlier step.
Outcome Point(Place p, bool green, Hint hint = Hint::Hide, std::string text = {}) {
    return {Kind::Point, p, green, hint, std::move(text)};
}
// Words without a place: Apply hides the arrow for this kind, so the text must make sense alone.
Outcome Text(std::string text) { return {Kind::Text, Place::None, false, Hint::Show, std::move(text)}; }

// Reached when logs are registered but the cab holds none. Pointing needs both felled logs in the
// forest and a cleared area to aim at; if either is missing, the same words appear without an
// arrow.
Outcome CollectStep(const SubTaskArrowController::World& w) {
    if (w.felledLogs && w.lastClearedArea)
        return Point(Place::LastClearedArea, false, Hint::Show, SubTaskArrowController::kCollectLogs);
    return Text(SubTaskArrowController::kCollectLogs);
}

// Rows (b) to (h) of the cant sale, shared by the resaw routines.
Outcome CantChain(const SubTaskArrowController::World& w) {
    // The chain is read from its far end backwards, so goods nearest to being finished win. With 2
    // cants waiting at the canting output and 5 debarked logs in the cab, the arrow goes to the
    // output first. Callers check for locked machines, and for cants already in the cab, before
    // they come here.
    if (w.cantingOutput > 0) return Point(Place::CantingOutput, false);
    if (w.cabDebarkedLogs > 0) return Point(Place::CantingInput, false);
    if (w.cantingPickHint) return Point(Place::CantingPickHint, false);
    if (w.debarkerOutput > 0) return Point(Place::DebarkerOutput, false);
    // Zero registered logs must be tested before the empty cab, otherwise the player would be told
    // to collect logs that don't exist instead of being sent to the dock.
    if (w.registeredLogs == 0) return Point(Place::Dock, false);
    if (w.cabLogs == 0) return CollectStep(w);
    return Point(Place::DebarkerInput, false);
}

// A missing price of -1 switches the wallet check off, so the arrow goes straight to the spot.
// Otherwise a wallet of 300 against 500 missing gives the earn-money text, and from 500 on the
// spot is pointed at in green.
Outcome Unlock(const SubTaskArrowController::World& w) {
    if (w.missingPrice != -1 && w.wallet < w.missingPrice) return Text(SubTaskArrowController::kEarnMoney);
    return Point(Place::SpotMoney, true, Hint::Keep);
}

// The machines a routine reads, in chain order; a locked one is pointed at by its pad.
Outcome LockedMachine(const SubTaskArrowController::World& w, bool debarker, bool canting, bool resaw) {
    // Earlier machines come first because later ones need their output: with both debarker and
    // canting locked, the debarker's pad is shown. When nothing asked for is locked, the empty
    // outcome tells the caller to carry on with its own steps.
    if (debarker && !w.debarker) return Point(Place::DebarkerPad, false);
    if (canting && !w.canting) return Point(Place::CantingPad, false);
    if (resaw && !w.resaw) return Point(Place::ResawPad, false);
    return {};
}

}  // namespace

// Maps one routine id and the snapshot to an outcome, with no side effects. Within a routine the
// first matching line wins, so the order of the tests is the priority of the steps. Green marks
// the step that serves the task itself, and most preparatory steps are not green.
Outcome SubTaskArrowController::Routine(const World& w) {
    const std::string& r = w.routine;
    if (r == "CutTrees") {
        if (w.forestCompleted) return Text(kUseWoods);
        return Point(Place::Dock, true, Hint::Keep);
    }
    if (r == "CollectAndSellLog") {
        // The load is enough when the cab is full, holds all registered logs or covers what the
        // task still needs. With 8 registered, 5 in the cab and 5 remaining, the last test passes
        // and the arrow goes to the sell point.
        const bool enough = w.cabFull || w.cabLogs >= w.registeredLogs || w.cabLogs >= w.remaining;
        if (enough && w.registeredLogs != 0) return Point(Place::SellPoint, true, Hint::Keep);
        // Reached with zero registered logs, where any cab count already passes the second test
        // above. There is nothing to sell, so the player is sent to the dock.
        if (enough) return Point(Place::Dock, false, Hint::Keep);
        if (w.lastClearedArea) return Point(Place::LastClearedArea, false, Hint::Keep);
        return Point(Place::SellPoint, true, Hint::Keep);
    }
    if (r == "UnlockDebarker" || r == "UnlockCanting" || r == "UnlockResaw" || r == "UnlockOffice")
        return Unlock(w);
    if (r == "DebarkLogs" || r == "SellDebarkLogs") {
        // The machine check comes before the cab and output counts, since a locked machine makes
        // the later places unresolvable.
        if (Outcome locked = LockedMachine(w, true, false, false); locked.kind != Kind::Nothing)
            return locked;
        if (r == "DebarkLogs") {
            // With an empty cab, a visible pick-up hint at the debarker takes precedence over
            // collecting logs in the forest or going to the dock.
            if (w.cabLogs == 0 && w.debarkerPickHint) return Point(Place::DebarkerPickHint, false);
            if (w.cabLogs == 0 && w.registeredLogs > 0) return CollectStep(w);
            if (w.cabLogs == 0) return Point(Place::Dock, false);
            return Point(Place::DebarkerInput, true);
        }
        // Any debarked log in the cab leads to the sell point, but green waits until the load can
        // finish the task: with 4 remaining, 3 logs give a non-green arrow and 4 a green one.
        if (w.cabDebarkedLogs > 0) return Point(Place::SellPoint, w.cabDebarkedLogs >= w.remaining);
        if (w.debarkerOutput > 0) return Point(Place::DebarkerOutput, false);
        if (w.registeredLogs == 0) return Point(Place::Dock, false);
        if (w.cabLogs == 0) return CollectStep(w);
        return Point(Place::DebarkerInput, false);
    }
    if (r == "CantLogs") {
        if (Outcome locked = LockedMachine(w, true, true, false); locked.kind != Kind::Nothing) return locked;
        // Same colour rule as for selling debarked logs: green once the cab's debarked logs cover
        // the remaining count.
        if (w.cabDebarkedLogs > 0) return Point(Place::CantingInput, w.cabDebarkedLogs >= w.remaining);
        if (w.cantingPickHint) return Point(Place::CantingPickHint, false);
        if (w.debarkerOutput > 0) return Point(Place::DebarkerOutput, false);
        if (w.registeredLogs == 0) return Point(Place::Dock, false);
        if (w.cabLogs == 0) return CollectStep(w);
        return Point(Place::DebarkerInput, false);
    }
    if (r == "SellCantLogs") {
        if (Outcome locked = LockedMachine(w, true, true, false); locked.kind != Kind::Nothing) return locked;
        if (w.cabCants > 0) return Point(Place::SellPoint, true);
        return CantChain(w);
    }
    if (r == "ResawLogs") {
        if (Outcome locked = LockedMachine(w, true, true, true); locked.kind != Kind::Nothing) return locked;
        // Cants in the cab are this task's own input, so the arrow is green here. SellResawLogs
        // points at the same place without green, because there it is a step on the way to selling
        // planks.
        if (w.cabCants > 0) return Point(Place::ResawInput, true);
        return CantChain(w);
    }
    if (r == "SellResawLogs") {
        if (Outcome locked = LockedMachine(w, true, true, true); locked.kind != Kind::Nothing) return locked;
        if (w.cabPlanks > 0) return Point(Place::SellPoint, true);
        // Planks waiting at the resaw come before cants in the cab, so finished goods are fetched
        // before more are made.
        if (w.resawOutput > 0) return Point(Place::ResawOutput, false);
        if (w.cabCants > 0) return Point(Place::ResawInput, false);
        return CantChain(w);
    }
    if (r == "BuildHouse") {
        // Without a building on the slot there is nothing to bring planks to, so the office comes
        // before any check of the resaw or the plank stock.
        if (!w.slotHasBuilding) return Point(Place::Office, false, Hint::Show, kAddBuilding);
        if (Outcome locked = LockedMachine(w, false, false, true); locked.kind != Kind::Nothing)
            return locked;
        // Planks count wherever they are: only when both cab and resaw output are empty is the
        // player told to produce some. With an empty cab and 3 at the output, the next line sends
        // them to fetch those.
        if (w.cabPlanks == 0 && w.resawOutput == 0) return Text(kProducePlank);
        if (w.cabPlanks == 0) return Point(Place::ResawOutput, false, Hint::Show, kUsePlanks);
        return Point(Place::Slot, true, Hint::Show, kUsePlanks);
    }
    // An empty or unknown id lands here. The arrow keeps its target and is merely coloured green,
    // and the helper text is left alone.
    return {Kind::ColourOnly, Place::None, true, Hint::Keep, {}};
}

Outcome SubTaskArrowController::Decide(const World& w) {
    // Before the first task there is nothing to break down.
    if (!w.hasTask) return {};
    // Up to this level, blade replacement outranks the task's routine, and a row without a routine
    // restores the original task. Above it neither test applies, and an empty routine falls
    // through to the colour-only outcome.
    if (w.level <= kBladeGuidanceLevel) {
        if (w.replaceBlade) return {Kind::Blade, Place::UpgradeCenter, false, Hint::Keep, {}};
        if (!w.rowHasRoutine) return {Kind::RestoreTask, Place::None, false, Hint::Keep, {}};
    }
    return Routine(w);
}

// Init has three possible triggers: the end of loading, an initialized signal with no operations,
// and the idle check in Start. Whichever comes first wins, and the flag stops the others.
void SubTaskArrowController::Awake() {
    if (auto* addressables = AddressableManager::Instance()) {
        addressables->OnAddressableLoading.Subscribe(this, [this](bool loading) {
            if (!loading && !initialized) Init();
        });
        // A map whose deliveries are all done (or that needs none) reports no loading at all.
        addressables->OnAddressablesInitialized.Subscribe(this, [this] {
            AddressableManager* m = AddressableManager::Instance();
            if (!initialized && m && m->OperationCount() == 0) Init();
        });
    }
    if (auto* hud = HUD::Instance()) hud->OnStarted.Subscribe(this, [this] { OnStarted(); });
}

// Covers loading that ended before the subscriptions in Awake were made, and a scene with no
// addressable manager, where no signal would ever arrive.
void SubTaskArrowController::Start() {
    AddressableManager* addressables = AddressableManager::Instance();
    if (!initialized && (!addressables || addressables->IsIdle())) Init();
}

// For any argument-free event whose firing may change the best next step. The handler re-reads the
// whole world, so it needs no details of what changed.
void SubTaskArrowController::BindMachine(engine::Event<>& updated) {
    updated.Subscribe(this, [this] { CheckTarget(); });
}

void SubTaskArrowController::Init() {
    // A second run would subscribe the handlers again, and each event would then be processed
    // twice.
    if (initialized) return;
    initialized = true;
    engine::Engine& e = engine::Engine::Current();
    upgradeCenter = e.FindObjectOfType<UpgradeCenter>();
    sellPoint = e.FindObjectOfType<SellPoint>();
    debarkerController = e.FindObjectOfType<MachineSystem::DebarkerController>();
    cantingController = e.FindObjectOfType<MachineSystem::CantingController>();
    resawController = e.FindObjectOfType<MachineSystem::ResawController>();
    changerPoint = e.FindObjectOfType<VehicleChangerPoint>();
    // An office bought in an earlier session stands already; its purchase won't be announced again.
    if (!officeTarget)
        if (auto* o = e.FindObjectOfType<BuildingSystem::Office::OfficeController>())
            officeTarget = o->transform();
    auto listen = [this](UnlockSystem::UnlockListener* l) {
        if (l) l->OnUnlocked.Subscribe(this, [this](const std::string& id) { UnlockEvent(id); });
    };
    // A machine can stand before its spot is paid (the first map lays its base), so every spot
    // reports what is still missing, found machine or not.
    for (auto* l : {debarkerListener.Get(), cantingListener.Get(), resawListener.Get(), officeListener.Get()})
        if (l)
            l->OnCouldntUnlocked.Subscribe(
                this, [this](const std::string& id, int price) { NotUnlockedEvent(id, price); });
    // Unlock events matter just for what wasn't found above; UnlockEvent then looks the machine up
    // and, for the debarker and canting, binds its updates.
    if (!debarkerController) listen(debarkerListener.Get());
    if (!cantingController) listen(cantingListener.Get());
    if (!resawController) listen(resawListener.Get());
    if (!officeTarget) listen(officeListener.Get());

    if (UpgradeCenter* center = upgradeCenter.Get())
        center->OnUpgraded.Subscribe(
            this, [this](VehicleEngine::VehicleUpgrade::UpgradeEvent* u) { BladeRepaired(u); });
    if (VehicleChangerPoint* dock = changerPoint.Get()) {
        if (VehicleEngine::VehicleHarvester* h = dock->VehicleHarvester())
            h->OnRepaired.Subscribe(this, [this](bool need) { BladeRepairEvent(need); });
        dock->OnVehicleChanged.Subscribe(
            this, [this](VehicleEngine::VehiclePawn* p, float d) { VehicleChangedEvent(p, d); });
    }
    // Trailers are taken during play, so their update events can't be bound here; CheckTrailer
    // binds each one as it is reported.
    if (VehicleEngine::VehicleLoader* l = loader.Get()) {
        l->OnTrailerTaked.Subscribe(this, [this](VehicleEngine::VehicleTrailer* t) { CheckTrailer(t); });
        l->OnRewardResourcesTaken.Subscribe(this, [this] { CheckTarget(); });
    }
    if (auto* stats = PlayerStats::Instance())
        stats->OnMoneyUpdated.Subscribe(this, [this](int m) { MoneyUpdatedEvent(m); });
    if (auto* tasks = TaskSystem::LevelTaskManager::Instance()) {
        tasks->OnLevelTaskChanged.Subscribe(
            this, [this](TaskSystem::LevelTaskStatEvent* t) { HandleLevelTaskChanged(t); });
        tasks->OnLevelTaskCompleted.Subscribe(this, [this] { HandleLevelTaskCompleted(); });
    }
    // From here on, sources that can change counts or places in the snapshot are bound to a plain
    // re-check.
    if (auto* cab = collector.Get()) BindMachine(cab->OnUpdated);
    if (SellPoint* sp = sellPoint.Get()) BindMachine(sp->OnSell);
    if (auto* inventory = InventorySystem::InventoryManager::Instance()) BindMachine(inventory->OnChanged);
    if (auto* buildings = BuildingSystem::BuildingManager::Instance())
        if (BuildingSystem::BuildingSlot* slot = buildings->Slot()) {
            BindMachine(slot->OnUpdated);
            BindMachine(slot->OnAnimationsUpdated);
        }
    if (auto* office = BuildingSystem::Office::UI::OfficeUI::Instance())
        BindMachine(office->OnVisibilityChanged);
    // Covers machines that already stand. Those unlocked later get the same binding in
    // UnlockEvent.
    if (auto* m = debarkerController.Get()) BindMachine(m->OnUpdated);
    if (auto* m = cantingController.Get()) BindMachine(m->OnUpdated);
    // A task announced before this set-up is taken up now.
    if (auto* tasks = TaskSystem::LevelTaskManager::Instance(); tasks && tasks->currentLevelTaskStatEvent)
        HandleLevelTaskChanged(tasks->currentLevelTaskStatEvent.get());
}

void SubTaskArrowController::OnStarted() {
    // The HUD can start before Init has filled changerPoint, hence the fallback to the dock's
    // singleton. With no dock or no harvester, the blade counts as not needing repair.
    VehicleChangerPoint* dock = changerPoint ? changerPoint.Get() : VehicleChangerPoint::Instance();
    VehicleEngine::VehicleHarvester* h = dock ? dock->VehicleHarvester() : nullptr;
    BladeRepairEvent(h && h->IsRepairNeed());
}

void SubTaskArrowController::BladeRepairEvent(bool needRepair) {
    // The flag must be set before CheckTarget, which copies it into the snapshot that Decide
    // reads.
    isReplaceBlade = needRepair;
    CheckTarget();
}

void SubTaskArrowController::BladeRepaired(VehicleEngine::VehicleUpgrade::UpgradeEvent* upgrade) {
    ::UpgradeStats* row = upgrade ? upgrade->Stat() : nullptr;
    // Other upgrades, and events without a row, must not clear the blade flag, or the guidance to
    // the upgrade center would vanish with the blade still worn.
    if (!row || row->Type != VehicleEngine::UpgradeType::BladeRepair) return;
    isReplaceBlade = false;
    CheckTarget();
}

void SubTaskArrowController::CheckTrailer(VehicleEngine::VehicleTrailer* trailer) {
    // A null trailer binds nothing, but the target is still re-checked.
    if (trailer) BindMachine(trailer->OnUpdated);
    CheckTarget();
}

// Runs when a spot reports its purchase, so the object missing at Init can now be looked up. From
// then on ReadWorld sees the machine as present and Resolve can reach its input and output points.
void SubTaskArrowController::UnlockEvent(const std::string& id) {
    engine::Engine& e = engine::Engine::Current();
    if (id == "DebarkerMachine") {
        debarkerController = e.FindObjectOfType<MachineSystem::DebarkerController>();
        if (auto* m = debarkerController.Get()) BindMachine(m->OnUpdated);
    } else if (id == "CantingMachine") {
        cantingController = e.FindObjectOfType<MachineSystem::CantingController>();
        if (auto* m = cantingController.Get()) BindMachine(m->OnUpdated);
    } else if (id == "ResawMachine") {
        resawController = e.FindObjectOfType<MachineSystem::ResawController>();
    } else if (id == "Office") {
        if (auto* o = e.FindObjectOfType<BuildingSystem::Office::OfficeController>(true))
            officeTarget = o->transform();
    }
}

// Prices are kept per spot even when another task is running, because ReadWorld picks the one that
// belongs to the active routine. An unknown id returns early and leaves the target unchanged.
void SubTaskArrowController::NotUnlockedEvent(const std::string& id, int remainingPrice) {
    if (id == "DebarkerMachine")
        debarkerRemainingPrice = remainingPrice;
    else if (id == "CantingMachine")
        cantingRemainingPrice = remainingPrice;
    else if (id == "ResawMachine")
        resawRemainingPrice = remainingPrice;
    else if (id == "Office")
        officeRemainingPrice = remainingPrice;
    else
        return;
    CheckTarget();
}

// Compares one id with distinct names, so at most one flag ends up true. An empty or unknown id
// clears them all.
void SubTaskArrowController::SetFlags(const std::string& id) {
    isCutTrees = id == "CutTrees";
    isCollectAndSellLog = id == "CollectAndSellLog";
    isUnlockDebarker = id == "UnlockDebarker";
    isDebarkLogs = id == "DebarkLogs";
    isSellDebarkLogs = id == "SellDebarkLogs";
    isUnlockCanting = id == "UnlockCanting";
    isCantLogs = id == "CantLogs";
    isSellCantLogs = id == "SellCantLogs";
    isUnlockResaw = id == "UnlockResaw";
    isResawLogs = id == "ResawLogs";
    isSellResawLogs = id == "SellResawLogs";
    isBuildHouse = id == "BuildHouse";
    isUnlockOffice = id == "UnlockOffice";
}

// Turns the flag set by SetFlags back into its routine id. The list order would decide only if
// several flags were true at once.
std::string SubTaskArrowController::FirstRoutine() const {
    const std::pair<bool, const char*> order[] = {
        {isCollectAndSellLog, "CollectAndSellLog"},
        {isCutTrees, "CutTrees"},
        {isUnlockDebarker, "UnlockDebarker"},
        {isDebarkLogs, "DebarkLogs"},
        {isSellDebarkLogs, "SellDebarkLogs"},
        {isUnlockCanting, "UnlockCanting"},
        {isCantLogs, "CantLogs"},
        {isSellCantLogs, "SellCantLogs"},
        {isUnlockResaw, "UnlockResaw"},
        {isResawLogs, "ResawLogs"},
        {isSellResawLogs, "SellResawLogs"},
        {isBuildHouse, "BuildHouse"},
        {isUnlockOffice, "UnlockOffice"},
    };
    for (const auto& [set, id] : order)
        if (set) return id;
    // No flag set gives an empty routine, which Routine answers with its colour-only outcome.
    return {};
}

void SubTaskArrowController::HandleLevelTaskChanged(TaskSystem::LevelTaskStatEvent* task) {
    // An event without a task or row is ignored, so the previous row and its flags stay in force.
    if (!task || !task->Stat) return;
    // The row must be stored before CheckTarget, because the snapshot's hasTask and rowHasRoutine
    // come from it.
    currentStats = task->Stat;
    SetFlags(currentStats->subTaskArrowId);
    CheckTarget();
}

void SubTaskArrowController::HandleLevelTaskCompleted() {
    if (currentStats) {
        // Flags are cleared only while they still match the stored row. The row itself is kept, so
        // hasTask stays true and later events get the colour-only outcome until a new task
        // arrives.
        const std::string routine = FirstRoutine();
        if (routine == currentStats->subTaskArrowId) SetFlags({});
    }
    // Hidden without a re-check, so no new target is chosen until the next event.
    if (TaskLineArrowController* line = taskLineArrowController.Get()) line->HideCustomTransform();
}

// Null for routines that aren't about unlocking, which makes the SpotMoney place resolve to null
// as well.
UnlockSystem::UnlockListener* SubTaskArrowController::ListenerFor(const std::string& routine) const {
    if (routine == "UnlockDebarker") return debarkerListener.Get();
    if (routine == "UnlockCanting") return cantingListener.Get();
    if (routine == "UnlockResaw") return resawListener.Get();
    if (routine == "UnlockOffice") return officeListener.Get();
    return nullptr;
}

// Gathers all that the decision needs in one pass without changing anything. A manager or machine
// that is absent leaves its fields at World's defaults, so no later code has to test for it.
SubTaskArrowController::World SubTaskArrowController::ReadWorld(const std::string& routine) const {
    World w;
    w.hasTask = static_cast<bool>(currentStats);
    w.routine = routine;
    // Taken from the row and not from the flags, so a completed task with cleared flags still
    // counts as having a routine and doesn't trigger the restore case.
    w.rowHasRoutine = currentStats && !currentStats->subTaskArrowId.empty();
    if (auto* stats = PlayerStats::Instance()) {
        w.level = stats->Level();
        w.wallet = stats->CurrentMoney();
    }
    w.replaceBlade = isReplaceBlade;
    if (VehicleEngine::VehicleCollector* cab = collector.Get()) {
        w.cabFull = cab->IsFull();
        w.cabLogs = cab->LogCount();
        w.cabDebarkedLogs = cab->DebarkedLogCount();
        w.cabCants = cab->CantCount();
        w.cabPlanks = cab->PlankCount();
    }
    if (auto* inventory = InventorySystem::InventoryManager::Instance())
        w.registeredLogs = inventory->LogCount;
    auto* tasks = TaskSystem::LevelTaskManager::Instance();
    // What the task still lacks: 10 required with 7 counted gives 3, which the routines compare
    // with the cab's load.
    if (TaskSystem::LevelTaskStatEvent* task = tasks ? tasks->currentLevelTaskStatEvent.get() : nullptr)
        w.remaining = task->NumberOfProcess() - task->Counter;
    ForestManager* forests = ForestManager::Instance();
    if (TreeSystem::Forest* forest = forests ? forests->CurrentForest() : nullptr) {
        w.forestCompleted = forest->IsCompleted;
        w.felledLogs = forest->CuttedLogsInForestCount() > 0;
        w.lastClearedArea = forest->GetLastCompletedArea() != nullptr;
    }
    if (routine == "UnlockDebarker")
        w.missingPrice = debarkerRemainingPrice;
    else if (routine == "UnlockCanting")
        w.missingPrice = cantingRemainingPrice;
    else if (routine == "UnlockResaw")
        w.missingPrice = resawRemainingPrice;
    else if (routine == "UnlockOffice")
        w.missingPrice = officeRemainingPrice;
    // A pick-up hint counts only while it is shown in the scene, parents included; an assigned but
    // hidden transform must not attract the arrow.
    auto hint = [](const engine::Ref<engine::Transform>& t) {
        return t && t->gameObject()->activeInHierarchy();
    };
    w.debarker = static_cast<bool>(debarkerController);
    w.canting = static_cast<bool>(cantingController);
    w.resaw = static_cast<bool>(resawController);
    if (auto* m = debarkerController.Get()) {
        w.debarkerOutput = m->ResourceCount();
        w.debarkerPickHint = hint(m->pickItLogsTransform);
    }
    if (auto* m = cantingController.Get()) {
        w.cantingOutput = m->ResourceCount();
        w.cantingPickHint = hint(m->pickItLogsTransform);
    }
    if (auto* m = resawController.Get()) w.resawOutput = m->ResourceCount();
    auto* buildings = BuildingSystem::BuildingManager::Instance();
    BuildingSystem::BuildingSlot* slot = buildings ? buildings->Slot() : nullptr;
    // Needs both a slot and a site on it, so a missing slot also reads as no building and
    // BuildHouse points to the office.
    w.slotHasBuilding = slot && slot->Site() != nullptr;
    return w;
}

// Looks the place up at the moment of use, since machines, areas and slots come and go between
// events. The result is null when the owner is absent, and the caller passes that on unchanged.
engine::Transform* SubTaskArrowController::Resolve(Place place, const std::string& routine) const {
    auto pad = [](const engine::Ref<UnlockSystem::UnlockListener>& l) -> engine::Transform* {
        if (!l) return nullptr;
        // Prefers the spot's money target and falls back to the listener's own transform, so a pad
        // resolves whenever its listener is assigned.
        engine::Transform* money = l->TargetControllerTransform();
        return money ? money : l->transform();
    };
    switch (place) {
        case Place::UpgradeCenter:
            return upgradeCenter ? upgradeCenter->transform() : nullptr;
        case Place::SellPoint:
            return sellPoint ? sellPoint->transform() : nullptr;
        case Place::Dock:
            return changerPoint ? changerPoint->transform() : nullptr;
        case Place::LastClearedArea: {
            ForestManager* forests = ForestManager::Instance();
            TreeSystem::Forest* forest = forests ? forests->CurrentForest() : nullptr;
            TreeSystem::TreeArea* area = forest ? forest->GetLastCompletedArea() : nullptr;
            return area ? area->transform() : nullptr;
        }
        // The one place whose transform depends on the routine, which is why the routine id
        // travels through Apply. Unlike a pad, it has no fallback to the listener.
        case Place::SpotMoney: {
            UnlockSystem::UnlockListener* l = ListenerFor(routine);
            return l ? l->TargetControllerTransform() : nullptr;
        }
        case Place::DebarkerInput:
            return debarkerController ? debarkerController->inputStackTaskTransform.Get() : nullptr;
        case Place::DebarkerOutput:
            return debarkerController ? debarkerController->OutputPoint() : nullptr;
        case Place::DebarkerPickHint:
            return debarkerController ? debarkerController->pickItLogsTransform.Get() : nullptr;
        case Place::DebarkerPad:
            return pad(debarkerListener);
        case Place::CantingInput:
            return cantingController ? cantingController->inputStackTaskTransform.Get() : nullptr;
        case Place::CantingOutput:
            return cantingController ? cantingController->OutputPoint() : nullptr;
        case Place::CantingPickHint:
            return cantingController ? cantingController->pickItLogsTransform.Get() : nullptr;
        case Place::CantingPad:
            return pad(cantingListener);
        case Place::ResawInput:
            return resawController ? resawController->inputStackTaskTransform.Get() : nullptr;
        case Place::ResawOutput:
            return resawController ? resawController->OutputPoint() : nullptr;
        case Place::ResawPad:
            return pad(resawListener);
        case Place::Office:
            // A standing office wins; before it is bought, the arrow goes to its purchase pad.
            return officeTarget ? officeTarget.Get() : pad(officeListener);
        case Place::Slot: {
            auto* buildings = BuildingSystem::BuildingManager::Instance();
            BuildingSystem::BuildingSlot* slot = buildings ? buildings->Slot() : nullptr;
            return slot ? slot->TargetPoint() : nullptr;
        }
        case Place::None:
            break;
    }
    return nullptr;
}

// Stores the target and colours the line, but doesn't show it; Apply follows up with
// ShowCustomTransform.
void SubTaskArrowController::SetTarget(engine::Transform* point, bool isArrowGreen) {
    target = point;
    if (TaskLineArrowController* line = taskLineArrowController.Get()) line->ChangeArrowColor(isArrowGreen);
}

// The step that touches the line and the card. Either may be absent, and the other is still
// updated.
void SubTaskArrowController::Apply(const Outcome& o, const std::string& routine) {
    TaskLineArrowController* line = taskLineArrowController.Get();
    LevelTaskViewController* card = LevelTaskViewController::Instance();
    switch (o.kind) {
        // Leaves arrow, target and text exactly as they were, which differs from the text case,
        // where the arrow is hidden.
        case Kind::Nothing:
            return;
        case Kind::Blade:
            // Blade guidance is the one case that passes true to ShowCustomTransform, and it
            // leaves the helper text untouched.
            SetTarget(Resolve(Place::UpgradeCenter, routine), false);
            if (line) line->ShowCustomTransform(target.Get(), true);
            return;
        case Kind::RestoreTask:
            if (line) line->RestoreOriginalTask();
            return;
        case Kind::ColourOnly:
            if (line) line->ChangeArrowColor(true);
            return;
        case Kind::Text:
            if (line) line->HideCustomTransform();
            if (card) {
                // The words are set before the text is shown, so the card doesn't open with those
                // of an earlier step.
                card->SetHelperText(o.text);
                card->ShowHelperText();
            }
            return;
        case Kind::Point:
            break;
    }
    SetTarget(Resolve(o.place, routine), o.green);
    // Hide acts before the arrow is shown and Show after it. Keep matches neither test, so
    // whatever text is up stays.
    if (o.hint == Hint::Hide && card) card->HideHelperText();
    if (line) line->ShowCustomTransform(target.Get(), false);
    if (o.hint == Hint::Show && card) {
        card->SetHelperText(o.text);
        card->ShowHelperText();
    }
}

// Goes straight to Routine and skips Decide, so neither the blade nor the missing-task check
// applies on this path.
void SubTaskArrowController::Run(const std::string& routine) { Apply(Routine(ReadWorld(routine)), routine); }

void SubTaskArrowController::RegularCheckTarget() { Run(FirstRoutine()); }

void SubTaskArrowController::CheckTarget() {
    // Read once and used for both the snapshot and Apply, so the decision and the resolved spot
    // belong to the same routine.
    const std::string routine = FirstRoutine();
    Apply(Decide(ReadWorld(routine)), routine);
}
