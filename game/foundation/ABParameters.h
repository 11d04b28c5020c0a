#pragma once
// Remote-tunable values as the game reads them: built-in defaults, overwritten once per
// start by the loader when the remote configuration has come in. Game code reads only these.
class ABParameters {
public:
    static inline int RV_COOLDOWN = 400;
    static inline int FIRST_IS_TIMER = 400;
    static inline int IS_TIMER = 90;
    static inline double CUT_TREE_TIME_NEEDED = 1;
    static inline double BREAK_BLADE_TIME_NEEDED = 10;
    static inline bool DIFFICULTY_RESET_ON = true;
    static inline bool PERMANENT_AUTO_HARVESTER_ON = true;
    static inline double UPGRADE_MULTIPLIER = 0.07;
    static inline bool COOLDOWN_RESET_ON = false;
    static inline double POWER_UP_GENERATE_TIME = 30;
    static inline bool ARROW_SYSTEM_ON = true;
    static inline int AUTO_HARVESTER_DEFAULT_AMOUNT = 15;
    static inline float DRONE_SPEED = 8.0f;
    static inline bool HIGH_VALUE_ADS_ENABLED = true;

    // Copies the remote values (DVR) in, in table order.
    static void CopyFromRemote();
    // Back to the built-in defaults (tests; a process starts with them).
    static void ResetToBuiltIn();
};
