#pragma once
// Mirrors one unlock spot by its id, so a machine, an arrow or the task chain can react to the
// purchase; and the helper that re-binds the upgrade centre's listener once the debarker is
// bought.
#include <string>
#include <vector>

#include "game/progression/maps/UnlockController.h"

namespace UnlockSystem {

class UnlockListener : public engine::Component {
public:
    engine::Event<const std::string&> OnUnlocked;
    engine::Event<const std::string&, int> OnCouldntUnlocked;

    std::string id;
    bool isActive = true;  // the own object shows while the spot is still locked
    std::vector<engine::Ref<UnlockController>> unlockControllers;
    engine::Ref<UnlockController> currentController;

    static void Describe(engine::TypeBuilder<UnlockListener>& t) {
        t.Field("id", &UnlockListener::id).Field("isActive", &UnlockListener::isActive);
        t.Method("SetUnlockController", &UnlockListener::SetUnlockController);
    }

    engine::Transform* TargetControllerTransform() const {
        UnlockController* c = currentController.Get();
        return c ? c->MoneyTarget() : nullptr;
    }
    UnlockController* CurrentController() const { return currentController.Get(); }
    bool IsUnlocked() const { return isUnlocked_; }
    const std::string& Id() const { return id; }

    void Awake() override;
    void Start() override;

    UnlockController* FindController(const std::string& spotId) const;
    void UnlockEvent(const std::string& spotId);
    void NotUnlockedEvent(const std::string& spotId, int remainingPrice);
    void SetUnlockController();

private:
    void Collect(bool includeInactive);
    // Leaves the spot it was bound to, so a re-bind never hears one purchase twice.
    void Unbind();
    void Bind(bool withShortfall);
    bool isUnlocked_ = false;
};

}  // namespace UnlockSystem

class UnlockListenerHelper : public engine::Component {
public:
    engine::Ref<UnlockSystem::UnlockListener> _debarkerListener;
    engine::Ref<UnlockSystem::UnlockListener> _forkliftListener;

    static void Describe(engine::TypeBuilder<UnlockListenerHelper>& t) {
        t.Field("_debarkerListener", &UnlockListenerHelper::_debarkerListener);
    }

    void Awake() override;
    void Start() override;
    void HandleOnUnlocked(const std::string& spotId);
};
