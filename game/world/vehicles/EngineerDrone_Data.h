/*
 * Defines a save record with one float property, stored under "_RemainingTime" and 0 by default;
 * kId names the record.
 */
#pragma once
// The engineer drone's working time left.
#include "game/foundation/SavedProperty.h"

class EngineerDrone_Data : public PropertyRecord {
    TY_RECORD_KIND(EngineerDrone_Data)
public:
    static constexpr const char* kId = "EngineerDrone";
    explicit EngineerDrone_Data(std::string id) : PropertyRecord(std::move(id)) {}

    TY_PROPERTY(float, RemainingTime, "_RemainingTime", 0.0f)
};
