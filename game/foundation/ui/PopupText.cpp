/*
 * Plays the whole life of a pooled text from the moment it is enabled: green and opaque, two units
 * up in one second, then despawn; SetAmount only swaps the string.
 */
#include "game/foundation/ui/PopupText.h"

#include "engine/core/Pool.h"
#include "engine/tween/Tween.h"
#include "game/foundation/Extensions.h"

TY_REGISTER(PopupText);

void PopupText::Awake() { textMesh = GetComponent<engine::TextMesh>(); }

void PopupText::OnEnable() {
    engine::TextMesh* text = textMesh.Get();
    if (text) text->color = engine::Color(0, 1, 0, 1);
    engine::Ref<engine::GameObject> go(gameObject());
    engine::Tween::Kill(transform());
    engine::Tween::Move(transform(), transform()->position() + engine::math::Up() * 2.0f, 1.0f)
        .OnComplete([go] {
            if (engine::GameObject* g = go.Get()) engine::Pool::Despawn(g);
        });
    if (!text) return;
    engine::Tween::Kill(text);
    // Fading waits 0.4 and lasts 0.5, so it ends at 0.9, just before the rise despawns the object
    // at 1.0.
    engine::Tween::ColorTo(
        text, [text] { return text->color; }, [text](engine::Color c) { text->color = c; },
        engine::Color(0, 1, 0, 0), 0.5f)
        .SetDelay(0.4f);
}

void PopupText::SetAmount(int amount) {
    if (engine::TextMesh* t = textMesh.Get()) t->text = "$" + Extensions::FormatNumber(amount);
}
