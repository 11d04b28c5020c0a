#pragma once
// Loader skins: one configuration row per part type and set.
#include <string>

#include "engine/core/FieldCodecs.h"

namespace Customization {
enum class CustomizablePartType : int { TIRE = 0, BODY = 1, TRAILER = 2, BUCKET = 3 };
}  // namespace Customization

// ORIGINAL is the vehicle's own look, owned and worn from the start.
enum class CustomizablePartSet : int {
    ORIGINAL = 0,
    ULTIMATE = 1,
    SUPREME = 2,
    TITAN = 3,
    INVINCIBLE = 4,
    THUNDERBOLT = 5
};

TY_ENUM(Customization::CustomizablePartType, {Customization::CustomizablePartType::TIRE, "TIRE"},
        {Customization::CustomizablePartType::BODY, "BODY"},
        {Customization::CustomizablePartType::TRAILER, "TRAILER"},
        {Customization::CustomizablePartType::BUCKET, "BUCKET"});
TY_ENUM(CustomizablePartSet, {CustomizablePartSet::ORIGINAL, "ORIGINAL"},
        {CustomizablePartSet::ULTIMATE, "ULTIMATE"}, {CustomizablePartSet::SUPREME, "SUPREME"},
        {CustomizablePartSet::TITAN, "TITAN"}, {CustomizablePartSet::INVINCIBLE, "INVINCIBLE"},
        {CustomizablePartSet::THUNDERBOLT, "THUNDERBOLT"});

struct CustomizableStats {
    std::string Id;         // the part's save record is "CustomizablePart_" + Id
    int RequiredLevel = 0;  // level from which the part can be bought
    int Price = 0;          // money; 0 means free
    Customization::CustomizablePartType PartType = Customization::CustomizablePartType::TIRE;
    CustomizablePartSet ColorSet = CustomizablePartSet::ORIGINAL;
    std::string Render;        // sprite path of the panel picture
    std::string LockedRender;  // sprite path shown while locked by level

    bool IsOriginal() const { return ColorSet == CustomizablePartSet::ORIGINAL; }

    static void Describe(engine::TypeBuilder<CustomizableStats>& t) {
        t.Field("Id", &CustomizableStats::Id)
            .Field("RequiredLevel", &CustomizableStats::RequiredLevel)
            .Field("Price", &CustomizableStats::Price)
            .Field("PartType", &CustomizableStats::PartType)
            .Field("ColorSet", &CustomizableStats::ColorSet)
            .Field("Render", &CustomizableStats::Render)
            .Field("LockedRender", &CustomizableStats::LockedRender);
    }
};
