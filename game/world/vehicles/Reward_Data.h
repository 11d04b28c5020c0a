#pragma once
// A timed reward (the rented auto harvester, the trailer): its time left and whether it runs.
#include "game/foundation/SavedProperty.h"

class Reward_Data : public PropertyRecord {
    TY_RECORD_KIND(Reward_Data)
public:
    explicit Reward_Data(std::string id) : PropertyRecord(std::move(id)) {}

    TY_PROPERTY(float, RemainingTime, "_RemainingTime", 0.0f)
    TY_PROPERTY(bool, IsRewarded, "_IsRewarded", false)
};
