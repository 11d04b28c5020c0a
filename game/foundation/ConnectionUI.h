#pragma once
// The screen shown when the delivery service or its connectivity check fails, with a retry
// that initialises the service again and lets every load without a result ask once more.
#include "game/foundation/ui/UIViewer.h"

class ConnectionUI : public engine::Component {
public:
    static constexpr float kRetryDelay = 0.5f;

    static void Describe(engine::TypeBuilder<ConnectionUI>& t) {
        t.Method("Show", &ConnectionUI::Show);
        t.Method("Hide", &ConnectionUI::Hide);
        t.Method("Retry", &ConnectionUI::Retry);
    }

    UIViewer* Viewer() const { return viewer.Get(); }

    void Show();
    void Hide();
    void HandleError();
    void Retry();

    void Awake() override;

private:
    engine::Ref<UIViewer> viewer;
};
