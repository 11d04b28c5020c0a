#pragma once
// Uniform hash grid over world bounds: each proxy sits in every cell its bounds touch, so a
// query only looks at its neighbours. Proxies spanning too many cells go in one shared list.
#include <cstdint>
#include <functional>
#include <unordered_map>
#include <vector>

#include "engine/physics/Geometry.h"

namespace engine {

class BroadPhase {
public:
    struct CellRange {
        int x0 = 0, y0 = 0, z0 = 0, x1 = -1, y1 = -1, z1 = -1;
        bool oversize = false;
        bool operator==(const CellRange&) const = default;
    };

    explicit BroadPhase(float cellSize = 4.0f) : cellSize_(cellSize) {}

    float cellSize() const { return cellSize_; }
    CellRange RangeOf(const Bounds& b) const;
    // `range` is where the proxy is now (updated); an empty range means not inserted.
    void Insert(int id, const Bounds& b, CellRange& range);
    void Remove(int id, CellRange& range);
    void Move(int id, const Bounds& b, CellRange& range);

    // Calls `visit` for each id whose cells meet `b` (ids may repeat across cells; the
    // caller dedupes). Returns false if `visit` asked to stop.
    template <typename F>
    void Query(const Bounds& b, F&& visit) const {
        for (int id : oversize_) visit(id);
        CellRange r = RangeOf(b);
        long long cells = static_cast<long long>(r.x1 - r.x0 + 1) * (r.y1 - r.y0 + 1) * (r.z1 - r.z0 + 1);
        if (r.oversize || cells > static_cast<long long>(cells_.size())) {
            // Cheaper to walk every occupied cell than every cell of a huge range.
            for (auto& [key, ids] : cells_) {
                int x, y, z;
                Unpack(key, x, y, z);
                if (x < r.x0 || x > r.x1 || y < r.y0 || y > r.y1 || z < r.z0 || z > r.z1) continue;
                for (int id : ids) visit(id);
            }
            return;
        }
        for (int x = r.x0; x <= r.x1; ++x)
            for (int y = r.y0; y <= r.y1; ++y)
                for (int z = r.z0; z <= r.z1; ++z) {
                    auto it = cells_.find(Key(x, y, z));
                    if (it == cells_.end()) continue;
                    for (int id : it->second) visit(id);
                }
    }

    // Walks the cells a ray crosses, nearest first, from t0 to t1. `visit(ids, tExit)` sees
    // each cell's ids and the distance where the ray leaves it; it returns false to stop.
    void WalkRay(const Vector3& o, const Vector3& d, float t0, float t1,
                 const std::function<bool(const std::vector<int>&, float)>& visit) const;
    const std::vector<int>& oversize() const { return oversize_; }
    size_t occupiedCells() const { return cells_.size(); }

private:
    static constexpr int kMaxCellsPerProxy = 64;
    static uint64_t Key(int x, int y, int z) {
        auto u = [](int v) { return static_cast<uint64_t>(static_cast<uint32_t>(v + (1 << 20)) & 0x1FFFFF); };
        return (u(x) << 42) | (u(y) << 21) | u(z);
    }
    static void Unpack(uint64_t k, int& x, int& y, int& z) {
        x = static_cast<int>((k >> 42) & 0x1FFFFF) - (1 << 20);
        y = static_cast<int>((k >> 21) & 0x1FFFFF) - (1 << 20);
        z = static_cast<int>(k & 0x1FFFFF) - (1 << 20);
    }
    int Cell(float v) const;

    float cellSize_;
    std::unordered_map<uint64_t, std::vector<int>> cells_;
    std::vector<int> oversize_;
};

}  // namespace engine
