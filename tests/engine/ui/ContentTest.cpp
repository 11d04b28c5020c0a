/*
 * Loads one prefab of UI and camera objects from JSON and checks that its values and references
 * arrive in the live components. The test registers its own component type so that content can
 * name it, adds the prefab under a path, instantiates that path and looks the objects up by name.
 * A click then follows the loaded button action through to the C++ method.
 */
#include <gtest/gtest.h>

#include "UiTestKit.h"
#include "engine/camera/CameraBrain.h"
#include "engine/core/Serialization.h"
#include "engine/ui/Joystick.h"
#include "engine/ui/ScrollSnap.h"

using namespace engine;

namespace {
class ClickCounter : public Component {
public:
    // The same string as the "type" entry in the prefab, which is how the loader gets from JSON to
    // this class.
    static constexpr const char* kTypeName = "ClickCounter";
    int count = 0;
    void Count() { ++count; }
    // Exposes Count by name, so that a button's onClick entry can call it. A method not described
    // here cannot be found from content.
    static void Describe(TypeBuilder<ClickCounter>& t) { t.Method("Count", &ClickCounter::Count); }
};
}  // namespace
// Has to be registered for the prefab's Counter object to receive its component.
TY_REGISTER(ClickCounter);

TEST(UiContentTest, ScreensAndCamerasLoadFromContentFiles) {
    Engine engine;
    // References inside the prefab, such as "Counter" and "Panel/Tabs", are paths from its root,
    // whereas the lookups further down start with "Screen". Counter and Tabs are named by other
    // objects, so renaming either one means changing those entries as well.
    Resources::AddPrefab("Prefabs/UI/TestScreen", Json::parse(R"({
      "name": "Screen",
      "components": [{"type": "Canvas", "sortingOrder": 3, "matchWidthOrHeight": 1}],
      "children": [
        {"name": "Counter", "components": [{"type": "ClickCounter"}]},
        {"name": "Panel", "rect": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
         "components": [{"type": "CanvasGroup", "alpha": 0.5, "interactable": true}],
         "children": [
           {"name": "Play", "rect": {"anchor": [0.5, 0.5], "sizeDelta": [200, 80]},
            "components": [{"type": "Image", "color": "#FF000080"},
                           {"type": "Button", "onClick": [{"target": "Counter", "component": "ClickCounter", "method": "Count"},
                                                          {"target": "Counter", "method": "Missing"}]}]},
           {"name": "Ring", "rect": {"sizeDelta": [100, 100]},
            "components": [{"type": "Image", "imageType": "Filled", "fillMethod": "Radial360", "fillOrigin": "Top", "fillAmount": 0.25}]},
           {"name": "Volume", "components": [{"type": "Slider", "minValue": 0, "maxValue": 5, "wholeNumbers": true, "value": 3.4}]},
           {"name": "Tabs", "components": [{"type": "ToggleGroup", "allowSwitchOff": true}],
            "children": [{"name": "A", "components": [{"type": "Toggle", "group": "Panel/Tabs", "isOn": true}]}]},
           {"name": "Stick", "components": [{"type": "FloatingJoystick", "deadZone": 0.1, "axes": "Horizontal"}]},
           {"name": "Label", "components": [{"type": "Text", "text": "Hello", "alignment": "UpperLeft", "fontSize": 48}]}
         ]},
        {"name": "VillageCamera", "components": [
          {"type": "VirtualCamera", "priority": 11, "followOffset": [0, 30, -5], "lens": {"fieldOfView": 40}},
          {"type": "CameraBrainSettings", "defaultBlend": {"style": "EaseInOut", "time": 1.1},
           "customBlends": [{"from": "*", "to": "VillageCamera", "blend": {"style": "Cut", "time": 0}}]}]}
      ]})"));
    GameObject* screen = Instantiate(std::string_view("Prefabs/UI/TestScreen"));
    ASSERT_TRUE(screen);
    auto* canvas = screen->GetComponent<Canvas>();
    EXPECT_EQ(canvas->sortingOrder, 3);
    EXPECT_FLOAT_EQ(canvas->matchWidthOrHeight, 1);
    // Play has no group of its own: the 0.5 comes from Panel above it. The alpha in the image's
    // colour is not part of this value.
    EXPECT_FLOAT_EQ(ui::GroupAlpha(GameObject::Find("Screen/Panel/Play")), 0.5f);

    auto* button = GameObject::Find("Screen/Panel/Play")->GetComponent<Button>();
    auto* counter = GameObject::Find("Screen/Counter")->GetComponent<ClickCounter>();
    LogCapture log;
    // The button has two actions, and the second names a method that does not exist. The click
    // still counts as accepted, the first action runs, and the bad one is only logged.
    EXPECT_TRUE(EventSystem::Get().Click(button->gameObject()));
    EXPECT_EQ(counter->count, 1);
    EXPECT_TRUE(log.Contains("'Counter' has no method 'Missing'", LogLevel::Error));

    auto* ring = GameObject::Find("Screen/Panel/Ring")->GetComponent<Image>();
    EXPECT_EQ(ring->fillMethod, FillMethod::Radial360);
    // A quarter fill from the top covers the upper right quadrant, with y pointing up. (0.75,
    // 0.75) lies in it and (0.25, 0.75), the upper left, does not.
    EXPECT_TRUE(ring->IsFilledAt({0.75f, 0.75f}));
    EXPECT_FALSE(ring->IsFilledAt({0.25f, 0.75f}));
    // The file asks for 3.4, but wholeNumbers rounds it to 3.
    EXPECT_EQ(GameObject::Find("Screen/Panel/Volume")->GetComponent<Slider>()->value(), 3);
    auto* tabs = GameObject::Find("Screen/Panel/Tabs")->GetComponent<ToggleGroup>();
    // The toggle names its group by path, and being on when loaded it must already be the group's
    // active one.
    EXPECT_EQ(tabs->ActiveToggle(), GameObject::Find("Screen/Panel/Tabs/A")->GetComponent<Toggle>());
    auto* stick = GameObject::Find("Screen/Panel/Stick")->GetComponent<FloatingJoystick>();
    EXPECT_EQ(stick->axes, JoystickAxes::Horizontal);
    EXPECT_EQ(GameObject::Find("Screen/Panel/Label")->GetComponent<Text>()->alignment, TextAlignment::UpperLeft);

    auto* vcam = GameObject::Find("Screen/VillageCamera")->GetComponent<VirtualCamera>();
    EXPECT_FLOAT_EQ(vcam->lens.fieldOfView, 40);
    CameraBrain& brain = CameraBrain::Get();
    EXPECT_FLOAT_EQ(brain.defaultBlend.time, 1.1f);
    // "*" matches a camera name that appears nowhere in the prefab. The rule has a direction, so
    // leaving VillageCamera falls back to the default blend.
    EXPECT_EQ(brain.BlendBetween("FollowCamera", "VillageCamera").style, CameraBlendStyle::Cut);
    EXPECT_EQ(brain.BlendBetween("VillageCamera", "FollowCamera").style, CameraBlendStyle::EaseInOut);
    EXPECT_EQ(brain.Find("VillageCamera"), vcam);
}
