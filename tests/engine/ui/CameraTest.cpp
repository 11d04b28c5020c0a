/*
 * Checks how a camera maps points between world and screen, and how the brain drives that camera
 * from competing virtual cameras. The projection and lens tests query the camera directly. The
 * brain tests set priorities, blends or targets, call engine.Step, and then read the result from
 * the main camera's transform. Blend settings have to be in place before the step in which the
 * active camera changes.
 */
#include <gtest/gtest.h>

#include "engine/camera/CameraBrain.h"

using namespace engine;

namespace {
struct CameraTest : ::testing::Test {
    Engine engine;
    Camera* cam = nullptr;

    void SetUp() override {
        GameObject* go = GameObject::Create("Main Camera");
        // The tag is how Camera::main() finds this camera, and the brain tests rely on its being
        // the one that gets moved.
        go->SetTag("MainCamera");
        cam = go->AddComponent<Camera>();
    }
    // The order of calls matters: between equal priorities the camera enabled later wins. The
    // priority is set after the component is added, in time for the next Step.
    VirtualCamera* Vcam(const std::string& name, int priority, Vector3 at) {
        GameObject* go = GameObject::Create(name);
        go->transform()->SetPosition(at);
        auto* v = go->AddComponent<VirtualCamera>();
        v->priority = priority;
        return v;
    }
};
// The length of the cross product is the distance only while the ray's direction has length 1.
float DistanceToRay(const Ray& r, Vector3 p) { return glm::length(glm::cross(p - r.origin, r.direction)); }
}  // namespace

TEST_F(CameraTest, WorldPointsGoToTheScreenAndBack) {
    ASSERT_EQ(Camera::main(), cam);
    cam->transform()->SetPosition({0, 10, -10});
    cam->transform()->LookAt({0, 0, 0});
    Vector3 centre = cam->WorldToScreenPoint({0, 0, 0});
    // The middle of the 1080 by 1920 display the camera starts with.
    EXPECT_NEAR(centre.x, 540, 1e-2f);
    EXPECT_NEAR(centre.y, 960, 1e-2f);
    // Screen z is the depth in world units: from (0, 10, -10) to the origin that is the square
    // root of 200, about 14.14.
    EXPECT_NEAR(centre.z, std::sqrt(200.0f), 1e-3f);

    for (Vector3 p : {Vector3(3, 0, 2), Vector3(-4, 1, 5), Vector3(0, 5, 0), Vector3(7, -2, -3)}) {
        Vector3 s = cam->WorldToScreenPoint(p);
        // Passes z along with x and y. The depth picks one point on the pixel's ray, and without
        // it the way back would be ambiguous.
        Vector3 back = cam->ScreenToWorldPoint(s);
        EXPECT_LT(glm::length(back - p), 1e-3f) << p.x << "," << p.y << "," << p.z;
        // A ray needs only x and y, so it cannot return the point itself. The test asks that the
        // point lie on it and that it begin on the near plane.
        Ray ray = cam->ScreenPointToRay(Vector2(s));
        EXPECT_LT(DistanceToRay(ray, p), 1e-3f);
        EXPECT_NEAR(cam->WorldToScreenPoint(ray.origin).z, cam->nearClipPlane, 1e-4f);
        EXPECT_LT(glm::length(cam->NearPlanePoint(Vector2(s)) - ray.origin), 1e-5f);
    }

    // Right is right and up is up.
    cam->transform()->SetPositionAndRotation({0, 0, -10}, math::Identity());
    EXPECT_GT(cam->WorldToScreenPoint({1, 0, 0}).x, 540);
    EXPECT_GT(cam->WorldToScreenPoint({0, 1, 0}).y, 960);
    EXPECT_LT(cam->WorldToScreenPoint({0, 0, -20}).z, 0);  // behind

    // The edge of the view at the field of view, with the display's aspect.
    Cameras::Get().SetDisplaySize(1000, 500);
    // Half of a 60 degree vertical view at distance 10 is about 5.77, which lands on the top edge,
    // y = 500. The display is twice as wide as high, so twice that reaches the right edge, x =
    // 1000.
    float half = std::tan(30 * math::kDeg2Rad) * 10;
    EXPECT_NEAR(cam->WorldToScreenPoint({0, half, 0}).y, 500, 1e-2f);
    EXPECT_NEAR(cam->WorldToScreenPoint({2 * half, 0, 0}).x, 1000, 1e-2f);
}

TEST_F(CameraTest, FocalLengthAndFieldOfViewConvertThroughTheSensorHeight) {
    // Half the sensor height over the tangent of half the angle: 12 / tan 30° = 20.78. Backwards,
    // a length of 50 gives 2 * atan(12 / 50), about 26.99 degrees.
    EXPECT_NEAR(FocalLengthFromFieldOfView(60, 24), 20.78461f, 1e-4f);
    LensSettings lens;
    lens.SetFocalLength(50);
    EXPECT_NEAR(lens.fieldOfView, 26.99147f, 1e-4f);
    EXPECT_NEAR(lens.FocalLength(), 50, 1e-3f);
    cam->usePhysicalProperties = true;
    cam->SetFocalLength(0.85f);
    // Changed after the focal length on purpose: the angle is worked out from both current values,
    // here about 60.9 degrees.
    cam->sensorHeight = 1;
    EXPECT_NEAR(cam->VerticalFieldOfView(), 2 * std::atan(1 / 1.7f) * math::kRad2Deg, 1e-3f);
    LogCapture log;
    cam->SetFocalLength(0);
    // A refused value leaves the previous focal length in place.
    EXPECT_NEAR(cam->focalLength, 0.85f, 1e-6f);
    EXPECT_TRUE(log.Contains("focal length 0 refused", LogLevel::Error));
}

TEST_F(CameraTest, TheBrainShowsTheTopPriorityAndBlendsOverTheSetTime) {
    CameraBrain& brain = CameraBrain::Get();
    brain.defaultBlend = {CameraBlendStyle::Linear, 1.0f};
    // Applies to B towards A only. The way from A to B keeps the default of one second.
    brain.customBlends = {{"B", "A", {CameraBlendStyle::Linear, 0.5f}}};
    VirtualCamera* a = Vcam("A", 10, {0, 0, 0});
    VirtualCamera* b = Vcam("B", 5, {10, 0, 0});
    std::vector<std::string> activations;
    auto sub = brain.cameraActivated.Subscribe([&](VirtualCamera* in, VirtualCamera* out) {
        // The outgoing camera is null on the first activation, which is written as "-".
        activations.push_back(in->name() + "<" + (out ? out->name() : std::string("-")));
    });
    auto x = [&] { return cam->transform()->position().x; };

    engine.Step(0.25f);
    EXPECT_EQ(brain.ActiveCamera(), a);
    EXPECT_FALSE(brain.IsBlending());  // the first camera cuts in
    EXPECT_FLOAT_EQ(x(), 0);

    b->priority = 20;
    // The frame that notices the new priority still shows the old camera at weight 0. Four more
    // steps of 0.25 s finish the one second blend, so the fifth frame stands at 10 and no longer
    // blends.
    const float there[] = {0, 2.5f, 5, 7.5f, 10};
    for (int i = 0; i < 5; ++i) {
        engine.Step(0.25f);
        EXPECT_NEAR(x(), there[i], 1e-4f) << "frame " << i;
        EXPECT_EQ(brain.IsBlending(), i < 4) << "frame " << i;
    }
    EXPECT_EQ(brain.ActiveCamera(), b);

    // Dropping B returns to A, over the pair's own half second.
    b->priority = 1;
    // With half a second in all, one 0.25 s step is already half the way: 10, 5, 0.
    const float back[] = {10, 5, 0};
    for (int i = 0; i < 3; ++i) {
        engine.Step(0.25f);
        EXPECT_NEAR(x(), back[i], 1e-4f) << "back, frame " << i;
    }
    EXPECT_FALSE(brain.IsBlending());
    EXPECT_EQ(brain.ActiveCamera(), a);

    // Equal priorities: the one enabled last wins; a disabled camera never shows.
    VirtualCamera* c = Vcam("C", 10, {0, 0, 5});
    engine.Step(0.25f);
    EXPECT_EQ(brain.ActiveCamera(), c);
    c->SetEnabled(false);
    engine.Step(0.25f);
    EXPECT_EQ(brain.ActiveCamera(), a);
    // Each change is reported once, when the blend or cut begins, including the return to A after
    // C is disabled.
    EXPECT_EQ(activations, (std::vector<std::string>{"A<-", "B<A", "A<B", "C<A", "A<C"}));
}

TEST_F(CameraTest, ASwitchedOffBrainLeavesTheCameraAloneAndCutsBackWhenOn) {
    CameraBrain& brain = CameraBrain::Get();
    brain.defaultBlend = {CameraBlendStyle::EaseInOut, 1.0f};
    Vcam("Follow", 10, {0, 0, 0});
    VirtualCamera* village = Vcam("Village", 5, {0, 30, 0});
    engine.Step(0.1f);

    GameObject* settings = GameObject::Create("Brain");
    auto* s = settings->AddComponent<CameraBrainSettings>();
    s->SetEnabled(false);  // as a touch camera takes over
    EXPECT_FALSE(brain.enabled());
    cam->transform()->SetPosition({3, 3, 3});
    // Raised while the brain is off: the camera must stay at (3, 3, 3), and the change takes
    // effect only once the brain is on again.
    village->priority = 11;
    engine.Step(0.1f);
    EXPECT_EQ(cam->transform()->position(), Vector3(3, 3, 3));

    s->SetEnabled(true);
    engine.Step(0.1f);
    // One 0.1 s step puts the camera fully at the village although the default blend lasts a
    // second, so switching on cuts and does not blend.
    EXPECT_EQ(brain.ActiveCamera(), village);
    EXPECT_FALSE(brain.IsBlending());
    EXPECT_EQ(cam->transform()->position(), Vector3(0, 30, 0));
}

TEST_F(CameraTest, AVirtualCameraFollowsItsTargetWithDamping) {
    GameObject* target = GameObject::Create("Loader");
    VirtualCamera* v = Vcam("Follow", 10, {0, 0, 0});
    v->follow = target->transform();
    v->lookAt = target->transform();
    v->followOffset = {0, 5, -10};
    v->damping = {1, 1, 1};
    engine.Step(0.1f);
    EXPECT_LT(glm::length(cam->transform()->position() - Vector3(0, 5, -10)), 1e-4f);  // first placement snaps
    EXPECT_LT(glm::length(cam->transform()->forward() - glm::normalize(Vector3(0, -5, 10))), 1e-4f);

    target->transform()->SetPosition({10, 0, 0});
    engine.Step(0.1f);
    float x1 = cam->transform()->position().x;
    // Loose bounds on both sides: after one tenth of the damping time the camera has set off but
    // has not snapped to the target.
    EXPECT_GT(x1, 0.5f);
    EXPECT_LT(x1, 9.0f);
    // Ten steps of 0.1 s in all make up the damping time of 1. One percent of the 10 units is 0.1,
    // just inside the tolerance.
    for (int i = 0; i < 9; ++i) engine.Step(0.1f);
    EXPECT_NEAR(cam->transform()->position().x, 10, 0.11f);  // 99% closed after the damping time
    // Still looking at the target while it trails.
    Vector3 to = glm::normalize(target->transform()->position() - cam->transform()->position());
    EXPECT_LT(glm::length(cam->transform()->forward() - to), 1e-3f);
}
