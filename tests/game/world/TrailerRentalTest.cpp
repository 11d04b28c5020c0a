// Map_1's trailer point and the loader's HUD: the owned trailer hitched at start, a saved
// rental resumed with its HUD countdown, the notice and button once per rental, the end; the
// extension buttons only in the loader; the magnet's time label.
#include "WorldFixture.h"
#include "engine/core/Serialization.h"
#include "engine/ui/Canvas.h"
#include "game/ads/AdManager.h"
#include "game/ads/AdTimerManager.h"
#include "game/world/harvester/VehicleChangerPoint.h"
#include "game/world/harvester/VehicleHarvester.h"
#include "game/world/vehicles/ExtensionsUI.h"
#include "game/world/vehicles/LoaderUI.h"
#include "game/world/vehicles/TrailerPoint.h"
#include "game/world/vehicles/VehicleLoader.h"
#include "game/world/vehicles/VehicleLoaderPowerUp.h"

namespace {

// The pointers belong to the map loaded last, so after a Restart they must not be used until
// LoadMap has set them again. The list of notices keeps the order of the extension events: true
// offers the extension, false withdraws it.
struct TrailerRentalTest : WorldFixture {
    TrailerPoint* point = nullptr;
    ExtensionsUI* buttons = nullptr;
    std::vector<bool> notices;
    void LoadMap() {
        engine::InstallContentSceneSource(*engine);
        engine->SetBuildList({"Map_1"});
        ASSERT_TRUE(engine->LoadScene("Map_1"));
        Step();
        point = TrailerPoint::Instance();
        // The argument includes inactive objects, so the buttons are found even while they are
        // hidden.
        buttons = engine->FindObjectOfType<ExtensionsUI>(true);
        ASSERT_TRUE(point && buttons && buttons->trailerButton);
        // Subscribed after the first step, so a notice raised during that step is not recorded.
        // The new point of each load needs its own subscription.
        point->OnExtension.Subscribe(point, [this](bool show) { notices.push_back(show); });
    }
    // A save that holds a rental with `seconds` left, then the map loaded from it.
    void LoadWithRental(float seconds) {
        // The first load only supplies the point's record to write the rental into; the second one
        // starts from the saved record.
        LoadMap();
        point->data->SetRemainingTime(seconds);
        point->data->SetIsRewarded(true);
        DataManager::Instance()->SaveData();
        Restart();
        // Drops whatever the first load recorded, so that a test sees only the notices of the
        // resumed rental.
        notices.clear();
        LoadMap();
    }
    // A timer that was never created counts as no countdown, just like a hidden one.
    bool Countdown() {
        AdTimerController* t = AdTimerManager::Instance()->GetTimer(AdType::TRAILER_AD);
        return t && t->gameObject()->activeSelf();
    }
    bool TrailerButton() { return buttons->trailerButton->gameObject()->activeSelf(); }
};

TEST_F(TrailerRentalTest, AFreshSaveHitchesTheOwnedTrailerWithNoCountdown) {
    LoadMap();
    Run(0.5f);
    EXPECT_TRUE(point->IsTrailerConnected());
    // This flag separates the two ways of being connected: it is clear for the owned trailer and
    // set for a rental.
    EXPECT_FALSE(point->shouldBlockConnect);
    EXPECT_FALSE(point->data->IsRewarded());
    EXPECT_FALSE(Countdown());
    EXPECT_TRUE(notices.empty());
    EXPECT_FALSE(TrailerButton());
    EXPECT_FALSE(buttons->maxCapacityButton->gameObject()->activeSelf());  // placed, never shown
}

TEST_F(TrailerRentalTest, ARentalResumesCountsDownNoticesOnceAndEnds) {
    LoadWithRental(25);
    EXPECT_TRUE(point->shouldBlockConnect);
    EXPECT_TRUE(point->IsTrailerConnected());
    EXPECT_TRUE(Countdown());
    // The notice is due with about 20 s left. From 25 s, a run of 4.8 s leaves about 20.2 s, and
    // another 0.4 s leaves about 19.8 s.
    Run(4.8f);
    EXPECT_TRUE(notices.empty());
    Run(0.4f);
    ASSERT_EQ(notices, std::vector<bool>{true});
    // The button follows the notice a little later, so it gets its own short wait.
    Run(0.3f);
    EXPECT_TRUE(TrailerButton());
    EXPECT_EQ(buttons->trailerTimeText->text, "+2 min");  // TrailerRVTimeExtension 120 s
    // The extension: its time is added, the button goes and is not offered again.
    const float left = point->data->RemainingTime();
    // The payload is empty: the ad type alone decides that this is the trailer's extension.
    Monetization::AdManager::Instance()->OnRewarded.Raise(AdType::TRAILER_EXTENSION, {});
    // Compared without a step in between, so the countdown has not yet taken anything from the new
    // total.
    EXPECT_NEAR(point->data->RemainingTime(), left + Config().TrailerRVTimeExtension, 1e-3f);
    EXPECT_TRUE(point->IsTrailerConnected());
    Run(0.3f);
    EXPECT_FALSE(TrailerButton());
    // Shortens the rental so that the 0.6 s run passes its end.
    point->data->SetRemainingTime(0.5f);
    Run(0.6f);
    // One offer and one withdrawal in the whole rental: falling below the limit a second time
    // after the extension raised no second offer.
    EXPECT_EQ(notices, (std::vector<bool>{true, false}));
    EXPECT_FALSE(point->IsTrailerConnected());
    EXPECT_FALSE(point->data->IsRewarded());
    EXPECT_FLOAT_EQ(point->data->RemainingTime(), 0);
    EXPECT_TRUE(point->_bottomUI->activeSelf());
    point->Disconnect();  // outside a rental: nothing
    EXPECT_EQ(notices.size(), 2u);
    // The next map start hitches the owned trailer again.
    DataManager::Instance()->SaveData();
    Restart();
    LoadMap();
    Run(0.3f);
    EXPECT_TRUE(point->IsTrailerConnected());
    EXPECT_FALSE(point->shouldBlockConnect);
}

TEST_F(TrailerRentalTest, ASavedRentalWithNoTimeLeftEndsOnTheFirstFrame) {
    LoadWithRental(0);  // the first frame ran inside the load: notice and end are behind it
    // Further steps must not change the outcome: the rental stays ended and the trailer stays off.
    Step(2);
    // The flag is still set although the rental is over, unlike on a fresh start, where it is
    // clear and the owned trailer is hitched.
    EXPECT_TRUE(point->shouldBlockConnect);
    EXPECT_FALSE(point->showExtension);
    EXPECT_TRUE(point->_bottomUI->activeSelf());
    EXPECT_FALSE(point->IsTrailerConnected());
    EXPECT_FALSE(point->data->IsRewarded());
}

TEST_F(TrailerRentalTest, TheExtensionButtonsShowOnlyInTheLoader) {
    LoadMap();
    auto* canvas = buttons->gameObject()->GetComponent<engine::Canvas>();
    VehicleChangerPoint* dock = VehicleChangerPoint::Instance();
    auto* loader = engine->FindObjectOfType<VehicleEngine::VehicleLoader>();
    ASSERT_TRUE(canvas && dock && dock->VehicleHarvester() && loader);
    // The map starts with the player in the loader, so the buttons are enabled before any change
    // of vehicle.
    EXPECT_TRUE(canvas->enabled());
    // The event is raised by hand and nobody really changes vehicle; the canvas has to follow the
    // vehicle passed with it.
    dock->OnVehicleChanged.Raise(dock->VehicleHarvester(), 0);
    EXPECT_FALSE(canvas->enabled());
    dock->OnVehicleChanged.Raise(loader, 0);
    EXPECT_TRUE(canvas->enabled());
}

TEST_F(TrailerRentalTest, TheMagnetLabelFollowsTheLoadersMagnetAndHidesAtItsEnd) {
    LoadMap();
    // Searched with inactive objects included, since the label may be hidden while no magnet is
    // running.
    auto* label = engine->FindObjectOfType<LoaderUI>(true);
    auto* magnet = engine->FindObjectOfType<VehicleEngine::VehicleLoaderPowerUp>();
    ASSERT_TRUE(label && label->viewer && label->magnetTimeText && magnet);
    Run(0.5f);
    EXPECT_FALSE(label->viewer->IsShow());
    magnet->PowerUp(PowerType::Magnet, false);
    Run(1.1f);
    EXPECT_TRUE(label->viewer->IsShow());
    EXPECT_EQ(label->magnetPower, magnet->magnetEvent);
    // Compared through the same formatter, so this checks where the time comes from; the fixed
    // text below checks the format.
    EXPECT_EQ(label->magnetTimeText->text, LoaderUI::Format(magnet->magnetEvent->TimeRemaining()));
    EXPECT_EQ(label->magnetTimeText->text, "00:18");  // a 20 s magnet, 1.1 s in
    // The remaining time is read once, before the run starts, and the extra 0.1 s carries it past
    // the magnet's end.
    Run(magnet->magnetEvent->TimeRemaining() + 0.1f);
    EXPECT_FALSE(label->viewer->IsShow());
}

TEST(LoaderUIFormatTest, MinutesAndSeconds) {
    EXPECT_EQ(LoaderUI::Format(0), "00:00");
    // A time below zero is shown as zero, so an overrun never puts a minus sign on the label.
    EXPECT_EQ(LoaderUI::Format(-3), "00:00");
    // Fractions are cut off, not rounded: 59.9 s stays 00:59 and does not become 01:00.
    EXPECT_EQ(LoaderUI::Format(59.9f), "00:59");
    // 125 s is 2 full minutes and 5 s, each padded to two digits.
    EXPECT_EQ(LoaderUI::Format(125), "02:05");
    EXPECT_EQ(ExtensionsUI::ExtensionText(120), "+2 min");
    // Only whole minutes count: 179 s is one second short of 3 minutes and still reads 2, and 30 s
    // reads 0.
    EXPECT_EQ(ExtensionsUI::ExtensionText(179), "+2 min");
    EXPECT_EQ(ExtensionsUI::ExtensionText(30), "+0 min");
}

}  // namespace
