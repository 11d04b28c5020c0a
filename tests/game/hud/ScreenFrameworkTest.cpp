// The screen viewer's show and hide lists and the small widgets.
#include "HudFixture.h"
#include "engine/tween/Tween.h"
#include "engine/ui/RectLayout.h"
#include "game/foundation/ui/SmallWidgets.h"
#include "game/foundation/ui/TriggerHUD.h"
#include "game/foundation/ui/UIViewer.h"

using namespace engine;

namespace {

// Drives a UIViewer through its show and hide lists in timed steps, then does the same for a
// trigger bar and a paged list built on their own objects. Element makes linear entries that run
// from 0.5 to 1 as a vector and from 0 to 1 as a value, and SetUp puts one flagged entry in each
// list. The viewer tests pass Count() as the callback, step past or into the durations, and then
// read the call counter, the canvas state and whether a tween is still running on the panel.
UIElement Element(Transform* t, UITransitionType type, float duration, bool flagged = false) {
    UIElement e;
    e.Transform = t;
    e.Type = type;
    e.Duration = duration;
    e.IsCallback = flagged;
    e.Ease = Ease::Linear;
    e.StartVector = Vector3(0.5f);
    e.TargetVector = Vector3(1);
    e.StartValue = 0;
    e.TargetValue = 1;
    return e;
}

struct ScreenFrameworkTest : HudFixture {
    UIViewer* viewer = nullptr;
    Transform* panel = nullptr;
    Transform* panel2 = nullptr;
    int calls = 0;

    void SetUp() override {
        HudFixture::SetUp();
        GameObject* root = GameObject::Create("TestScreen");
        root->AddComponent<Canvas>();
        panel = ui::CreateRect("Panel", root->transform())->transform();
        panel->gameObject()->AddComponent<CanvasGroup>();
        panel2 = ui::CreateRect("Panel2", root->transform())->transform();
        viewer = root->AddComponent<UIViewer>();
        // The flagged entry is what makes a view call back when its tween ends. A list whose
        // entries are all unflagged never does.
        viewer->showElements = {Element(panel, UITransitionType::Scale, 0.3f, true)};
        viewer->hideElements = {Element(panel, UITransitionType::Value, 0.3f, true)};
        // Element fades in by default, so the hide entry is turned round to run from 1 to 0.
        viewer->hideElements[0].StartValue = 1;
        viewer->hideElements[0].TargetValue = 0;
    }
    // The counter is shared by every callback the fixture hands out, so a test that runs several
    // cases has to zero it before each one.
    UIViewer::Action Count() {
        return [this] { ++calls; };
    }
    bool CanvasOn() const { return viewer->canvas()->enabled(); }
};

TEST_F(ScreenFrameworkTest, StartsHiddenAndShowsOnceWithOneHaptic) {
    EXPECT_FALSE(CanvasOn());
    EXPECT_FALSE(viewer->IsShow());
    const size_t taps = Taps();
    EXPECT_TRUE(viewer->ShowView(Count()));
    EXPECT_TRUE(CanvasOn());
    EXPECT_EQ(Taps(), taps + 1);
    Step(0.5f);
    EXPECT_EQ(calls, 1);
    EXPECT_NEAR(panel->localScale().x, 1, 1e-4);

    // Already shown: refused, no haptic, nothing restarted.
    EXPECT_FALSE(viewer->ShowView(Count()));
    EXPECT_EQ(Taps(), taps + 1);
    EXPECT_FALSE(Tween::IsTweening(panel));
    // Stepping past the 0.3 s duration again shows that the refused call's callback was dropped,
    // not merely delayed.
    Step(0.5f);
    EXPECT_EQ(calls, 1);
}

TEST_F(ScreenFrameworkTest, HideOnAHiddenScreenReplaysTheListAndCallsBack) {
    viewer->HideView(Count());
    EXPECT_FALSE(viewer->IsShow());
    // A Value element tweens the CanvasGroup, not the Transform, so the group is the key to ask
    // about here.
    EXPECT_TRUE(Tween::IsTweening(panel->gameObject()->GetComponent<CanvasGroup>()));
    Step(0.5f);
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(CanvasOn());
}

TEST_F(ScreenFrameworkTest, FlaggedNoneElementCallsBackInsideShowView) {
    viewer->showElements = {Element(panel, UITransitionType::None, 0, true)};
    // No step comes between the call and the check: the callback runs before ShowView returns, so
    // callers need their state ready beforehand.
    EXPECT_TRUE(viewer->ShowView(Count()));
    EXPECT_EQ(calls, 1);
}

TEST_F(ScreenFrameworkTest, HideListDecidesWhenTheCanvasGoesOff) {
    struct Case {
        const char* what;
        std::vector<UIElement> hide;
        bool canvasOnAfter;
        int callbacks;
    };
    // The last two cases differ only in the second target. On separate panels the ends at 0.2 s
    // and 0.3 s both call back; on one panel the rotation replaces the scale tween, so only the
    // end at 0.3 s is left.
    const Case cases[] = {
        {"no flagged element: stays on, never calls back",
         {Element(panel, UITransitionType::Scale, 0.2f)},
         true,
         0},
        {"empty list: off and called back at once", {}, false, 1},
        {"two flagged elements: called back twice",
         {Element(panel, UITransitionType::Scale, 0.2f, true),
          Element(panel2, UITransitionType::Rotation, 0.3f, true)},
         false,
         2},
        {"a later element on the same target kills the earlier one's end",
         {Element(panel, UITransitionType::Scale, 0.2f, true),
          Element(panel, UITransitionType::Rotation, 0.3f, true)},
         false,
         1},
    };
    for (const Case& c : cases) {
        calls = 0;
        // Every case starts from a shown screen, with the 0.3 s show tween finished before the
        // hide list is swapped.
        viewer->ShowView();
        Step(0.5f);
        viewer->hideElements = c.hide;
        viewer->HideView(Count());
        Step(0.5f);
        EXPECT_EQ(CanvasOn(), c.canvasOnAfter) << c.what;
        EXPECT_EQ(calls, c.callbacks) << c.what;
    }
}

TEST_F(ScreenFrameworkTest, ShowDuringARunningHideCancelsThePendingHideEnd) {
    viewer->hideElements = {Element(panel, UITransitionType::Scale, 0.4f, true)};
    viewer->ShowView();
    Step(0.5f);
    viewer->HideView(Count());
    // The hide is halfway through its 0.4 s here. The show would end at 0.5 s, so the further full
    // second passes both ends, and a count of zero means the hide's end was cancelled.
    Step(0.2f);
    EXPECT_TRUE(viewer->ShowView());
    Step(1.0f);
    EXPECT_EQ(calls, 0);
    EXPECT_TRUE(CanvasOn());
    EXPECT_TRUE(viewer->IsShow());
}

TEST_F(ScreenFrameworkTest, EachElementTypeSetsItsStartAtOnceAndTweensToItsTarget) {
    panel->MakeRect();
    auto* group = panel->gameObject()->GetComponent<CanvasGroup>();
    // Switched off so that the first SetAnimations call has something to wake.
    panel->gameObject()->SetActive(false);
    UIElement pos = Element(panel, UITransitionType::Position, 0.2f);
    pos.StartVector = {10, 20, 0};
    pos.TargetVector = {30, 40, 0};
    UIElement rot = Element(panel, UITransitionType::Rotation, 0.2f);
    rot.StartVector = {0, 0, 10};
    rot.TargetVector = {0, 0, 90};
    UIElement fade = Element(panel, UITransitionType::Value, 0.2f);
    UIElement none;  // no transform: skipped

    // The entry without a transform shares a list with a valid one, so skipping it must leave the
    // other running.
    viewer->SetAnimations({fade, none}, nullptr);
    EXPECT_TRUE(panel->gameObject()->activeSelf()) << "elements wake their objects, hide lists too";
    EXPECT_FLOAT_EQ(group->alpha(), 0);
    Step(0.3f);
    EXPECT_FLOAT_EQ(group->alpha(), 1);

    viewer->SetAnimations({pos}, nullptr);
    // Read before any step: x is already at the start value 10. After 0.3 s, past the 0.2 s
    // duration, y is at the target 40.
    EXPECT_FLOAT_EQ(panel->rect().anchoredPosition.x, 10);
    Step(0.3f);
    EXPECT_NEAR(panel->rect().anchoredPosition.y, 40, 1e-3);

    viewer->SetAnimations({rot}, nullptr);
    EXPECT_NEAR(panel->eulerAngles().z, 10, 1e-2);
    Step(0.3f);
    EXPECT_NEAR(panel->eulerAngles().z, 90, 1e-2);
}

TEST_F(ScreenFrameworkTest, TriggerBarPopsInOnceAndHidesOnce) {
    GameObject* go = GameObject::Create("Zone");
    go->AddComponent<Canvas>();
    Transform* bar = ui::CreateRect("Bar", go->transform())->transform();
    auto* fill = bar->gameObject()->AddComponent<Image>();
    auto* hud = go->AddComponent<TriggerHUD>();
    hud->barView = bar;
    hud->fill = fill;

    // Thirty frames, f from 0 to 29, so the last fill is 29/60. If each call restarted the pop,
    // the bar's scale could not have settled near 1.
    for (int f = 0; f < 30; ++f) {
        hud->SetCooldown(static_cast<float>(f), 60.0f);
        engine->Step(kDt);
    }
    EXPECT_TRUE(hud->IsShow());
    EXPECT_NEAR(bar->localScale().x, 1, 0.05) << "called every frame, the bar popped in once";
    EXPECT_NEAR(fill->fillAmount(), 29.0f / 60, 1e-4);

    hud->Hide();
    Step(0.3f);
    EXPECT_FALSE(hud->canvas()->enabled());
    EXPECT_NEAR(bar->localScale().x, 0, 1e-4);
    hud->Hide();  // nothing: already hidden
    EXPECT_FALSE(Tween::IsTweening(bar));
    EXPECT_NEAR(bar->localScale().x, 0, 1e-4);

    LogCapture log;
    hud->SetCooldown(1, 0);
    hud->SetCooldown(2, 0);
    EXPECT_EQ(log.Count("can't be shown"), 1u) << "no maximum: logged once, no division";
    // The fill still holds 29/60, so a call with a zero maximum leaves the bar as it was.
    EXPECT_NEAR(fill->fillAmount(), 29.0f / 60, 1e-4);
}

TEST_F(ScreenFrameworkTest, PagedListFitsItsItemsByHeight) {
    struct Case {
        float height, factor;
    };
    // The heights sit on both sides of each limit, and 900 and 1100 belong to the upper band. For
    // 900 the size is 900 - 2.8 * 900 * 0.1 = 648, and for 1100 it is 1100 - 3.5 * 1100 * 0.1 =
    // 715.
    for (Case c : {Case{899, 1.0f}, Case{900, 2.8f}, Case{1099, 2.8f}, Case{1100, 3.5f}}) {
        GameObject* root = GameObject::Create("List");
        root->AddComponent<Canvas>();
        GameObject* panelGo = ui::CreateRect("Panel", root->transform(), {600, c.height});
        // Kept inactive while the components are added, so that sizeRate is set before the panel
        // wakes and measures itself.
        panelGo->SetActive(false);
        GameObject* scroll = ui::CreateRect("Scroll", panelGo->transform());
        scroll->AddComponent<ScrollRect>();
        auto* snap = scroll->AddComponent<ScrollSnap>();
        auto* resize = panelGo->AddComponent<BScrollPanelResize>();
        resize->sizeRate = 0.1f;
        panelGo->SetActive(true);  // wakes it: measured once
        const float size = c.height - c.factor * c.height * 0.1f;
        EXPECT_FLOAT_EQ(BScrollPanelResize::Factor(c.height), c.factor) << c.height;
        EXPECT_NEAR(resize->Size(), size, 1e-3) << c.height;
        EXPECT_NEAR(snap->itemSize.x, size, 1e-3) << c.height;
        EXPECT_NEAR(snap->itemSize.y, size, 1e-3) << c.height;
    }
}

}  // namespace
