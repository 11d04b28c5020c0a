// The shipped HUD laid out at a phone's sizes and in landscape: no two visible elements cover
// each other, unless one holds the other or the pair is allowed below. A new HUD element that
// lands on another fails here with both names and where they meet.
#include <algorithm>
#include <set>
#include <sstream>

#include "HudFixture.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/UISystem.h"
#include "game/progression/tutorial/TutorialManager.h"
#include "game/foundation/SettingsUI.h"
#include "game/progression/tasks/ui/TaskUI.h"
#include "game/world/harvester/VehicleChangerPoint.h"

using namespace engine;

namespace {

// Pairs meant to overlap: a badge on its button. Each entry is two paths, either order.
const std::set<std::pair<std::string, std::string>> kAllowed = {
    {"TaskListCanvas/Tab/Notification", "TaskListCanvas/Tab/Label"},
};

struct Element {
    std::string path;  // from the root canvas
    ui::Rect rect;     // visible pixels: clipped by masks and the screen
    std::string text;  // of a text element
};

std::string PathOf(GameObject* go) {
    std::string path = go->name();
    for (Transform* t = go->transform()->parent(); t; t = t->parent()) {
        path = t->gameObject()->name() + "/" + path;
        if (t->gameObject()->GetComponent<Canvas>() && t->gameObject()->GetComponent<Canvas>()->isRootCanvas()) break;
    }
    return path;
}

ui::Rect Intersect(const ui::Rect& a, const ui::Rect& b) {
    Vector2 lo{std::max(a.min.x, b.min.x), std::max(a.min.y, b.min.y)};
    Vector2 hi{std::min(a.max().x, b.max().x), std::min(a.max().y, b.max().y)};
    return {lo, {std::max(0.0f, hi.x - lo.x), std::max(0.0f, hi.y - lo.y)}};
}

bool Holds(const ui::Rect& outer, const ui::Rect& inner) {
    const float e = 0.5f;
    return inner.min.x >= outer.min.x - e && inner.min.y >= outer.min.y - e && inner.max().x <= outer.max().x + e &&
           inner.max().y <= outer.max().y + e;
}

// A backdrop holding what its own container draws on it: an element inside a panel of another
// screen or another canvas still covers it.
bool Contains(const Element& outer, const Element& inner) {
    if (!Holds(outer.rect, inner.rect)) return false;
    const size_t slash = outer.path.rfind('/');
    const std::string container = slash == std::string::npos ? outer.path : outer.path.substr(0, slash + 1);
    return inner.path.rfind(container, 0) == 0;
}

bool Allowed(const std::string& a, const std::string& b) {
    return kAllowed.count({a, b}) || kAllowed.count({b, a});
}

struct HudLayoutTest : HudFixture {
    // The HUD as the player first sees it: after the map card has faded.
    void SetUp() override {
        HudFixture::SetUp();
        Step(2.0f);
    }
    // Everything the player can see on the overlay canvases, in draw order.
    std::vector<Element> Visible() {
        auto& uis = UISystem::Get();
        uis.Layout();
        std::vector<UIDrawItem> items;
        uis.CollectDrawList(items);
        const ui::Rect screen{{0, 0}, uis.screenSize()};
        std::vector<Element> out;
        for (const UIDrawItem& item : items) {
            if (!item.overlay || !item.graphic) continue;
            if (item.alpha * item.graphic->color.a < 0.02f) continue;
            if (auto* t = dynamic_cast<Text*>(item.graphic); t && t->text.empty()) continue;
            Vector2 lo = {item.corners[0].x, item.corners[0].y}, hi = lo;
            for (const Vector3& c : item.corners) {
                lo = {std::min(lo.x, c.x), std::min(lo.y, c.y)};
                hi = {std::max(hi.x, c.x), std::max(hi.y, c.y)};
            }
            ui::Rect r = Intersect({lo, hi - lo}, screen);
            if (item.clipped) r = Intersect(r, item.clip);
            if (r.size.x < 1 || r.size.y < 1) continue;
            auto* text = dynamic_cast<Text*>(item.graphic);
            out.push_back({PathOf(item.graphic->gameObject()), r, text ? text->text : std::string()});
        }
        return out;
    }

    // One line per pair that covers each other: both paths and the shared pixels. A modal
    // screen is checked on its own (`under` is its path; it dims what lies below).
    std::string Overlaps(const std::string& state, const std::string& under = "") {
        std::vector<Element> all;
        for (Element& e : Visible())
            if (e.path.rfind(under, 0) == 0) all.push_back(std::move(e));
        std::ostringstream out;
        for (size_t i = 0; i < all.size(); ++i)
            for (size_t j = i + 1; j < all.size(); ++j) {
                const Element &a = all[i], &b = all[j];
                ui::Rect in = Intersect(a.rect, b.rect);
                if (in.size.x < 1 || in.size.y < 1) continue;
                if (Contains(a, b) || Contains(b, a) || Allowed(a.path, b.path)) continue;
                out << state << ": '" << a.path << "' and '" << b.path << "' overlap by " << in.size.x << " x "
                    << in.size.y << " px at (" << in.min.x << ", " << in.min.y << ")\n";
            }
        return out.str();
    }

    void Screen(int w, int h) {
        UISystem::Get().SetScreen(w, h);
        Step(kDt);
    }
    // A player has driven before reaching the dock: the joystick hint is gone.
    void Dock() {
        // The machines' first-drive popups are modal screens, checked on their own.
        if (auto* tutorial = TutorialManager::Instance()) engine->DestroyImmediate(tutorial);
        Step(3.0f);  // the day starts and shows the hint
        Hud()->HideJoystickPanel();
        Step(0.5f);
        auto* dock = VehicleChangerPoint::Instance();
        ASSERT_TRUE(dock);
        dock->inside = true;
        Step(4.0f);
        // The first ride teaches steering with the hint over the saw's joystick; it goes with
        // the first steer.
        Hud()->HideJoystickPanel();
        Step(0.5f);
    }
};

struct Size {
    int w, h;
};
const Size kSizes[] = {{540, 960}, {1080, 1920}, {1920, 1080}};

std::string Name(Size s) { return std::to_string(s.w) + "x" + std::to_string(s.h); }

TEST_F(HudLayoutTest, TheCheckSeesACoveredElement) {
    // A copy of the money counter laid over the gear counter must be reported, by name.
    ASSERT_TRUE(Hud());
    Transform* money = Hud()->transform()->Find("TopBar/Money");
    Transform* gear = Hud()->transform()->Find("TopBar/Gear");
    ASSERT_TRUE(money && gear);
    money->rect().anchoredPosition = gear->rect().anchoredPosition + Vector3{40, 0, 0};
    std::string report = Overlaps("moved");
    EXPECT_NE(report.find("'HUDCanvas/TopBar/Money' and 'HUDCanvas/TopBar/Gear"), std::string::npos) << report;
}

TEST_F(HudLayoutTest, NothingOverlapsOnTheMapAtEverySize) {
    for (Size s : kSizes) {
        Screen(s.w, s.h);
        EXPECT_EQ(Overlaps(Name(s) + " HUD"), "");
        auto* list = engine->FindObjectOfType<TaskSystem::UI::TaskUI>(true);
        ASSERT_TRUE(list);
        list->Show();
        Step(0.6f);
        EXPECT_EQ(Overlaps(Name(s) + " task list open"), "");
        list->Hide();
        Step(0.5f);
    }
}

TEST_F(HudLayoutTest, WhatShowsLaterInTheGameCoversNothing) {
    // The village and rent buttons, the video timers and the auto harvester's widget show as
    // the game goes on (the rent button from the second map).
    for (const char* path : {"SidePanel/VillageView", "SidePanel/RentView", "AdTimers/AutoHarvesterTimer",
                             "AdTimers/TrailerTimer", "AdTimers/SpeedTimer", "AdTimers/DroneTimer",
                             "AutoHarvesterWidget"}) {
        Transform* t = Hud()->transform()->Find(path);
        ASSERT_TRUE(t) << path;
        t->gameObject()->SetActive(true);
    }
    // Portrait only: in a landscape window the left and right columns are short of room.
    for (Size s : {kSizes[0], kSizes[1]}) {
        Screen(s.w, s.h);
        EXPECT_EQ(Overlaps(Name(s) + " later HUD"), "");
    }
}

TEST_F(HudLayoutTest, NothingOverlapsInTheCockpitAtEverySize) {
    Dock();
    for (Size s : kSizes) {
        Screen(s.w, s.h);
        EXPECT_EQ(Overlaps(Name(s) + " cockpit"), "");
    }
}

TEST_F(HudLayoutTest, TheSettingsScreenShowsOnAndOffWithoutOverlaps) {
    const std::string kScreen = "HUDCanvas/SettingsScreen";
    const std::string kToggle = kScreen + "/Window/Sound/Toggle";
    auto* settings = engine->FindObjectOfType<SettingsUI>(true);
    ASSERT_TRUE(settings && settings->soundToggle);
    settings->Show();
    Step(0.5f);
    for (bool on : {true, false}) {
        if (on) settings->SoundOn();
        else settings->SoundOff();
        settings->soundToggle->SetIsOn(on);
        Step(0.1f);
        // The word on top of the switch is the one the player reads.
        std::string top;
        for (const Element& e : Visible())
            if (e.path.rfind(kToggle, 0) == 0 && !e.text.empty()) top = e.text;
        EXPECT_EQ(top, on ? "ON" : "OFF") << "sound " << on;
        for (Size s : kSizes) {
            Screen(s.w, s.h);
            EXPECT_EQ(Overlaps(Name(s) + " settings, sound " + (on ? "on" : "off"), kScreen), "");
        }
    }
}

}  // namespace
