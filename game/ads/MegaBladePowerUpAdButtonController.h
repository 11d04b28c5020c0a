#pragma once
// What is left of the mega blade video button while every player owns the mega blade: the
// flag that a video granted a harvester power, which keeps the forest's pickup timer at zero.
class MegaBladePowerUpAdButtonController {
public:
    static inline bool AdPowerUpActive = false;
    // Called at the end of every harvester power-up.
    static void FinishPowerUp() { AdPowerUpActive = false; }
};
