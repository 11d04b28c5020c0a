/*
 * Turns world bounds into ranges of integer cells and files each id under every cell of its range,
 * or in one shared list when the range is too large. The caller keeps the CellRange that Insert
 * fills in and must hand the same one to Move and Remove, which use it to find the id again.
 * WalkRay steps through the grid alone, so a ray caller has to go through oversize() separately.
 */
#include "engine/physics/BroadPhase.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace engine {

int BroadPhase::Cell(float v) const {
    // floor rather than truncation: with cells of 4, -0.5 belongs to cell -1, not 0.
    float c = std::floor(v / cellSize_);
    if (!(c == c)) return 0;  // NaN
    constexpr float kLimit = static_cast<float>((1 << 20) - 1);
    // Keeps the index within the 21 bits Key has per axis, and the cast within int range.
    return static_cast<int>(std::clamp(c, -kLimit, kLimit));
}

BroadPhase::CellRange BroadPhase::RangeOf(const Bounds& b) const {
    CellRange r{Cell(b.min.x), Cell(b.min.y), Cell(b.min.z), Cell(b.max.x),
                Cell(b.max.y), Cell(b.max.z), false};
    long long n = static_cast<long long>(r.x1 - r.x0 + 1) * (r.y1 - r.y0 + 1) * (r.z1 - r.z0 + 1);
    // 4 x 4 x 4 cells, exactly 64, still go in the grid; 5 x 4 x 4 do not.
    r.oversize = n > kMaxCellsPerProxy;
    return r;
}

void BroadPhase::Insert(int id, const Bounds& b, CellRange& range) {
    range = RangeOf(b);
    if (range.oversize) {
        oversize_.push_back(id);
        return;
    }
    for (int x = range.x0; x <= range.x1; ++x)
        for (int y = range.y0; y <= range.y1; ++y)
            for (int z = range.z0; z <= range.z1; ++z) cells_[Key(x, y, z)].push_back(id);
}

void BroadPhase::Remove(int id, CellRange& range) {
    auto drop = [id](std::vector<int>& v) {
        auto it = std::find(v.begin(), v.end(), id);
        if (it == v.end()) return;
        *it = v.back();
        v.pop_back();
    };
    if (range.oversize) {
        drop(oversize_);
    } else {
        for (int x = range.x0; x <= range.x1; ++x)
            for (int y = range.y0; y <= range.y1; ++y)
                for (int z = range.z0; z <= range.z1; ++z) {
                    auto it = cells_.find(Key(x, y, z));
                    if (it == cells_.end()) continue;
                    drop(it->second);
                    // Only occupied cells stay in the map, as Query compares its size with the
                    // cells it would visit.
                    if (it->second.empty()) cells_.erase(it);
                }
    }
    // The default range is empty, so removing twice does nothing.
    range = CellRange{};
}

void BroadPhase::Move(int id, const Bounds& b, CellRange& range) {
    CellRange next = RangeOf(b);
    if (next == range) return;
    Remove(id, range);
    Insert(id, b, range);
}

void BroadPhase::WalkRay(const Vector3& o, const Vector3& d, float t0, float t1,
                         const std::function<bool(const std::vector<int>&, float)>& visit) const {
    if (!(t1 >= t0)) return;
    Vector3 p = o + d * t0;
    int cell[3] = {Cell(p.x), Cell(p.y), Cell(p.z)};
    int step[3];
    float tMax[3], tDelta[3];
    constexpr float kInf = std::numeric_limits<float>::infinity();
    for (int i = 0; i < 3; ++i) {
        if (d[i] > 0) {
            step[i] = 1;
            // Distance to the next cell face: from x = 1 with d.x = 2 and cells of 4, (4 - 1) / 2
            // = 1.5, then 2 more per cell.
            tMax[i] = t0 + ((static_cast<float>(cell[i]) + 1) * cellSize_ - p[i]) / d[i];
            tDelta[i] = cellSize_ / d[i];
        } else if (d[i] < 0) {
            step[i] = -1;
            tMax[i] = t0 + (static_cast<float>(cell[i]) * cellSize_ - p[i]) / d[i];
            tDelta[i] = -cellSize_ / d[i];
        } else {
            step[i] = 0;
            tMax[i] = kInf;
            tDelta[i] = kInf;
        }
    }
    // Bounded: a ray through a huge empty world still stops.
    for (int guard = 0; guard < 1 << 16; ++guard) {
        float tExit = std::min({tMax[0], tMax[1], tMax[2]});
        auto it = cells_.find(Key(cell[0], cell[1], cell[2]));
        if (it != cells_.end() && !visit(it->second, tExit)) return;
        if (tExit > t1) return;
        // Ties go to the lower axis, so a ray through a corner crosses one face at a time.
        int axis = tMax[0] <= tMax[1] ? (tMax[0] <= tMax[2] ? 0 : 2) : (tMax[1] <= tMax[2] ? 1 : 2);
        cell[axis] += step[axis];
        tMax[axis] += tDelta[axis];
    }
}

}  // namespace engine
