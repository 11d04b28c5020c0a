/*
 * Ties a component to the manager's readiness event and sends its instance request. Awake
 * subscribes, the announcement sets the ready flag, and the result of InstantiateGameObject
 * reaches the virtual HandleGameObjectInstantiated.
 */
#include "game/foundation/AddressableHolder.h"

#include "engine/platform/Platform.h"

void AddressableHolder::LogControl(const std::string& what) {
    engine::Log::Info("LOADCONTROL:{}-- {}", what, engine::Time::time());
}

void AddressableHolder::Awake() {
    AddressableManager* manager = AddressableManager::Instance();
    if (!manager) return;
    manager_ = manager;
    subscription_ =
        manager->OnAddressablesInitialized.Subscribe(this, [this] { HandleAddressablesInitialized(); });
}

void AddressableHolder::OnDestroy() {
    if (AddressableManager* manager = manager_.Get())
        manager->OnAddressablesInitialized.Unsubscribe(subscription_);
    subscription_ = 0;
}

void AddressableHolder::HandleAddressablesInitialized() {
    LogControl("AddressableHolder:HandleAddressablesInitialized");
    addressableInitialized_ = true;
}

void AddressableHolder::InstantiateGameObject() {
    if (isAssetLoaded) return;
    AddressableManager* manager = AddressableManager::Instance();
    if (!manager) {
        engine::Log::Warning("{}: no delivery manager in the scene; nothing made", gameObject()->name());
        return;
    }
    // The load can outlive this component, so the callback holds a Ref and checks it before use.
    engine::Ref<AddressableHolder> self(this);
    // Counted, but with retry off: after a failed load the manager does not queue it, because the
    // holder can ask again at the next announcement and a queued copy would make a second
    // instance.
    auto r = AddressableManager::MakeRequest(true, _useReference,
                                             _useReference ? assetReference.path : address, true, false);
    r.onDone = [self](const std::shared_ptr<engine::AssetOperation>& op) {
        engine::GameObject* go = op ? op->instance() : nullptr;
        if (!go) return;
        if (AddressableHolder* h = self.Get()) {
            h->HandleGameObjectInstantiated(go);
            return;
        }
        // Nobody wants it any more.
        engine::Platform().assets().ReleaseInstance(go);
    };
    manager->StartRequest(std::move(r));
}
