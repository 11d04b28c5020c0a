// The map picker's page dots and its delivery error mark, as laid out in Map_1.
#include "HudFixture.h"
#include "engine/ui/Selectable.h"
#include "game/foundation/AddressablePreload.h"
#include "game/foundation/ui/SmallWidgets.h"
#include "game/progression/maps/MapUI.h"

namespace {

// Reads the picker's state back through the scene's own toggles, so the tests check the dots a
// player would see and not a value kept by the picker.
struct MapScreenPiecesTest : HudFixture {
    MapUI* Picker() { return MapUI::Instance(); }
    std::vector<engine::Toggle*> Dots() {
        std::vector<engine::Toggle*> dots;
        // Child order gives the dot's index, which the tests match to the card's index. Children
        // without a toggle are skipped and do not shift it.
        for (engine::Transform* t : Find("UI/MapCanvas/Window/Pagination")->transform()->children())
            if (auto* d = t->gameObject()->GetComponent<engine::Toggle>()) dots.push_back(d);
        return dots;
    }
    // Gives an index only when exactly one dot is on, and -1 for none or several, so each
    // comparison also checks that the dots exclude one another.
    int OnDot() {
        int on = -1, count = 0;
        auto dots = Dots();
        for (size_t i = 0; i < dots.size(); ++i)
            if (dots[i]->isOn()) on = static_cast<int>(i), ++count;
        return count == 1 ? on : -1;
    }
    // The registered error belongs to the process, not the scene. Left set, it would show the mark
    // in tests that run later.
    void TearDown() override {
        AddressablePreloadLogger::ResetProcessState();
        HudFixture::TearDown();
    }
};

TEST_F(MapScreenPiecesTest, OneDotPerCardFollowsTheSelectedCardAndPicksIt) {
    ASSERT_TRUE(Picker());
    auto* dots = Get<Pagination>("UI/MapCanvas/Window/Pagination");
    ASSERT_TRUE(dots && dots->ToggleGroup()) << "the page dots keep their toggle group";
    ASSERT_EQ(Dots().size(), Picker()->elements.size());
    Picker()->Show();
    Step(0.1f);
    EXPECT_EQ(OnDot(), 0) << "the current map's card";

    Dots()[2]->SetIsOn(true);  // a tap on the third dot
    Step(0.5f);
    EXPECT_EQ(Picker()->simpleScroll->selectedIndex(), 2);
    // Cards count from 0 and maps from 1, so the third dot gives card 2 and map 3.
    EXPECT_EQ(Picker()->selectedMapIndex, 3);
    EXPECT_EQ(OnDot(), 2);

    // The opposite direction: here the scroll moves first and the dot has to follow.
    Picker()->simpleScroll->SnapTo(1);  // a swipe
    Step(0.5f);
    EXPECT_EQ(OnDot(), 1);
    EXPECT_EQ(Picker()->selectedMapIndex, 2);
}

TEST_F(MapScreenPiecesTest, TheErrorMarkShowsForASecondOnEveryOpeningAfterAFailedPreload) {
    ASSERT_TRUE(Picker());
    engine::GameObject* mark = Find("UI/MapCanvas/Window/Maps/ErrorIndicator/Mark");
    ASSERT_TRUE(mark);
    Picker()->Show();
    Step(0.1f);
    EXPECT_FALSE(mark->activeSelf()) << "nothing failed";
    Picker()->Hide();
    Step(0.5f);

    // Registered once, outside the loop, so the second opening proves that showing the mark does
    // not use the error up.
    AddressablePreloadLogger::RegisterError();
    for (int opening = 0; opening < 2; ++opening) {
        Picker()->Show();
        Step(0.1f);
        EXPECT_TRUE(mark->activeSelf()) << opening;
        Step(1.0f);
        EXPECT_FALSE(mark->activeSelf()) << opening;
        Picker()->Hide();
        // Lets the picker finish closing, so that the next Show is a real opening.
        Step(0.5f);
    }
}

}  // namespace
