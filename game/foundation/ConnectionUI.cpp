/*
 * Opens the view when AddressableManager raises OnError, and on Retry closes it and runs the
 * manager's Init after a short delay. Another error raised by that attempt opens the view again
 * through the same subscription.
 */
#include "game/foundation/ConnectionUI.h"

#include "game/foundation/AddressableManager.h"
#include "game/foundation/GameManager.h"
#include "game/foundation/Vibration.h"

TY_REGISTER(ConnectionUI);

namespace {
void InitAgain() {
    // Looked up when the delay ends, since the manager may have changed or gone by then.
    if (AddressableManager* m = AddressableManager::Instance()) m->Init();
}
}  // namespace

void ConnectionUI::Awake() {
    viewer = GetComponent<UIViewer>();
    // Without a viewer nothing is shown or hidden, but Retry still works.
    if (!viewer) engine::Log::Warning("ConnectionUI: no UIViewer on '{}'", gameObject()->name());
    if (AddressableManager* m = AddressableManager::Instance())
        m->OnError.Subscribe(this, &ConnectionUI::HandleError);
}

void ConnectionUI::Show() {
    if (UIViewer* v = viewer.Get()) v->ShowView();
}

void ConnectionUI::Hide() {
    Vibration::Instance()->Haptic(engine::HapticPreset::LightImpact, this);
    if (UIViewer* v = viewer.Get()) v->HideView();
}

void ConnectionUI::HandleError() { Show(); }

void ConnectionUI::Retry() {
    Hide();
    GameManager* gm = GameManager::Instance();
    if (::Timer* timer = gm ? gm->Timer() : nullptr) {
        timer->Add(
            this, [] { InitAgain(); }, kRetryDelay);
        return;
    }
    // Without the shared timer, the component's own Invoke provides the same delay.
    Invoke(
        "retry", [] { InitAgain(); }, kRetryDelay);
}
