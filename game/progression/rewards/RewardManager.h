/*
 * Declares the reward kinds, the scene marker that designers fill in and the manager that turns
 * markers into a level's reward list. Markers are components with display rules for their kind;
 * the manager copies them into RewardEvent values and hands those to listeners through
 * OnGenerateReward.
 */
#pragma once
// What a level brings: the markers of the map (mechanics, buildings, slots, skins, each with its
// level) plus the money and gear rewards of the level.
#include <string>
#include <vector>

#include "engine/core/FieldCodecs.h"
#include "game/foundation/Singleton.h"
#include "game/world/vehicles/CustomizableStats.h"

namespace RewardSystem {

// The numbers are written out, so adding an entry in the middle does not shift the others. A new
// entry also needs its line in the TY_ENUM table below to have a name.
enum class RewardType : int {
    NEW_TREE = 0,
    CUSTOMIZATION = 1,
    MECHANIC = 2,
    BUILDING = 3,
    BUILDING_SLOT = 4,
    ORDER_SLOT = 5,
    REWARD_BOX = 6,
    LOG = 7,
    DEBARKED_LOG = 8,
    CANT = 9,
    PLANK = 10,
    SHIP_REWARD = 11
};

// Filled by position in the manager as level, name, sprite, type, so the order of these members
// matters.
struct RewardEvent {
    int RequiredLevel = 0;
    std::string Name;
    std::string Render;  // sprite path
    RewardType Type = RewardType::REWARD_BOX;
};

// A marker in the scene: something a level makes available.
class RewardController : public engine::Component {
public:
    // For a CUSTOMIZATION marker Init does not use this level, nor Name and Render: it takes the
    // level and sprite from the config row and builds the name from the set and part.
    int RequiredLevel = 0;
    std::string Name;
    std::string Render;
    RewardType Type = RewardType::MECHANIC;
    // Init reads PartType and ColorSet just for CUSTOMIZATION markers, as the key of the config
    // row.
    Customization::CustomizablePartType PartType = Customization::CustomizablePartType::TIRE;
    CustomizablePartSet ColorSet = CustomizablePartSet::ORIGINAL;

    static void Describe(engine::TypeBuilder<RewardController>& t);

    // The four rules combine by type. CUSTOMIZATION hides day, name and render but shows its type;
    // BUILDING hides the same three and shows no type; the two slot kinds hide the render alone; a
    // MECHANIC hides nothing.
    bool HideDay() const { return Type == RewardType::CUSTOMIZATION || Type == RewardType::BUILDING; }
    bool HideName() const { return HideDay(); }
    bool HideRender() const {
        return HideDay() || Type == RewardType::BUILDING_SLOT || Type == RewardType::ORDER_SLOT;
    }
    bool ShowType() const { return Type == RewardType::CUSTOMIZATION; }
};

class RewardManager : public Singleton<RewardManager> {
public:
    static constexpr const char* kMoneySprite = "Prefabs/Sprites/Money";
    static constexpr const char* kGearSprite = "Prefabs/Sprites/Gear";

    engine::Event<const std::vector<RewardEvent>&> OnGenerateReward;
    // Filled once by Init and then filtered by level; the money and gear boxes are added to the
    // returned copy, not here.
    std::vector<RewardEvent> events;
    bool initialized = false;
    std::string moneyRender = kMoneySprite;
    std::string gearRender = kGearSprite;

    static void Describe(engine::TypeBuilder<RewardManager>&) {}

    void Awake() override;

    void Init();
    void HandleAssetLoaded(bool loading);
    void ShowRewardPanel();
    std::vector<RewardEvent> GetCurrentEvents() const;
    // "Titan Set Body": the set and the part in proper case.
    static std::string SkinName(CustomizablePartSet set, Customization::CustomizablePartType part);
};

}  // namespace RewardSystem

// Sits outside the namespace, hence the full names. It lists every RewardType entry.
TY_ENUM(RewardSystem::RewardType, {RewardSystem::RewardType::NEW_TREE, "NEW_TREE"},
        {RewardSystem::RewardType::CUSTOMIZATION, "CUSTOMIZATION"}, {RewardSystem::RewardType::MECHANIC, "MECHANIC"},
        {RewardSystem::RewardType::BUILDING, "BUILDING"}, {RewardSystem::RewardType::BUILDING_SLOT, "BUILDING_SLOT"},
        {RewardSystem::RewardType::ORDER_SLOT, "ORDER_SLOT"}, {RewardSystem::RewardType::REWARD_BOX, "REWARD_BOX"},
        {RewardSystem::RewardType::LOG, "LOG"}, {RewardSystem::RewardType::DEBARKED_LOG, "DEBARKED_LOG"},
        {RewardSystem::RewardType::CANT, "CANT"}, {RewardSystem::RewardType::PLANK, "PLANK"},
        {RewardSystem::RewardType::SHIP_REWARD, "SHIP_REWARD"});
