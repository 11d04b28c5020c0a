/*
 * Checks whether the tasks set in the configuration can be completed on the map that is loaded.
 * SceneFacts first scans the scene once and boils it down to flags, counts and sets.
 * CheckReachability then walks the daily tasks slot by slot and the level tasks chapter by
 * chapter, and holds each against those facts. A task that can't be done goes into the problems
 * list with the reason, and one whose feature is still to come goes into the waiting list. Both
 * lists are only added to, so one pair can collect the results of several scenes.
 */
#include "app/runner/Reachability.h"

#include <algorithm>
#include <set>

#include "engine/core/FieldCodecs.h"
#include "game/foundation/GameConfig.h"
#include "game/mill/economy/SellPoint.h"
#include "game/mill/machines/Machine.h"
#include "game/mill/machines/MachineKinds.h"
#include "game/mill/machines/upgrades/MachineUpgrade.h"
#include "game/mill/orders/OrderManager.h"
#include "game/mill/orders/ShipyardManager.h"
#include "game/progression/maps/UnlockController.h"
#include "game/progression/maps/MapTransition.h"
#include "game/progression/tasks/LevelTaskManager.h"
#include "game/progression/tasks/TaskTransform.h"
#include "game/progression/village/BuildingManager.h"
#include "game/progression/village/VillageManager.h"
#include "game/progression/village/VillageUI.h"
#include "game/progression/village/VillageViewManager.h"
#include "game/world/forest/Forest.h"
#include "game/world/forest/LogsPickController.h"
#include "game/world/forest/PlantableForest.h"
#include "game/world/forest/TreeArea.h"
#include "game/world/harvester/VehicleHarvester.h"
#include "game/world/vehicles/UpgradeCenter.h"
#include "game/world/vehicles/VehicleLoader.h"
#include "game/world/vehicles/customization/Garage.h"
#include "game/world/vehicles/VehiclePlanterChangerPoint.h"

namespace app {
namespace {

// The feature that will report a type once it is built; empty: the game reports it already, or
// nothing ever will (see Unreported).
const char* WaitsFor(TaskType) { return ""; }

// Types no feature of the game reports at all.
bool Unreported(TaskType type) {
    // Only the level tasks consult this list, and they do so before LevelTaskProblem, so these
    // types never reach that function. Daily tasks have their own switch.
    switch (type) {
        case TaskType::FINISH_SPECIAL_BUILDING:
        case TaskType::SELL_HOUSE:  // nothing offers a sale
        case TaskType::BLADE_UPGRADE:
        case TaskType::BLADE_REPLACE:
        case TaskType::GET_HOUSE_SLOT:
        case TaskType::GET_ORDER_SLOT:
        case TaskType::FINISH_FOREST:
        case TaskType::TAKE_TRAILER:
            return true;
        default:
            return false;
    }
}

// The id a machine reports its level steps with.
std::string TaskIdOf(const MachineSystem::Machine* m) {
    // A machine of any other class gets an empty id. A task that names an id can't match it; a
    // task without an id still can.
    if (dynamic_cast<const MachineSystem::DebarkerController*>(m)) return "Debarker";
    if (dynamic_cast<const MachineSystem::CantingController*>(m)) return "Canting";
    if (dynamic_cast<const MachineSystem::ResawController*>(m)) return "Resaw";
    return "";
}

// Required and optional logs are kept apart because the daily LOG_PROCESS check counts the
// required ones only, while the tree-cutting check counts both.
struct ForestFacts {
    std::string id;
    int day = 0;
    bool refresh = false;
    int requiredLogs = 0, optionalLogs = 0;
    bool plantable = false;
    int spots = 0;  // planting spots of its replanting template
};

// Planting spots the forest's replanting template holds (0 without one).
int PlantingSpots(const TreeSystem::Forest& f) {
    if (f.plantablePrefab.empty()) return 0;
    // The spots exist only inside the template, so a copy is placed, counted and destroyed at
    // once. This runs while the scene is still being scanned, and a copy left behind would stay in
    // it for the scans that follow.
    engine::GameObject* placed = engine::Instantiate(std::string_view(f.plantablePrefab));
    if (!placed) return 0;
    const int n = static_cast<int>(placed->GetComponentsInChildren<TreeSystem::PlantArea>(false).size());
    engine::Engine::Current().DestroyImmediate(placed);
    return n;
}

// What the loaded scene holds that tasks count.
struct SceneFacts {
    std::vector<ForestFacts> forests;
    // Borrowed from the scene, as the rows in skins are: the pointers hold only while the scene's
    // objects live, so a SceneFacts must not outlast the scene it was built from.
    std::vector<MachineSystem::Machine*> machines;
    bool harvester = false, loader = false, sellPoint = false, planter = false;
    bool upgradeCentre = false, harbour = false, machineUpgrades = false;
    bool garage = false;
    std::vector<const CustomizableStats*> skins;  // rows of the skin parts on the map's vehicles
    std::set<std::string> pads;  // unlock spot ids
    bool buildingSlot = false;
    std::set<TargetTransform> markers;  // guidance targets with a marker on the map
    std::set<std::string> villageHouses;  // house ids of the village
    bool villageView = false;             // the view switch and the upgrade panel
    std::set<ResourceType> producible;  // pieces the scene can make from its trees and piles
    int mapIndex = 1;

    explicit SceneFacts(engine::Engine& eng) {
        for (auto* f : eng.FindObjectsOfType<TreeSystem::Forest>(true)) {
            ForestFacts facts{f->id, f->day, f->refresh};
            facts.plantable = f->plantable;
            if (f->plantable) facts.spots = PlantingSpots(*f);
            for (auto& ref : f->areas) {
                TreeSystem::TreeArea* area = ref.Get();
                if (!area) continue;
                // Each point counts as one tree, special ones included. An area with 10 points and
                // 2 special points adds 12, all to the optional sum or all to the required sum.
                const int slots = static_cast<int>(area->points.size() + area->specialPoints.size());
                (area->isOptional ? facts.optionalLogs : facts.requiredLogs) += slots;
            }
            forests.push_back(facts);
        }
        // A feature made of two parts counts only when both are in the scene. The harbour, the
        // building slot and the village view below follow the same rule.
        planter = !eng.FindObjectsOfType<VehiclePlanterChangerPoint>(true).empty() &&
                  !eng.FindObjectsOfType<VehicleEngine::VehiclePlanter>(true).empty();
        machines = eng.FindObjectsOfType<MachineSystem::Machine>(true);
        for (auto* m : eng.FindObjectsOfType<TaskSystem::TaskTransform>(true)) markers.insert(m->targetTransform);
        harvester = !eng.FindObjectsOfType<VehicleEngine::VehicleHarvester>(true).empty();
        loader = !eng.FindObjectsOfType<VehicleEngine::VehicleLoader>(true).empty();
        sellPoint = !eng.FindObjectsOfType<SellPoint>(true).empty();
        upgradeCentre = !eng.FindObjectsOfType<UpgradeCenter>(true).empty();
        harbour = !eng.FindObjectsOfType<ShipyardManager>(true).empty() &&
                  !eng.FindObjectsOfType<OrderManager>(true).empty();
        machineUpgrades = !eng.FindObjectsOfType<MachineUpgrade>(true).empty();
        garage = !eng.FindObjectsOfType<Customization::Garage>(true).empty();
        for (auto* part : eng.FindObjectsOfType<Customization::CustomizablePart>(true))
            if (part->stat) skins.push_back(part->stat.get());
        for (auto* pad : eng.FindObjectsOfType<UnlockSystem::UnlockController>(true)) pads.insert(pad->id);
        buildingSlot = !eng.FindObjectsOfType<BuildingSystem::BuildingManager>(true).empty() &&
                       !eng.FindObjectsOfType<BuildingSystem::BuildingSlot>(true).empty();
        for (auto* house : eng.FindObjectsOfType<VillageBuilding>(true)) villageHouses.insert(house->targetStatsId);
        villageView = !eng.FindObjectsOfType<VillageViewManager>(true).empty() &&
                      !eng.FindObjectsOfType<VillageBuildingUI>(true).empty();
        // Without a MapTransition the index stays 1, so the map is checked against level chapter
        // 1.
        if (auto* map = eng.FindObjectOfType<MapSystem::MapTransition>(true)) mapIndex = map->MapIndex();
        // Trees() and harvester must be filled in by now. Logs and pile types are the start, and
        // the passes below spread them through the machines. Say B (takes X, makes Y) is listed
        // before A (takes LOG, makes X): pass 1 adds X, pass 2 adds Y. As many passes as there are
        // machines covers the longest chain, whatever their order.
        if (harvester && Trees() > 0) producible.insert(ResourceType::LOG);
        for (auto* pile : eng.FindObjectsOfType<LogsPickController>(true)) producible.insert(pile->type);
        // Each machine turns what reaches it into its output, stage by stage.
        for (size_t pass = 0; pass < machines.size(); ++pass)
            for (auto* m : machines)
                if (producible.count(m->recipe)) producible.insert(m->resource);
    }
    int Trees() const {
        int n = 0;
        for (auto& f : forests) n += f.requiredLogs + f.optionalLogs;
        return n;
    }
    bool Refreshes() const {
        // A forest that grows back but has no tree points gives nothing, so it doesn't count.
        for (auto& f : forests)
            if (f.refresh && f.requiredLogs + f.optionalLogs > 0) return true;
        return false;
    }
    // If two forests share a day, the first one found is used. The result points into forests, so
    // that vector must not change while it is in use.
    const ForestFacts* ForestOf(int slot) const {
        for (auto& f : forests)
            if (f.day == slot) return &f;
        return nullptr;
    }
    // The forest whose planting spots stand on this day slot (the day after its own, also
    // across the wrap of the last slots).
    const ForestFacts* PlantingOn(int slot) const {
        // A forest of day 3, for example, matches slot 4 by the first test and slot 1 by the
        // second.
        for (auto& f : forests)
            if (f.plantable && (f.day + 1 == slot || f.day == slot + 2)) return &f;
        return nullptr;
    }
    int MostSpots() const {
        int n = 0;
        for (auto& f : forests) n = std::max(n, f.spots);
        return n;
    }
    const MachineSystem::Machine* MachineNamed(const std::string& id) const {
        // An empty id takes the first machine on the map, whatever its kind.
        for (auto* m : machines)
            if (id.empty() || id == TaskIdOf(m)) return m;
        return nullptr;
    }
    // Something takes logs off the loader and uses them up.
    bool LogsConsumed() const {
        // Without a loader nothing is carried from the trees, so a sell point or a machine that
        // takes logs doesn't help.
        if (!loader) return false;
        if (sellPoint) return true;
        for (auto* m : machines)
            if (m->recipe == ResourceType::LOG) return true;
        return false;
    }
};

// The index is the task's position in its list and counts from 0, so "task 0" in a message is the
// first entry.
std::string TaskName(const std::string& chapter, size_t index, const BaseTaskStats& task) {
    return chapter + " task " + std::to_string(index) + " (" + std::string(engine::EnumName(task.Type)) + " x" +
           std::to_string(task.NumberOfProcess) + ")";
}

// Empty when the scene can complete the level task; otherwise why not.
std::string LevelTaskProblem(const SceneFacts& s, const LevelTaskStats& task) {
    const int n = task.NumberOfProcess;
    // Within a case the checks run from the broadest need to the narrowest, and the message names
    // the first one that fails. Fixing that one may bring up the next.
    switch (task.Type) {
        case TaskType::CUT_TREE:
            if (!s.harvester) return "the map has no harvester to cut trees with";
            // One forest that grows back is enough for any number of trees. Otherwise the map's
            // whole stock must cover the task: 30 trees against a task of 40 is reported.
            if (s.Refreshes() || s.Trees() >= n) return "";
            return "the map's forests hold " + std::to_string(s.Trees()) + " trees and none grows back";
        case TaskType::MACHINE_INPUT:
        case TaskType::MACHINE_OUTPUT: {
            const MachineSystem::Machine* m = s.MachineNamed(task.Id);
            if (!m) return "no machine '" + task.Id + "' on the map";
            if (!s.loader) return "the map has no loader to carry pieces";
            // It isn't enough that the machine stands on the map: its input must also be something
            // the trees, the piles or the machines before it can supply.
            if (!s.producible.count(m->recipe))
                return "nothing on the map makes the " + std::string(engine::EnumName(m->recipe)) + " that '" +
                       task.Id + "' takes";
            return "";
        }
        case TaskType::SELL_RESOURCE: {
            if (!s.sellPoint || !s.loader) return "the map has no sell point with a loader to reach it";
            // Without an id any piece will do, so one producible type is enough. With an id, the
            // text must first be a known resource name and that very type must be producible.
            if (task.Id.empty()) return s.producible.empty() ? "nothing on the map makes a piece to sell" : "";
            ResourceType type{};
            if (!engine::EnumFromName(task.Id, type)) return "'" + task.Id + "' is no kind of piece";
            if (!s.producible.count(type)) return "nothing on the map makes " + task.Id;
            return "";
        }
        case TaskType::MAKE_UPGRADE:
        case TaskType::UPGRADE_BLADE_POWER:
        case TaskType::UPGRADE_LOADER_CAPACITY:
            return s.upgradeCentre ? "" : "the map has no upgrade centre";
        case TaskType::GARAGE_PURCHASE:
        case TaskType::GARAGE_PURCHASE_FREE_SKIN: {
            if (!s.garage) return "the map has no garage";
            const bool free = task.Type == TaskType::GARAGE_PURCHASE_FREE_SKIN;
            int offered = 0;
            // Original parts are never counted, and a price of 0 or less makes a part free. With
            // two free rows and three priced ones, a free-skin task of 3 fails, while a purchase
            // task of 3 passes.
            for (const CustomizableStats* row : s.skins)
                if (!row->IsOriginal() && (free ? row->Price <= 0 : row->Price > 0)) ++offered;
            if (offered >= n) return "";
            return std::string("the map's vehicles carry ") + std::to_string(offered) + (free ? " free" : " priced") +
                   " skin parts to take";
        }
        case TaskType::MAKE_SHIP_DELIVERY:
            return s.harbour ? "" : "the map has no harbour with ship orders";
        case TaskType::MACHINE_LEVELUP:
            return s.machineUpgrades ? "" : "the map has no machine upgrades";
        // A task without an id is satisfied by any unlock spot at all.
        case TaskType::OPEN_MACHINE:
            // Pads are named after what they open: "DebarkerMachine" opens the "Debarker".
            if (task.Id.empty() ? !s.pads.empty() : s.pads.count(task.Id + "Machine") > 0) return "";
            return "no unlock spot opens '" + task.Id + "'";
        case TaskType::OPEN_REALTOR:
            return s.pads.count("Office") ? "" : "no unlock spot opens the office";
        case TaskType::FINISH_HOUSE:
        case TaskType::RENT_HOUSE:
            // Houses are reached through the office, so its unlock spot is checked first. An empty
            // id accepts any house of the village, while a given id must match one exactly.
            if (!s.pads.count("Office")) return "no unlock spot opens the office";
            if (!s.buildingSlot) return "the map has no building slot";
            if (s.villageHouses.empty()) return "the map's village has no house";
            if (!task.Id.empty() && !s.villageHouses.count(task.Id)) return "the village has no house '" + task.Id + "'";
            return "";
        // Differs from the two cases above in one need: the village view with its panel takes the
        // place of the building slot.
        case TaskType::UPGRADE_HOUSE:
            if (!s.pads.count("Office")) return "no unlock spot opens the office";
            if (!s.villageView) return "the map has no village view with its house panel";
            if (s.villageHouses.empty()) return "the map's village has no house";
            if (!task.Id.empty() && !s.villageHouses.count(task.Id)) return "the village has no house '" + task.Id + "'";
            return "";
        case TaskType::PLANT_TREES:
            if (!s.planter) return "the map has no planter point with its planter";
            // Asks only whether some forest has planting spots. Unlike the daily check, it doesn't
            // compare their number with the task's.
            if (s.MostSpots() == 0) return "no forest of the map is replanted";
            return "";
        // The search tests for a prefix: "Forklift-2" counts, a pad with "Forklift-" later in its
        // name doesn't.
        case TaskType::OPEN_FORKLIFT:
            // Any forklift pad counts: the task names no pad.
            for (const std::string& pad : s.pads)
                if (pad.rfind("Forklift-", 0) == 0) return "";
            return "no unlock spot sells a forklift";
        case TaskType::USE_BOOMERANG:
            return s.harvester ? "" : "the map has no harvester to use a boomerang on";
        // The daily loop treats these two types differently: there LOG_PROCESS is checked against
        // the day's forest and COLLECT_GEAR goes to the waiting list.
        case TaskType::LOG_PROCESS:
        case TaskType::COLLECT_GEAR:
            return "the level hook never receives " + std::string(engine::EnumName(task.Type));
        // A task type that has no case here is reported as impossible, so a new type needs its own
        // case before level tasks can use it.
        default:
            return "nothing reports " + std::string(engine::EnumName(task.Type));
    }
}

}  // namespace

void CheckReachability(engine::Engine& eng, const GameConfig& config, const std::string& where,
                       std::vector<ContentProblem>& problems, std::vector<ContentProblem>& waiting) {
    // The scan runs once per call, and every check below reads the same facts. The scene must be
    // fully loaded before this.
    const SceneFacts scene(eng);
    auto unreachable = [&](const std::string& task, const std::string& why) {
        problems.push_back({where, task + " can never be completed: " + why});
    };
    auto waits = [&](const std::string& task, const char* feature) {
        waiting.push_back({where, task + " waits for " + std::string(feature) + ", which reports it"});
    };

    // Daily tasks: every slot the day cycle reaches, with the set it counts against.
    std::vector<std::shared_ptr<DailyTaskData>> sets;
    // Empty entries are dropped here, so the loop below can use sets without testing them. If none
    // are left, the daily part is skipped.
    for (auto& set : config.DailyTaskStats)
        if (set) sets.push_back(set);
    for (int slot = 1; slot <= config.RefreshDay && !sets.empty(); ++slot) {
        // The first set stands in for a slot that has none of its own. With sets for days 1 and 2
        // and a RefreshDay of 3, slot 3 is checked against the set of day 1, and the chapter text
        // shows both numbers. If two sets share a day, the later one wins.
        std::shared_ptr<DailyTaskData> set = sets.front();
        for (auto& s : sets)
            if (s->Day == slot) set = s;
        const ForestFacts* forest = scene.ForestOf(slot);
        const std::string chapter = "day " + std::to_string(slot) + " (task set of day " + std::to_string(set->Day) + ")";
        for (size_t i = 0; i < set->TaskStats.size(); ++i) {
            const DailyTaskStats& task = set->TaskStats[i];
            // A day can be finished without its optional tasks, so they are never reported.
            if (task.IsOptional) continue;
            const std::string name = TaskName(chapter, i, task);
            if (const char* feature = WaitsFor(task.Type); *feature) {
                waits(name, feature);
                continue;
            }
            switch (task.Type) {
                case TaskType::LOG_PROCESS:
                    // The order matters: the last test reads the forest's log count, so a missing
                    // forest must be caught first. Only required logs count, so 20 required and 10
                    // optional logs fail a task of 25.
                    if (!forest) unreachable(name, "no forest serves day slot " + std::to_string(slot));
                    else if (!scene.harvester) unreachable(name, "the map has no harvester to cut trees with");
                    else if (!scene.LogsConsumed()) unreachable(name, "nothing on the map uses logs up");
                    else if (forest->requiredLogs < task.NumberOfProcess)
                        unreachable(name, "forest '" + forest->id + "' yields only " +
                                              std::to_string(forest->requiredLogs) + " required logs");
                    break;
                case TaskType::COLLECT_GEAR:
                    waits(name, "gear pickups");
                    break;
                case TaskType::PLANT_TREES: {
                    // Planting uses a different forest from the one that serves the slot for
                    // cutting: the one whose spots stand on this day. Here the spots must cover
                    // the task's full number.
                    const ForestFacts* planting = scene.PlantingOn(slot);
                    if (!scene.planter) unreachable(name, "the map has no planter point with its planter");
                    else if (!planting) unreachable(name, "no plantable forest has its planting spots on day slot " + std::to_string(slot));
                    else if (planting->spots < task.NumberOfProcess)
                        unreachable(name, "forest '" + planting->id + "' has only " + std::to_string(planting->spots) +
                                              " planting spots");
                    break;
                }
                // The daily tasks know only the three types above; any other type in a daily set
                // is an error in the configuration, even if level tasks support it.
                default:
                    unreachable(name, "the daily hook never receives " + std::string(engine::EnumName(task.Type)));
            }
        }
    }

    // Level tasks: the map's own chapter (or the loop chapter in its place), then the loop.
    std::vector<int> chapters;
    // Set if the configuration has a chapter for this map's index. Without one, only the loop
    // chapter, index -1, is checked.
    bool own = false;
    for (auto& c : config.LevelTaskStats)
        if (c && c->ChapterIndex == scene.mapIndex) own = true;
    if (own) chapters.push_back(scene.mapIndex);
    // The loop chapter is added in both cases, so its tasks must be possible on every map this
    // check is run for.
    chapters.push_back(-1);
    for (int index : chapters) {
        for (auto& c : config.LevelTaskStats) {
            if (!c || c->ChapterIndex != index) continue;
            const std::string chapter = "level chapter " + std::to_string(index);
            for (size_t i = 0; i < c->TaskStats.size(); ++i) {
                const LevelTaskStats& task = c->TaskStats[i];
                // One task can give two entries: a missing marker doesn't end the checks, and the
                // task itself is still examined afterwards.
                const std::string name = TaskName(chapter, i, task);
                // The arrows and the task camera need the target's marker, waiting task or not.
                if (task.targetTransform != TargetTransform::NONE && !scene.markers.count(task.targetTransform))
                    problems.push_back({where, name + " points its guidance at " +
                                                   std::string(engine::EnumName(task.targetTransform)) +
                                                   ", which has no marker on the map"});
                if (const char* feature = WaitsFor(task.Type); *feature) {
                    waits(name, feature);
                    continue;
                }
                if (Unreported(task.Type)) {
                    unreachable(name, "nothing in the game reports " + std::string(engine::EnumName(task.Type)));
                    continue;
                }
                // The reason is empty when the task can be done, so only a real obstacle is added
                // to the problems.
                if (std::string why = LevelTaskProblem(scene, task); !why.empty()) unreachable(name, why);
            }
            break;  // the first chapter of that index is the one played
        }
    }
}

}  // namespace app
