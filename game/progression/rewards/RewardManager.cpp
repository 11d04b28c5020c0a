/*
 * Builds the list of rewards that a level-up shows. Awake waits for content loading to end, then
 * Init turns the scene's markers into plain RewardEvent entries in `events`. A level change calls
 * ShowRewardPanel, which makes sure Init has run, filters the entries by the player's level, adds
 * the money and gear boxes and raises OnGenerateReward.
 */
#include "game/progression/rewards/RewardManager.h"

#include "game/foundation/AddressableManager.h"
#include "game/foundation/DataManager.h"
#include "game/foundation/Extensions.h"
#include "game/foundation/GameConfig.h"
#include "game/foundation/PlayerStats.h"

TY_REGISTER(RewardSystem::RewardController);
TY_REGISTER(RewardSystem::RewardManager);

namespace RewardSystem {

void RewardController::Describe(engine::TypeBuilder<RewardController>& t) {
    t.Field("RequiredLevel", &RewardController::RequiredLevel)
        .Field("Name", &RewardController::Name)
        .Field("Render", &RewardController::Render)
        .Field("Type", &RewardController::Type)
        .Field("PartType", &RewardController::PartType)
        .Field("ColorSet", &RewardController::ColorSet);
}

// The text is built from the enum names, so renaming an enum entry also changes what the player
// reads.
std::string RewardManager::SkinName(CustomizablePartSet set, Customization::CustomizablePartType part) {
    return Extensions::ConvertToProperCase(std::string(engine::EnumName(set))) + " Set " +
           Extensions::ConvertToProperCase(std::string(engine::EnumName(part)));
}

void RewardManager::Awake() {
    if (PlayerStats* stats = PlayerStats::Instance()) stats->OnLevelUpdated.Subscribe(this, [this] { ShowRewardPanel(); });
    // Markers of delivered content are in place only once the map's loads are done.
    if (AddressableManager* manager = AddressableManager::Instance())
        manager->OnAddressableLoading.Subscribe(this, [this](bool loading) { HandleAssetLoaded(loading); });
    else Init();
}

void RewardManager::HandleAssetLoaded(bool loading) {
    if (loading) return;
    // Unsubscribing comes first, so later loads on the same map no longer reach this handler.
    if (AddressableManager* manager = AddressableManager::Instance()) manager->OnAddressableLoading.UnsubscribeAll(this);
    Init();
}

void RewardManager::Init() {
    // Init can be reached from Awake, from the end of loading and from every level-up. Without the
    // flag a second run would push each marker into `events` again.
    if (initialized) return;
    initialized = true;
    DataManager* dm = DataManager::Instance();
    GameConfig* config = dm ? dm->Config() : nullptr;
    for (RewardController* marker : engine::Engine::Current().FindObjectsOfType<RewardController>(false)) {
        // Other kinds carry their own level, name and sprite, so they are copied as they stand.
        if (marker->Type != RewardType::CUSTOMIZATION) {
            events.push_back({marker->RequiredLevel, marker->Name, marker->Render, marker->Type});
            continue;
        }
        auto row = config ? config->GetCustomizableStats(marker->PartType, marker->ColorSet) : nullptr;
        // A skin's level and sprite come from the config row. Without a row there is no level to
        // list it under, so the marker is left out with a warning.
        if (!row) {
            engine::Log::Warning("RewardManager: no skin row for {} {}", engine::EnumName(marker->ColorSet),
                                 engine::EnumName(marker->PartType));
            continue;
        }
        events.push_back({row->RequiredLevel, SkinName(marker->ColorSet, marker->PartType), row->Render,
                          RewardType::CUSTOMIZATION});
    }
}

// Only entries for exactly the current level are listed, so a marker for level 3 is absent at
// level 4. Without stats the level counts as 1, and without a config both base amounts are 0.
std::vector<RewardEvent> RewardManager::GetCurrentEvents() const {
    const PlayerStats* stats = PlayerStats::Instance();
    const int level = stats ? stats->Level() : 1;
    DataManager* dm = DataManager::Instance();
    const GameConfig* config = dm ? dm->Config() : nullptr;
    const int money = config ? config->BaseRewardMoney : 0;
    const int gear = config ? config->BaseRewardGear : 0;
    std::vector<RewardEvent> list;
    for (const auto& e : events)
        if (e.RequiredLevel == level) list.push_back(e);
    // Money grows with the level and gear does not: with a base of 100 money and 5 gear, level 3
    // gives "300$" and "5 Gear".
    list.push_back({level, std::to_string(level * money) + "$", moneyRender, RewardType::REWARD_BOX});
    list.push_back({level, std::to_string(gear) + " Gear", gearRender, RewardType::REWARD_BOX});
    return list;
}

void RewardManager::ShowRewardPanel() {
    // A map whose loads never went through the counter still gets its markers.
    Init();
    // The list is a temporary passed by reference, so a subscriber must copy whatever it needs
    // after the call returns.
    OnGenerateReward.Raise(GetCurrentEvents());
}

}  // namespace RewardSystem
