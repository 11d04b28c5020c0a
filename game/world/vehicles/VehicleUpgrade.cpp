/*
 * Builds one upgrade line per configuration row of the vehicle's type and raises, prices and
 * charges for their levels. Awake finds the pawn and fills Events. Purchase takes the payment and
 * hands over to Upgrade, which raises the saved level, plays the effects and only then raises
 * OnUpgraded. With the difficulty reset on, the blade power line also keeps a second level that
 * returns to 1 on each new day.
 */
#include "game/world/vehicles/VehicleUpgrade.h"

#include "engine/tween/Tween.h"
#include "game/foundation/ABParameters.h"
#include "game/foundation/DataManager.h"
#include "game/foundation/PlayerStats.h"
#include "game/foundation/SavedProperty.h"
#include "game/foundation/Vibration.h"
#include "game/progression/days/DayManager.h"
#include "game/progression/tasks/LevelTaskManager.h"

TY_REGISTER(VehicleEngine::VehicleUpgrade);

namespace VehicleEngine {

namespace {
// The shared record under `id`; a loose one (kept in memory only) when there is no data manager.
template <typename T>
std::shared_ptr<T> Record(const std::string& id) {
    if (DataManager* dm = DataManager::Instance()) return dm->GetData<T>(id);
    engine::Log::Warning("VehicleUpgrade: no DataManager, '{}' is not saved", id);
    return std::make_shared<T>(id);
}
}  // namespace

// --- UpgradeEvent

VehicleUpgrade::UpgradeEvent::UpgradeEvent(std::shared_ptr<UpgradeStats> row, std::string id)
    : BaseUpgradeEvent(std::move(row)), id_(std::move(id)) {
    data = Record<UpgradeEvent_Data>(id_);
}

// A line without a record reads as level 1, the same as a new one.
int VehicleUpgrade::UpgradeEvent::CurrentLevel() const { return data ? data->CurrentLevel() : 1; }

// A line without a row counts as finished, so it can be neither raised nor bought.
bool VehicleUpgrade::UpgradeEvent::IsMax() const { return !stats || CurrentLevel() >= stats->MaxLevel; }

bool VehicleUpgrade::UpgradeEvent::Upgrade() {
    if (!data || IsMax()) return false;
    data->SetCurrentLevel(data->CurrentLevel() + 1);
    return true;
}

float VehicleUpgrade::UpgradeEvent::LeveledAmountOfIncresase() const {
    if (!stats) return 0;
    const auto& steps = stats->LeveledAmountOfIncreseases;
    // Searched from the back, which relies on entries sorted by rising minLevel. With entries at 5
    // and 10, level 7 takes the one at 5, and level 3 falls through to the row's own step.
    for (auto it = steps.rbegin(); it != steps.rend(); ++it)
        if (it->minLevel <= CurrentLevel()) return it->amountOfIncrease;
    return stats->AmountOfIncrease;
}

bool VehicleUpgrade::UpgradeEvent::IsVisualUpgradeTime() {
    const UpgradeStats* row = Stat();
    if (!row || !data) return false;
    for (size_t i = row->VisualUpgrades.size(); i-- > 0;)
        if (row->VisualUpgrades[i].Level == CurrentLevel()) {
            // Stored counting from one: the milestone at index 2 is saved as 3.
            data->SetVisualLevel(static_cast<int>(i) + 1);
            return true;
        }
    return false;
}

const VisualUpgradeData* VehicleUpgrade::UpgradeEvent::GetLastVisualUpgrade() const {
    const UpgradeStats* row = Stat();
    if (!row) return nullptr;
    const VisualUpgradeData* last = nullptr;
    for (const auto& v : row->VisualUpgrades) {
        // Stops at the first milestone still ahead, so the list must rise by level. With
        // milestones at 5, 10 and 20, level 12 gives the one at 10.
        if (v.Level > CurrentLevel()) break;
        last = &v;
    }
    return last;
}

int VehicleUpgrade::UpgradeEvent::NextPrice() const {
    if (!stats) return 0;
    if (!UseMoney() || stats->Type == UpgradeType::BladeRepair) return stats->Price;
    // A price of 100 costs 300 at level 3, while a repair or a row not paid in money stays at 100.
    return stats->Price * CurrentLevel();
}

// --- ResetableUpgradeEvent

VehicleUpgrade::ResetableUpgradeEvent::ResetableUpgradeEvent(std::shared_ptr<UpgradeStats> row,
                                                             std::string id)
    : UpgradeEvent(std::move(row), std::move(id)) {
    // Id() is used because the parameter has already been moved into the base. The prefix keeps
    // this record apart from the bought level's.
    _resetableData = Record<ResetableUpgradeEvent_Data>("Resetable_" + Id());
    // Written into the shared row, so every holder of that row sees the raised maximum.
    if (stats) stats->MaxLevel = 999;
    // Without a day manager when the line is built there is no subscription, and the level is not
    // reset by the day change.
    if (auto* days = DaySystem::DayManager::Instance())
        nextDay_ = days->OnNextDay.Subscribe([this] { HandleNextDay(); });
}

bool VehicleUpgrade::ResetableUpgradeEvent::Upgrade() {
    const bool upgraded = UpgradeEvent::Upgrade();
    // Counted only when the bought level really rose, so a refused upgrade leaves both levels
    // alone.
    if (upgraded && _resetableData) _resetableData->SetResetableLevel(_resetableData->ResetableLevel() + 1);
    return upgraded;
}

void VehicleUpgrade::ResetableUpgradeEvent::ResetUpgrade() {
    if (_resetableData) _resetableData->SetResetableLevel(1);
}

// --- VehicleUpgrade

VehicleType VehicleUpgrade::Type() const {
    if (VehiclePawn* p = pawn.Get()) return p->type;
    return type;
}

void VehicleUpgrade::Awake() {
    // Must come before BuildEvents, which asks Type() for the pawn's type and would otherwise use
    // the editor value.
    pawn = GetComponent<VehiclePawn>();
    BuildEvents();
}

void VehicleUpgrade::BuildEvents() {
    Events.clear();
    // This raw pointer refers into Events, so it is cleared together with the list or it would
    // dangle.
    _resetableUpgrade = nullptr;
    const std::string typeName = engine::EnumName(Type());
    for (const auto& row : RecordConfig().GetUpgradeStats(typeName)) {
        if (!row) continue;
        const std::string id = typeName + "_" + engine::EnumName(row->Type);
        if (ABParameters::DIFFICULTY_RESET_ON && row->Type == UpgradeType::BladePower) {
            auto line = std::make_shared<ResetableUpgradeEvent>(row, id);
            // Taken before the move below empties the shared pointer; Events keeps the line alive.
            _resetableUpgrade = line.get();
            Events.push_back(std::move(line));
        } else {
            Events.push_back(std::make_shared<UpgradeEvent>(row, id));
        }
    }
}

VehicleUpgrade::UpgradeEvent* VehicleUpgrade::FindEvent(UpgradeType upgradeType) const {
    for (const auto& line : Events)
        if (line->stats && line->stats->Type == upgradeType) return line.get();
    return nullptr;
}

bool VehicleUpgrade::Upgrade(UpgradeType upgradeType) {
    UpgradeEvent* line = FindEvent(upgradeType);
    // Everything after this point happens only for a level that was really raised.
    if (!line || !line->Upgrade()) return false;
    if (auto* tasks = TaskSystem::LevelTaskManager::Instance()) tasks->Process(TaskType::MAKE_UPGRADE);
    if (engine::ParticleSystem* fx = upgradeEffect.Get()) fx->Play();
    if (Vibration* v = Vibration::Instance()) v->Haptic(engine::HapticPreset::LightImpact, this);
    Bounce();
    // The level is already saved here, so listeners that recompute from the line read the new
    // value.
    OnUpgraded.Raise(line);
    return true;
}

bool VehicleUpgrade::Purchase(UpgradeType upgradeType, bool isFree) {
    UpgradeEvent* line = FindEvent(upgradeType);
    if (!line || line->IsMax()) return false;
    // Price and currency are fixed before the level changes, since NextPrice can grow with it. At
    // level 2 a price of 100 charges 200, and a refund must return that same 200.
    const int price = line->NextPrice();
    const bool money = line->UseMoney();
    if (!isFree) {
        PlayerStats* stats = PlayerStats::Instance();
        if (!stats) {
            engine::Log::Warning("VehicleUpgrade: no wallet to charge for '{}'", line->Id());
            // Nothing is raised when nobody can be charged; a free purchase does not need the
            // wallet at all.
            return false;
        }
        const bool paid = money ? stats->RemoveMoney(price) : stats->RemoveBladeCurrency(price);
        if (!paid) return false;
    }
    if (Upgrade(upgradeType)) return true;
    // Not reachable with the checks above; give the charge back rather than keep it.
    if (!isFree) {
        if (PlayerStats* stats = PlayerStats::Instance())
            money ? stats->AddMoney(price) : stats->AddBladeCurrency(price);
    }
    return false;
}

bool VehicleUpgrade::CheckUpgrade() const {
    PlayerStats* stats = PlayerStats::Instance();
    // Without player stats the money counts as 0, so only a line that costs nothing can pass.
    const int money = stats ? stats->CurrentMoney() : 0;
    for (const auto& line : Events) {
        const UpgradeStats* row = line->Stat();
        if (row && row->UseMoney && money >= row->Price * line->CurrentLevel()) return true;
    }
    return false;
}

void VehicleUpgrade::Bounce() {
    using engine::Tween;
    if (engine::Transform* r = root.Get()) {
        // Tapping upgrades quickly cuts the last shake short; resetting the rotation keeps its
        // leftover tilt from becoming the new rest pose.
        Tween::Kill(r);
        r->SetLocalRotation(engine::math::Identity());
        Tween::PunchRotation(r, engine::Vector3(0, 0, 5), 0.5f, 8, 1.0f);
    }
    if (engine::Transform* v = visual.Get()) {
        Tween::Kill(v);
        v->SetLocalScale(engine::math::One());
        Tween::Sequence()
            .Append(Tween::ScaleY(v, 1.1f, 0.2f))
            .Append(Tween::Scale(v, 1.0f, 0.2f))
            .SetTarget(v);
    }
}

}  // namespace VehicleEngine
