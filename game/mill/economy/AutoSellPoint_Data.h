#pragma once
// Whether the automatic sell point is switched on.
#include "game/foundation/SavedProperty.h"

class AutoSellPoint_Data : public PropertyRecord {
    TY_RECORD_KIND(AutoSellPoint_Data)
public:
    explicit AutoSellPoint_Data(std::string id) : PropertyRecord(std::move(id)) {}

    TY_PROPERTY(bool, AutoSellEnabled, "_Enabled", false)
};
