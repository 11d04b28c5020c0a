#include "engine/ui/LayoutGroup.h"

#include <vector>

namespace engine {

TY_REGISTER(HorizontalLayoutGroup);
TY_REGISTER(VerticalLayoutGroup);

namespace {
// Share of the free space before the children: 0 start, 0.5 middle, 1 end (x from the left,
// y from the top).
Vector2 AlignShare(TextAlignment a) {
    int i = static_cast<int>(a);
    return {static_cast<float>(i % 3) * 0.5f, static_cast<float>(i / 3) * 0.5f};
}
}  // namespace

void LayoutGroup::Awake() { transform()->MakeRect(); }

void LayoutGroup::Arrange() {
    Transform* self = transform();
    if (!self->isRect()) return;
    std::vector<Transform*> kids;
    for (Transform* c : self->children())
        if (c->gameObject()->activeSelf() && c->isRect() && !c->gameObject()->IsDestroyPending()) kids.push_back(c);
    if (reverseArrangement) std::reverse(kids.begin(), kids.end());
    const int main = vertical() ? 1 : 0, cross = 1 - main;
    const float n = static_cast<float>(kids.size());
    const Vector2 pad(padding.left + padding.right, padding.top + padding.bottom);
    ui::Rect own = ui::LocalRect(self);
    Vector2 inner = own.size - pad;
    bool shareMain = vertical() ? controlChildHeight : controlChildWidth;
    bool fillCross = vertical() ? controlChildWidth : controlChildHeight;

    // Child sizes: their own, or what the group hands out.
    std::vector<Vector2> sizes;
    float total = 0;
    for (Transform* k : kids) {
        Vector2 s = k->rect().sizeDelta;
        if (shareMain) s[main] = n > 0 ? std::max(0.0f, (inner[main] - spacing * (n - 1)) / n) : 0;
        if (fillCross) s[cross] = std::max(0.0f, inner[cross]);
        sizes.push_back(s);
        total += s[main];
    }
    total += spacing * std::max(0.0f, n - 1);

    if (fitContent && !shareMain) {
        RectData& d = self->rect();
        Transform* p = self->parent();
        float parentSpan = p && p->isRect() ? ui::RectSize(p)[main] : 0;
        d.sizeDelta[main] = total + pad[main] - parentSpan * (d.anchorMax[main] - d.anchorMin[main]);
        own = ui::LocalRect(self);
        inner = own.size - pad;
    }

    Vector2 share = AlignShare(childAlignment);
    // Cursor from the top left corner of the padded area, y growing downwards.
    float cursor = (inner[main] - total) * share[main];
    for (size_t i = 0; i < kids.size(); ++i) {
        RectData& d = kids[i]->rect();
        Vector2 s = sizes[i];
        Vector2 offset;  // top left of the child, from the top left inside the padding
        offset[main] = cursor;
        offset[cross] = (inner[cross] - s[cross]) * share[cross];
        d.anchorMin = d.anchorMax = {0, 1};
        d.sizeDelta = s;
        float x = padding.left + offset.x + d.pivot.x * s.x;
        float y = -(padding.top + offset.y) - (1 - d.pivot.y) * s.y;
        d.anchoredPosition = Vector3(x, y, d.anchoredPosition.z);
        cursor += s[main] + spacing;
    }
}

}  // namespace engine
