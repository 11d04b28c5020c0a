/*
 * Lets two triggers, the loading event and a poll on each frame, compete for one shared callback.
 * The first to fire empties the holder, so the work runs once.
 */
#include "game/mill/orders/DeliveryReady.h"

#include "game/foundation/AddressableManager.h"

namespace orders {
namespace {
engine::Routine WaitIdle(std::shared_ptr<std::function<void()>> once) {
    for (;;) {
        co_await engine::NextFrame{};
        // Waits a frame before the first check, so the work never runs inside WhenDeliveryDone on
        // this path.
        if (!*once) co_return;
        AddressableManager* m = AddressableManager::Instance();
        if (!m || m->IsIdle()) break;
    }
    // Emptied before the call, so the other trigger finds nothing even if fn raises it.
    if (auto fn = std::exchange(*once, nullptr)) fn();
}
}  // namespace

void WhenDeliveryDone(engine::Component* owner, std::function<void()> fn) {
    AddressableManager* delivery = AddressableManager::Instance();
    if (!delivery) {
        fn();
        return;
    }
    auto once = std::make_shared<std::function<void()>>(std::move(fn));
    delivery->OnAddressableLoading.Subscribe(owner, [owner, once](bool loading) {
        if (loading) return;
        if (AddressableManager* d = AddressableManager::Instance()) d->OnAddressableLoading.UnsubscribeAll(owner);
        if (auto f = std::exchange(*once, nullptr)) f();
    });
    owner->StartRoutine(WaitIdle(once));
}
}  // namespace orders
