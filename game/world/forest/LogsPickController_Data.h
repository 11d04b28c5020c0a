#pragma once
// A pile of wood lying in the world. Id: the ResourceType name + "_LogPickController_" + map index.
#include "game/foundation/SavedProperty.h"

class LogsPickController_Data : public PropertyRecord {
    TY_RECORD_KIND(LogsPickController_Data)
public:
    explicit LogsPickController_Data(std::string id) : PropertyRecord(std::move(id)) {}

    TY_PROPERTY(bool, Collected, "_LogPickCollected", false)
    TY_PROPERTY(bool, Completed, "_LogPickCompleted", false)
};
