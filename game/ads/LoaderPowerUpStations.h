/*
 * Declares a common base holding the scene references and virtual steps of an offer, with one
 * class per boost on top. The base runs the sequence and calls the steps; a derived class
 * overrides the ones it needs, and the rest default to doing nothing. Each paid or owned station
 * also implements IEditableWorldRV, so a world spot can attach itself, change the reward and bring
 * the station back. The two owned boosts override little beyond their labels and durations, which
 * leaves them silent.
 */
#pragma once
// Power-up stations: the vehicle stands in the station until its zone fires, the offer popup
// opens the station's panel and a paid video grants the boost. The rocket and extra-capacity
// stations stay hidden, since every player owns those boosts.
#include <string>

#include "engine/core/Engine.h"
#include "engine/physics/Collider.h"
#include "game/ads/AdManager.h"
#include "game/ads/WorldRVController.h"
#include "game/world/items/InteractionController.h"
#include "game/world/items/TriggerBox.h"

namespace VehicleEngine {
// A declaration is enough for the Ref below; the source file includes the full type.
class VehicleLoaderPowerUp;
}

// Not offered as a station by itself: its ShowAd and reward handlers are empty, so accepting an
// offer would do nothing.
class LoaderPowerUpBase : public engine::Component {
public:
    // The visible part that HideObject and ShowObject switch, kept apart from the component's own
    // object.
    engine::Ref<engine::GameObject> _object;
    engine::Ref<TriggerBox> triggerBox;
    engine::Ref<engine::Transform> button;
    // Key of the panel the popup opens for this station.
    std::string popupName;
    // Found among the children in Awake rather than set in the scene.
    engine::Ref<InteractionController> interaction;

    static void Describe(engine::TypeBuilder<LoaderPowerUpBase>& t) { DescribeBase(t); }

    void Awake() override;
    void OnDestroy() override;

    // Override only to accept another tag, and then keep all the steps: hooks, zone, and closing
    // the popup on exit.
    virtual void OnTrigger(bool isEnter, engine::Collider* other);
    virtual void ShowCanvas() { AdSuggested(); }
    // Called with the id the popup reports, which may belong to another station; an override must
    // compare it before acting.
    virtual void ShowAd(int /*rvId*/) {}
    // Receives every placement's reward, so an override must check the type first.
    virtual void OnReward(AdType /*type*/, const Monetization::AdValues& /*values*/) {}
    virtual void OnFailed(AdType /*type*/, const Monetization::AdValues& /*values*/) {}
    virtual void AdSuggested() {}
    virtual void TriggerEnter() {}
    virtual void TriggerExit() {}

    void HideObject();
    void ShowObject();
    void HideCanvas();
    bool ObjectShown() const;

protected:
    // A template because each class has its own builder type: every derived Describe calls it to
    // add the base's fields to its own.
    template <typename T>
    static void DescribeBase(engine::TypeBuilder<T>& t) {
        t.Field("_object", &LoaderPowerUpBase::_object)
            .Field("triggerBox", &LoaderPowerUpBase::triggerBox)
            .Field("button", &LoaderPowerUpBase::button)
            .Field("popupName", &LoaderPowerUpBase::popupName);
    }
    // Only colliders with this tag count.
    bool Counts(engine::Collider* other, const char* tag) const;
};

class AdMagnet : public LoaderPowerUpBase, public IEditableWorldRV {
public:
    engine::Ref<WorldRVController> _worldRVController;
    // Tells this magnet's offers and rewards from those of others. Magnets sharing an id would all
    // answer one acceptance and one reward.
    int _rvId = 0;
    engine::Ref<VehicleEngine::VehicleLoaderPowerUp> vehicleLoaderPowerUp;

    static void Describe(engine::TypeBuilder<AdMagnet>& t) { DescribeBase(t); }

    void Awake() override;
    void ShowCanvas() override;
    void ShowAd(int rvId) override;
    void OnReward(AdType type, const Monetization::AdValues& values) override;
    void OnFailed(AdType type, const Monetization::AdValues& values) override;
    void AdSuggested() override;

    WorldRVController* GetWorldRVController() const override { return _worldRVController.Get(); }
    int RVId() const override { return _rvId; }
    void SetRVController(WorldRVController* RVController, int RVId) override;
    // A magnet has no amount to edit, so the new value is ignored.
    void UpdateReward(int) override {}
    void ResetRV() override { ShowObject(); }

protected:
    // Shared with FreeAdMagnet, so the paid and the free way give the same boost.
    void GrantMagnet();
};

// The same magnet without a video. All free magnets share the id -1.
class FreeAdMagnet : public AdMagnet {
public:
    // Must differ from the ids given to paid stations, or accepting a free magnet would also start
    // a paid video.
    static constexpr int kFreeId = -1;
    static void Describe(engine::TypeBuilder<FreeAdMagnet>& t) { DescribeBase(t); }
    void ShowCanvas() override;
    void ShowAd(int rvId) override;
};

// Fertiliser for the forest before the current one, reached with the planter.
class AdMysteryFertilizer : public LoaderPowerUpBase, public IEditableWorldRV {
public:
    engine::Ref<WorldRVController> _RVController;
    int _rvId = 0;
    // Name label, hidden while the planter stands in the station and shown again when it leaves.
    engine::Ref<engine::GameObject> _nameText;

    static void Describe(engine::TypeBuilder<AdMysteryFertilizer>& t) {
        DescribeBase(t);
        t.Field("_nameText", &AdMysteryFertilizer::_nameText);
    }

    void Awake() override;
    void Start() override;
    void OnTrigger(bool isEnter, engine::Collider* other) override;
    void ShowCanvas() override;
    void ShowAd(int rvId) override;
    void TriggerEnter() override;
    void TriggerExit() override;
    // Subscribed separately in Awake and not an override of OnReward, so renaming it to match
    // would make it run twice per reward.
    void OnAdReward(AdType type, const Monetization::AdValues& values);
    void OnAdFailed(AdType type, const Monetization::AdValues& values);

    WorldRVController* GetWorldRVController() const override { return _RVController.Get(); }
    int RVId() const override { return _rvId; }
    void SetRVController(WorldRVController* RVController, int RVId) override;
    void UpdateReward(int) override {}
    // Does more than show the station: it also shrinks the button to nothing.
    void ResetRV() override;
};

// Kept for the owned extra capacity: hides itself and offers nothing.
class AdMaxCapacity : public LoaderPowerUpBase, public IEditableWorldRV {
public:
    engine::Ref<WorldRVController> _worldRVController;
    int _rvId = 0;
    // The value in use, copied from _duration in Awake and then changed by UpdateReward; _duration
    // keeps the scene's setting.
    float MaxCapacityDuration = 0;
    int _additionalCapacity = 0;
    float _duration = 0;
    engine::Ref<engine::GameObject> _nameText;

    static void Describe(engine::TypeBuilder<AdMaxCapacity>& t) {
        DescribeBase(t);
        t.Field("_additionalCapacity", &AdMaxCapacity::_additionalCapacity)
            .Field("_duration", &AdMaxCapacity::_duration)
            .Field("_nameText", &AdMaxCapacity::_nameText);
    }

    void Awake() override;
    // Hidden in Start, after the base's Awake has subscribed. The handlers stay connected but
    // reach the base's empty steps.
    void Start() override { HideObject(); }
    void TriggerEnter() override;
    void TriggerExit() override;

    WorldRVController* GetWorldRVController() const override { return _worldRVController.Get(); }
    int RVId() const override { return _rvId; }
    void SetRVController(WorldRVController* RVController, int RVId) override;
    void UpdateReward(int value) override { MaxCapacityDuration = static_cast<float>(value); }
    // Empty on purpose: showing the object here, as the magnet does, would bring back a station
    // that has nothing to offer.
    void ResetRV() override {}
};

// Kept for the owned speed boost: hides itself and offers nothing.
class AdRocket : public LoaderPowerUpBase, public IEditableWorldRV {
public:
    engine::Ref<WorldRVController> _worldRVController;
    int _rvId = 0;
    // Follows the same pattern as MaxCapacityDuration: set from _duration in Awake, then replaced
    // by UpdateReward.
    float RocketDuration = 0;
    float _duration = 0;

    static void Describe(engine::TypeBuilder<AdRocket>& t) {
        DescribeBase(t);
        t.Field("_duration", &AdRocket::_duration);
    }

    void Awake() override;
    void Start() override { HideObject(); }

    WorldRVController* GetWorldRVController() const override { return _worldRVController.Get(); }
    int RVId() const override { return _rvId; }
    void SetRVController(WorldRVController* RVController, int RVId) override;
    // Changes the stored duration only; the station stays hidden.
    void UpdateReward(int value) override { RocketDuration = static_cast<float>(value); }
    void ResetRV() override {}
};
