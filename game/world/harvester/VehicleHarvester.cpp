/*
 * Drives the harvester along z between its parking place and the forest, turns it and reaches its
 * carrier out from the player's stick, and tracks the heat that cutting puts into the blade. Heat
 * lives in the data record; once it meets durability, OverheatCheck either sets the used latch or
 * breaks the blade. The notUsed and moving flags gate steering, area moves and per-frame work.
 * Awake loads the defaults that Start then raises by upgrade level, so the order matters. Cutting
 * power and power-up flags are copied into static fields of TreeController, which must be
 * refreshed after each change.
 */
#include "game/world/harvester/VehicleHarvester.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/tween/Tween.h"
#include "game/foundation/ABParameters.h"
#include "game/foundation/DataManager.h"
#include "game/foundation/GameConfig.h"
#include "game/foundation/SavedProperty.h"
#include "game/foundation/ui/HUD.h"
#include "game/progression/days/DayManager.h"
#include "game/progression/tasks/LevelTaskManager.h"
#include "game/world/forest/ForestManager.h"
#include "game/world/forest/TreeController.h"
#include "game/world/harvester/Cockpit.h"
#include "game/world/harvester/HarvesterVisual.h"
#include "game/world/harvester/VehicleBlade.h"
#include "game/world/harvester/VehicleChangerPoint.h"
#include "game/world/vehicles/PlayerController.h"
#include "game/world/vehicles/VehiclePowerUp.h"
#include "game/foundation/Extensions.h"

TY_REGISTER(VehicleEngine::VehicleHarvester);

namespace VehicleEngine {
namespace {
// The instance id keeps the tween ids of two harvesters apart, so killing one's cooldown leaves
// the other's running.
std::string CooldownId(const engine::Object* o) { return "Cooldown_" + std::to_string(o->GetInstanceID()); }
// Separate from CooldownId, so killing the partial cooldown when a cut starts does not stop a full
// one, which has to finish to lift the used latch.
std::string FullCooldownId(const engine::Object* o) {
    return "FullCooldown_" + std::to_string(o->GetInstanceID());
}
TreeSystem::Forest* CurrentForest() {
    ForestManager* m = ForestManager::Instance();
    return m ? m->CurrentForest() : nullptr;
}
}  // namespace

// A blade in need of repair cuts at a third of its power, so 3 becomes 1, unless the no-cooldown
// power-up is active. The result depends on three values, and TreeController's copy must be
// rewritten when one of them changes.
float VehicleHarvester::Power() const { return IsRepairNeed() && !IsPowerNoCooldown ? power / 3.0f : power; }

VehiclePowerUp* VehicleHarvester::HarvesterPowerUp() const { return powerUp.Get(); }

bool VehicleHarvester::IsPlayerPawn() const {
    PlayerController* player = PlayerController::Instance();
    return player && player->Pawn() == this;
}

// Sets everything that does not depend on upgrade levels. Config values come first because
// InitUpgrades overwrites just the stats that have a matching upgrade; the others keep these
// defaults.
void VehicleHarvester::Awake() {
    type = VehicleType::Harvester;
    if (!upgrade) upgrade = GetComponent<VehicleUpgrade>();
    if (auto* e = engine::Engine::TryCurrent()) joystick = e->FindObjectOfType<engine::DynamicJoystick>(true);
    if (VehicleUpgrade* u = upgrade.Get()) u->OnUpgraded.Subscribe(this, &VehicleHarvester::UpgradeEvent);
    if (!powerUp) powerUp = GetComponent<VehiclePowerUp>();
    if (VehiclePowerUp* p = powerUp.Get()) p->OnPowerUp.Subscribe(this, &VehicleHarvester::PowerUpEvent);
    if (DataManager* dm = DataManager::Instance()) data = dm->GetData<VehicleHarvester_Data>(id);
    // Without a stored record a fresh one is used, so heat and use count still have somewhere to
    // live.
    if (!data) data = std::make_shared<VehicleHarvester_Data>(id);
    const GameConfig& c = RecordConfig();
    durability = c.DefaultDurability;
    strength = static_cast<float>(c.DefaultBladeStrength);
    power = c.DefaultBladePower;
    speed = c.MovementSpeed;
    cooldownResetTime = c.CooldownResetTime;
    cooldownPercent = c.CooldownPercent;
    limitAngle = c.HarvesterLimitAngle;
    // Starts out parked: until MoveTarget finishes a drive, steering reports no saw speed and
    // Update does nothing.
    notUsed = true;
    TreeSystem::TreeController::HarvesterPower = Power();
}

void VehicleHarvester::Start() {
    // Runs before the blades are bound, so durability already includes the upgrades when the first
    // heat arrives.
    InitUpgrades();
    if (HarvesterVisual* head = normalVisual.Get()) {
        head->OnBladeChanged.Subscribe(this, &VehicleHarvester::BladeChangedEvent);
        head->Bind();
        // Binds the blade that is already fitted. Passing the same blade twice does no harm,
        // because BladeChangedEvent drops the old subscriptions before adding new ones.
        if (VehicleBlade* b = head->CurrentBlade()) BladeChangedEvent(b);
    }
    // Power-up blades are subscribed once here, while the normal blade is rebound through
    // BladeChangedEvent each time it changes.
    for (auto* h :
         {powerUpMegaBladeVisual.Get(), powerUpNoCooldownVisual.Get(), powerUpBoomerangVisual.Get()}) {
        if (!h) continue;
        h->Bind();
        if (VehicleBlade* b = h->CurrentBlade()) {
            b->SetHarvester(this);
            b->OnCutting.Subscribe(this, &VehicleHarvester::CuttingEvent);
            b->OnUsed.Subscribe(this, &VehicleHarvester::UsedEvent);
        }
    }
    if (auto* ads = Monetization::AdManager::Instance()) {
        ads->OnRewarded.Subscribe(this, &VehicleHarvester::OnCooldownReward);
        ads->OnReset.Subscribe(this, &VehicleHarvester::OnCooldownRewardReset);
    }
    if (VehicleChangerPoint* dock = VehicleChangerPoint::Instance())
        dock->OnVehicleChanged.Subscribe(this, &VehicleHarvester::VehicleChangedEvent);
    if (TutorialManager* tutorial = TutorialManager::Instance())
        tutorial->OnStepStarted.Subscribe(this, &VehicleHarvester::TutorialEvent);
    BindForest();
    if (auto* days = DaySystem::DayManager::Instance())
        days->OnNextDay.Subscribe(this, &VehicleHarvester::NextDay);
}

// Stops the delayed and tweened cooldowns, whose callbacks capture this object.
void VehicleHarvester::OnDestroy() {
    CancelInvoke("Cooldown");
    engine::Tween::KillId(CooldownId(this));
    engine::Tween::KillId(FullCooldownId(this));
    if (auto* ads = Monetization::AdManager::Instance()) {
        ads->OnRewarded.UnsubscribeAll(this);
        ads->OnReset.UnsubscribeAll(this);
    }
    if (VehiclePowerUp* p = powerUp.Get()) p->OnPowerUp.UnsubscribeAll(this);
    // Static values outlive this object, so they go back to neutral: power 1 and no power-up.
    TreeSystem::TreeController::HarvesterPower = 1.0f;
    TreeSystem::TreeController::HarvesterIsPower = false;
    TreeSystem::TreeController::HarvesterIsFastCut = false;
}

// Moves the area subscription to the current forest. The old one is released first, otherwise a
// cleared area in the previous forest would still move the harvester. An id of 0 means nothing is
// subscribed.
void VehicleHarvester::BindForest() {
    if (TreeSystem::Forest* old = areaForest_.Get()) old->OnAreaCleared.Unsubscribe(areaSub_);
    areaForest_ = CurrentForest();
    areaSub_ = 0;
    if (TreeSystem::Forest* f = areaForest_.Get())
        areaSub_ = f->OnAreaCleared.Subscribe(this, &VehicleHarvester::AreaEvent);
}

// ---- upgrades

void VehicleHarvester::InitUpgrades() {
    VehicleUpgrade* u = upgrade.Get();
    if (!u) return;
    // Rebuilds the stats from levels instead of adding to them, so it can run again on each new
    // day without counting an upgrade twice.
    for (auto& e : u->Events) {
        if (!e || !e->stats) continue;
        const GameConfig& c = RecordConfig();
        switch (e->stats->Type) {
            case UpgradeType::BladeDurability:
                // Level 1 adds nothing. With a default of 100, an increase of 10, level 3 and a
                // held reward of 20, durability is 100 + 10 * 2 + 20 = 140. Leaving out the reward
                // would lose it here and make the later reset subtract too much.
                durability = c.DefaultDurability +
                             e->stats->AmountOfIncrease * static_cast<float>(e->CurrentLevel() - 1) +
                             rewardBonus_;
                break;
            case UpgradeType::BladePower: {
                int level = e->CurrentLevel();
                // With the difficulty reset on, power follows the resettable level if the upgrade
                // has one; durability keeps using the normal level.
                if (ABParameters::DIFFICULTY_RESET_ON)
                    if (auto* r = dynamic_cast<VehicleUpgrade::ResetableUpgradeEvent*>(e.get()))
                        level = r->ResetableLevel();
                power = c.DefaultBladePower + e->stats->AmountOfIncrease * static_cast<float>(level - 1);
                break;
            }
            default:
                break;
        }
    }
    TreeSystem::TreeController::HarvesterPower = Power();
}

// Applies one purchased upgrade. The formulas must match those in InitUpgrades, or the stat would
// jump at the next day change. Repair is handled only here because it is an action, not a level to
// restore.
void VehicleHarvester::UpgradeEvent(VehicleUpgrade::UpgradeEvent* event) {
    if (!event || !event->stats) return;
    const GameConfig& c = RecordConfig();
    switch (event->stats->Type) {
        case UpgradeType::BladeRepair:
            Repair();
            break;
        case UpgradeType::BladeDurability:
            durability = c.DefaultDurability +
                         event->stats->AmountOfIncrease * static_cast<float>(event->CurrentLevel() - 1) +
                         rewardBonus_;
            break;
        case UpgradeType::BladePower: {
            int level = event->CurrentLevel();
            if (ABParameters::DIFFICULTY_RESET_ON)
                if (auto* r = dynamic_cast<VehicleUpgrade::ResetableUpgradeEvent*>(event))
                    level = r->ResetableLevel();
            power = c.DefaultBladePower + event->stats->AmountOfIncrease * static_cast<float>(level - 1);
            break;
        }
        default:
            break;
    }
    TreeSystem::TreeController::HarvesterPower = Power();
}

// ---- steering and drives

void VehicleHarvester::Move(engine::Vector2 move) {
    // Recorded before the early returns, so LateUpdate does not move the harvester a second time
    // in this frame even when this call is ignored.
    lastMoveFrame_ = engine::Time::frameCount();
    if (engine::Time::timeScale() < 1.0f) return;
    // A NaN or infinite input would otherwise end up in the rotation and the carrier position.
    if (!std::isfinite(move.x) || !std::isfinite(move.y)) return;
    // A parked or driving harvester reports no saw movement, so no trunk is cut on the track.
    SetSpeed(notUsed ? 0.0f : std::fabs(move.x));
    // Euler angles may be reported as 0 to 360, so values above 180 are made negative before
    // clamping. With limits of -30 and 30, 350 becomes -10 and stays there; unwrapped, it would
    // snap to 30.
    float a = transform()->eulerAngles().y + move.x * speed;
    if (a > 180) a -= 360;
    // The upper bound is raised to the lower one if the limits are reversed, since std::clamp
    // needs them in order.
    a = std::clamp(a, limitAngle.x, std::max(limitAngle.x, limitAngle.y));
    transform()->SetEulerAngles(engine::Vector3(0, a, 0));
    // With a centred stick the carrier keeps its reach instead of sliding back to the rest
    // position.
    if (move.x * move.x + move.y * move.y < 1e-10f) return;
    engine::Transform* carrier = target.Get();
    if (!carrier) return;
    const float d = 2.0f * move.y;
    // The stick's y sets the reach: 0.5 gives kRestReach + 1 and 1 gives kRestReach + 2. Pulled
    // back past -0.5, it jumps to the fixed 5.025; at exactly -0.5 it is still kRestReach - 1.
    const float wanted = d < -1.0f ? 5.025f : std::min(d, 2.0f) + kRestReach;
    engine::Vector3 p = carrier->localPosition();
    // Limits the travel per call. At a fixed step of 0.02 and speed 1 the limit is 0.2, so a gap
    // of 0.5 takes three calls. Because speed drops or rises during a cut, the reach changes pace
    // with it.
    const float step = engine::Time::fixedDeltaTime() * speed * 10.0f;
    const float dz = wanted - p.z;
    p.z += std::clamp(dz, -step, step);
    carrier->SetLocalPosition(p);
}

void VehicleHarvester::LateUpdate() {
    // The player controller feeds the loader only: the cockpit's joystick reaches the harvester
    // here, unless someone already moved it this frame.
    if (lastMoveFrame_ == engine::Time::frameCount() || !IsPlayerPawn()) return;
    PlayerController* player = PlayerController::Instance();
    if (!player->isMoving) return;
    auto* cockpits = CockpitSystem::CockpitManager::Instance();
    if (!cockpits) return;
    // A stop is passed on as a zero vector instead of being skipped, so the reported saw speed
    // falls to 0.
    Move(player->isStop ? engine::Vector2(0, 0) : cockpits->Direction());
}

void VehicleHarvester::ClearJoystick() {
    if (engine::DynamicJoystick* j = joystick.Get()) j->ClearInput();
}

void VehicleHarvester::RaiseMoving(bool value) {
    if (VehicleChangerPoint* dock = VehicleChangerPoint::Instance())
        dock->OnVehicleHarvesterMovingChanged.Raise(value);
}

// Drives the harvester to a forest position with the saws running, then opens it for use. A call
// during another drive is dropped.
void VehicleHarvester::MoveTarget(float targetZ, float duration) {
    if (moving) return;
    if (!isFirstUse)
        if (HUD* hud = HUD::Instance()) hud->ShowJoystickPanel();
    ClearJoystick();
    moving = true;
    SetSpeed(0);
    RaiseMoving(true);
    // Set for the length of the drive, so Move reports zero speed and AreaEvent ignores areas
    // cleared on the way.
    notUsed = true;
    for (VehicleBlade* b : Blades()) b->Run();
    engine::Tween::LocalMoveZ(transform(), targetZ, std::max(0.0f, duration))
        .SetLink(this)
        .OnComplete([this] {
            ClearJoystick();
            moving = false;
            // Cleared before listeners are told the drive has ended, so they find the harvester
            // ready for use.
            notUsed = false;
            RaiseMoving(false);
        });
}

// Drives back to the parking place and leaves notUsed set. If a drive is already running the call
// is dropped and the callback is not run, so callers that need it must wait for that drive to end.
void VehicleHarvester::MoveStart(float duration, std::function<void()> callback) {
    if (moving) return;
    ClearJoystick();
    moving = true;
    RaiseMoving(true);
    // Stops both the running partial cooldown and one still waiting to start, so neither writes
    // heat alongside the full cooldown started on arrival.
    engine::Tween::KillId(CooldownId(this));
    CancelInvoke("Cooldown");
    if (HUD* hud = HUD::Instance()) hud->HideJoystickPanel();
    notUsed = true;
    SetSpeed(0);
    if (engine::Transform* carrier = target.Get())
        engine::Tween::LocalMoveZ(carrier, kRestReach, 0.2f).SetLink(this);
    engine::Tween::LocalMoveZ(transform(), kParkZ, std::max(0.0f, duration))
        .SetLink(this)
        .OnComplete([this, cb = std::move(callback)] {
            ClearJoystick();
            moving = false;
            RaiseMoving(false);
            if (ForestManager* m = ForestManager::Instance()) m->CancelPowerUpGenerate(false);
            for (VehicleBlade* b : Blades()) b->Stop();
            // An overheated blade cools down fully while it waits, which lifts the latch.
            if (used) FullCooldown();
            // Called last, when the blades are stopped and moving is false, so the callback may
            // start another drive. A full cooldown may still be running at this point.
            if (cb) cb();
        });
}

// ---- blade condition

void VehicleHarvester::SetHeat(float heat) {
    // The record, the blade's glow and the listeners are updated together, so the heat shown
    // matches the heat stored.
    if (!data) return;
    data->SetCooldown(heat);
    if (VehicleBlade* b = NormalBlade()) b->SetGlow(heat, durability);
    OnCooldown.Raise(heat, durability);
}

// Clears the heat at once when the setting allows it, but leaves the used latch alone; that is
// lifted by FullCooldown.
void VehicleHarvester::ResetCooldown() {
    if (!ABParameters::COOLDOWN_RESET_ON) return;
    if (data) data->SetCooldown(0);
    OnCooldown.Raise(0.0f, durability);
    if (VehicleBlade* b = NormalBlade()) b->ClearGlow();
}

void VehicleHarvester::Repair() {
    // Does nothing unless the blade is broken, so a repair cannot be used to clear ordinary heat
    // or the use count.
    if (!data || !data->BeRepaired()) return;
    data->SetUseCount(0);
    data->SetCooldown(0);
    data->SetBeRepaired(false);
    OnCooldown.Raise(0.0f, durability);
    if (VehicleBlade* b = NormalBlade()) b->ClearGlow();
    // Must follow the clearing of the repair flag, because Power() reads it: a power of 3 goes
    // from 1 back to 3.
    TreeSystem::TreeController::HarvesterPower = Power();
    OnRepaired.Raise(false);
}

// Marks the blade broken, which cuts its power to a third but does not set used, so cutting can go
// on. OnRepaired carries true for broken and false for repaired.
void VehicleHarvester::Break() {
    if (data) data->SetBeRepaired(true);
    if (engine::ParticleSystem* fx = repairEffect.Get()) fx->Play();
    TreeSystem::TreeController::HarvesterPower = Power();
    OnRepaired.Raise(true);
}

void VehicleHarvester::Shake(float p) {
    engine::Transform* t = pivot.Get();
    if (!t) return;
    // Loops without end, so each Shake needs a CancelShake. The pivot is set as the target so that
    // Kill can find the tween.
    engine::Tween::PunchPosition(t, transform()->right() * (p * 0.004f), 0.1f, 10, 1.0f)
        .SetLoops(-1, engine::LoopType::Yoyo)
        .SetTarget(t);
}

void VehicleHarvester::CancelShake() {
    engine::Transform* t = pivot.Get();
    if (!t) return;
    engine::Tween::Kill(t);
    // Killing the tween can leave the pivot off centre, so its rest position is written back.
    t->SetLocalPosition(engine::Vector3(0, 1, -1.2f));
}

void VehicleHarvester::UsedEvent(float amount) {
    // An overheated blade takes no more heat until it has cooled, and power-ups cut without
    // heating.
    if (used || IsPower() || !data) return;
    TreeSystem::Forest* forest = CurrentForest();
    // On map index 1, the first 12 cuts of an active forest tutorial add no heat.
    if (ForestManager::MapIndex() == 1 && forest && forest->IsTutorialActive() && forest->NumberOfCuts() < 12)
        return;
    float heat = data->Cooldown() + amount;
    data->SetCooldown(heat);
    // Heat is held between 0 and durability. With durability 100 and heat 98, an amount of 5 gives
    // 103, is stored as 100 and counts as an overheat.
    heat = std::clamp(data->Cooldown(), 0.0f, std::max(0.0f, durability));
    SetHeat(heat);
    if (heat >= durability) {
        if (TutorialManager* tutorial = TutorialManager::Instance()) tutorial->StartEvent("ShowTemperature");
        // A broken blade stays at full heat and keeps cutting, so it must not be counted as
        // overheating again.
        if (!IsRepairNeed()) OverheatCheck();
    }
}

void VehicleHarvester::OverheatCheck() {
    // With a strength of 3, overheats at use counts 0, 1 and 2 set the latch, and the next one
    // breaks the blade. ReplaceBladeOff turns breaking off, so every overheat then takes the latch
    // path.
    if (!RecordConfig().ReplaceBladeOff && static_cast<float>(data->UseCount()) >= strength) {
        Break();
        return;
    }
    used = true;
    data->SetUseCount(Extensions::SaturatingAdd(data->UseCount(), 1));
    OnUsed.Raise();
}

// Sheds a share of the present heat, not all of it: at heat 80 and cooldownPercent 0.25 it falls
// to 60 over cooldownResetTime. A broken blade does not cool this way.
void VehicleHarvester::Cooldown() {
    if (IsRepairNeed() || !data) return;
    const std::string tid = CooldownId(this);
    // Two tweens writing the same heat would fight each other, so the earlier one is ended first.
    engine::Tween::KillId(tid);
    const float h = data->Cooldown();
    engine::Tween::ToFloat([this] { return data ? data->Cooldown() : 0.0f; },
                           [this](float v) {
                               if (data) data->SetCooldown(v);
                           },
                           h - h * cooldownPercent, std::max(0.0f, cooldownResetTime))
        .SetEase(engine::Ease::Linear)
        .SetId(tid)
        .SetTarget(this)
        .OnUpdate([this] {
            if (!data) return;
            if (VehicleBlade* b = NormalBlade()) b->SetGlow(data->Cooldown(), durability);
            OnCooldown.Raise(data->Cooldown(), durability);
        });
}

// Takes the heat down to 0 in cooldownResetTime, however hot the blade is.
void VehicleHarvester::FullCooldown() {
    if (!data) return;
    const std::string tid = FullCooldownId(this);
    engine::Tween::KillId(tid);
    engine::Tween::ToFloat([this] { return data ? data->Cooldown() : 0.0f; },
                           [this](float v) {
                               if (data) data->SetCooldown(v);
                           },
                           0.0f, std::max(0.0f, cooldownResetTime))
        .SetEase(engine::Ease::Linear)
        .SetId(tid)
        .SetTarget(this)
        .OnUpdate([this] {
            if (data) OnCooldown.Raise(data->Cooldown(), durability);
        })
        .OnComplete([this] {
            // The latch is lifted on completion, not at the start, so a blade still cooling takes
            // no new heat.
            used = false;
            if (VehicleBlade* b = NormalBlade()) b->ClearGlow();
            if (data) OnCooldown.Raise(data->Cooldown(), durability);
        });
}

// ---- cutting and powers

void VehicleHarvester::SetSawSpeedAll(float halfTurn) {
    for (VehicleBlade* b : Blades()) b->SetSawSpeed(halfTurn);
}

void VehicleHarvester::CuttingEvent(bool enter, bool treeCompleted) {
    const float base = RecordConfig().MovementSpeed;
    // Entering an unfinished trunk stops the cooling and changes the speed. Leaving it or felling
    // the tree takes the path below, which restores the base speed and lets cooling start half a
    // second later.
    if (enter && !treeCompleted) {
        engine::Tween::KillId(CooldownId(this));
        CancelInvoke("Cooldown");
        // Base speed 2 with power 3 gives 3 while cutting; a broken blade with power 1 gives 1.
        // The mega blade and boomerang are not slowed by wood.
        if (!IsPowerMegaBlade && !IsPowerBoomerang) speed = base * Power() * 0.5f;
        SetSawSpeedAll(speed);
        return;
    }
    speed = base;
    // The string must stay the same as in the CancelInvoke calls, or a new cut would no longer
    // cancel the waiting cooldown.
    Invoke("Cooldown", 0.5f);
    SetSawSpeedAll(0.25f);
}

void VehicleHarvester::PowerUpEvent(PowerEvent& event, bool isActive, bool isExtended, bool isPermanent) {
    // A magnet does not affect the blade, so it leaves the flags, speed and cooldown as they are.
    if (event.Type != PowerType::Magnet) {
        switch (event.Type) {
            case PowerType::NoCooldown:
                IsPowerNoCooldown = isActive;
                break;
            case PowerType::MegaBlade:
                IsPowerMegaBlade = isActive;
                break;
            case PowerType::Boomerang:
                IsPowerBoomerang = isActive;
                break;
            default:
                break;
        }
        // A power-up can start or end in the middle of a cut, so the speed set for that cut is
        // replaced by the base speed.
        speed = RecordConfig().MovementSpeed;
        Invoke("Cooldown", 0.5f);
        SetSawSpeedAll(0.25f);
    }
    // Computed after the flags change, because the no-cooldown power-up lifts the penalty of a
    // broken blade.
    TreeSystem::TreeController::HarvesterPower = Power();
    TreeSystem::TreeController::HarvesterIsPower = IsPower();
    TreeSystem::TreeController::HarvesterIsFastCut = IsPowerMegaBlade || IsPowerBoomerang;
    if (auto* cockpits = CockpitSystem::CockpitManager::Instance())
        if (auto* cockpit = cockpits->CurrentCockpit()) cockpit->SetVisual(event.Type, isActive);
    OnPowerUp.Raise(event, isExtended, isPermanent);
}

// Taking the harvester while the current task asks for the boomerang switches that power on,
// unless it is already active.
void VehicleHarvester::VehicleChangedEvent(VehiclePawn* pawn, float) {
    if (pawn != this || IsPowerBoomerang) return;
    auto* tasks = TaskSystem::LevelTaskManager::Instance();
    const auto* current = tasks ? tasks->currentLevelTaskStatEvent.get() : nullptr;
    if (!current || !current->Stat || current->Stat->Type != TaskType::USE_BOOMERANG) return;
    if (VehiclePowerUp* p = powerUp.Get()) p->PowerUp(PowerType::Boomerang, false, true);
}

void VehicleHarvester::OnCooldownReward(AdType adType, const Monetization::AdValues& values) {
    if (adType != AdType::TOOLBOX_VEHICLE_COOLDOWN) return;
    const auto v = Monetization::AdNumber(values, 0);
    if (!v) {
        engine::Log::Warning("VehicleHarvester: cooldown reward without a value");
        return;
    }
    // The fraction is dropped, so 15.9 adds 15. Rewards add up in rewardBonus_, which lets the
    // stat rebuilds include them and the reset remove them in full.
    const float bonus = static_cast<float>(static_cast<int>(*v));
    rewardBonus_ += bonus;
    durability += bonus;
    isRewarded = true;
}

void VehicleHarvester::OnCooldownRewardReset(AdType adType, const Monetization::AdValues&) {
    if (adType != AdType::TOOLBOX_VEHICLE_COOLDOWN || !isRewarded) return;
    // Takes back exactly the bonus held, whatever amount the reset carries.
    durability -= rewardBonus_;
    rewardBonus_ = 0;
    isRewarded = false;
}

void VehicleHarvester::TutorialEvent(TutorialManager::TutorialStep& step) {
    if (step.Action != "ClaimTask") return;
    if (engine::Transform* carrier = target.Get())
        engine::Tween::LocalMoveZ(carrier, 5.4f, 0.3f).SetLink(this);
}

void VehicleHarvester::AreaEvent(float z) {
    // A parked harvester stays where it is; one in use moves on to the next area in one second.
    if (!notUsed) MoveTarget(z, 1.0f);
}

void VehicleHarvester::NextDay() {
    // The new day may have another forest, so the area subscription is renewed before anything
    // else.
    BindForest();
    // The bar shows what is stored: the heat is not reset by the day change.
    OnCooldown.Raise(CurrentCooldown(), durability);
    if (VehicleBlade* b = NormalBlade()) b->ClearGlow();
    InitUpgrades();
}

void VehicleHarvester::BladeChangedEvent(VehicleBlade* blade) {
    // Every fitted blade is given its harvester again, not just the new one, since a visual may
    // have gained its blade after Start.
    for (auto* h : {normalVisual.Get(), powerUpMegaBladeVisual.Get(), powerUpNoCooldownVisual.Get(),
                    powerUpBoomerangVisual.Get()})
        if (h && h->CurrentBlade()) h->CurrentBlade()->SetHarvester(this);
    // Without this, a blade taken off could still send heat and cutting events.
    if (VehicleBlade* old = boundBlade_.Get()) {
        old->OnCutting.UnsubscribeAll(this);
        old->OnUsed.UnsubscribeAll(this);
    }
    boundBlade_ = blade;
    if (blade) {
        blade->SetHarvester(this);
        blade->OnCutting.Subscribe(this, &VehicleHarvester::CuttingEvent);
        blade->OnUsed.Subscribe(this, &VehicleHarvester::UsedEvent);
        // A blade fitted while the saw runs spins at once.
        if (!notUsed || moving) blade->Run();
    }
}

VehicleBlade* VehicleHarvester::NormalBlade() const {
    HarvesterVisual* h = normalVisual.Get();
    return h ? h->CurrentBlade() : nullptr;
}

// Built anew on each call, so a blade changed since the last one is picked up. Visuals without a
// blade are left out, so callers need no null check.
std::vector<VehicleBlade*> VehicleHarvester::Blades() const {
    std::vector<VehicleBlade*> out;
    for (auto* h : {normalVisual.Get(), powerUpMegaBladeVisual.Get(), powerUpNoCooldownVisual.Get(),
                    powerUpBoomerangVisual.Get()})
        if (h && h->CurrentBlade()) out.push_back(h->CurrentBlade());
    return out;
}

// ---- per frame

void VehicleHarvester::Update() {
    // While parked or driving, no power-ups are generated and no boomerang time counts towards the
    // task.
    if (notUsed) return;
    if (ForestManager* m = ForestManager::Instance()) m->CheckPowerUpGenerate(IsPower());
    // The first real steering hides the joystick panel, and MoveTarget no longer shows it from
    // then on.
    if (!isFirstUse && Speed() > 0) {
        isFirstUse = true;
        if (HUD* hud = HUD::Instance()) hud->HideJoystickPanel();
    }
    if (IsPowerBoomerang) {
        secondCounter += engine::Time::deltaTime();
        // Reports one step of the task per second of boomerang use. The remainder is dropped, so
        // 1.02 restarts at 0, and one long frame counts as a single step.
        if (secondCounter >= 1.0f) {
            if (auto* tasks = TaskSystem::LevelTaskManager::Instance())
                tasks->Process(TaskType::USE_BOOMERANG);
            secondCounter = 0;
        }
    }
}

}  // namespace VehicleEngine
