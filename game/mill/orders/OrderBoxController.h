/*
 * Keeps the state and its views together by sending each change through SetOrderBoxState.
 * References that are unset are skipped there.
 */
#pragma once
// The box beside an order panel on the screen's box row: in progress, or complete with a burst.
#include "engine/core/Engine.h"
#include "engine/render/ParticleSystem.h"

enum class OrderBoxState { InProgress = 0, Complete = 1 };

// Gives each value its text name; a value added to the enum needs an entry here too.
TY_ENUM(OrderBoxState, {OrderBoxState::InProgress, "InProgress"}, {OrderBoxState::Complete, "Complete"});

class OrderBoxController : public engine::Component {
public:
    static constexpr const char* kTemplate = "Prefabs/UI/NewOrderSystem/OrderBoxController";

    engine::Ref<engine::GameObject> _inProgressView;
    engine::Ref<engine::GameObject> _completeView;
    engine::Ref<engine::ParticleSystem> _confetti;

    static void Describe(engine::TypeBuilder<OrderBoxController>& t) {
        t.Field("_inProgressView", &OrderBoxController::_inProgressView)
            .Field("_completeView", &OrderBoxController::_completeView)
            .Field("_confetti", &OrderBoxController::_confetti);
    }

    OrderBoxState State() const { return _state; }
    void SetState(OrderBoxState state) { SetOrderBoxState(state); }
    void SetOrderBoxState(OrderBoxState state);

private:
    // The default touches no view: until the first SetOrderBoxState the views stay as the prefab
    // has them.
    OrderBoxState _state = OrderBoxState::InProgress;
};
