// The screens as laid out in Map_1.
#include "HudFixture.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectLayout.h"
#include "game/foundation/ui/UIViewer.h"

using namespace engine;

namespace {

using ContentTest = HudFixture;

TEST_F(ContentTest, EveryScreenClosesThroughExactlyOneFlaggedHideStep) {
    // Passing true brings in inactive objects too, so screens that are switched off are checked as
    // well.
    auto viewers = engine->FindObjectsOfType<UIViewer>(true);
    // Without a minimum count, a scene with no viewers would pass by never entering the loop.
    ASSERT_GE(viewers.size(), 2u);
    for (UIViewer* v : viewers) {
        // Counts the hide elements marked IsCallback. Three elements with one marked give 1 and
        // pass; none or two marked give 0 or 2 and fail.
        int flagged = 0;
        for (auto& e : v->hideElements) {
            EXPECT_TRUE(e.Transform) << v->gameObject()->name();
            flagged += e.IsCallback ? 1 : 0;
        }
        EXPECT_EQ(flagged, 1) << v->gameObject()->name();
        EXPECT_FALSE(v->showElements.empty()) << v->gameObject()->name();
        // Hidden here means that the canvas component is disabled; the object itself may still be
        // active.
        EXPECT_FALSE(v->canvas()->enabled()) << v->gameObject()->name() << " starts hidden";
    }
}

TEST_F(ContentTest, IconTemplatesCarryTheirKinds) {
    struct Case {
        const char* path;
        ItemUIType type;
    };
    for (Case c :
         {Case{"Prefabs/UI/MoneyUI", ItemUIType::MONEY}, Case{"Prefabs/UI/GearUI", ItemUIType::GEAR},
          Case{"Prefabs/UI/XPUI", ItemUIType::XP}, Case{"Prefabs/UI/BuildingCard", ItemUIType::HOUSE_CARD}}) {
        GameObject* go = Instantiate(std::string_view(c.path));
        ASSERT_TRUE(go) << c.path;
        ItemUI* item = go->GetComponent<ItemUI>();
        ASSERT_TRUE(item) << c.path;
        EXPECT_EQ(item->type, c.type) << c.path;
    }
    // These prefabs are only checked for loading and instantiating, not for what they carry.
    for (const char* path : {"Prefabs/UI/PaginationSlot", "Prefabs/UI/TriggerHUD", "Prefabs/UI/PopupText"})
        EXPECT_TRUE(Instantiate(std::string_view(path))) << path;
}

TEST_F(ContentTest, HudStartsWithOnlyItsResidentPanelsUp) {
    for (const char* on : {"TopBar/Money", "TopBar/Gear", "TopBar/LevelBar", "SettingsView",
                           "SidePanel/MapView", "BottomPanel"})
        EXPECT_TRUE(Active(std::string("UI/HUDCanvas/") + on)) << on;
    // Active looks each path up through Find, which records a failure when nothing is there, so a
    // renamed or deleted panel cannot pass as merely switched off.
    for (const char* off : {"JoystickPanel", "Full", "UnlockPanel", "TutorialPanel", "Description",
                            "AutoHarvesterWidget", "TopBar/ContentCompleted", "Warning", "NextDayWarning"})
        EXPECT_FALSE(Active(std::string("UI/HUDCanvas/") + off)) << off;
    EXPECT_FALSE(Hud()->IsCompleted());
}

}  // namespace

namespace {

// Walks from the object up to its root, because a zero scale on a parent flattens its children
// too: a child at scale 1 under a parent at 0 counts as shrunk away. Zero on x or y alone is
// enough, and z is ignored.
bool ShrunkAway(Transform* t) {
    for (; t; t = t->parent())
        if (t->localScale().x == 0 || t->localScale().y == 0) return true;
    return false;
}

// Laid out for a 1080 x 1920 portrait screen: everything the HUD can show fits on it.
TEST_F(ContentTest, EveryHudGraphicFitsThePortraitScreen) {
    GameObject* hud = Find("UI/HUDCanvas");
    ASSERT_TRUE(hud);
    auto graphics = hud->GetComponentsInChildren<Graphic>(true);
    ASSERT_GT(graphics.size(), 40u);
    for (Graphic* g : graphics) {
        Transform* t = g->transform();
        // Skips direct children of an object named Fx; anything nested deeper is still checked.
        if (t->parent() && t->parent()->gameObject()->name() == "Fx") continue;
        if (ShrunkAway(t)) continue;  // a widget hidden by scaling it to nothing
        ui::Rect r = ui::ScreenRect(t);
        const std::string what = g->gameObject()->name() + " of " +
                                 (t->parent() ? t->parent()->gameObject()->name() : std::string("-"));
        // Half a pixel of slack on each side absorbs rounding in the layout arithmetic.
        EXPECT_GE(r.min.x, -0.5f) << what;
        EXPECT_GE(r.min.y, -0.5f) << what;
        EXPECT_LE(r.max().x, 1080.5f) << what;
        EXPECT_LE(r.max().y, 1920.5f) << what;
        // A collapsed rectangle could lie within the screen bounds and pass the checks above, so
        // its size is tested separately.
        EXPECT_GT(r.size.x, 0) << what;
        EXPECT_GT(r.size.y, 0) << what;
    }
}

// Every screen text of the map, hidden ones included, is at least 22 px tall on the 1080 x 1920
// reference, counting the scale of the objects above it.
TEST_F(ContentTest, NoScreenTextIsSmallerThanTheReadableSize) {
    constexpr float kSmallest = 22;
    int checked = 0;
    for (Text* t : engine->FindObjectsOfType<Text>(true)) {
        float scale = 1;
        Canvas* canvas = nullptr;
        // Climbs from the text to the nearest canvas, multiplying the scales on the way. The loop
        // breaks on the canvas before its own scale is counted, and canvas stays null if the root
        // is reached without finding one.
        for (Transform* at = t->transform(); at; at = at->parent()) {
            if ((canvas = at->gameObject()->GetComponent<Canvas>())) break;
            // A zero scale is a screen waiting for its show tween, which grows it to full size.
            if (const float y = std::abs(at->localScale().y); y > 0) scale *= y;
        }
        // Text outside a screen overlay has no fixed pixel size, so it is left out of both the
        // check and the count.
        if (!canvas || canvas->renderMode != CanvasRenderMode::ScreenSpaceOverlay) continue;
        // Converts canvas units to pixels on a 1920 high screen. Font size 44 under a scale of 0.5
        // gives 22 when the reference height is 1920 and passes; with a reference height of 2400
        // it gives 17.6 and fails.
        const float px = t->fontSize * scale * 1920.0f / canvas->referenceResolution.y;
        EXPECT_GE(px, kSmallest) << t->gameObject()->name() << " under " << canvas->gameObject()->name() << ": '"
                                 << t->text << "'";
        ++checked;
    }
    // Guards against the filter above skipping nearly everything and leaving the test with nothing
    // to prove.
    EXPECT_GT(checked, 50);
}

}  // namespace
