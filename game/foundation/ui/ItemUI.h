#pragma once
// Flying icons: a coin, gear or experience star (or an order icon, or the house card) that
// flies to its counter and credits its amount when it lands. Pooled.
#include <functional>
#include <memory>

#include "engine/render/ParticleSystem.h"
#include "engine/ui/Graphic.h"
#include "game/foundation/ui/FlyInLedger.h"
#include "game/progression/village/BuildingStats.h"

// The resource-flow reason of the publisher's analytics; the payouts accept it and don't pass it on.
enum class ResourceFlowReason { progression, reward, rent, purchase, other };

class ItemUI : public engine::Component {
public:
    using Action = std::function<void()>;

    ItemUIType type = ItemUIType::MONEY;

    // "itemType" in content: "type" names the component there.
    static void Describe(engine::TypeBuilder<ItemUI>& t) { t.Field("itemType", &ItemUI::type); }

    // Scales to `scale` and flies onto `target` in `duration`, then lands.
    void GoToTarget(int amount, engine::Transform* target, float scale, float duration, Action callback);
    // The orders screen's flight (fixed timing); `lastCallback` follows the landing of the icon
    // flagged last.
    void GoToTarget(int amount, engine::Transform* target, float scale, bool isLast, Action callback,
                    Action lastCallback);
    // Landing: credits by kind, calls back, taps a haptic and goes back to the pool.
    void Arrived(int amount, Action callback);

    // The payout whose share this icon carries (set before it flies).
    void SetPayout(int payout) { payout_ = payout; }
    int Payout() const { return payout_; }
    bool IsLast() const { return _isLast; }

    void OnDestroy() override;

protected:
    bool _isLast = false;

private:
    void Fly(int amount, engine::Transform* target, float scale, float scaleTime, float turnTime,
             float moveTime, std::function<void()> landed);
    // Tracks a crediting flight that no payout announced.
    void Track(int amount);

    int payout_ = 0;
};

// The card that announces a finished building and flies to the village button.
class BuildingCard : public ItemUI {
public:
    engine::Ref<engine::Image> imageRender;
    engine::Ref<engine::Transform> panel;
    engine::Ref<engine::Text> nameText;
    engine::Ref<engine::ParticleSystem> fx;

    static void Describe(engine::TypeBuilder<BuildingCard>& t) {
        t.Field("itemType", &ItemUI::type);
        t.Field("imageRender", &BuildingCard::imageRender);
        t.Field("panel", &BuildingCard::panel);
        t.Field("nameText", &BuildingCard::nameText);
        t.Field("fx", &BuildingCard::fx);
    }

    void SetContent(const BuildingStats& stats);
    void Show(Action callback);

    void OnEnable() override;
};

namespace flyin {

// Where a transform sits on screen now (UI rects are laid out first).
engine::Vector3 PositionOf(engine::Transform* t);

// Takes one icon from the pool at a position.
using SpawnIcon = std::function<engine::GameObject*(const engine::Vector3& position)>;

// Pays `amount` as up to ten icons (the last one carries the remainder), spawned 0.05 s apart
// at `spawn`, scattered around `scatter` and flown to `counter`; each credits its share times
// `bonus` on landing. `host` owns the staggering.
void Burst(engine::Component* host, ItemUIType type, int amount, int bonus, const engine::Vector3& spawn,
           const engine::Vector3& scatter, engine::Transform* counter, SpawnIcon spawnIcon);

// The counters' pulse when the balance changes.
void Pulse(engine::Transform* target);

}  // namespace flyin
