#pragma once
// Payouts on their way to the wallet. Flying icons credit their shares when they land; what is
// still owed when the screens that fly them are torn down (the scene unloads, the game quits)
// is credited at once and the save written, since the payout's analytics line is already out.
#include <memory>
#include <vector>

#include "engine/core/Engine.h"
#include "game/foundation/DataStruct.h"
#include "game/foundation/PlayerStats.h"

enum class ItemUIType { MONEY = 0, XP = 1, GEAR = 2, ORDER = 3, HOUSE_CARD = 4 };

TY_ENUM(ItemUIType, {ItemUIType::MONEY, "MONEY"}, {ItemUIType::XP, "XP"}, {ItemUIType::GEAR, "GEAR"},
        {ItemUIType::ORDER, "ORDER"}, {ItemUIType::HOUSE_CARD, "HOUSE_CARD"});

class FlyInLedger {
public:
    explicit FlyInLedger(engine::Engine&) {}
    static FlyInLedger& Get() { return engine::Engine::Current().Service<FlyInLedger>(); }

    static bool Credits(ItemUIType type) {
        return type == ItemUIType::MONEY || type == ItemUIType::XP || type == ItemUIType::GEAR;
    }

    // A payout of `total`; 0 (nothing tracked) for kinds that credit nothing and for totals
    // that aren't positive.
    int Open(ItemUIType type, long long total);
    // What a landing share may still credit: all of it for an untracked payout (0), the part
    // still owed for a tracked one (0 once it was settled).
    int Take(int payout, int amount);
    // Credits everything still owed, now, and writes the save once.
    void SettleAll();
    // Owed in all open payouts of that kind.
    long long Owed(ItemUIType type) const;

    // Into the wallet: through PlayerStats when it is there, else straight into its record.
    static void Credit(ItemUIType type, int amount);

private:
    struct Entry {
        int id = 0;
        ItemUIType type = ItemUIType::MONEY;
        long long owed = 0;
        engine::Ref<PlayerStats> stats;
        std::shared_ptr<PlayerStats_Data> record;
        SaveSettings store;
        bool dataClose = false;
    };
    static void CreditTo(const Entry& e, int amount);

    std::vector<Entry> entries_;
    int next_ = 1;
};
