// Named virtual cameras: priorities, the remembered and task cameras, cameras owned by other
// components, blends, the follow camera's zoom and camera zones.
#include "AddressableFixture.h"
#include "engine/camera/CameraBrain.h"
#include "engine/physics/Collider.h"
#include "engine/tween/Tween.h"
#include "game/foundation/CameraController.h"
#include "game/foundation/CameraTrigger.h"
#include "game/foundation/PlayerStats_Data.h"

using namespace engine;

namespace {

// Builds a small camera rig in place of a scene: a main camera, six named virtual cameras and an
// inactive one under a common root, with the controller on that root.
struct CameraControllerTest : AddressableFixture {
    CameraController* cams = nullptr;
    // Ordered by name, which also fixes the order in which Shown lists several cameras.
    std::map<std::string, VirtualCamera*> v;
    Transform* garage = nullptr;
    VirtualCamera* hidden = nullptr;

    void SetUp() override {
        AddressableFixture::SetUp();
        auto* main = GameObject::Create("MainCamera");
        main->SetTag("MainCamera");
        main->AddComponent<Camera>();
        auto* root = GameObject::Create("Cameras");
        const std::pair<const char*, Vector3> names[] = {
            {"FollowCamera", {0, 16, -12}}, {"FPVCamera", {0, 3, 0}},       {"GarageCamera", {8, 5, -8}},
            {"MagnetCamera", {0, 12, -9}},  {"TutorialCamera", {0, 30, 0}}, {"VillageCamera", {40, 40, 0}}};
        for (auto& [name, pos] : names) {
            auto* go = GameObject::Create(name, root->transform());
            go->transform()->SetPosition(pos);
            auto* cam = go->AddComponent<VirtualCamera>();
            // The follow camera starts at 11, so it has the view before any test shows a camera.
            // The name is turned into a string because comparing the bare pointers would not
            // compare the text.
            cam->priority = std::string(name) == "FollowCamera" ? 11 : 10;
            cam->lens.sensorHeight = 0.8f;
            v[name] = cam;
        }
        auto* off = GameObject::Create("Hidden", root->transform());
        hidden = off->AddComponent<VirtualCamera>();
        // Neither 10 nor 11, so any change the controller made to this camera would be noticed.
        hidden->priority = 5;
        off->SetActive(false);
        // Runs after the sensor height is set, because the field of view is worked out from both.
        VcamExtensions::SetFocalLength(v["FollowCamera"], 1.0f);
        // Added only once the children exist and the hidden one is inactive, since the controller
        // collects its cameras from them.
        cams = root->AddComponent<CameraController>();
        garage = GameObject::Create("Garage")->transform();
    }
    int P(const std::string& name) { return v.at(name)->priority; }
    // Joins the names of all cameras at 11. Two raised at once give a text such as
    // "FPVCamera,GarageCamera", and none gives an empty one, so comparing with a single name also
    // proves that no other camera is up.
    std::string Shown() {
        std::string out;
        for (auto& [name, cam] : v)
            if (cam->priority == 11) out += (out.empty() ? "" : ",") + name;
        return out;
    }
    size_t TimerEvents() { return GameManager::Instance()->Timer()->events().size(); }
};

}  // namespace

TEST_F(CameraControllerTest, TheNamedCameraGetsElevenAndEveryOtherTen) {
    EXPECT_EQ(cams->Cameras().size(), 6u);  // the inactive child is not collected
    EXPECT_EQ(cams->MainCamera(), Camera::main());
    ASSERT_EQ(cams->FollowCamera(), v["FollowCamera"]);

    struct Case {
        const char* name;
        bool withTarget;
        const char* shown;
    };
    // The cases run one after another on the same rig, so their order matters. The unknown name
    // follows FPVCamera: it lowers every camera to 10, yet the current camera remains FPVCamera.
    const Case cases[] = {{"GarageCamera", true, "GarageCamera"},
                          {"FPVCamera", false, "FPVCamera"},
                          {"NoSuchCamera", false, ""},
                          {"VillageCamera", false, "VillageCamera"}};
    for (const Case& c : cases) {
        VirtualCamera* before = cams->CurrentCamera();
        cams->ShowCamera(c.name, c.withTarget ? garage : nullptr);
        EXPECT_EQ(Shown(), c.shown) << c.name;
        for (auto& [name, cam] : v)
            if (name != c.shown) {
                EXPECT_EQ(cam->priority, 10) << c.name << " " << name;
            }
        // An empty shown name means that nothing matched, and then the current camera must be the
        // one from before the call.
        EXPECT_EQ(cams->CurrentCamera(), *c.shown ? v[c.shown] : before) << c.name;
    }
    EXPECT_EQ(v["GarageCamera"]->follow.Get(), garage);
    EXPECT_EQ(v["GarageCamera"]->lookAt.Get(), garage);
    EXPECT_EQ(hidden->priority, 5);
    // A null target keeps the targets it had.
    cams->ShowCamera("GarageCamera", nullptr);
    EXPECT_EQ(v["GarageCamera"]->follow.Get(), garage);
}

TEST_F(CameraControllerTest, ACameraShownWithATargetRemembersTheOneBeforeButNotTheTutorials) {
    cams->ShowTempCamera();  // nothing remembered yet
    EXPECT_EQ(Shown(), "FollowCamera");

    cams->ShowCamera("GarageCamera", garage);
    EXPECT_EQ(cams->TempCamera(), v["FollowCamera"]);
    cams->ShowTempCamera();
    EXPECT_EQ(Shown(), "FollowCamera");
    // Going back to the remembered camera changes priorities only; the current camera is still the
    // one last shown by name.
    EXPECT_EQ(cams->CurrentCamera(), v["GarageCamera"]);

    cams->ShowCamera("TutorialCamera", nullptr);
    // The camera before this one is the tutorial's, so the memory is left as it was and still
    // holds the follow camera from the first switch.
    cams->ShowCamera("MagnetCamera", garage);
    EXPECT_EQ(cams->TempCamera(), v["FollowCamera"]);  // the tutorial camera is passed over
}

TEST_F(CameraControllerTest, ATaskCameraReturnsToTheCameraShownByNameWhenItsTimeIsUp) {
    // Never shown by name: the return leaves nothing at 11.
    cams->ShowTaskCamera(v["MagnetCamera"], 1.5f);
    Step(1.6f);
    EXPECT_EQ(Shown(), "");

    cams->ShowCamera("FollowCamera", nullptr);
    // Counted as a baseline, because the shared timer may hold events of other components.
    const size_t events = TimerEvents();
    cams->ShowTaskCamera(v["MagnetCamera"], 2);
    EXPECT_EQ(Shown(), "MagnetCamera");
    EXPECT_EQ(TimerEvents(), events + 1);
    cams->ShowTaskCamera(v["MagnetCamera"], 2);  // already up: no second timer
    EXPECT_EQ(TimerEvents(), events + 1);
    // A task camera borrows the view without becoming the current camera, and that is how the
    // return knows where to go.
    EXPECT_EQ(cams->CurrentCamera(), v["FollowCamera"]);

    Step(1);
    // Shown one second into the two-second task. The timer is still pending at 1.9 seconds and
    // runs out before 2.1. The return then picks the camera current at that moment, so the view
    // stays on VillageCamera and does not jump back to FollowCamera.
    cams->ShowCamera("VillageCamera", nullptr);
    Step(0.9f);
    EXPECT_EQ(Shown(), "VillageCamera");
    Step(0.2f);
    EXPECT_EQ(Shown(), "VillageCamera");
    EXPECT_EQ(TimerEvents(), events);
}

TEST_F(CameraControllerTest, AComponentsOwnCameraTakesTheViewAtTwentyAndGivesItBackAtOne) {
    // Created outside the Cameras root, so it is not among the cameras whose priorities the
    // controller sets.
    auto* focus = GameObject::Create("ForkliftFocus")->AddComponent<VirtualCamera>();
    focus->priority = 1;
    Frames(2);
    EXPECT_EQ(CameraBrain::Get().ActiveCamera(), v["FollowCamera"]);

    VcamExtensions::TakeView(focus);
    EXPECT_EQ(focus->priority, 20);
    Frames(1);
    EXPECT_EQ(CameraBrain::Get().ActiveCamera(), focus);
    // GarageCamera rises to 11 beneath the focus camera's 20. The switch has no visible effect
    // yet, but it decides which camera appears after the release.
    cams->ShowCamera("GarageCamera", nullptr);  // the controller never touches it
    Frames(1);
    EXPECT_EQ(focus->priority, 20);
    EXPECT_EQ(CameraBrain::Get().ActiveCamera(), focus);

    VcamExtensions::ReleaseView(focus);
    EXPECT_EQ(focus->priority, 1);
    Frames(1);
    EXPECT_EQ(CameraBrain::Get().ActiveCamera(), v["GarageCamera"]);
}

TEST_F(CameraControllerTest, SwitchesBlendByThePairsSettings) {
    auto* settings = cams->gameObject()->AddComponent<CameraBrainSettings>();
    // The blends are filled in while the component is disabled, so that enabling it presents them
    // complete.
    settings->SetEnabled(false);
    settings->defaultBlend = {CameraBlendStyle::Linear, 1.0f};
    // The star matches any camera being left, so every switch to FPVCamera is a cut, while other
    // pairs use the one-second default.
    settings->customBlends = {{"*", "FPVCamera", {CameraBlendStyle::Cut, 0}}};
    settings->SetEnabled(true);
    Frames(2);
    auto& brain = CameraBrain::Get();
    ASSERT_EQ(brain.ActiveCamera(), v["FollowCamera"]);

    cams->ShowCamera("GarageCamera", nullptr);
    Frames(1);
    EXPECT_EQ(brain.ActiveCamera(), v["GarageCamera"]);
    EXPECT_TRUE(brain.IsBlending());
    EXPECT_EQ(brain.BlendingFrom(), v["FollowCamera"]);
    Step(0.5f);
    // Half of a one-second linear blend. The tolerance allows for the frame already run.
    EXPECT_NEAR(brain.BlendProgress(), 0.5f, 0.05f);
    Step(0.6f);
    EXPECT_FALSE(brain.IsBlending());
    EXPECT_NEAR(glm::distance(Camera::main()->transform()->position(), Vector3(8, 5, -8)), 0, 1e-3);

    cams->ShowCamera("FPVCamera", nullptr);
    Frames(1);
    EXPECT_EQ(brain.ActiveCamera(), v["FPVCamera"]);
    EXPECT_FALSE(brain.IsBlending());
}

TEST_F(CameraControllerTest, FocalLengthAndFieldOfViewAreTheSameLens) {
    struct Case {
        float sensor, focal, fov;
    };
    // The angle is 2 * atan(sensor / (2 * focal)). For 0.8 and 1.0 that is 2 * atan(0.4) = 43.6028
    // degrees, and for 1 and 0.5 it is 2 * atan(1) = 90.
    const Case cases[] = {{0.8f, 1.0f, 43.6028f}, {0.8f, 0.85f, 50.4022f}, {24, 50, 26.9915f}, {1, 0.5f, 90}};
    VirtualCamera* cam = v["VillageCamera"];
    for (const Case& c : cases) {
        // Set before the focal length, because the conversion uses the sensor height at the time
        // of the call.
        cam->lens.sensorHeight = c.sensor;
        VcamExtensions::SetFocalLength(cam, c.focal);
        EXPECT_NEAR(cam->lens.fieldOfView, c.fov, 1e-3) << c.focal;
        EXPECT_NEAR(VcamExtensions::GetFocalLength(cam), c.focal, 1e-4) << c.focal;
    }
    // A focal length of zero would divide by zero in the conversion. The 90 degrees checked next
    // are left over from the last case.
    VcamExtensions::SetFocalLength(cam, 0);  // refused
    EXPECT_NEAR(cam->lens.fieldOfView, 90, 1e-3);
    EXPECT_EQ(VcamExtensions::GetFocalLength(nullptr), 0);
}

TEST_F(CameraControllerTest, TheFollowCameraWidensAtFiftyPiecesAndNarrowsBelow) {
    auto focal = [this] { return VcamExtensions::GetFocalLength(v["FollowCamera"]); };
    cams->SetFollowCameraZoom(49);
    // The lens is already at the narrow setting, so no tween is started for a change that would do
    // nothing.
    EXPECT_FALSE(Tween::IsTweeningId(CameraController::kZoomTweenId));
    cams->SetFollowCameraZoom(50);
    EXPECT_TRUE(Tween::IsTweeningId(CameraController::kZoomTweenId));
    // Longer than the zoom takes, so the values are read at rest.
    Step(0.4f);
    EXPECT_NEAR(focal(), 0.85f, 1e-4);
    cams->SetFollowCameraZoom(80);  // already wide
    EXPECT_FALSE(Tween::IsTweeningId(CameraController::kZoomTweenId));
    cams->SetFollowCameraZoom(3);  // the first addition below fifty
    Step(0.4f);
    EXPECT_NEAR(focal(), 1.0f, 1e-4);

    // A second zoom stops the first where it stands and goes on from there.
    cams->SetFollowCameraZoom(50);
    // Stops partway, with the focal length somewhere between 1.0 and 0.85, so the next zoom meets
    // one that is still running.
    Frames(10);
    const float mid = focal();
    EXPECT_LT(mid, 0.99f);
    EXPECT_GT(mid, 0.86f);
    cams->ZoomFollowCamera(1.0f);
    Frames(1);
    // One frame later the lens has hardly moved from mid. Starting again from 0.85 or 1.0 would
    // show as a jump.
    EXPECT_NEAR(focal(), mid, 0.02f);
    Step(0.4f);
    EXPECT_NEAR(focal(), 1.0f, 1e-4);
}

TEST_F(CameraControllerTest, AZoneShowsItsCameraOnceAndTheFollowCameraOnLeaving) {
    // The level ends up in the analytics event, as the 7 in Garage:EnterDay:7.
    DataManager::Instance()->GetData<PlayerStats_Data>(PlayerStats_Data::kId)->SetLevel(7);
    auto* zone = GameObject::Create("GarageZone");
    auto* trigger = zone->AddComponent<CameraTrigger>();
    trigger->cameraName = "GarageCamera";
    trigger->eventName = "Garage";
    trigger->target = garage;
    auto* vehicle = GameObject::Create("Loader");
    vehicle->SetTag("Vehicle");
    auto* body = vehicle->AddComponent<BoxCollider>();
    // Has no Vehicle tag, so the zone must not react to it.
    auto* stranger = GameObject::Create("Log")->AddComponent<BoxCollider>();
    auto* analytics = Platform().localAnalytics();
    analytics->ClearMemory();

    // The handlers are called directly, so the test needs no physics step and can repeat an enter
    // at will.
    trigger->OnTriggerEnter(stranger);
    EXPECT_FALSE(trigger->Occupied());
    trigger->OnTriggerEnter(body);
    trigger->OnTriggerEnter(body);  // repeated before leaving: ignored
    EXPECT_EQ(Shown(), "GarageCamera");
    EXPECT_EQ(v["GarageCamera"]->follow.Get(), garage);
    // Two enters, one event: the repeated one is dropped before it reports anything.
    EXPECT_EQ(analytics->Count("design"), 1u);
    EXPECT_TRUE(analytics->Find("design", "Garage:EnterDay:7"));

    trigger->OnTriggerExit(body);
    EXPECT_EQ(Shown(), "FollowCamera");
    EXPECT_FALSE(trigger->Occupied());

    // A zone with no camera still shows the follow camera on leaving.
    trigger->cameraName.clear();
    cams->ShowCamera("VillageCamera", nullptr);
    // With the name cleared, entering leaves the view alone, but the zone still counts as
    // occupied, so leaving it takes effect.
    trigger->OnTriggerEnter(body);
    EXPECT_EQ(Shown(), "VillageCamera");
    trigger->OnTriggerExit(body);
    EXPECT_EQ(Shown(), "FollowCamera");
}
