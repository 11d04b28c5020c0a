#pragma once
// Splash scene: the logo grows to full size over 3 s, then the loader scene (build index 2).
#include "engine/core/Engine.h"

class SplashScreen : public engine::Component {
public:
    engine::Ref<engine::Transform> logo;
    static void Describe(engine::TypeBuilder<SplashScreen>& t) { t.Field("logo", &SplashScreen::logo); }
    void Start() override;
};
