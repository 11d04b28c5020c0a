#pragma once
// Rect writes that count as a layout change only when they change something, for code that
// arranges the same rects every frame.
#include <utility>

#include "engine/core/Transform.h"

namespace engine::ui {

inline bool SameRect(const RectData& a, const RectData& b) {
    return a.anchorMin == b.anchorMin && a.anchorMax == b.anchorMax && a.pivot == b.pivot &&
           a.anchoredPosition == b.anchoredPosition && a.sizeDelta == b.sizeDelta;
}

inline void WriteRect(Transform* t, const RectData& r) {
    if (!SameRect(std::as_const(*t).rect(), r)) t->rect() = r;
}

}  // namespace engine::ui
