#include "app/runner/ContentCheck.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <set>

#include "engine/core/Application.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/core/Serialization.h"
#include "app/runner/Reachability.h"
#include "game/Game.h"
#include "game/foundation/DataManager.h"
#include "game/foundation/GameConfig.h"
#include "game/foundation/Singleton.h"
#include "game/mill/machines/Machine.h"
#include "game/mill/orders/OrderManager.h"
#include "game/mill/orders/ShipStackController.h"
#include "game/world/vehicles/customization/CustomizablePart.h"
#include "game/progression/maps/MapTransition.h"
#include "game/progression/village/BuildingManager.h"
#include "game/progression/village/VillageManager.h"
#include "game/progression/maps/UnlockController.h"
#include "game/progression/tasks/TaskIndicator.h"
#include "game/world/vehicles/AutoHarvesterController.h"
#include "game/world/vehicles/AutoHarvesterUI.h"

namespace app {
namespace fs = std::filesystem;
namespace {

constexpr float kDt = 1.0f / 60.0f;
// Long enough for every Start and the first delayed calls; short of the splash's hand-over.
constexpr int kSceneFrames = 90;

std::string Rel(const fs::path& file, const fs::path& root) {
    std::error_code ec;
    auto r = fs::relative(file, root, ec);
    return ec ? file.generic_string() : r.generic_string();
}

std::vector<fs::path> FilesEndingWith(const fs::path& dir, std::string_view suffix) {
    std::vector<fs::path> out;
    std::error_code ec;
    if (!fs::is_directory(dir, ec)) return out;
    for (auto& e : fs::recursive_directory_iterator(dir, ec)) {
        auto name = e.path().filename().string();
        if (e.is_regular_file() && name.size() > suffix.size() && name.ends_with(suffix)) out.push_back(e.path());
    }
    std::sort(out.begin(), out.end());
    return out;
}

std::vector<std::string> BuildList(std::vector<ContentProblem>& problems) {
    std::string error;
    auto j = engine::Resources::LoadJson("scenes/build", &error);
    std::vector<std::string> names;
    if (!j || !j->is_object() || !(*j)["scenes"].is_array()) {
        problems.push_back({"scenes/build.json", error.empty() ? "needs a \"scenes\" list of scene names" : error});
        return names;
    }
    for (auto& n : (*j)["scenes"])
        if (n.is_string()) names.push_back(n.get<std::string>());
    return names;
}

// One engine as the runner makes it, with the game installed.
struct CheckEngine {
    engine::Engine eng;
    explicit CheckEngine(const std::vector<std::string>& build) {
        engine::Application::SetHeadless(true);
        eng.time().fixedDeltaTime = 0.02f;
        engine::InstallContentSceneSource(eng);
        eng.SetBuildList(build);
        game::Install(eng);
    }
    ~CheckEngine() { game::Uninstall(eng); }
    void Run(int frames) {
        for (int i = 0; i < frames; ++i) eng.Step(kDt);
    }
};

void TakeErrors(const engine::LogCapture& log, const std::string& where, std::vector<ContentProblem>& problems) {
    std::set<std::string> seen;
    for (auto& l : log.Lines())
        if (l.level >= engine::LogLevel::Error && seen.insert(l.text).second) problems.push_back({where, l.text});
}

bool IsMap(const std::string& scene) { return scene.rfind("Map_", 0) == 0; }

// A map with orders: each cargo stack takes the largest order of its wood type, and every order
// slot id has its place on the deck.
void CheckHarbour(const std::string& where, std::vector<ContentProblem>& problems) {
    if (!OrderManager::Instance()) return;
    const GameConfig* config = DataManager::Instance() ? DataManager::Instance()->Config() : nullptr;
    ShipStackController* cargo = ShipStackController::Instance();
    if (!config || !cargo) return;
    const int n = config->MaxOrderSize > config->MinOrderSize ? config->MaxOrderSize - 1 : config->MinOrderSize;
    for (ResourceType type : {ResourceType::LOG, ResourceType::DEBARKED_LOG, ResourceType::CANT, ResourceType::PLANK}) {
        const std::string name(engine::EnumName(type));
        StackController* stack = cargo->GetStackController(type);
        if (!stack) {
            problems.push_back({where, "the ship has no cargo stack for " + name});
            continue;
        }
        const int size = type == ResourceType::PLANK ? 1 : 2;
        int pieces = 0;
        for (size_t i = 0; i < stack->points.size() && static_cast<int>(i) < stack->Capacity(); ++i)
            pieces += stack->points[i]->size / size;
        const int largest = OrderManager::AmountFor(type, n);
        if (pieces < largest)
            problems.push_back({where, "the ship's " + name + " stack holds " + std::to_string(pieces) +
                                           " pieces; the largest order asks " + std::to_string(largest)});
    }
    for (const auto& row : config->OrderPanelDatas) {
        if (!row) continue;
        const bool placed = row->id >= 0 && static_cast<size_t>(row->id) < cargo->_slotTransforms.size() &&
                            cargo->_slotTransforms[static_cast<size_t>(row->id)];
        if (!placed) problems.push_back({where, "no deck place on the ship for order slot " + std::to_string(row->id)});
    }
}

// A video reward names its skin part by object name, so two parts with one name would both be
// granted.
void CheckSkinParts(engine::Engine& eng, const std::string& where, std::vector<ContentProblem>& problems) {
    std::set<std::string> names, reported;
    for (auto* part : eng.FindObjectsOfType<Customization::CustomizablePart>(true)) {
        const std::string& n = part->gameObject()->name();
        if (!names.insert(n).second && reported.insert(n).second)
            problems.push_back({where, "two skin parts are named '" + n + "'; a video reward could not tell them apart"});
    }
}

// Every house of the map has a site the slot can place (with a preview per piece) and a
// house in the village to rent it into.
void CheckHouses(const std::string& where, std::vector<ContentProblem>& problems) {
    const GameConfig* config = DataManager::Instance() ? DataManager::Instance()->Config() : nullptr;
    if (!config) return;
    const int map = MapSystem::MapTransition::Current();
    auto* manager = BuildingSystem::BuildingManager::Instance();
    auto* village = VillageManager::Instance();
    for (const auto& row : config->GetBuildings(map)) {
        const std::string house = "house '" + row->Id + "'";
        if (!village || !village->FindVillageBuilding(row->Id))
            problems.push_back({where, house + " has no village house"});
        const auto* templ = manager ? manager->GetBuilding(row->Id) : nullptr;
        if (!templ || !templ->prefab) {
            problems.push_back({where, house + " has no site template"});
            continue;
        }
        engine::GameObject* go = engine::Instantiate(*templ->prefab);
        auto* site = go ? go->GetComponent<BuildingSystem::Building>() : nullptr;
        if (!site) problems.push_back({where, house + ": its template has no BuildingSystem.Building"});
        else if (site->parts.empty()) problems.push_back({where, house + ": its site has no BuildingPart"});
        else if (site->previews.size() < site->parts.size())
            problems.push_back({where, house + ": its site has " + std::to_string(site->parts.size()) +
                                           " parts but " + std::to_string(site->previews.size()) + " previews"});
        if (go) engine::Destroy(go);
    }
}

// The auto harvester stands behind its unlock spot and registers only once bought: the map
// needs its creator and the spot's template holding exactly one controller instead.
bool PlacedOnceBought(engine::Engine& eng, const std::string& type, const std::string& where,
                      std::vector<ContentProblem>& problems) {
    if (type != engine::TypeOf<AutoHarvesterController>().name) return false;
    if (!eng.FindObjectOfType<AutoHarvesterCreator>(true)) {
        problems.push_back({where, "no AutoHarvesterCreator in the scene (one expected)"});
        return true;
    }
    const std::string spot = AutoHarvesterCreator::TemplatePath();
    auto* placed = eng.FindGameObject(spot.substr(spot.rfind('/') + 1));
    auto* lock = placed ? placed->GetComponentInChildren<UnlockSystem::UnlockController>(true) : nullptr;
    if (!lock) {
        problems.push_back({where, "the auto harvester's spot '" + spot + "' was not placed with an unlock spot"});
        return true;
    }
    std::string err;
    auto templ = engine::Resources::LoadPrefab(UnlockSystem::UnlockController::kTemplateFolder + lock->Id(), &err);
    engine::GameObject* probe = templ ? engine::Instantiate(*templ) : nullptr;
    const size_t n = probe ? probe->GetComponentsInChildren<AutoHarvesterController>(true).size() : 0;
    if (probe) eng.DestroyImmediate(probe);
    if (n != 1)
        problems.push_back({where, "the auto harvester template '" + lock->Id() + "' holds " + std::to_string(n) +
                                       " AutoHarvesterController (one expected)" + (err.empty() ? "" : ": " + err)});
    return true;
}

// Guidance points with what the map holds: the task camera follows the scene's target, and
// the bouncing arrow is the scene's own (the task targets' markers are checked per task).
void CheckMarkers(engine::Engine& eng, const std::string& where, std::vector<ContentProblem>& problems) {
    auto* indicator = eng.FindObjectOfType<TaskSystem::TaskIndicator>(true);
    if (!indicator) return;  // reported with the other managers
    if (!indicator->taskCamera) problems.push_back({where, "the TaskIndicator has no task camera"});
    if (!indicator->target) problems.push_back({where, "no TaskCameraTarget: the task camera has nothing to follow"});
    if (!indicator->taskArrow) problems.push_back({where, "no TaskArrow: the current task's place has no arrow"});
}

void CheckScene(const std::string& name, const std::vector<std::string>& build, std::vector<ContentProblem>& problems,
                std::vector<ContentProblem>& waiting) {
    const std::string where = "scenes/" + name + ".scene.json";
    CheckEngine ce(build);
    engine::LogCapture log;
    if (!ce.eng.LoadScene(name)) {
        TakeErrors(log, where, problems);
        if (problems.empty() || problems.back().where != where) problems.push_back({where, "the scene does not load"});
        return;
    }
    ce.Run(kSceneFrames);
    TakeErrors(log, where, problems);
    if (!IsMap(name)) return;
    // A map scene needs every manager exactly once: a missing one silently turns its callers
    // into no-ops, a doubled one makes Instance() answer nothing.
    std::set<std::string> reported;
    for (auto& kind : SingletonKinds::All()) {
        std::string type = kind.name();
        if (!reported.insert(type).second) continue;
        size_t n = kind.count(ce.eng);
        // The planting spots are placed by their forest on its planting day only.
        if (n == 0 && type == "TreeSystem.PlantableForest") continue;
        if (n == 0 && PlacedOnceBought(ce.eng, type, where, problems)) continue;
        if (n == 0) problems.push_back({where, "no " + type + " in the scene (one expected)"});
        else if (n > 1) problems.push_back({where, std::to_string(n) + " of " + type + " in the scene (one expected)"});
    }
    if (auto* dm = ce.eng.FindObjectOfType<DataManager>(true); dm && dm->Config())
        CheckReachability(ce.eng, *dm->Config(), where, problems, waiting);
    CheckHarbour(where, problems);
    CheckSkinParts(ce.eng, where, problems);
    CheckHouses(where, problems);
    CheckMarkers(ce.eng, where, problems);
}

// Every prefab is made once inside the first map scene, where the managers it looks for live;
// not the shared map parts, which would double those managers.
void CheckPrefabs(const fs::path& content, const std::vector<std::string>& build, std::vector<ContentProblem>& problems) {
    auto files = FilesEndingWith(content / "prefabs", ".prefab.json");
    if (files.empty()) return;
    std::string host;
    for (auto& s : build)
        if (IsMap(s)) {
            host = s;
            break;
        }
    CheckEngine ce(build);
    {
        engine::LogCapture quiet;
        if (!host.empty() && ce.eng.LoadScene(host)) ce.Run(kSceneFrames);
    }
    for (auto& file : files) {
        std::string rel = Rel(file, content);
        // Parts of a map (its managers among them) are checked inside every scene that composes them.
        if (rel.rfind("prefabs/Maps/", 0) == 0) continue;
        std::string path = rel.substr(0, rel.size() - std::string_view(".prefab.json").size());
        engine::LogCapture log;
        engine::GameObject* go = engine::Instantiate(path);
        if (!go) {
            TakeErrors(log, rel, problems);
            if (problems.empty() || problems.back().where != rel) problems.push_back({rel, "the prefab does not load"});
            continue;
        }
        ce.Run(2);
        engine::Destroy(go);
        ce.Run(1);
        TakeErrors(log, rel, problems);
    }
}

void CheckAddresses(std::vector<ContentProblem>& problems) {
    const std::string where = "config/addresses.json";
    if (!engine::Resources::Exists("config/addresses", ".json")) return;
    std::string error;
    auto j = engine::Resources::LoadJson("config/addresses", &error);
    if (!j) {
        problems.push_back({where, error});
        return;
    }
    const auto& table = j->contains("addresses") ? (*j)["addresses"] : *j;
    if (!table.is_object()) {
        problems.push_back({where, "should map addresses to resource paths"});
        return;
    }
    for (auto& [address, target] : table.items()) {
        if (!target.is_string()) {
            problems.push_back({where, "'" + address + "' should name a resource path"});
            continue;
        }
        std::string path = target.get<std::string>();
        bool found = path.ends_with(".prefab")
                         ? engine::Resources::Exists(path.substr(0, path.size() - 7), ".prefab.json")
                         : engine::Resources::Exists(path);
        if (!found) problems.push_back({where, "'" + address + "' names '" + path + "', which is not in the content"});
    }
}

// Sprite paths are plain strings in configuration rows and screens ("Sprites/Tasks/CutTree"), so
// loading can't catch a missing picture: the window would draw its placeholder without a word.
bool IsSpritePath(const std::string& s) {
    std::string n = engine::Resources::Normalize(s);
    std::transform(n.begin(), n.end(), n.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return n.rfind("sprites/", 0) == 0 || n.rfind("prefabs/sprites/", 0) == 0;
}

bool SpriteExists(const std::string& path) {
    for (const char* suffix : {".png", ".jpg"})
        if (engine::Resources::Exists(path, suffix) || engine::Resources::Exists("sprites/" + path, suffix)) return true;
    return false;
}

// Calls `fn(file, text)` for every string value of every content file but the address table.
template <typename Fn>
void ForEachContentString(const fs::path& content, Fn fn) {
    for (auto& file : FilesEndingWith(content, ".json")) {
        const std::string rel = Rel(file, content);
        if (rel == "config/addresses.json") continue;  // its own check
        std::ifstream in(file);
        const nlohmann::json j = nlohmann::json::parse(in, nullptr, false);
        if (j.is_discarded()) continue;  // reported by whatever loads it
        std::vector<const nlohmann::json*> todo{&j};
        while (!todo.empty()) {
            const nlohmann::json* v = todo.back();
            todo.pop_back();
            if (v->is_structured())
                for (auto& child : *v) todo.push_back(&child);
            else if (v->is_string())
                fn(rel, v->get_ref<const std::string&>());
        }
    }
}

void CheckSprites(const fs::path& content, std::vector<ContentProblem>& problems) {
    std::set<std::pair<std::string, std::string>> reported;
    ForEachContentString(content, [&](const std::string& rel, const std::string& path) {
        if (IsSpritePath(path) && !SpriteExists(path) && reported.emplace(rel, path).second)
            problems.push_back({rel, "names sprite '" + path + "', which has no picture in sprites/"});
    });
}

// Templates the game loads by path only when something happens (a piece leaving a machine, a
// screen opening, an effect): a missing one would show up only then, in play.
std::vector<std::string> TemplatesLoadedOnUse() {
    std::vector<std::string> paths{
        "Prefabs/Effects/WhiteDustBlast", "Prefabs/Effects/GearCollectEffect", "Prefabs/Effects/WoodEffect",
        "Prefabs/Effects/LootEffect", "Prefabs/Effects/GibletExplodeDirt", "Prefabs/Effects/Circle",
        "Prefabs/Effects/BuffEffect", "Prefabs/Item/Money", "Prefabs/Item/DropMoney", "Prefabs/Item/Blade",
        "Prefabs/Item/ForkliftBattery", "Prefabs/Item/TutorialArrow", "Prefabs/Blades/Blade_1",
        "Prefabs/Trees/STree", "Prefabs/Trees/Common/Logs/SLog",
        "Prefabs/UI/XPUI", "Prefabs/UI/MoneyUI", "Prefabs/UI/GearUI", "Prefabs/UI/UpgradePanel",
        "Prefabs/UI/RepairPanel", "Prefabs/UI/TaskPanel", "Prefabs/UI/TaskOptional", "Prefabs/UI/RewardElementNew",
        "Prefabs/UI/PaginationSlot", "Prefabs/UI/MapElement", "Prefabs/UI/MachineUpgradePanel",
        "Prefabs/UI/MachineUpgradeStarController", "Prefabs/UI/BuildingCard", "Prefabs/UI/Building/BuildingPanel",
        "Prefabs/UI/Building/VillageBuildingPanel", "Prefabs/UI/Building/VillageSpecialBuildingPanel",
        "Prefabs/UI/VillageRent/VillageRentPanel", "Prefabs/UI/NewOrderSystem/NewOrderPanelController",
        "Prefabs/UI/NewOrderSystem/OrderBoxController", "Prefabs/UI/NewOrderSystem/OrderInventoryResourceCell",
        "Prefabs/AutoHarvesterVersions/AutoHarvesterP(Unlock)", "Prefabs/AutoHarvesterVersions/AutoHarvesterR(Unlock)"};
    for (const auto& [type, name] : engine::EnumTraits<ResourceType>::Names()) {
        for (const auto& [tier, tierName] : engine::EnumTraits<ResourceTier>::Names())
            paths.push_back(MachineSystem::PiecePath(MachineSystem::TierFolder(tier), type));
        paths.push_back(std::string("Prefabs/Item/Common/") + name);  // magnet, warehouse and ship stacks
        paths.push_back(std::string("Prefabs/UI/UI") + name + "Icon");  // a finished order's flying icons
    }
    for (const char* tier : {"Common", "Rare"}) paths.push_back(std::string("Prefabs/Trees/") + tier + "/Plant");
    return paths;
}

bool TemplateExists(const std::string& path) {
    std::string n = engine::Resources::Normalize(path);
    if (n.size() > 7 && n.compare(n.size() - 7, 7, ".prefab") == 0) n.resize(n.size() - 7);
    return engine::Resources::Exists(n, ".prefab.json");
}

// Every template the code loads on use, and every "Prefabs/..." a content file names.
void CheckTemplates(const fs::path& content, std::vector<ContentProblem>& problems) {
    for (const auto& path : TemplatesLoadedOnUse())
        if (!TemplateExists(path)) problems.push_back({"prefabs/", "the game loads template '" + path + "', which has no file"});
    std::set<std::pair<std::string, std::string>> reported;
    ForEachContentString(content, [&](const std::string& rel, const std::string& path) {
        // A folder ("Prefabs/UnlockObjects/") is a family of templates named elsewhere.
        if (path.rfind("Prefabs/", 0) != 0 || IsSpritePath(path) || path.back() == '/') return;
        if (!TemplateExists(path) && reported.emplace(rel, path).second)
            problems.push_back({rel, "names template '" + path + "', which has no file"});
    });
}

}  // namespace

std::vector<ContentProblem> CheckContent(const fs::path& content, std::vector<ContentProblem>* waiting) {
    std::vector<ContentProblem> problems;
    std::vector<ContentProblem> waits;
    engine::Resources::SetRoot(content);
    engine::Application::SetContentPath(content);

    // Saves and preferences of the checked scenes go to a scratch folder.
    std::string tmpl = (fs::temp_directory_path() / "timberyard-check-XXXXXX").string();
    const char* scratch = mkdtemp(tmpl.data());
    if (!scratch) {
        problems.push_back({"(data folder)", "can't make a scratch folder for the check's saves"});
        return problems;
    }
    engine::Application::SetPersistentDataPath(scratch);

    {
        std::string error;
        if (!GameConfig::Load(&error)) {
            size_t start = 0;
            while (start < error.size()) {
                size_t end = error.find('\n', start);
                if (end == std::string::npos) end = error.size();
                problems.push_back({"config/GameConfig.json", error.substr(start, end - start)});
                start = end + 1;
            }
        }
    }
    CheckAddresses(problems);
    CheckSprites(content, problems);
    CheckTemplates(content, problems);

    auto build = BuildList(problems);
    // Scenes outside the build list are checked too: tests and tools open them by name.
    for (auto& file : FilesEndingWith(content / "scenes", ".scene.json")) {
        std::string name = file.filename().string();
        name = name.substr(0, name.size() - std::string_view(".scene.json").size());
        CheckScene(name, build, problems, waits);
    }
    // A real map row names a scene of the build: travel there would otherwise go nowhere.
    std::string configError;
    if (auto config = GameConfig::Load(&configError))
        for (const auto& row : config->MapStats)
            if (row && !row->IsFake && std::find(build.begin(), build.end(), row->SceneName) == build.end())
                problems.push_back({"config/GameConfig.json", "map " + std::to_string(row->MapIndex) + " names scene '" +
                                                                  row->SceneName + "', which is not in scenes/build.json"});
    for (auto& name : build)
        if (!engine::Resources::Exists("scenes/" + name, ".scene.json"))
            problems.push_back({"scenes/build.json", "lists '" + name + "', which has no scene file"});
    CheckPrefabs(content, build, problems);

    std::error_code ec;
    fs::remove_all(scratch, ec);
    if (waiting) *waiting = std::move(waits);
    return problems;
}

}  // namespace app
