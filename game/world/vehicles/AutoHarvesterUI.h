#pragma once
// The auto harvester's screens and helpers: the rental screen (pay or watch a video), the HUD
// button that looks at it, its follow camera, and the creator that places the form the remote
// switch picks when a map loads.
#include <string>

#include "engine/camera/VirtualCamera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "game/ads/AdManager.h"
#include "game/foundation/Singleton.h"
#include "game/foundation/ui/UIViewer.h"

class AutoHarvesterUI : public Singleton<AutoHarvesterUI> {
public:
    engine::Event<bool> OnTaked;  // isRewarded

    engine::Ref<UIViewer> viewer;
    engine::Ref<engine::Text> priceText;  // the money button's label

    static void Describe(engine::TypeBuilder<AutoHarvesterUI>& t) {
        t.Field("priceText", &AutoHarvesterUI::priceText);
        t.Method("Show", &AutoHarvesterUI::Show);
        t.Method("Hide", &AutoHarvesterUI::Hide);
        t.Method("TakeIt", &AutoHarvesterUI::TakeIt);
        t.Method("OnAdButtonClick", &AutoHarvesterUI::OnAdButtonClick);
    }

    void Show();
    void Hide();
    void TakeIt();
    void OnAdButtonClick();
    void OnRewarded(AdType type, const Monetization::AdValues& values);

    void Awake() override;
    void Start() override;
    void OnDestroy() override;
};

class AutoHarvesterButton : public Singleton<AutoHarvesterButton> {
public:
    static constexpr float kLookSeconds = 3;

    engine::Ref<engine::CanvasGroup> _canvasGroup;

    static void Describe(engine::TypeBuilder<AutoHarvesterButton>& t) {
        t.Method("LookAtAutoHarvester", &AutoHarvesterButton::LookAtAutoHarvester);
    }

    void ToggleButtonVisibility(bool value);
    // The button's tap: the follow camera shows the auto harvester for a moment.
    void LookAtAutoHarvester();

    void Awake() override;
};

class AutoHarvesterCameraController : public Singleton<AutoHarvesterCameraController> {
public:
    engine::Ref<engine::VirtualCamera> _vCam;

    static void Describe(engine::TypeBuilder<AutoHarvesterCameraController>& t) {
        t.Method("Release", &AutoHarvesterCameraController::Release);
    }

    void SetFollowTarget(engine::Transform* target);
    // Takes the view for `seconds`, then gives it back.
    void Show(float seconds);
    void Release();

    void Awake() override;
};

class AutoHarvesterCreator : public Singleton<AutoHarvesterCreator> {
public:
    static constexpr const char* kPermanentPath = "Prefabs/AutoHarvesterVersions/AutoHarvesterP(Unlock)";
    static constexpr const char* kRentedPath = "Prefabs/AutoHarvesterVersions/AutoHarvesterR(Unlock)";

    static void Describe(engine::TypeBuilder<AutoHarvesterCreator>&) {}

    // The template of the form PERMANENT_AUTO_HARVESTER_ON picks.
    static const char* TemplatePath();
    // Places that form's unlock spot at the creator; once per scene.
    void Init();

private:
    bool placed_ = false;
};
