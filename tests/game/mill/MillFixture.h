#pragma once
// The world fixture with the wood register, plus a mill machine, sell point and money point
// from the shipped prefabs.
#include "../world/LoaderRig.h"
#include "engine/core/Pool.h"
#include "game/mill/economy/AutoSellPointController.h"
#include "game/mill/economy/DropMoney.h"
#include "game/mill/economy/InventoryManager.h"
#include "game/mill/economy/Money.h"
#include "game/mill/economy/MoneyPoint.h"
#include "game/mill/economy/SellPoint.h"
#include "game/mill/machines/MachineKinds.h"

struct MillFixture : WorldFixture {
    void SetUp() override {
        WorldFixture::SetUp();
        Reboot();
    }
    void Reboot() {
        Restart([] { engine::GameObject::Create("Register")->AddComponent<InventorySystem::InventoryManager>(); });
    }
    InventorySystem::InventoryManager* Register() { return InventorySystem::InventoryManager::Instance(); }

    template <typename T>
    T* Spawn(const std::string& prefab) {
        engine::GameObject* go = engine::Instantiate(std::string_view(prefab));
        return go ? go->GetComponentInChildren<T>(true) : nullptr;
    }
    // Loads the loader's cab with pieces of `type`, in the given tiers, collected in that order.
    void Load(LoaderRig& rig, ResourceType type, const std::vector<ResourceTier>& tiers) {
        for (ResourceTier t : tiers) {
            Resource* p = Piece(MachineSystem::TypeName(type), {0, 0, 0}, true, MachineSystem::TierFolder(t));
            ASSERT_NE(p, nullptr);
            ASSERT_TRUE(rig.loader->Collect(p, false));
        }
        Run(0.5f);
    }
    static std::vector<ResourceTier> Tiers(const std::vector<engine::Ref<Resource>>& list) {
        std::vector<ResourceTier> out;
        for (auto& r : list)
            if (r) out.push_back(r->Tier());
        return out;
    }
};
