#pragma once
// Routes pointers (touches, or the mouse when no finger is down) to the UI in Phase::Input:
// down, up, click, drag and long press go to the topmost raycast target under the pointer,
// respecting canvas groups and sorting. Also takes the clicks queued by the input script.
#include <map>
#include <vector>

#include "engine/ui/PointerEvents.h"
#include "engine/ui/UISystem.h"

namespace engine {

class EventSystem {
public:
    static constexpr int kMousePointer = -1;
    static constexpr int kScriptPointer = -2;

    explicit EventSystem(Engine& e);
    ~EventSystem();
    EventSystem(const EventSystem&) = delete;
    EventSystem& operator=(const EventSystem&) = delete;
    static EventSystem& Get() { return Engine::Current().Service<EventSystem>(); }

    // Off: pointers are released and nothing is routed.
    bool enabled() const { return enabled_; }
    void SetEnabled(bool on);

    float dragThreshold = 10;   // pixels at 96 dpi; scaled by the screen's dpi
    float longPressTime = 0.5f;  // real seconds

    // Any pointer of this frame (a lifted finger included) is over a raycast target.
    bool IsPointerOverUI() const;
    bool IsPointerOverUI(int pointerId) const;
    // A raycast now.
    bool IsPointOverUI(Vector2 screen);
    // Pressed pointer by id (null when not pressed).
    const PointerEventData* Pointer(int pointerId) const;

    // Clicks an object as a tap would, without a raycast: refused (logged, false) when it is
    // inactive, under a disabled canvas, under a canvas group that is not interactable or does
    // not block raycasts, has no click handler, or its button is not interactable.
    bool Click(GameObject* target);
    // Why Click would refuse this object now, or null when it would take the click.
    static const char* ClickRefusal(GameObject* target);

    // One pass over the input state; the frame system calls it.
    void Process();

private:
    struct Sample {
        int id;
        Vector2 pos;
        bool down, up, cancel;
    };
    void Route();
    void ReleaseAll();
    void Handle(const Sample& s, double now, UISystem& ui);
    void Press(PointerEventData& d, int id, Vector2 pos, GameObject* hit, double now);
    void Move(PointerEventData& d, Vector2 pos, double now);
    void Release(PointerEventData& d, GameObject* hit, bool cancelled);
    float Threshold() const;

    Engine& engine_;
    int system_ = 0;
    bool enabled_ = true;
    bool processing_ = false;
    std::map<int, PointerEventData> pointers_;
    std::vector<std::pair<int, bool>> overUI_;  // pointers seen this frame
    struct Hover {
        bool valid = false;
        Vector2 pos{0, 0};
        uint64_t passes = 0;  // the UI's layout passes when last looked
        bool over = false;
    };
    // The buttonless mouse: looked up only when asked about, and again only once it or the
    // UI moved.
    mutable Hover hover_;
    bool hoverThisFrame_ = false;
    Vector2 hoverPos_{0, 0};
    bool Hovered() const;
};

}  // namespace engine
