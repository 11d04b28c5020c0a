/*
 * Keeps the player's balances in a PlayerStats_Data record that Awake fetches from the
 * DataManager. Each change writes to the record first and then raises its event with the value
 * read back, so listeners hear what the record kept. Until the record is there, changes do nothing
 * and the getters give their fallbacks. Adding experience doesn't raise the level: a caller must
 * run CheckLevelUp for that.
 */
#include "game/foundation/PlayerStats.h"

#include <climits>
#include <exception>

#include "engine/platform/Platform.h"
#include "game/foundation/DataManager.h"
#include "game/foundation/Extensions.h"

TY_REGISTER(PlayerStats);

using Extensions::SaturatingAdd;

void PlayerStats::Awake() {
    DataManager* dm = Singleton<DataManager>::Instance();
    if (!dm) {
        engine::Log::Error("PlayerStats: no DataManager in the scene");
        return;
    }
    data = dm->GetData<PlayerStats_Data>("PlayerStats");
    // Must follow the fetch: without the record, Level() would report 1.
    engine::Platform().analytics().LevelStarted(Level());
}

int PlayerStats::TargetExperience() const {
    DataManager* dm = Singleton<DataManager>::Instance();
    int base = dm && dm->Config() ? dm->Config()->BaseRequiredExperience : 0;
    // Multiplied in 64 bits and capped: a base of 1,000,000 at level 3,000 gives 3,000,000,000,
    // which doesn't fit an int.
    long long t = static_cast<long long>(base) * Level();
    return t > INT_MAX ? INT_MAX : static_cast<int>(t);
}

void PlayerStats::AddMoney(int amount) {
    if (!data) return;
    data->SetMoney(SaturatingAdd(data->Money(), amount));
    OnMoneyUpdated.Raise(data->Money());
}

bool PlayerStats::RemoveMoney(int amount) {
    // A balance that is too small is refused whole: with 50 held, removing 80 returns false,
    // changes nothing and raises no event.
    if (!data || data->Money() < amount) return false;
    data->SetMoney(SaturatingAdd(data->Money(), -amount));
    OnMoneyUpdated.Raise(data->Money());
    return true;
}

void PlayerStats::SetMoney(int amount) {
    if (!data) return;
    data->SetMoney(amount < 0 ? 0 : amount);
    OnMoneyUpdated.Raise(data->Money());
}

void PlayerStats::AddBladeCurrency(int amount) {
    if (!data) return;
    data->SetGear(SaturatingAdd(data->Gear(), amount));
    OnBladeCurrencyUpdated.Raise(data->Gear());
}

bool PlayerStats::RemoveBladeCurrency(int amount) {
    if (!data || data->Gear() < amount) return false;
    data->SetGear(SaturatingAdd(data->Gear(), -amount));
    OnBladeCurrencyUpdated.Raise(data->Gear());
    return true;
}

void PlayerStats::AddExperience(int amount) {
    if (!data) return;
    data->SetExperience(SaturatingAdd(data->Experience(), amount));
    OnExperienceUpdated.Raise(data->Experience());
}

bool PlayerStats::CheckLevelUp() {
    if (!data) return false;
    int target = TargetExperience();
    // A zero target would divide by zero: no level change.
    if (target <= 0 || data->Experience() < target) return false;
    auto& analytics = engine::Platform().analytics();
    analytics.LevelCompleted(Level());
    // Read once, because the next line overwrites the experience that the level gain is still to
    // be worked out from. With a base of 100 at level 2 the target is 200, so 450 experience gives
    // 2 levels and leaves 50.
    int e = data->Experience();
    data->SetExperience(e % target);
    data->SetLevel(SaturatingAdd(Level(), e / target));
    analytics.LevelStarted(Level());
    // The new level is already stored, so a throwing listener must not stop the experience event
    // or the true result.
    try {
        OnLevelUpdated.Raise();
    } catch (const std::exception& ex) {
        engine::Log::Error("PlayerStats: a level-up listener failed: {}", ex.what());
    } catch (...) {
        engine::Log::Error("PlayerStats: a level-up listener failed");
    }
    OnExperienceUpdated.Raise(data->Experience());
    return true;
}

void PlayerStats::Update() {
    // Developer keys that ship.
    if (engine::Input::GetKeyDown(engine::KeyCode::X)) AddExperience(100);
    if (engine::Input::GetKeyDown(engine::KeyCode::R)) AddMoney(1000);
}
