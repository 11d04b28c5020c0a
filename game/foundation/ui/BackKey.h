#pragma once
// The back key (Escape, a phone's back button): it presses the close button of the topmost
// open screen or popup, or the cockpit's Back button. Buttons that answer it carry a
// BackKeyButton; where none shows, the key does nothing.
#include "engine/ui/Selectable.h"

// Marks a button as its screen's way back.
class BackKeyButton : public engine::Component {
public:
    static void Describe(engine::TypeBuilder<BackKeyButton>&) {}

    // Shown to the player: active, under enabled canvases and not faded out.
    bool Showing() const;
    // Higher draws above lower; -1 outside any enabled canvas.
    int Layer() const;
};

class BackKey : public engine::Component {
public:
    static void Describe(engine::TypeBuilder<BackKey>&) {}

    // The button the key would press now, if any.
    BackKeyButton* Target() const;
    // Presses it; false when nothing answers the key.
    bool Back();

    void Update() override;
};
