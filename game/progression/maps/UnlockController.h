#pragma once
// An unlock spot: a pad in front of a locked feature. The loader stands on it until its zone
// fires; the wallet then drains into the pad with flying bills, the paid amount kept between
// visits. Paid in full, the pad goes and the feature pops up from its template.
#include <memory>
#include <string>

#include "engine/core/Serialization.h"
#include "engine/render/TextMesh.h"
#include "engine/ui/Graphic.h"
#include "game/foundation/AddressableAssetHolder.h"
#include "game/progression/maps/UnlockController_Data.h"
#include "game/world/items/InteractionController.h"
#include "game/world/vehicles/VehicleLoader.h"

namespace UnlockSystem {

namespace UI {
// The pad's price display: the missing amount and the paid share.
class UnlockUI : public engine::Component {
public:
    engine::Ref<engine::Image> fill;
    engine::Ref<engine::Text> amountText;
    engine::Ref<engine::TextMesh> amountMesh;  // the same text on a world-space label

    static void Describe(engine::TypeBuilder<UnlockUI>& t) {
        t.Field("fill", &UnlockUI::fill).Field("amountText", &UnlockUI::amountText).Field("amountMesh", &UnlockUI::amountMesh);
    }
    void SetContent(int value, int maxValue);
};
}  // namespace UI

class UnlockController : public engine::Component {
public:
    static constexpr const char* kTemplateFolder = "Prefabs/UnlockObjects/";
    static constexpr const char* kTweenId = "Unlocking";

    engine::Event<const std::string&> OnUnlocked;
    engine::Event<const std::string&, int> OnCouldntUnlocked;

    int price = 100;
    std::string id;
    engine::Ref<engine::Transform> spawnPoint;
    engine::Ref<engine::Transform> moneyPoint;
    bool isAddressable = false;
    engine::Ref<InteractionController> interaction;
    std::shared_ptr<UnlockController_Data> data;
    engine::Ref<UI::UnlockUI> ui;
    std::shared_ptr<const engine::Prefab> unlockObject;
    engine::Ref<VehicleEngine::VehicleLoader> vehicle;
    int currentMoney = 0;
    int buffer = 0;
    engine::Ref<AddressableAssetHolder> gameObjectHolder;

    static void Describe(engine::TypeBuilder<UnlockController>& t) {
        t.Field("price", &UnlockController::price)
            .Field("id", &UnlockController::id)
            .Field("spawnPoint", &UnlockController::spawnPoint)
            .Field("moneyPoint", &UnlockController::moneyPoint)
            .Field("isAddressable", &UnlockController::isAddressable);
        t.Method("Interact", &UnlockController::Interact);
        t.Method("DebugUnlock", &UnlockController::DebugUnlock);
    }

    engine::Transform* MoneyTarget() const { return moneyPoint.Get(); }
    bool Unlocked() const { return data && data->Unlocked(); }
    const std::string& Id() const { return id; }
    // Above map 1 a pad's record carries the map, so the same pad id can stand on every map.
    static std::string RecordId(const std::string& id, int mapIndex);
    // Seconds a payment of `remaining` takes.
    static float PaymentDuration(int remaining);

    void Awake() override;
    void OnTriggerEnter(engine::Collider* other) override;
    void OnTriggerExit(engine::Collider* other) override;

    void Interact();
    void Unlocking(int value);
    void Unlock();
    void DebugUnlock();
    void CheckProcess();
    void HandleAddressablesLoaded(const std::shared_ptr<const engine::DeliveredAsset>& asset);

private:
    bool Place(bool popUp);
    void PaymentEnded(bool completed);
    bool paying_ = false;
};

}  // namespace UnlockSystem
