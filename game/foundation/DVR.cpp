/*
 * Reads typed values from the remote configuration and fills ABParameters either from them or from
 * constants. Each getter passes its key and default to the helper for its type, which asks the
 * service anew on every call. CopyFromRemote takes a snapshot, so values that change remotely
 * afterwards reach ABParameters only through another copy. ResetToBuiltIn needs neither an engine
 * nor the service.
 */
#include "game/foundation/DVR.h"

#include "engine/core/Engine.h"
#include "engine/platform/Platform.h"
#include "game/foundation/ABParameters.h"

namespace {
// TryCurrent allows for there being no engine, and the null returned then makes the helpers below
// fall back to their defaults.
const engine::RemoteConfig* Remote() {
    engine::Engine* e = engine::Engine::TryCurrent();
    return e ? &e->Service<engine::PlatformServices>().remoteConfig() : nullptr;
}
int I(const char* key, int def) { return Remote() ? Remote()->GetInt(key, def) : def; }
double F(const char* key, double def) { return Remote() ? Remote()->GetDouble(key, def) : def; }
bool B(const char* key, bool def) { return Remote() ? Remote()->GetBool(key, def) : def; }
}  // namespace


// The prefix of each key matches the helper that reads it: I_ for int, F_ for double, B_ for bool.
// Keep the two in step when adding a setting.
int DVR::RV_COOLDOWN() { return I("I_RV_COOLDOWN", 400); }
int DVR::IS_TIMER() { return I("I_IS_TIMER", 90); }
int DVR::FIRST_IS_TIMER() { return I("I_FIRST_IS_TIMER", 400); }
double DVR::CUT_TREE_TIME_NEEDED() { return F("F_CUT_TREE_TIME_NEEDED", 1); }
double DVR::BREAK_BLADE_TIME_NEEDED() { return F("F_BREAK_BLADE_TIME_NEEDED", 10); }
bool DVR::DIFFICULTY_RESET_ON() { return B("B_DIFFICULTY_RESET_ON", false); }
bool DVR::PERMANENT_AUTO_HARVESTER_ON() { return B("B_PERMANENT_AUTO_HARVESTER_ON", false); }
double DVR::UPGRADE_MULTIPLIER() { return F("F_UPGRADE_MULTIPLIER", 0.02); }
bool DVR::COOLDOWN_RESET_ON() { return B("B_COOLDOWN_RESET_ON", false); }
double DVR::POWER_UP_GENERATE_TIME() { return F("F_POWER_UP_GENERATE_TIME", 30); }
bool DVR::ARROW_SYSTEM_ON() { return B("B_ARROW_SYSTEM_ON", true); }
int DVR::AUTO_HARVESTER_DEFAULT_AMOUNT() { return I("I_AUTO_HARVESTER_DEFAULT_AMOUNT", 5); }
bool DVR::HVA_ENABLE() { return B("B_HVA_ENABLE", false); }
int DVR::DRONE_SPEED() { return I("I_DRONE_SPEED", 8); }
double DVR::AF_AD_VIEW_BANNER_TRIGGER_VALUE_THRESHOLD() { return F("F_AF_AD_VIEW_BANNER_TRIGGER_VALUE_THRESHOLD", 0); }
double DVR::AF_AD_VIEW_INTERSTITIAL_TRIGGER_VALUE_THRESHOLD() {
    return F("F_AF_AD_VIEW_INTERSTITIAL_TRIGGER_VALUE_THRESHOLD", 0);
}
double DVR::AF_AD_VIEW_REWARDED_VIDEO_TRIGGER_VALUE_THRESHOLD() {
    return F("F_AF_AD_VIEW_REWARDED_VIDEO_TRIGGER_VALUE_THRESHOLD", 0);
}
bool DVR::AF_AD_VIEW_BANNER_TRIGGER_ENABLED() { return B("B_AF_AD_VIEW_BANNER_TRIGGER_ENABLED", true); }
bool DVR::AF_AD_VIEW_INTERSTITIAL_TRIGGER_ENABLED() { return B("B_AF_AD_VIEW_INTERSTITIAL_TRIGGER_ENABLED", true); }
bool DVR::AF_AD_VIEW_REWARDED_VIDEO_TRIGGER_ENABLED() { return B("B_AF_AD_VIEW_REWARDED_VIDEO_TRIGGER_ENABLED", true); }
int DVR::AF_AD_VIEW_BANNER_TRIGGER_CADENCE() { return I("I_AF_AD_VIEW_BANNER_TRIGGER_CADENCE", 1); }
int DVR::AF_AD_VIEW_INTERSTITIAL_TRIGGER_CADENCE() { return I("I_AF_AD_VIEW_INTERSTITIAL_TRIGGER_CADENCE", 1); }
int DVR::AF_AD_VIEW_REWARDED_VIDEO_TRIGGER_CADENCE() { return I("I_AF_AD_VIEW_REWARDED_VIDEO_TRIGGER_CADENCE", 1); }

// Overwrites every field set here, also when the service is absent; the fields then receive the
// defaults given in the getters above, not those of ResetToBuiltIn.
void ABParameters::CopyFromRemote() {
    RV_COOLDOWN = DVR::RV_COOLDOWN();
    IS_TIMER = DVR::IS_TIMER();
    FIRST_IS_TIMER = DVR::FIRST_IS_TIMER();
    CUT_TREE_TIME_NEEDED = DVR::CUT_TREE_TIME_NEEDED();
    BREAK_BLADE_TIME_NEEDED = DVR::BREAK_BLADE_TIME_NEEDED();
    DIFFICULTY_RESET_ON = DVR::DIFFICULTY_RESET_ON();
    PERMANENT_AUTO_HARVESTER_ON = DVR::PERMANENT_AUTO_HARVESTER_ON();
    UPGRADE_MULTIPLIER = DVR::UPGRADE_MULTIPLIER();
    COOLDOWN_RESET_ON = DVR::COOLDOWN_RESET_ON();
    POWER_UP_GENERATE_TIME = DVR::POWER_UP_GENERATE_TIME();
    ARROW_SYSTEM_ON = DVR::ARROW_SYSTEM_ON();
    AUTO_HARVESTER_DEFAULT_AMOUNT = DVR::AUTO_HARVESTER_DEFAULT_AMOUNT();
    // The field and the remote setting have different names: this one is read from B_HVA_ENABLE.
    HIGH_VALUE_ADS_ENABLED = DVR::HVA_ENABLE();
    // The remote value is a whole number, so fractional speeds cannot be set remotely.
    DRONE_SPEED = static_cast<float>(DVR::DRONE_SPEED());
}

// These values are a separate set from the getters' defaults, and changing one does not change the
// other. The harvester amount is 15 here against 5 there, the upgrade multiplier 0.07 against
// 0.02, and the difficulty reset, permanent harvester and high value ads flags are true instead of
// false.
void ABParameters::ResetToBuiltIn() {
    RV_COOLDOWN = 400;
    FIRST_IS_TIMER = 400;
    IS_TIMER = 90;
    CUT_TREE_TIME_NEEDED = 1;
    BREAK_BLADE_TIME_NEEDED = 10;
    DIFFICULTY_RESET_ON = true;
    PERMANENT_AUTO_HARVESTER_ON = true;
    UPGRADE_MULTIPLIER = 0.07;
    COOLDOWN_RESET_ON = false;
    POWER_UP_GENERATE_TIME = 30;
    ARROW_SYSTEM_ON = true;
    AUTO_HARVESTER_DEFAULT_AMOUNT = 15;
    DRONE_SPEED = 8.0f;
    HIGH_VALUE_ADS_ENABLED = true;
}
