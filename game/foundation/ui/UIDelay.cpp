/*
 * Hands the delayed call to the shared Timer when there is one, otherwise to the owner under a
 * fresh name.
 */
#include "game/foundation/ui/UIDelay.h"

#include <string>

#include "game/foundation/GameManager.h"

namespace ui_delay {

void After(engine::Component* owner, float seconds, std::function<void()> fn, bool unscaled) {
    if (!owner || !fn) return;
    GameManager* gm = GameManager::Instance();
    if (::Timer* timer = gm ? gm->Timer() : nullptr) {
        timer->Add(owner, std::move(fn), seconds, unscaled);
        return;
    }
    // Numbers the fallback calls, so pending ones keep distinct names.
    static unsigned long long next = 0;
    owner->Invoke("ui_delay_" + std::to_string(++next), std::move(fn), seconds);
}

}  // namespace ui_delay
