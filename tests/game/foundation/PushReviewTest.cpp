/*
 * Drives push registration and the review prompt against the platform's local services, with
 * frames stepped after each action to let the managers finish. Notification state is static, so
 * the push tests reset it before and after. The review test scripts its outcomes before the
 * request that meets them.
 */
#include "FoundationFixture.h"
#include "game/foundation/NotificationManager.h"
#include "game/foundation/RatingManager.h"

using namespace engine;

TEST_F(FoundationFixture, PushRegistersOnceAndNeverLogsContents) {
    // Registration is remembered per process, not per engine; state left by an earlier test would
    // keep this one from asking for permission.
    NotificationManager::ResetProcessState();
    auto* push = Platform().localPush();
    ASSERT_TRUE(push);
    LogCapture log;
    GameObject::Create("Push")->AddComponent<NotificationManager>();
    for (int i = 0; i < 3; ++i) engine->Step(1.0f / 60);
    EXPECT_EQ(NotificationManager::dependencyStatus(), PushDependencyStatus::Available);
    EXPECT_EQ(push->permissionRequests(), 1);
    push->DeliverToken("secret-token-123");
    PushMessage m;
    m.from = "sender-9";
    m.notification = PushNotification{"Hello", "Private body", std::nullopt};
    m.data = {{"k1", "v1"}, {"k2", "v2"}};
    push->DeliverMessage(m);
    for (int i = 0; i < 2; ++i) engine->Step(1.0f / 60);
    EXPECT_EQ(NotificationManager::Token(), "secret-token-123");
    EXPECT_TRUE(log.Contains("Received Registration Token: "));
    EXPECT_TRUE(log.Contains("Received a new message"));
    // The log may say that a token or message arrived, but must not hold the token, the sender,
    // the notification text or the data values.
    for (const char* secret : {"secret-token-123", "Private body", "Hello", "sender-9", "v1"}) EXPECT_FALSE(log.Contains(secret)) << secret;
    // A second manager (the next map scene) doesn't register again.
    GameObject::Create("Push2")->AddComponent<NotificationManager>();
    for (int i = 0; i < 3; ++i) engine->Step(1.0f / 60);
    EXPECT_EQ(push->permissionRequests(), 1);
    NotificationManager::ResetProcessState();
}

TEST_F(FoundationFixture, PushUnavailableLogsOneErrorWithTheStatus) {
    NotificationManager::ResetProcessState();
    // Set before the manager exists, so its first look at the dependencies already finds them
    // missing. It must then stop before the permission request.
    Platform().localPush()->SetDependencyStatus(PushDependencyStatus::Missing);
    LogCapture log;
    GameObject::Create("Push")->AddComponent<NotificationManager>();
    for (int i = 0; i < 3; ++i) engine->Step(1.0f / 60);
    EXPECT_TRUE(log.Contains("Could not resolve all push messaging dependencies: Missing", LogLevel::Error));
    EXPECT_EQ(Platform().localPush()->permissionRequests(), 0);
    NotificationManager::ResetProcessState();
}

TEST_F(FoundationFixture, ReviewPromptShownOnceAndFailuresLeaveItOpen) {
    auto* review = Platform().localReview();
    ASSERT_TRUE(review);
    auto* rating = GameObject::Create("Rating")->AddComponent<Rating::RatingManager>();
    auto run = [&] {
        for (int i = 0; i < 5; ++i) engine->Step(1.0f / 60);
    };
    // The first attempt gets its review info but fails at launch. Nothing is scripted for the
    // second, which succeeds.
    review->ScriptRequest(ReviewResult::NoError);
    review->ScriptLaunch(ReviewResult::NetworkError);
    rating->RequestReview();
    run();
    EXPECT_FALSE(rating->RatingPopupShown());
    // Info from a failed launch is dropped and the popup doesn't count as shown, so a later
    // request can start over.
    EXPECT_FALSE(rating->hasReviewInfo());
    rating->RequestReview();
    run();
    EXPECT_TRUE(rating->RatingPopupShown());
    // Capturing starts after the successful prompt, so the message could only come from the third
    // request, which must end before it asks for review info.
    LogCapture log;
    rating->RequestReview();
    run();
    EXPECT_FALSE(log.Contains("Getting Review Info Object"));
}

// No request ran, so there is no review info. The level limit is strict: with _ratingShowLevel 3,
// level 3 leaves the flag clear and level 4 sets it. As the test above shows, a set flag ends
// further requests.
TEST_F(FoundationFixture, ReviewWithoutInfoGivesUpAboveTheLevel) {
    auto* rating = GameObject::Create("Rating")->AddComponent<Rating::RatingManager>();
    rating->_ratingShowLevel = 3;
    Stats()->data->SetLevel(3);
    rating->PresentRatingPopup();
    engine->Step(1.0f / 60);
    EXPECT_FALSE(rating->RatingPopupShown());
    Stats()->data->SetLevel(4);
    rating->PresentRatingPopup();
    engine->Step(1.0f / 60);
    EXPECT_TRUE(rating->RatingPopupShown());
}
