#pragma once
// Gets one delivered object instance for its object (a spawn point parents it to itself).
#include "game/foundation/AddressableHolder.h"

class AddressableGameObjectHolder : public AddressableHolder {
public:
    engine::Event<engine::GameObject*> OnGameObjectInstantiated;

    static void Describe(engine::TypeBuilder<AddressableGameObjectHolder>& t) { DescribeHolder(t); }

    engine::GameObject* CurrentObject() const { return currentObject.Get(); }

    void HandleAddressablesInitialized() override;
    void HandleGameObjectInstantiated(engine::GameObject* go) override;
    void OnDestroy() override;

private:
    engine::Ref<engine::GameObject> currentObject;
};
