#pragma once
// The harvester's cockpit in front of the first-person camera: shown while the harvester is
// driven, its dynamic joystick steers the saw, its lever tilts with the joystick, its dashboard
// shows the saw in use and its repair screen the blade's state; the panel shows the cut progress.
#include <functional>
#include <vector>

#include "engine/anim/Animation.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Joystick.h"
#include "game/foundation/Singleton.h"
#include "game/world/vehicles/PowerEvent.h"
#include "game/world/vehicles/VehiclePawn.h"

namespace CockpitSystem {

namespace UI {
class CockpitUI : public engine::Component {
public:
    engine::Ref<engine::Image> processBar;
    engine::Ref<engine::Text> amountText;
    engine::Ref<engine::Transform> panel;
    engine::Ref<engine::Canvas> canvas;

    static void Describe(engine::TypeBuilder<CockpitUI>& t) {
        t.Field("processBar", &CockpitUI::processBar)
            .Field("amountText", &CockpitUI::amountText)
            .Field("panel", &CockpitUI::panel);
    }

    void SetContent(float value, float maxValue);
    void Show();
    void Hide();
    void Awake() override;
};
}  // namespace UI

// The lever models, tilted with the cockpit joystick while a finger is down.
class Joystick : public engine::Component {
public:
    float axisMultiplier = 20;
    std::vector<engine::Ref<engine::Transform>> meshes;
    bool selected = false;

    static void Describe(engine::TypeBuilder<Joystick>& t) {
        t.Field("axisMultiplier", &Joystick::axisMultiplier).Field("meshes", &Joystick::meshes);
    }

    void Release();
    void Update() override;
};

class CockpitController : public engine::Component {
public:
    engine::Ref<engine::DynamicJoystick> joystickInput;  // `Joystick` in the design
    engine::Ref<UI::CockpitUI> ui;
    engine::Ref<CockpitSystem::Joystick> joystick;
    engine::Ref<engine::Transform> mesh;
    engine::Ref<engine::GameObject> normal, megaBlade, noCooldown, boomerang;
    engine::Ref<engine::GameObject> normalJoystick, boomerangJoystick;
    engine::Ref<engine::GameObject> repairVisual, goodVisual;
    engine::Ref<engine::Renderer> repairScreen;
    engine::Ref<engine::Animation> anim;

    static void Describe(engine::TypeBuilder<CockpitController>& t) {
        t.Field("mesh", &CockpitController::mesh)
            .Field("normal", &CockpitController::normal)
            .Field("megaBlade", &CockpitController::megaBlade)
            .Field("noCooldown", &CockpitController::noCooldown)
            .Field("boomerang", &CockpitController::boomerang)
            .Field("normalJoystick", &CockpitController::normalJoystick)
            .Field("boomerangJoystick", &CockpitController::boomerangJoystick)
            .Field("repairVisual", &CockpitController::repairVisual)
            .Field("goodVisual", &CockpitController::goodVisual)
            .Field("repairScreen", &CockpitController::repairScreen)
            .Field("anim", &CockpitController::anim);
    }

    // Found among the cockpit's children (also before the cockpit was first shown).
    engine::DynamicJoystick* Joystick();
    void SetJoystick(engine::DynamicJoystick* j) { joystickInput = j; }

    void ShowUI();
    void HideUI();
    void SetProcessContent(float value, float maxValue);
    void SetVisual(PowerType type, bool isActive);
    void Show(std::function<void()> callback);
    void Hide();
    void HideRepairPanel();
    void Release();
    void CheckRepairPanel(bool broken);

    void Awake() override;

private:
    void FindParts();
    bool found_ = false;
    bool repairBound_ = false;
};

class CockpitManager : public Singleton<CockpitManager> {
public:
    engine::Ref<CockpitController> harvesterCockpit;
    engine::Ref<CockpitController> currentCockpit;

    static void Describe(engine::TypeBuilder<CockpitManager>& t) {
        t.Field("harvesterCockpit", &CockpitManager::harvesterCockpit);
    }

    CockpitController* CurrentCockpit() const { return currentCockpit.Get(); }
    void SetCurrentCockpit(CockpitController* c) { currentCockpit = c; }
    // The steering of the harvester: the current cockpit's joystick, zero without a cockpit.
    engine::Vector2 Direction();
    void VehicleChanged(VehiclePawn* pawn, float delay);

    void Awake() override;
};

}  // namespace CockpitSystem
