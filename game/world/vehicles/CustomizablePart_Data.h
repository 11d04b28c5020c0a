#pragma once
// One loader skin part: bought, and worn. Id: "CustomizablePart_" + the part's row id.
#include "game/foundation/SavedProperty.h"

class CustomizablePart_Data : public PropertyRecord {
    TY_RECORD_KIND(CustomizablePart_Data)
public:
    // `defaultActive` (true for the original colour set) is not saved: it only fills an absent
    // "_IsActive", which the first load then writes.
    explicit CustomizablePart_Data(std::string id, bool defaultActive = false)
        : PropertyRecord(std::move(id)), defaultActive_(defaultActive) {}

    bool DefaultActive() const { return defaultActive_; }

private:
    bool defaultActive_;  // before the properties: IsActive's default reads it

public:
    TY_PROPERTY(bool, IsPurchased, "_IsPurchased", false)
    TY_PROPERTY(bool, IsActive, "_IsActive", defaultActive_, LoadRule::SaveIfAbsent)
};
