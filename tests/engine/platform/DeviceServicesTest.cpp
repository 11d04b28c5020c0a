#include <gtest/gtest.h>

#include "PlatformTestUtil.h"

using namespace engine;

namespace {

class DeviceServicesTest : public test::PlatformFixture {};

TEST_F(DeviceServicesTest, HapticsRecordPresetsAndAConstantVibrationThatRunsOut) {
    auto& h = *platform().recordingHaptics();
    h.Play(HapticPreset::LightImpact);
    h.StartContinuous(0.015f, 2.0f, 0.1f);  // sharpness clamped to 1
    EXPECT_TRUE(h.IsContinuousActive());
    // Three frames of 0.05 s make 0.15 s, which outlasts the 0.1 s vibration, so it ends by itself
    // without a Stop call.
    Frames(3, 0.05f);
    EXPECT_FALSE(h.IsContinuousActive());
    // Ten seconds is far longer than the test runs, so it must be Stop that ends this vibration.
    h.StartContinuous(0.5f, 0.5f, 10);
    h.Stop();
    EXPECT_FALSE(h.IsContinuousActive());
    // The four entries are the preset, two continuous starts and one stop. The first vibration
    // running out adds no entry.
    ASSERT_EQ(h.calls().size(), 4u);
    EXPECT_EQ(h.calls()[0].preset, HapticPreset::LightImpact);
    EXPECT_FLOAT_EQ(h.calls()[1].intensity, 0.015f);
    EXPECT_FLOAT_EQ(h.calls()[1].sharpness, 1.0f);
    EXPECT_EQ(h.Count(RecordingHaptics::Kind::Continuous), 2u);
    EXPECT_EQ(h.Count(RecordingHaptics::Kind::Stop), 1u);
}

TEST_F(DeviceServicesTest, DesktopHapticsRumbleAControllerOrDoNothing) {
    std::vector<std::tuple<float, float, int>> rumbles;
    RumbleHaptics withPad([&](float lo, float hi, int ms) {
        rumbles.emplace_back(lo, hi, ms);
        return true;
    });
    withPad.Play(HapticPreset::HeavyImpact);
    // Intensity goes to the low motor value and sharpness to the high one, and seconds become
    // milliseconds: 1.5 s is expected as 1500.
    withPad.StartContinuous(0.25f, 0.75f, 1.5f);
    withPad.Stop();
    auto heavy = RumbleHaptics::PulseOf(HapticPreset::HeavyImpact);
    ASSERT_EQ(rumbles.size(), 3u);
    EXPECT_EQ(rumbles[0], std::make_tuple(heavy.low, heavy.high, heavy.milliseconds));
    EXPECT_EQ(rumbles[1], std::make_tuple(0.25f, 0.75f, 1500));
    // Stop reaches the controller as a rumble of zero strength and zero length.
    EXPECT_EQ(rumbles[2], std::make_tuple(0.0f, 0.0f, 0));
    RumbleHaptics noPad;
    noPad.Play(HapticPreset::Success);  // no controller: nothing, no crash
    noPad.StartContinuous(1, 1, 1);
    // The active state is kept by the haptics object itself, so it is set even when there is no
    // controller to rumble.
    EXPECT_TRUE(noPad.IsContinuousActive());
}

TEST_F(DeviceServicesTest, PushChecksAndDeliveriesArriveOnTheNextFrameWithoutContentsInTheLog) {
    auto& push = *platform().localPush();
    auto check = push.CheckDependencies();
    EXPECT_FALSE(check->isDone());
    Frames(1);
    ASSERT_TRUE(check->isDone());
    EXPECT_EQ(check->status, PushDependencyStatus::Available);

    std::vector<std::string> got;
    auto t = push.tokenReceived.Subscribe([&](const std::string& token) { got.push_back("token:" + token); });
    auto m = push.messageReceived.Subscribe(
        [&](const PushMessage& msg) { got.push_back("message:" + msg.data.at(1).second); });
    PushMessage msg;
    msg.from = "sender-42";
    msg.notification = PushNotification{"Your logs are ready", "secret-body", std::nullopt};
    msg.data = {{"k1", "v1"}, {"k2", "secret-value"}};
    LogCapture log;
    // Delivers from another thread, as a push library may do. Joining at once means nothing else
    // touches the list when it is read below, and the empty list then shows that delivery just
    // queues the events until the engine's next frame.
    std::thread([&] {
        push.DeliverToken("tok-SECRET");
        push.DeliverMessage(msg);
    }).join();
    EXPECT_TRUE(got.empty());
    Frames(1);
    EXPECT_EQ(got, (std::vector<std::string>{"token:tok-SECRET", "message:secret-value"}));
    EXPECT_TRUE(log.Contains("registration token received"));
    EXPECT_TRUE(log.Contains("message received (2 data entries)"));
    // The log may say that a token or message came and how many data entries it had, but not the
    // token, sender, title, body or values.
    for (const char* secret : {"tok-SECRET", "secret-body", "secret-value", "sender-42", "Your logs"})
        EXPECT_EQ(log.Count(secret), 0u) << secret;

    push.SetDependencyStatus(PushDependencyStatus::Missing);
    auto second = push.CheckDependencies();
    Frames(1);
    EXPECT_EQ(second->status, PushDependencyStatus::Missing);
    EXPECT_STREQ(EnumName(second->status), "Missing");
}

TEST_F(DeviceServicesTest, ReviewInfoThenLaunchWithScriptedErrors) {
    auto& review = *platform().localReview();
    // A scripted result is used up by one request: the first fails with it and the second, with
    // nothing scripted, succeeds.
    review.ScriptRequest(ReviewResult::NetworkError);
    LogCapture log;
    auto failedInfo = review.RequestReviewInfo();
    Frames(1);
    EXPECT_TRUE(failedInfo->failed());
    EXPECT_EQ(failedInfo->result, ReviewResult::NetworkError);
    EXPECT_FALSE(failedInfo->info);

    auto info = review.RequestReviewInfo();
    Frames(1);
    ASSERT_EQ(info->result, ReviewResult::NoError);
    ASSERT_TRUE(info->info);
    review.ScriptLaunch(ReviewResult::InternalError);
    auto badLaunch = review.LaunchReviewFlow(info->info);
    // Reuses the same review info after the failed launch. The scripted error was spent on the
    // first launch, so this one succeeds.
    auto launch = review.LaunchReviewFlow(info->info);
    auto noInfo = review.LaunchReviewFlow(nullptr);
    Frames(1);
    EXPECT_EQ(badLaunch->result, ReviewResult::InternalError);
    EXPECT_TRUE(launch->isDone());
    EXPECT_FALSE(launch->failed());
    EXPECT_EQ(noInfo->result, ReviewResult::InvalidRequest);
    EXPECT_EQ(review.requests(), 2);
    // Three launch calls were made, one of them with null info, yet two are counted and two prompt
    // lines are logged.
    EXPECT_EQ(review.launches(), 2);
    EXPECT_EQ(log.Count("Review: review information requested"), 2u);
    EXPECT_EQ(log.Count("the review prompt would open here"), 2u);
}

TEST_F(DeviceServicesTest, PrivacyRegionIsOffAndTheSettingsScreenOnlyLogs) {
    auto& privacy = *platform().localPrivacy();
    EXPECT_FALSE(platform().privacy().IsProtectedRegion());
    LogCapture log;
    platform().privacy().OpenSettingsScreen();
    EXPECT_EQ(privacy.screensOpened(), 1);
    EXPECT_TRUE(log.Contains("Privacy: settings screen requested"));
}

TEST_F(DeviceServicesTest, AnyServiceCanBeReplacedAndTheReplacementIsTicked) {
    struct CountingPrivacy : Privacy {
        int ticks = 0;
        bool IsProtectedRegion() const override { return true; }
        void OpenSettingsScreen() override {}
        void Tick(float) override { ++ticks; }
    };
    auto fake = std::make_unique<CountingPrivacy>();
    // The platform takes ownership below, so this plain pointer is how the test still reads the
    // tick count. It stays valid while the fake remains installed.
    auto* p = fake.get();
    platform().SetPrivacy(std::move(fake));
    platform().SetPrivacy(nullptr);  // ignored
    Frames(3);
    EXPECT_TRUE(platform().privacy().IsProtectedRegion());
    // One tick per frame. This also shows that the null passed above did not remove the fake,
    // since p would then no longer be the running service.
    EXPECT_EQ(p->ticks, 3);
    // The local accessor gives null once the installed service is no longer the local kind, so
    // callers must not dereference it after a swap.
    EXPECT_EQ(platform().localPrivacy(), nullptr);
}

}  // namespace
