// Taps on world objects: a tap that ends over a world button fires it, unless the UI covers
// that point, the button is switched off, or something else is hit first.
#include "AddressableFixture.h"
#include "engine/physics/Collider.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectLayout.h"
#include "game/foundation/WorldTaps.h"

using namespace engine;

namespace {

enum class Setup { Plain, UiOver, TargetOff, ButtonOff, Blocked, TooFar };

// One row of the table: drag starts the touch away from the button and slides onto it, lift ends
// the touch, and fires means exactly one hit and one click are expected.
struct TapCase {
    const char* name;
    Setup setup;
    bool drag;
    bool lift;
    bool fires;
};
std::ostream& operator<<(std::ostream& o, const TapCase& c) { return o << c.name; }

struct CameraTapFixture : AddressableFixture {
    Camera* cam = nullptr;
    GameObject* worldButton = nullptr;
    WorldSpaceRaycastTarget* target = nullptr;
    Button* button = nullptr;
    GameObject* overlay = nullptr;
    CameraRaycaster* raycaster = nullptr;
    // The target's OnHit and the button's onClick are counted apart, so a tap that reaches one but
    // not the other shows up.
    int hits = 0, clicks = 0;
    std::vector<Subscription> subs;

    void SetUp() override {
        AddressableFixture::SetUp();
        auto* main = GameObject::Create("MainCamera");
        main->SetTag("MainCamera");
        // Pitched 45 degrees down from (0, 10, -10), the view's centre line runs through the
        // origin, where the button is left, about 14.1 units away. The Blocked and TooFar setups
        // place their objects on this same line.
        main->transform()->SetPosition({0, 10, -10});
        main->transform()->SetEulerAngles({45, 0, 0});
        cam = main->AddComponent<Camera>();

        worldButton = GameObject::Create("Workbench");
        worldButton->AddComponent<BoxCollider>()->size = {2, 2, 2};
        button = worldButton->AddComponent<Button>();
        target = worldButton->AddComponent<WorldSpaceRaycastTarget>();
        target->button = button;
        subs.push_back(target->OnHit.Subscribe([this] { ++hits; }));
        subs.push_back(button->onClick.Subscribe([this] { ++clicks; }));

        auto* canvas = GameObject::Create("Overlay");
        canvas->AddComponent<Canvas>();
        overlay = ui::CreateRect("Panel", canvas->transform());
        ui::Stretch(overlay->transform());
        overlay->AddComponent<Image>();
        // The panel starts inactive so that it covers nothing until a test switches it on; its
        // canvas stays active throughout.
        overlay->SetActive(false);

        raycaster = GameObject::Create("Cameras")->AddComponent<CameraRaycaster>();
        Frames(2);
    }
    Vector2 OnScreen(const Vector3& world) const {
        Vector3 s = cam->WorldToScreenPoint(world);
        return {s.x, s.y};
    }
    // Each stage of the touch gets a frame of its own, so press, move and release are seen one
    // after another. With lift false the finger stays down when this returns.
    void Touch(Vector2 from, Vector2 to, bool lift) {
        auto& in = Input::State();
        in.BeginTouch(0, from);
        Frames(1);
        if (from != to) {
            in.MoveTouch(0, to);
            Frames(1);
        }
        if (lift) {
            in.EndTouch(0);
            Frames(1);
        }
        Frames(1);
    }
};

struct CameraTapTest : CameraTapFixture, ::testing::WithParamInterface<TapCase> {};

}  // namespace

TEST_P(CameraTapTest, ATouchEndingOverAWorldButtonFiresItOnce) {
    const TapCase& c = GetParam();
    switch (c.setup) {
        case Setup::Plain:
            break;
        case Setup::UiOver:
            overlay->SetActive(true);
            break;
        case Setup::TargetOff:
            target->SetEnabled(false);
            break;
        case Setup::ButtonOff:
            button->interactable = false;
            break;
        case Setup::Blocked: {
            auto* wall = GameObject::Create("Crate");
            // (0, 5, -5) is halfway between the camera and the origin, so the crate is about 7.1
            // units away and is met before the button.
            wall->transform()->SetPosition({0, 5, -5});
            wall->AddComponent<BoxCollider>()->size = {3, 3, 0.5f};
            break;
        }
        case Setup::TooFar: {
            // Moves the button along the camera's own line of sight, to 120 units out. It still
            // projects to the same screen point, so distance alone decides this case.
            const Vector3 dir = glm::normalize(Vector3(0, -10, 10));
            worldButton->transform()->SetPosition(Vector3(0, 10, -10) + dir * 120.0f);
            break;
        }
    }
    Frames(1);
    // Projected only after the setup has run, because TooFar moves the button.
    const Vector2 on = OnScreen(worldButton->transform()->position());
    // A drag begins at (100, 300) and ends on the button; the other cases press and release at the
    // same point, which makes Touch skip its move stage.
    Touch(c.drag ? Vector2(100, 300) : on, on, c.lift);
    EXPECT_EQ(hits, c.fires ? 1 : 0);
    EXPECT_EQ(clicks, c.fires ? 1 : 0);
    if (c.fires) {
        EXPECT_GT(raycaster->LastHit().distance, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Taps, CameraTapTest,
                         ::testing::Values(TapCase{"Tap", Setup::Plain, false, true, true},
                                           TapCase{"DragOnto", Setup::Plain, true, true, true},
                                           TapCase{"StillHeld", Setup::Plain, false, false, false},
                                           TapCase{"UnderTheUI", Setup::UiOver, false, true, false},
                                           TapCase{"TargetSwitchedOff", Setup::TargetOff, false, true, false},
                                           TapCase{"ButtonNotInteractable", Setup::ButtonOff, false, true,
                                                   false},
                                           TapCase{"SomethingInFront", Setup::Blocked, false, true, false},
                                           TapCase{"BeyondReach", Setup::TooFar, false, true, false}),
                         [](const auto& info) { return std::string(info.param.name); });

using CameraScriptTapTest = CameraTapFixture;

TEST_F(CameraScriptTapTest, ScriptedTapsActLikeAPlayersTap) {
    auto& in = Input::State();
    // A scripted tap names an object instead of a screen point, and a single frame is enough to
    // carry it out.
    in.QueueTap(worldButton);
    Frames(1);
    EXPECT_EQ(hits, 1);

    overlay->SetActive(true);  // the UI covers it now
    Frames(1);
    in.QueueTap(worldButton);
    Frames(1);
    EXPECT_EQ(hits, 1);
    overlay->SetActive(false);

    // Clears bit 8 and leaves the other layers in the mask, so moving the button to layer 8 hides
    // it from the raycaster while its components stay enabled.
    raycaster->layerMask = ~(1 << 8);
    worldButton->SetLayer(8);
    in.QueueTap(worldButton);
    Frames(1);
    EXPECT_EQ(hits, 1);

    // The button is still on layer 8; restoring the full mask is what makes it reachable again.
    raycaster->layerMask = kAllLayers;
    // Both taps are queued before the same frame. The first finds nothing to fire and must not use
    // up or block the second, so hits goes from 1 to 2.
    in.QueueTap(GameObject::Create("Ground"));  // nothing to fire
    in.QueueTap(worldButton);
    Frames(1);
    EXPECT_EQ(hits, 2);
    EXPECT_EQ(clicks, 2);
}
