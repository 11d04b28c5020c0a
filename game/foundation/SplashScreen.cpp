/*
 * Leaves the splash scene when the logo's scale tween completes, or at once when no logo is set.
 */
#include "game/foundation/SplashScreen.h"

#include "engine/tween/Tween.h"

TY_REGISTER(SplashScreen);

void SplashScreen::Start() {
    if (!logo) {
        engine::Log::Error("SplashScreen: no logo set; going on to the loader");
        engine::Engine::Current().LoadScene(2);
        return;
    }
    engine::Tween::Scale(logo.Get(), engine::Vector3(1, 1, 1), 3.0f).OnComplete([] { engine::Engine::Current().LoadScene(2); });
}
