#pragma once
// Gets one delivered asset for its object. A late consumer reads CurrentAsset first and
// subscribes to OnAssetLoaded only while that is still empty.
#include "game/foundation/AddressableHolder.h"

class AddressableAssetHolder : public AddressableHolder {
public:
    engine::Event<std::shared_ptr<const engine::DeliveredAsset>> OnAssetLoaded;

    static void Describe(engine::TypeBuilder<AddressableAssetHolder>& t) { DescribeHolder(t); }

    const std::shared_ptr<const engine::DeliveredAsset>& CurrentAsset() const { return currentAsset; }

    void HandleAddressablesInitialized() override;
    void HandleAssetLoaded(std::shared_ptr<const engine::DeliveredAsset> asset) override;
    void OnDestroy() override;

private:
    std::shared_ptr<const engine::DeliveredAsset> currentAsset;
};
