// The auto-sell offer screen: holds the player while up, its video grants nothing.
#include "game/ads/TrailerUI.h"
#include "game/world/vehicles/PlayerController.h"
#include "tests/game/progression/ProgressionFixture.h"

using namespace engine;

namespace {

using AdScreensTest = ProgressionFixture;

TEST_F(AdScreensTest, AutoSellSlidesInHoldsThePlayerAndItsVideoChangesNothing) {
    auto* screen = engine->FindObjectOfType<AutoSellUI>(true);
    PlayerController* player = PlayerController::Instance();
    ASSERT_TRUE(screen && screen->panel && player);
    Canvas* canvas = screen->gameObject()->GetComponent<Canvas>();
    EXPECT_FALSE(canvas->enabled());
    screen->Show();
    // Half a second is enough for the slide to finish, with the panel at rest at height 0.
    Step(0.5f);
    EXPECT_TRUE(canvas->enabled());
    EXPECT_TRUE(player->isStop);
    EXPECT_NEAR(screen->panel->rect().anchoredPosition.y, 0, 1e-3f);

    Online();
    // Scripts a video that is watched to the end and granted. The unchanged money below is
    // therefore the screen's doing and not the result of a failed video.
    Platform().scriptedAds()->Script(AdOutcome::Grant, 1);
    const int money = PlayerStats::Instance()->CurrentMoney();
    screen->OnAdButtonClick();
    Step(0.3f);
    // Stops the test here if no request was made, since back() on an empty list is undefined.
    ASSERT_FALSE(Platform().scriptedAds()->requests().empty());
    EXPECT_EQ(Platform().scriptedAds()->requests().back().placement, "AUTO_SELL_AD");
    EXPECT_EQ(PlayerStats::Instance()->CurrentMoney(), money);
    EXPECT_TRUE(canvas->enabled()) << "the screen stays open";

    screen->Hide();
    // Gives the closing slide time to end before the canvas and the player are checked.
    Step(0.3f);
    EXPECT_FALSE(canvas->enabled());
    EXPECT_FALSE(player->isStop);
}

}  // namespace
