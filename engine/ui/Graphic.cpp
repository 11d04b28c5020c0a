/*
 * Works out which part of an image its fill settings leave visible. IsFilledAt tests a point and
 * FillShape builds an outline, both in a unit square with y pointing up, while FilledRect gives a
 * rectangle in local units. The three repeat the same rules for origin and amount, so a change to
 * one must be made in the others. FilledRect does not cut radial fills and returns the whole
 * rectangle for them.
 */
#include "engine/ui/Graphic.h"

#include <algorithm>

namespace engine {

TY_REGISTER(Image);
TY_REGISTER(Text);

namespace {
// Angles are in degrees, counterclockwise from the right.
float StartAngle(FillOrigin o) {
    switch (o) {
        case FillOrigin::Bottom: return -90;
        case FillOrigin::Right: return 0;
        case FillOrigin::Top: return 90;
        case FillOrigin::Left: return 180;
    }
    return 90;
}

float Wrap360(float a) {
    // fmod keeps the sign of its input, so -90 stays -90 and needs the added turn to become 270.
    a = std::fmod(a, 360.0f);
    return a < 0 ? a + 360.0f : a;
}

// Where a ray from the centre at `deg` leaves the unit square.
Vector2 Edge(float deg) {
    float r = deg * math::kDeg2Rad;
    Vector2 d(std::cos(r), std::sin(r));
    // Scales the larger component to 0.5, so 45 degrees lands on the corner (1, 1).
    float t = 0.5f / std::max(std::abs(d.x), std::abs(d.y));
    return Vector2(0.5f) + d * t;
}
}  // namespace

void Graphic::Awake() { transform()->MakeRect(); }

void Image::SetFillAmount(float f) {
    // std::clamp would let NaN through, so it is refused first.
    if (!std::isfinite(f)) {
        Log::Error("Image '{}': fill amount {} refused", name(), f);
        return;
    }
    fillAmount_ = std::clamp(f, 0.0f, 1.0f);
}

bool Image::IsFilledAt(Vector2 uv) const {
    if (uv.x < 0 || uv.y < 0 || uv.x > 1 || uv.y > 1) return false;
    if (type != ImageType::Filled) return true;
    float f = fillAmount();
    if (f <= 0) return false;
    switch (fillMethod) {
        case FillMethod::Horizontal: return fillOrigin == FillOrigin::Right ? uv.x >= 1 - f : uv.x <= f;
        case FillMethod::Vertical: return fillOrigin == FillOrigin::Top ? uv.y >= 1 - f : uv.y <= f;
        case FillMethod::Radial360: {
            if (f >= 1) return true;
            Vector2 d = uv - Vector2(0.5f);
            // The centre has no meaningful angle; it belongs to any non-empty fill.
            if (glm::length(d) < 1e-6f) return true;
            float a = std::atan2(d.y, d.x) * math::kRad2Deg;
            float start = StartAngle(fillOrigin);
            // Degrees travelled from the start in the fill direction. Clockwise from Top at 0.25,
            // a point to the right gives 90 - 0 = 90 and is filled; one to the left gives -90,
            // wrapped to 270, and is not.
            float rel = Wrap360(fillClockwise ? start - a : a - start);
            return rel <= f * 360.0f;
        }
    }
    return true;
}

std::vector<Vector2> Image::FillShape() const {
    float f = type == ImageType::Filled ? fillAmount() : 1.0f;
    if (type != ImageType::Filled || fillMethod != FillMethod::Radial360) {
        if (f <= 0) return {};
        Vector2 lo(0, 0), hi(1, 1);
        if (type == ImageType::Filled && fillMethod == FillMethod::Horizontal) {
            if (fillOrigin == FillOrigin::Right) lo.x = 1 - f;
            else hi.x = f;
        } else if (type == ImageType::Filled && fillMethod == FillMethod::Vertical) {
            if (fillOrigin == FillOrigin::Top) lo.y = 1 - f;
            else hi.y = f;
        }
        return {{lo.x, lo.y}, {lo.x, hi.y}, {hi.x, hi.y}, {hi.x, lo.y}};
    }
    if (f <= 0) return {};
    float start = StartAngle(fillOrigin);
    float sweep = f * 360.0f;
    float dir = fillClockwise ? -1.0f : 1.0f;
    std::vector<std::pair<float, float>> corners;  // (share of the sweep, angle)
    for (float c : {45.0f, 135.0f, 225.0f, 315.0f}) {
        float rel = Wrap360(fillClockwise ? start - c : c - start);
        // Strict limits leave out corners that coincide with the end points added separately.
        // Clockwise from Top at 0.5 keeps 45 and 315 degrees, which outlines the right half.
        if (rel > 0 && rel < sweep) corners.push_back({rel, start + dir * rel});
    }
    std::sort(corners.begin(), corners.end());
    // The centre comes first. Above half a turn the outline is concave, but a triangle fan from
    // this point still covers it.
    std::vector<Vector2> pts{Vector2(0.5f), Edge(start)};
    for (auto& [rel, a] : corners) pts.push_back(Edge(a));
    pts.push_back(Edge(start + dir * sweep));
    return pts;
}

ui::Rect Image::FilledRect() const {
    ui::Rect r = ui::LocalRect(transform());
    if (type != ImageType::Filled) return r;
    float f = fillAmount();
    if (fillMethod == FillMethod::Horizontal) {
        float w = r.size.x * f;
        // A width of 200 filled to 0.25 from the right moves min.x by 150 and leaves 50.
        if (fillOrigin == FillOrigin::Right) r.min.x += r.size.x - w;
        r.size.x = w;
    } else if (fillMethod == FillMethod::Vertical) {
        float h = r.size.y * f;
        if (fillOrigin == FillOrigin::Top) r.min.y += r.size.y - h;
        r.size.y = h;
    }
    return r;
}

}  // namespace engine
