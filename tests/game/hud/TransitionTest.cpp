// The map card and the next-day overlay: when the card lifts, that the day starts once per
// scene, the download text, the map rows and the overlay's day change.
#include "AddressableFixture.h"
#include "engine/core/Serialization.h"
#include "engine/tween/Tween.h"
#include "game/foundation/CameraController.h"
#include "game/foundation/TransitionUI.h"
#include "game/progression/days/DayManager.h"

using namespace engine;

namespace {

// Runs the card in a small scene where its timing can be controlled. SetUp adds only a day manager
// and counts its day starts; a test adds a delivery manager or cameras when it needs them, and
// Card() then creates the card from its prefab. A delivery manager is always added before the
// card. The tests ask for counted or uncounted loads, step the engine, and judge progress by the
// map group's alpha, the canvas, the StartMap log line and the day count.
struct TransitionTest : AddressableFixture {
    TransitionUI* card = nullptr;
    int daysStarted = 0;
    std::vector<Subscription> subs;

    void SetUp() override {
        AddressableFixture::SetUp();
        auto* days = GameObject::Create("Days")->AddComponent<DaySystem::DayManager>();
        // Subscribed before any card exists, so no day start can be missed. The handles are kept
        // in the fixture.
        subs.push_back(days->OnDayStarted.Subscribe([this] { ++daysStarted; }));
    }
    TransitionUI* Card() {
        GameObject* go = Instantiate("Prefabs/UI/Transition/TransitionCanvas");
        // ASSERT_TRUE can't be used in a function that returns a value. A missing prefab is
        // recorded as a failure and gives a null card, which the caller can assert on.
        EXPECT_TRUE(go);
        card = go ? go->GetComponent<TransitionUI>() : nullptr;
        return card;
    }
    float Alpha() { return card->map->alpha(); }
    bool CanvasOn() { return card->canvas()->enabled(); }
    // Steps until the manager's last counted load has ended.
    void UntilLoaded(AddressableManager* m) {
        // The count is zero before the first load as well as after the last, so it has to be seen
        // above zero first. It is read once per frame: a load that begins and ends between two
        // reads would go unnoticed, and the wait would fail after 600 frames.
        bool seen = false;
        for (int i = 0; i < 600; ++i) {
            Frames(1);
            seen = seen || m->OperationCount() > 0;
            if (seen && m->OperationCount() == 0) return;
        }
        ADD_FAILURE() << "the loads never ended";
    }
};

}  // namespace

TEST_F(TransitionTest, WithoutADeliveryManagerTheCardLiftsAfterOneSecondAndTheDayStartsOnce) {
    Card();
    ASSERT_TRUE(card);
    EXPECT_TRUE(CanvasOn());
    // The checks fall at 0.95, 1.05, 1.45, 1.75 and 2.10 s. The map start is logged between the
    // first two, the fade is under way at 1.75 s and the card is gone by 2.10 s.
    Step(0.95f);
    EXPECT_FALSE(logs.Contains("LOADCONTROL:TransitionUI:StartMap-- "));
    Step(0.1f);
    EXPECT_EQ(logs.Count("LOADCONTROL:TransitionUI:StartMap-- "), 1u);
    Step(0.4f);  // 1.45 s: the fade waits half a second
    EXPECT_NEAR(Alpha(), 1, 1e-4);
    Step(0.3f);
    EXPECT_GT(Alpha(), 0.05f);
    EXPECT_LT(Alpha(), 0.95f);
    EXPECT_FALSE(card->Started());
    Step(0.35f);
    EXPECT_NEAR(Alpha(), 0, 1e-4);
    EXPECT_TRUE(card->Started());
    EXPECT_FALSE(CanvasOn());
    EXPECT_EQ(daysStarted, 1);

    // A second StartMap after the map has started must neither log again nor start another day.
    card->StartMap();
    Step(2);
    EXPECT_EQ(daysStarted, 1);
    EXPECT_EQ(logs.Count("LOADCONTROL:TransitionUI:StartMap-- "), 1u);
}

TEST_F(TransitionTest, TheFadeStartsHalfASecondAfterTheLastCountedLoad) {
    const std::string a = Delivered("Tree_1"), b = Delivered("Log_1");
    // Thirty frames hold the second load back, to make it the one that decides when the card may
    // go.
    Local()->SetFrames(b, 30);
    auto* m = AddManager();
    Card();
    Frames(2);
    m->GetAddressable<DeliveredAsset>(
        a, [](auto) {}, true);
    m->GetAddressable<DeliveredAsset>(
        b, [](auto) {}, true);
    UntilLoaded(m);
    // The log line is already there when the count reaches zero: once a counted load has been
    // seen, there is no further second of quiet to wait for.
    EXPECT_EQ(logs.Count("LOADCONTROL:TransitionUI:StartMap-- "), 1u);
    Step(0.45f);
    EXPECT_NEAR(Alpha(), 1, 1e-4);
    Step(0.6f);
    EXPECT_NEAR(Alpha(), 0, 1e-4);
    EXPECT_TRUE(card->Started());
    EXPECT_EQ(daysStarted, 1);
}

TEST_F(TransitionTest, ASceneWithNothingToLoadStillLiftsTheCardAfterASecondOfQuiet) {
    AddManager();
    Card();
    // With a manager present, one second is not yet enough; the card has lifted by 2.2 s.
    Step(1.0f);
    EXPECT_FALSE(logs.Contains("LOADCONTROL:TransitionUI:StartMap-- "));
    Step(1.2f);
    EXPECT_TRUE(card->Started());
    EXPECT_EQ(daysStarted, 1);
}

TEST_F(TransitionTest, AFileMissingForGoodLetsTheMapStartWithoutIt) {
    const std::string a = Delivered("Tree_2");
    Local()->SetFailure(a, "no such file");
    auto* m = AddManager();
    Card();
    Frames(2);
    int got = 0;
    m->GetAddressable<DeliveredAsset>(
        a, [&got](auto) { ++got; }, true);
    Step(3);
    EXPECT_EQ(m->OperationCount(), 0);  // never hangs above zero
    EXPECT_FALSE(m->HasFailedLoads());
    // The callback is not run for a missing file, so a caller can't count on it to learn that the
    // load is over.
    EXPECT_EQ(got, 0);
    EXPECT_TRUE(card->Started()) << "the map starts without the missing object";
    EXPECT_EQ(daysStarted, 1);
    EXPECT_TRUE(logs.Contains("the map goes on without it"));
}

TEST_F(TransitionTest, LoadsAfterTheMapStartedNeverCoverItAgain) {
    const std::string a = Delivered("House_1");
    auto* m = AddManager();
    Card();
    Step(2.2f);
    ASSERT_TRUE(card->Started());
    // Twenty frames keep the load running through the checks made after five, so the canvas is
    // seen to stay off while a counted load is still open.
    Local()->SetFrames(a, 20);
    m->GetAddressable<DeliveredAsset>(
        a, [](auto) {}, true);
    Frames(5);
    EXPECT_EQ(m->OperationCount(), 1);
    EXPECT_FALSE(CanvasOn());
    EXPECT_NEAR(Alpha(), 0, 1e-4);
    Step(2);
    EXPECT_FALSE(CanvasOn());
    EXPECT_EQ(daysStarted, 1);
}

TEST_F(TransitionTest, ALoadDuringTheFadeCoversAgainAndTheDayStillStartsOnce) {
    const std::string a = Delivered("Tree_3"), b = Delivered("Tree_4");
    auto* m = AddManager();
    Card();
    Frames(2);
    m->GetAddressable<DeliveredAsset>(
        a, [](auto) {}, true);
    UntilLoaded(m);
    // Half a second of waiting plus 0.2 s puts this inside the fade.
    Step(0.7f);  // fading
    EXPECT_LT(Alpha(), 0.95f);
    Local()->SetFrames(b, 10);
    m->GetAddressable<DeliveredAsset>(
        b, [](auto) {}, true);
    Frames(3);
    // The second load is still running after three of its ten frames, and the card is already
    // opaque again.
    EXPECT_NEAR(Alpha(), 1, 1e-4);
    UntilLoaded(m);
    // The wait and the fade start over after the second load, so they need their full time again.
    Step(1.1f);
    EXPECT_TRUE(card->Started());
    EXPECT_EQ(daysStarted, 1);
}

TEST_F(TransitionTest, TheDownloadTextShowsMegabytesWithTwoDecimals) {
    Card();
    struct Case {
        long long done, total;
        const char* text;
        float bar;
    };
    // One megabyte is 1048576 bytes here, so 1572864 gives 1.50. With a total of zero the text
    // changes, but the bar is expected at 0.5, as in the row before, although the fraction passed
    // is 0.
    const Case cases[] = {{5 * 1048576LL, 10 * 1048576LL, "5.00MB / 10.00MB", 0.5f},
                          {1572864, 3145728, "1.50MB / 3.00MB", 0.5f},
                          {0, 0, "INITIALIZING...", 0.5f},
                          {10 * 1048576LL, 10 * 1048576LL, "10.00MB / 10.00MB", 1.0f}};
    for (const Case& c : cases) {
        const float fraction = c.total ? static_cast<float>(c.done) / static_cast<float>(c.total) : 0.0f;
        // The total comes before the bytes done, the reverse of the order in Case.
        card->SetDownloadContent({c.total, c.done, fraction});
        EXPECT_EQ(card->downloadSizeText->text, c.text);
        EXPECT_NEAR(card->DownloadBar()->value(), c.bar, 1e-5) << c.text;
    }
}

TEST_F(TransitionTest, AnUncountedLoadNeverHoldsTheCardButReportsItsProgress) {
    const std::string a = Delivered("Log_4");
    Local()->SetFrames(a, 10);
    auto* m = AddManager();
    std::vector<bool> loading;
    auto sub = m->OnAddressableLoading.Subscribe([&loading](bool l) { loading.push_back(l); });
    Card();
    Frames(2);
    // Reset first, so that the text checked below must have been written after the load was
    // requested.
    card->downloadSizeText->SetText("");
    m->GetAddressable<DeliveredAsset>(
        a, [](auto) {}, false);
    Frames(5);
    EXPECT_EQ(card->downloadSizeText->text, "INITIALIZING...");
    Frames(10);
    // Fifteen frames cover the whole ten-frame load, and the loading event was still not raised
    // for it.
    EXPECT_TRUE(loading.empty());
}

TEST_F(TransitionTest, TheCardShowsTheRowOfEveryMapAndFallsBackToMapOne) {
    Card();
    GameConfig* config = DataManager::Instance()->Config();
    ASSERT_FALSE(config->MapStats.empty());
    for (const auto& row : config->MapStats) {
        card->SetMapContent(row->MapIndex);
        EXPECT_EQ(card->_loadingText->text, row->LoadingText) << row->MapIndex;
        EXPECT_TRUE(card->loadingPanel->activeSelf());
    }
    card->SetMapContent(99);
    EXPECT_EQ(card->_loadingText->text, config->GetMapStats(1)->LoadingText);
    EXPECT_TRUE(card->mapBackground->gameObject()->activeSelf());
    EXPECT_EQ(card->mapBackground->sprite.path, config->GetMapStats(1)->BackgroundRender);
    // A row whose picture has no file keeps it hidden instead of showing a placeholder.
    const std::string picture = config->GetMapStats(1)->BackgroundRender;
    // The config row is shared, so the real picture goes back right after the one call that needs
    // the false path.
    config->GetMapStats(1)->BackgroundRender = "Sprites/Maps/NoSuchPicture";
    card->SetMapContent(1);
    config->GetMapStats(1)->BackgroundRender = picture;
    EXPECT_FALSE(card->mapBackground->gameObject()->activeSelf());
    EXPECT_TRUE(card->mapBackground->sprite.empty());
}

TEST_F(TransitionTest, NextMapCoversTheScreenAndCallsBackWhenOpaque) {
    Card();
    // The first lift has to be over, so that the cover seen next comes from NextMap.
    Step(2.2f);
    ASSERT_NEAR(Alpha(), 0, 1e-4);
    int called = 0;
    card->NextMap(2, [&called] { ++called; });
    EXPECT_TRUE(CanvasOn());
    EXPECT_FALSE(card->DownloadBar()->gameObject()->activeSelf());
    EXPECT_EQ(card->_loadingText->text, DataManager::Instance()->Config()->GetMapStats(2)->LoadingText);
    Step(0.3f);
    // The callback falls between 0.3 and 0.6 s, once the card is opaque, so a caller can change
    // maps behind it.
    EXPECT_EQ(called, 0);
    Step(0.3f);
    EXPECT_EQ(called, 1);
    EXPECT_NEAR(Alpha(), 1, 1e-4);
}

TEST_F(TransitionTest, TheNightOverlayRunsTheDayChangeAtItsMomentAndFadesOut) {
    auto* root = GameObject::Create("Cameras");
    for (const char* name : {"FollowCamera", "StartCamera"})
        GameObject::Create(name, root->transform())->AddComponent<VirtualCamera>();
    auto* cams = root->AddComponent<CameraController>();
    auto* dayTarget = GameObject::Create("DayTarget")->transform();
    Card();
    Step(2.2f);
    int overlayDone = 0;
    auto sub = card->OnDayStarted.Subscribe([&overlayDone] { ++overlayDone; });

    card->NextDay();  // nothing stored yet: nothing happens
    int changes = 0;
    // StartDay takes the work to run at the clip's day-change moment. That work calls FinishDay
    // itself, and the overlay's own event follows later.
    card->StartDay(dayTarget, [this, &changes] {
        ++changes;
        card->FinishDay();
    });
    EXPECT_TRUE(CanvasOn());
    EXPECT_TRUE(card->nextDay->gameObject()->activeSelf());
    EXPECT_FALSE(card->map->gameObject()->activeSelf());
    EXPECT_TRUE(card->moon->activeSelf());
    Step(0.25f);
    // The view has already moved to the start camera, following the day target, while the day
    // change is still to come.
    EXPECT_EQ(cams->CurrentCamera(), cams->FindCamera("StartCamera"));
    EXPECT_EQ(cams->FindCamera("StartCamera")->follow.Get(), dayTarget);
    EXPECT_EQ(changes, 0);
    Step(1.2f);  // the clip's day-change moment
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(overlayDone, 0);
    Step(0.6f);
    EXPECT_EQ(overlayDone, 1);
    EXPECT_FALSE(card->moon->activeSelf());
    EXPECT_FALSE(CanvasOn());
    EXPECT_NEAR(card->nextDay->alpha(), 0, 1e-4);
    // Two more seconds show that the stored day change runs once and is not repeated.
    Step(2);
    EXPECT_EQ(changes, 1);
}
