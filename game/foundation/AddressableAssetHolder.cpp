/*
 * Requests one delivered asset once addressables are initialized, unless loading is manual, then
 * keeps the first result and announces it. The holder owns that asset until OnDestroy releases it.
 */
#include "game/foundation/AddressableAssetHolder.h"

TY_REGISTER(AddressableAssetHolder);

void AddressableAssetHolder::HandleAddressablesInitialized() {
    AddressableHolder::HandleAddressablesInitialized();
    if (loadManually) return;
    LogControl("AddressableAssetHolder:HandleAddressablesInitialized");
    LoadAsset<engine::DeliveredAsset>();
}

void AddressableAssetHolder::HandleAssetLoaded(std::shared_ptr<const engine::DeliveredAsset> asset) {
    LogControl("AddressableAssetHolder:HandleAssetLoaded:" +
               (asset ? asset->ToString() : std::string("null")));
    if (isAssetLoaded) {
        // A request made twice (a retry while the first was on its way): keep the first.
        AddressableManager::Release(asset);
        return;
    }
    // Both fields are set before the event is raised, so a handler that reads CurrentAsset finds
    // the same asset it was passed.
    currentAsset = asset;
    isAssetLoaded = true;
    OnAssetLoaded.Raise(currentAsset);
}

void AddressableAssetHolder::OnDestroy() {
    AddressableHolder::OnDestroy();
    if (currentAsset) AddressableManager::Release(currentAsset);
    currentAsset.reset();
}
