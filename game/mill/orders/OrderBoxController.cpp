/*
 * Switches the two views to match the state and plays the confetti each time Complete is set while
 * the object is active, even if it was complete already.
 */
#include "game/mill/orders/OrderBoxController.h"

TY_REGISTER(OrderBoxController);

void OrderBoxController::SetOrderBoxState(OrderBoxState state) {
    _state = state;
    const bool complete = state == OrderBoxState::Complete;
    if (engine::GameObject* v = _inProgressView.Get()) v->SetActive(!complete);
    if (engine::GameObject* v = _completeView.Get()) v->SetActive(complete);
    if (complete && gameObject()->activeInHierarchy())
        if (engine::ParticleSystem* p = _confetti.Get()) p->Play();
}
