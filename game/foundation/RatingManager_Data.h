/*
 * Holds one saved flag, false until RatingManager sets it after a finished flow or by its level
 * rule.
 */
#pragma once
// Whether the review prompt has already run.
#include "game/foundation/SavedProperty.h"

class RatingManager_Data : public PropertyRecord {
    TY_RECORD_KIND(RatingManager_Data)
public:
    static constexpr const char* kId = "RatingManager";
    explicit RatingManager_Data(std::string id = kId) : PropertyRecord(std::move(id)) {}

    TY_PROPERTY(bool, RatingPopupShown, "_RatingPopupShown", false)
};
