/*
 * Keeps four saved integers, one for each ResourceType. Each starts at 0 and carries the
 * AtLeastZero rule, so a new wood type would need a property of its own here.
 */
#pragma once
// The pieces parked on the parking spot, counted by type.
#include "game/foundation/SavedProperty.h"

class MagnetStackPosition_Data : public PropertyRecord {
    TY_RECORD_KIND(MagnetStackPosition_Data)
public:
    static constexpr const char* kId = "MagnetStackPositionController_1";
    explicit MagnetStackPosition_Data(std::string id) : PropertyRecord(std::move(id)) {}

    TY_PROPERTY(int, LogCount, "_log_count", 0, ValueRule::AtLeastZero)
    TY_PROPERTY(int, DebarkedLogCount, "_debarked_log_count", 0, ValueRule::AtLeastZero)
    TY_PROPERTY(int, CantCount, "_cant_count", 0, ValueRule::AtLeastZero)
    TY_PROPERTY(int, PlankCount, "_plank_count", 0, ValueRule::AtLeastZero)
};
