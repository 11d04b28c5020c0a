#pragma once
// Typed getters of the remote configuration, one per key, each with its remote default.
// Read only by the loader's copy into ABParameters. They ask the current engine's remote
// configuration service; without an engine they give the remote defaults.
class DVR {
public:
    static int RV_COOLDOWN();
    static int IS_TIMER();
    static int FIRST_IS_TIMER();
    static double CUT_TREE_TIME_NEEDED();
    static double BREAK_BLADE_TIME_NEEDED();
    static bool DIFFICULTY_RESET_ON();
    static bool PERMANENT_AUTO_HARVESTER_ON();
    static double UPGRADE_MULTIPLIER();
    static bool COOLDOWN_RESET_ON();
    static double POWER_UP_GENERATE_TIME();
    static bool ARROW_SYSTEM_ON();
    static int AUTO_HARVESTER_DEFAULT_AMOUNT();
    static bool HVA_ENABLE();
    static int DRONE_SPEED();
    static double AF_AD_VIEW_BANNER_TRIGGER_VALUE_THRESHOLD();
    static double AF_AD_VIEW_INTERSTITIAL_TRIGGER_VALUE_THRESHOLD();
    static double AF_AD_VIEW_REWARDED_VIDEO_TRIGGER_VALUE_THRESHOLD();
    static bool AF_AD_VIEW_BANNER_TRIGGER_ENABLED();
    static bool AF_AD_VIEW_INTERSTITIAL_TRIGGER_ENABLED();
    static bool AF_AD_VIEW_REWARDED_VIDEO_TRIGGER_ENABLED();
    static int AF_AD_VIEW_BANNER_TRIGGER_CADENCE();
    static int AF_AD_VIEW_INTERSTITIAL_TRIGGER_CADENCE();
    static int AF_AD_VIEW_REWARDED_VIDEO_TRIGGER_CADENCE();
};
