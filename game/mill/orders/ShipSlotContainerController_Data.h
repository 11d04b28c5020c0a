#pragma once
// The pieces stacked in one slot of the ship. Id: the container's editor id followed directly by
// the slot's ResourceType name, so the key is e.g. "ShipSlots" + "LOG" + "resource_count".
#include "game/foundation/SavedProperty.h"

class ShipSlotContainerController_Data : public PropertyRecord {
    TY_RECORD_KIND(ShipSlotContainerController_Data)
public:
    explicit ShipSlotContainerController_Data(std::string id) : PropertyRecord(std::move(id)) {}

    TY_PROPERTY(int, ResourceCount, "resource_count", 0, ValueRule::AtLeastZero)
};
