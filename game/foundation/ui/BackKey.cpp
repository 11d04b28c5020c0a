/*
 * Escape makes BackKey search the scene's BackKeyButtons for the one drawn on top and press the
 * engine Button beside it. A candidate must be enabled and showing, and its canvas must be among
 * the UI system's sorted layers. Nothing is cached, so each press judges the screens as they stand
 * at that moment.
 */
#include "game/foundation/ui/BackKey.h"

#include <algorithm>

#include "engine/core/Input.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UISystem.h"

TY_REGISTER(BackKeyButton);
TY_REGISTER(BackKey);

namespace {
// The canvas that draws t as its own layer: the nearest root or sorting-override canvas.
engine::Canvas* LayerOf(const engine::Transform* t) {
    for (; t; t = t->parent())
        if (auto* c = t->gameObject()->GetComponent<engine::Canvas>(); c && (c->isRootCanvas() || c->overrideSorting))
            return c;
    return nullptr;
}
}  // namespace

bool BackKeyButton::Showing() const {
    const engine::GameObject* go = gameObject();
    if (!go->activeInHierarchy()) return false;
    // The walk goes on to the root, since one disabled canvas at any level is enough to rule the
    // button out.
    for (const engine::Transform* t = transform(); t; t = t->parent())
        if (auto* c = t->gameObject()->GetComponent<engine::Canvas>(); c && !c->enabled()) return false;
    return engine::ui::GroupAlpha(go) > 0.01f;
}

int BackKeyButton::Layer() const {
    engine::Canvas* layer = LayerOf(transform());
    if (!layer) return -1;
    auto layers = engine::UISystem::Get().SortedLayers();
    auto it = std::find(layers.begin(), layers.end(), layer);
    // The index in the sorted list is the rank, so the third layer gives 2. A canvas that is not
    // in the list gives -1, which Target skips.
    return it == layers.end() ? -1 : static_cast<int>(it - layers.begin());
}

BackKeyButton* BackKey::Target() const {
    BackKeyButton* best = nullptr;
    int bestLayer = -1;
    for (BackKeyButton* b : engine::Engine::Current().FindObjectsOfType<BackKeyButton>(false)) {
        if (!b->enabled() || !b->Showing()) continue;
        // Within one layer the later button draws on top.
        if (int layer = b->Layer(); layer >= 0 && layer >= bestLayer) {
            best = b;
            bestLayer = layer;
        }
    }
    return best;
}

bool BackKey::Back() {
    BackKeyButton* target = Target();
    engine::Button* button = target ? target->GetComponent<engine::Button>() : nullptr;
    // The marker and the Button must sit on the same object. A topmost marker without a Button
    // ends the attempt; the search does not go on to a lower screen.
    if (!button) return false;
    button->Press();
    return true;
}

void BackKey::Update() {
    if (engine::Input::GetKeyDown(engine::KeyCode::Escape)) Back();
}
