#pragma once
// Breaks the current level task into the next move (fetch logs, drop them at a machine, pick up
// the output, sell it, pay a spot, build the house) and points the line arrow at it: green when
// the move advances the task, white when it prepares it; a hint on the task card when there is
// nothing to point at. For the first levels a broken blade sends the player to the upgrade
// centre first.
#include <memory>
#include <string>

#include "game/progression/maps/UnlockListener.h"
#include "game/progression/tasks/TaskData.h"
#include "game/progression/tasks/TaskLineArrowController.h"
#include "game/world/vehicles/VehicleLoader.h"
#include "game/world/vehicles/VehicleUpgrade.h"

namespace MachineSystem {
class DebarkerController;
class CantingController;
class ResawController;
}  // namespace MachineSystem
namespace TaskSystem {
struct LevelTaskStatEvent;
}
class UpgradeCenter;
class SellPoint;
class VehicleChangerPoint;

class SubTaskArrowController : public engine::Component {
public:
    // The blade sends the player to the upgrade centre up to this level.
    static constexpr int kBladeGuidanceLevel = 5;
    static constexpr const char* kCollectLogs = "Collect Logs";
    static constexpr const char* kUseWoods = "Use Woods";
    static constexpr const char* kEarnMoney = "Sell Wood To Earn Money";
    static constexpr const char* kAddBuilding = "Add Building";
    static constexpr const char* kProducePlank = "Produce Plank";
    static constexpr const char* kUsePlanks = "Use Planks To Build";

    // Places a routine can choose; the component resolves them to scene transforms.
    enum class Place {
        None,
        UpgradeCenter,
        SellPoint,
        Dock,
        LastClearedArea,
        SpotMoney,
        DebarkerInput,
        DebarkerOutput,
        DebarkerPickHint,
        DebarkerPad,
        CantingInput,
        CantingOutput,
        CantingPickHint,
        CantingPad,
        ResawInput,
        ResawOutput,
        ResawPad,
        Office,
        Slot,
    };
    enum class Hint { Keep, Hide, Show };
    struct Outcome {
        enum class Kind { Nothing, Blade, RestoreTask, ColourOnly, Point, Text };
        Kind kind = Kind::Nothing;
        Place place = Place::None;
        bool green = false;
        Hint hint = Hint::Keep;
        std::string text;
        bool operator==(const Outcome&) const = default;
    };
    // What the routines read of the world.
    struct World {
        bool hasTask = false;
        std::string routine;         // the routine whose flag is set (cleared at completion)
        bool rowHasRoutine = false;  // the current row names a routine
        int level = 1;
        bool replaceBlade = false;
        bool cabFull = false;
        int cabLogs = 0, cabDebarkedLogs = 0, cabCants = 0, cabPlanks = 0;
        int registeredLogs = 0;
        int remaining = 0;
        bool felledLogs = false;
        bool lastClearedArea = false;
        bool forestCompleted = true;
        int wallet = 0;
        int missingPrice = -1;  // of the spot the unlock routine pays
        bool debarker = true, canting = true, resaw = true;
        bool debarkerPickHint = false, cantingPickHint = false;
        int debarkerOutput = 0, cantingOutput = 0, resawOutput = 0;
        bool slotHasBuilding = false;
    };

    static Outcome Decide(const World& w);
    // The routine's outcome alone, without the level rules.
    static Outcome Routine(const World& w);

    engine::Ref<VehicleEngine::VehicleLoader> loader;
    engine::Ref<VehicleEngine::VehicleCollector> collector;
    engine::Ref<UnlockSystem::UnlockListener> debarkerListener, cantingListener, resawListener,
        officeListener;
    engine::Ref<TaskLineArrowController> taskLineArrowController;
    engine::Ref<engine::Transform> target;
    engine::Ref<UpgradeCenter> upgradeCenter;
    engine::Ref<SellPoint> sellPoint;
    engine::Ref<MachineSystem::DebarkerController> debarkerController;
    engine::Ref<MachineSystem::CantingController> cantingController;
    engine::Ref<MachineSystem::ResawController> resawController;
    engine::Ref<VehicleChangerPoint> changerPoint;
    engine::Ref<engine::Transform> officeTarget;
    bool isReplaceBlade = false;
    bool isResawLogs = false, isSellResawLogs = false, isUnlockResaw = false, isUnlockCanting = false,
         isSellCantLogs = false, isUnlockDebarker = false, isCantLogs = false, isDebarkLogs = false,
         isSellDebarkLogs = false, isCollectAndSellLog = false, isBuildHouse = false, isUnlockOffice = false,
         isCutTrees = false;
    int debarkerRemainingPrice = -1, cantingRemainingPrice = -1, resawRemainingPrice = -1,
        officeRemainingPrice = -1;
    std::shared_ptr<LevelTaskStats> currentStats;
    bool initialized = false;

    static void Describe(engine::TypeBuilder<SubTaskArrowController>& t) {
        t.Field("loader", &SubTaskArrowController::loader)
            .Field("collector", &SubTaskArrowController::collector)
            .Field("debarkerListener", &SubTaskArrowController::debarkerListener)
            .Field("cantingListener", &SubTaskArrowController::cantingListener)
            .Field("resawListener", &SubTaskArrowController::resawListener)
            .Field("officeListener", &SubTaskArrowController::officeListener)
            .Field("taskLineArrowController", &SubTaskArrowController::taskLineArrowController)
            .Field("officeTarget", &SubTaskArrowController::officeTarget);
    }

    void Awake() override;
    void Start() override;

    void Init();
    void CheckTarget();
    void CheckTarget(bool) { CheckTarget(); }
    void HandleLevelTaskChanged(TaskSystem::LevelTaskStatEvent* task);
    void HandleLevelTaskCompleted();
    void BladeRepairEvent(bool needRepair);
    void BladeRepaired(VehicleEngine::VehicleUpgrade::UpgradeEvent* upgrade);
    void OnStarted();
    void VehicleChangedEvent(VehicleEngine::VehiclePawn*, float) { CheckTarget(); }
    void MoneyUpdatedEvent(int) { CheckTarget(); }
    void CheckTrailer(VehicleEngine::VehicleTrailer* trailer);
    void UnlockEvent(const std::string& id);
    void NotUnlockedEvent(const std::string& id, int remainingPrice);
    void SetTarget(engine::Transform* point, bool isArrowGreen);

    // One routine each; they read the world and act on the outcome.
    void CutTrees() { Run("CutTrees"); }
    void CollectAndSellLog() { Run("CollectAndSellLog"); }
    void UnlockDebarker() { Run("UnlockDebarker"); }
    void DebarkLogs() { Run("DebarkLogs"); }
    void SellDebarkLogs() { Run("SellDebarkLogs"); }
    void UnlockCanting() { Run("UnlockCanting"); }
    void CantLogs() { Run("CantLogs"); }
    void SellCantLogs() { Run("SellCantLogs"); }
    void UnlockResaw() { Run("UnlockResaw"); }
    void ResawLogs() { Run("ResawLogs"); }
    void SellResawLogs() { Run("SellResawLogs"); }
    void BuildHouse() { Run("BuildHouse"); }
    void UnlockOffice() { Run("UnlockOffice"); }
    void RegularCheckTarget();

    World ReadWorld(const std::string& routine) const;
    engine::Transform* Resolve(Place place, const std::string& routine) const;

private:
    void Run(const std::string& routine);
    void Apply(const Outcome& o, const std::string& routine);
    void SetFlags(const std::string& id);
    std::string FirstRoutine() const;
    void BindMachine(engine::Event<>& updated);
    UnlockSystem::UnlockListener* ListenerFor(const std::string& routine) const;
};
