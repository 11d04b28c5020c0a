/*
 * Finds an unlock spot by id, shows or hides the listener's own object to match, and passes the
 * spot's events on under the same id. Awake looks the spot up and Start binds to it;
 * SetUnlockController repeats both steps later. The helper triggers that repeat on the forklift
 * listener once the debarker is bought.
 */
#include "game/progression/maps/UnlockListener.h"

TY_REGISTER(UnlockSystem::UnlockListener);
TY_REGISTER(UnlockListenerHelper);

namespace UnlockSystem {

void UnlockListener::Collect(bool includeInactive) {
    unlockControllers.clear();
    for (UnlockController* c : engine::Engine::Current().FindObjectsOfType<UnlockController>(includeInactive))
        unlockControllers.emplace_back(c);
}

// The first spot with the id wins. Null means none matched, and Bind then just applies isActive.
UnlockController* UnlockListener::FindController(const std::string& spotId) const {
    for (const auto& ref : unlockControllers)
        if (UnlockController* c = ref.Get(); c && c->id == spotId) return c;
    return nullptr;
}

void UnlockListener::Awake() {
    Collect(true);
    currentController = FindController(id);
}

void UnlockListener::Unbind() {
    if (UnlockController* c = currentController.Get()) {
        c->OnUnlocked.UnsubscribeAll(this);
        c->OnCouldntUnlocked.UnsubscribeAll(this);
    }
}

void UnlockListener::Bind(bool withShortfall) {
    UnlockController* c = currentController.Get();
    if (c && c->Unlocked()) {
        // No OnUnlocked is raised for a spot that was already open, so dependants have to ask
        // IsUnlocked as well as subscribe.
        isUnlocked_ = true;
        gameObject()->SetActive(true);
        return;
    }
    if (c) {
        c->OnUnlocked.Subscribe(this, [this](const std::string& s) { UnlockEvent(s); });
        if (withShortfall)
            c->OnCouldntUnlocked.Subscribe(this, [this](const std::string& s, int left) { NotUnlockedEvent(s, left); });
    }
    gameObject()->SetActive(isActive);
    isUnlocked_ = false;
}

void UnlockListener::Start() { Bind(true); }

void UnlockListener::UnlockEvent(const std::string&) {
    // Set before the raise, so handlers that ask IsUnlocked already get true.
    isUnlocked_ = true;
    gameObject()->SetActive(true);
    if (UnlockController* c = currentController.Get()) c->OnUnlocked.UnsubscribeAll(this);
    OnUnlocked.Raise(id);
}

void UnlockListener::NotUnlockedEvent(const std::string&, int remainingPrice) { OnCouldntUnlocked.Raise(id, remainingPrice); }

void UnlockListener::SetUnlockController() {
    Unbind();
    // Only active spots count this time, unlike in Awake, and the new binding leaves out shortfall
    // events.
    Collect(false);
    currentController = FindController(id);
    Bind(false);
}

}  // namespace UnlockSystem

void UnlockListenerHelper::Awake() {
    // The upgrade centre's own listener; found by its object's name so the helper needs no
    // reference into the centre's prefab.
    if (engine::GameObject* centre = engine::GameObject::Find("UpgradeCenter"))
        _forkliftListener = centre->GetComponent<UnlockSystem::UnlockListener>();
}

void UnlockListenerHelper::Start() {
    UnlockSystem::UnlockListener* debarker = _debarkerListener.Get();
    UnlockSystem::UnlockListener* forklift = _forkliftListener.Get();
    if (!debarker || !forklift) return;
    // A debarker bought earlier raises no event any more, so the re-bind happens right here.
    if (debarker->IsUnlocked()) {
        forklift->SetUnlockController();
        return;
    }
    debarker->OnUnlocked.Subscribe(this, [this](const std::string& s) { HandleOnUnlocked(s); });
}

void UnlockListenerHelper::HandleOnUnlocked(const std::string& spotId) {
    UnlockSystem::UnlockListener* debarker = _debarkerListener.Get();
    if (!debarker || spotId != debarker->id) return;
    debarker->OnUnlocked.UnsubscribeAll(this);
    if (UnlockSystem::UnlockListener* forklift = _forkliftListener.Get()) forklift->SetUnlockController();
}
