#pragma once
// The player's money, gears (blade currency), experience and level: the only place that
// changes them; every change is saved into the cache at once and announced.
#include <memory>

#include "engine/core/Engine.h"
#include "game/foundation/PlayerStats_Data.h"
#include "game/foundation/Singleton.h"

class PlayerStats : public Singleton<PlayerStats> {
public:
    engine::Event<int> OnMoneyUpdated;
    engine::Event<int> OnBladeCurrencyUpdated;
    engine::Event<int> OnExperienceUpdated;
    engine::Event<> OnLevelUpdated;

    int CurrentMoney() const { return data ? data->Money() : 0; }
    int BladeCurrency() const { return data ? data->Gear() : 0; }
    int Experience() const { return data ? data->Experience() : 0; }
    int Level() const { return data ? data->Level() : 1; }
    int TargetExperience() const;

    void AddMoney(int amount);
    bool RemoveMoney(int amount);
    void SetMoney(int amount);
    void AddBladeCurrency(int amount);
    bool RemoveBladeCurrency(int amount);
    void AddExperience(int amount);
    // Raises the level when the experience reaches the target of the current level.
    bool CheckLevelUp();

    void Awake() override;
    void Update() override;

    std::shared_ptr<PlayerStats_Data> data;
};
