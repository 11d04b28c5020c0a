#pragma once
// The player's sound and vibration switches and the privacy region, once fetched.
#include "game/foundation/SavedProperty.h"

class Settings_Data : public PropertyRecord {
    TY_RECORD_KIND(Settings_Data)
public:
    static constexpr const char* kId = "Settings_Data";
    explicit Settings_Data(std::string id = kId) : PropertyRecord(std::move(id)) {}

    TY_PROPERTY(bool, IsVibration, "_Vibration", true)
    TY_PROPERTY(bool, IsSound, "_Sound", true)
    TY_PROPERTY(bool, IsGdprProtectedRegion, "_IsGdprProtectedRegion", false)
    TY_PROPERTY(bool, IsGdprProtectedRegionFetched, "_IsGdprProtectedRegionFetched", false)
};
