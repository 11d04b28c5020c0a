#pragma once
// The wallet and level of PlayerStats. Money and gears live under plain keys, without the id.
#include "game/foundation/SavedProperty.h"

class PlayerStats_Data : public PropertyRecord {
    TY_RECORD_KIND(PlayerStats_Data)
public:
    static constexpr const char* kId = "PlayerStats";
    explicit PlayerStats_Data(std::string id = kId) : PropertyRecord(std::move(id)) {}

    TY_PROPERTY(int, Money, "Money", DefaultMoney(), LoadRule::Read, KeyForm::Plain, ValueRule::AtLeastZero)
    TY_PROPERTY(int, Gear, "Gear", DefaultGear(), LoadRule::Read, KeyForm::Plain, ValueRule::AtLeastZero)
    TY_PROPERTY(int, Experience, "_Experience", 0, ValueRule::AtLeastZero)
    TY_PROPERTY(int, Level, "_Level", DefaultLevel())

private:
    static int DefaultMoney();
    static int DefaultGear();
    static int DefaultLevel();
};
