#pragma once
// Base of the components that get one delivered asset, or one delivered instance, for their
// object as soon as the delivery service is ready, and give it back when the object goes.
#include <memory>
#include <string>

#include "game/foundation/AddressableManager.h"

class AddressableHolder : public engine::Component {
public:
    bool _useReference = true;  // load by the reference below, else by the address
    bool loadManually = false;  // the owner calls LoadAsset / InstantiateGameObject itself
    std::string address;
    engine::AssetReference assetReference;
    bool isAssetLoaded = false;

    template <typename T>
    static void DescribeHolder(engine::TypeBuilder<T>& t) {
        t.Field("_useReference", &AddressableHolder::_useReference);
        t.Field("loadManually", &AddressableHolder::loadManually);
        t.Field("address", &AddressableHolder::address);
        t.Field("assetReference", &AddressableHolder::assetReference);
    }

    bool AddressableInitialized() const { return addressableInitialized_; }

    // Once: nothing after the result has arrived. T: engine::DeliveredAsset or engine::Prefab.
    template <typename T = engine::DeliveredAsset>
    void LoadAsset() {
        if (isAssetLoaded) return;
        AddressableManager* manager = AddressableManager::Instance();
        if (!manager) {
            engine::Log::Warning("{}: no delivery manager in the scene; nothing loaded",
                                 gameObject()->name());
            return;
        }
        engine::Ref<AddressableHolder> self(this);
        std::string key = _useReference ? assetReference.path : address;
        auto r = AddressableManager::MakeRequest(false, _useReference, key, true, false);
        r.onDone = [self, key](const std::shared_ptr<engine::AssetOperation>& op) {
            AddressableHolder* h = self.Get();
            auto asset = op ? op->asset() : nullptr;
            if (!h || !DeliveredAs<T>::From(asset)) {
                if (asset && h)
                    engine::Log::Error("{}: '{}' is not a {}", h->gameObject()->name(), key,
                                       engine::DemangledName(typeid(T)));
                if (asset) AddressableManager::Release(asset);
                return;
            }
            h->HandleAssetLoaded(asset);
        };
        manager->StartRequest(std::move(r));
    }
    void InstantiateGameObject();

    virtual void HandleAddressablesInitialized();
    virtual void HandleAssetLoaded(std::shared_ptr<const engine::DeliveredAsset> asset) { (void)asset; }
    virtual void HandleGameObjectInstantiated(engine::GameObject* go) { (void)go; }

    void Awake() override;
    void OnDestroy() override;

protected:
    static void LogControl(const std::string& what);

private:
    bool addressableInitialized_ = false;
    engine::Ref<AddressableManager> manager_;
    engine::SubscriptionId subscription_ = 0;
};
