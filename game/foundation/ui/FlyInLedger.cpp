/*
 * Tracks money, XP and gears that are promised but not yet in the wallet. Open records a debt and
 * returns its id, Take draws shares from it until it is used up, and SettleAll credits what
 * remains. Each entry keeps the PlayerStats, record and save store it found at Open, so settling
 * can still work while the scene comes down. Take only reduces the debt; crediting the returned
 * share is left to the caller.
 */
#include "game/foundation/ui/FlyInLedger.h"

#include <algorithm>
#include <climits>

#include "game/foundation/DataManager.h"

namespace {
int Clamp(long long v) { return static_cast<int>(std::clamp<long long>(v, INT_MIN, INT_MAX)); }
int Sum(int a, int b) { return Clamp(static_cast<long long>(a) + b); }
}  // namespace

int FlyInLedger::Open(ItemUIType type, long long total) {
    if (!Credits(type) || total <= 0) return 0;
    Entry e;
    // Ids start at 1, which leaves 0 free to mean an untracked payout.
    e.id = next_++;
    e.type = type;
    e.owed = total;
    if (PlayerStats* stats = PlayerStats::Instance()) {
        e.stats = stats;
        e.record = stats->data;
    }
    if (DataManager* dm = DataManager::Instance()) {
        e.store = dm->settings();
        e.dataClose = dm->Config() && dm->Config()->DataClose;
    }
    entries_.push_back(std::move(e));
    return entries_.back().id;
}

int FlyInLedger::Take(int payout, int amount) {
    if (payout == 0) return amount;
    auto it =
        std::find_if(entries_.begin(), entries_.end(), [payout](const Entry& e) { return e.id == payout; });
    // An id that is no longer listed was used up or settled, so a late icon gets 0 and cannot pay
    // twice. With 100 owed, two shares of 60 return 60 and then 40, and the entry is erased.
    if (it == entries_.end() || amount <= 0) return 0;
    int take = Clamp(std::min<long long>(amount, it->owed));
    it->owed -= take;
    if (it->owed <= 0) entries_.erase(it);
    return take;
}

long long FlyInLedger::Owed(ItemUIType type) const {
    long long sum = 0;
    for (auto& e : entries_)
        if (e.type == type) sum += e.owed;
    return sum;
}

void FlyInLedger::Credit(ItemUIType type, int amount) {
    PlayerStats* stats = PlayerStats::Instance();
    Entry e;
    e.type = type;
    e.stats = stats;
    e.record = stats ? stats->data : nullptr;
    CreditTo(e, amount);
}

void FlyInLedger::CreditTo(const Entry& e, int amount) {
    if (PlayerStats* stats = e.stats.Get()) {
        switch (e.type) {
            case ItemUIType::MONEY:
                stats->AddMoney(amount);
                break;
            case ItemUIType::XP:
                stats->AddExperience(amount);
                break;
            case ItemUIType::GEAR:
                stats->AddBladeCurrency(amount);
                break;
            default:
                break;
        }
        return;
    }
    PlayerStats_Data* r = e.record.get();
    if (!r) {
        engine::Log::Error("FlyInLedger: {} {} can't be credited: no wallet", amount,
                           engine::EnumName(e.type));
        return;
    }
    switch (e.type) {
        case ItemUIType::MONEY:
            r->SetMoney(Sum(r->Money(), amount));
            break;
        case ItemUIType::XP:
            r->SetExperience(Sum(r->Experience(), amount));
            break;
        case ItemUIType::GEAR:
            r->SetGear(Sum(r->Gear(), amount));
            break;
        default:
            break;
    }
}

void FlyInLedger::SettleAll() {
    if (entries_.empty()) return;
    std::vector<Entry> owed;
    // The list is emptied before anything is credited, so a nested or second call finds no entry
    // to pay again.
    owed.swap(entries_);
    std::vector<SaveSettings> stores;
    bool dataClose = false;
    for (auto& e : owed) {
        CreditTo(e, Clamp(e.owed));
        // A single entry with dataClose set holds back the save for the whole batch; the credits
        // themselves are still applied.
        dataClose = dataClose || e.dataClose;
        // Payouts often share a store, so each distinct one is kept once and written once.
        if (e.store && std::find(stores.begin(), stores.end(), e.store) == stores.end())
            stores.push_back(e.store);
    }
    engine::Log::Info("FlyInLedger: {} payouts still in flight credited at once", owed.size());
    if (dataClose) return;
    if (DataManager* dm = DataManager::Instance()) {
        dm->SaveData();
        return;
    }
    // The scene's DataManager is already gone: write its store as it stands.
    for (auto& s : stores)
        if (!s->WriteToFile()) engine::Log::Error("FlyInLedger: the save could not be written");
}
