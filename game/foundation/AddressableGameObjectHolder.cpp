/*
 * Keeps one delivered instance for its object. The readiness announcement starts the request
 * unless loadManually is set, the result comes back through HandleGameObjectInstantiated, and
 * OnDestroy hands the instance back to the asset service.
 */
#include "game/foundation/AddressableGameObjectHolder.h"

#include "engine/platform/Platform.h"

TY_REGISTER(AddressableGameObjectHolder);

namespace {
void ReleaseInstance(engine::GameObject* go) {
    engine::Engine* e = engine::Engine::TryCurrent();
    auto* platform = e ? e->TryService<engine::PlatformServices>() : nullptr;
    if (go && platform && !go->IsDestroyPending()) platform->assets().ReleaseInstance(go);
}
}  // namespace

void AddressableGameObjectHolder::HandleAddressablesInitialized() {
    AddressableHolder::HandleAddressablesInitialized();
    if (!loadManually) InstantiateGameObject();
}

void AddressableGameObjectHolder::HandleGameObjectInstantiated(engine::GameObject* go) {
    LogControl("AddressableGameObjectHolder:HandleGameObjectInstantiated:" +
               (go ? go->name() : std::string("null")));
    // The flag is set on arrival, not on request, so two requests can overlap; the later instance
    // goes straight back.
    if (isAssetLoaded) {
        ReleaseInstance(go);
        return;
    }
    currentObject = go;
    isAssetLoaded = true;
    OnGameObjectInstantiated.Raise(go);
}

void AddressableGameObjectHolder::OnDestroy() {
    AddressableHolder::OnDestroy();
    ReleaseInstance(currentObject.Get());
    currentObject.Reset();
}
