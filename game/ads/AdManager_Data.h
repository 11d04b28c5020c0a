#pragma once
// The ad manager's banner timing and first-interstitial flag. No banner or interstitial is
// shown, so neither key is written in play.
#include "game/foundation/SavedProperty.h"

class AdManager_Data : public PropertyRecord {
    TY_RECORD_KIND(AdManager_Data)
public:
    static constexpr const char* kId = "AdManager";
    explicit AdManager_Data(std::string id) : PropertyRecord(std::move(id)) {}

    TY_PROPERTY(float, BannerTimer, "_BannerTimer", 0.0f)
    TY_PROPERTY(bool, FirstISShown, "_FirstISShown", false)
};
