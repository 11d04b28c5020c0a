#pragma once
// A fixed grid of pile slots: fills a column along local z, then the next column along local x,
// then the next floor up. It only books occupancy; the holder moves the pieces.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Engine.h"

class StackController : public engine::Component {
public:
    // One slot. Pieces keep a weak handle to the slot they sit in, so slots are shared objects.
    class SpawnPoint {
    public:
        engine::Vector3 Position{0, 0, 0};  // local to the stack
        bool IsEmpty = true;
        int Count = 0;  // units held
        int size = 1;   // units the slot holds

        int AmountRemaning() const { return size - Count; }
        void Add(int amount);
        void Remove(int amount);
        void Clear();
    };
    using Point = std::shared_ptr<SpawnPoint>;

    std::string id;
    int pointAmount = 0;
    int maxWidth = 1;
    int maxHeight = 1;
    float widthStep = 1;
    float heightStep = 1;
    float floorStep = 1;
    int pointSize = 1;
    int width = 0, height = 0, floor = 0;  // layout cursor
    std::vector<Point> points;
    int currentCapacity = 0;

    static void Describe(engine::TypeBuilder<StackController>& t) {
        t.Field("id", &StackController::id)
            .Field("pointAmount", &StackController::pointAmount)
            .Field("maxWidth", &StackController::maxWidth)
            .Field("maxHeight", &StackController::maxHeight)
            .Field("widthStep", &StackController::widthStep)
            .Field("heightStep", &StackController::heightStep)
            .Field("floorStep", &StackController::floorStep)
            .Field("pointSize", &StackController::pointSize);
    }

    int Capacity() const { return currentCapacity; }
    void SetCapacity(int capacity) { currentCapacity = capacity; }
    // Counted slots whose IsEmpty is set.
    int AmountRemaning() const;
    int FilledPointCount() const { return static_cast<int>(points.size()) - AmountRemaning(); }
    int RowItemCount() const { return maxHeight > 0 ? maxHeight : maxWidth; }
    float RowItemStep() const;

    // First slot in creation order with room for `size` units; null when none fits.
    Point GetPoint(int size, bool unlimited) const;
    // Last occupied slot; null when all are empty.
    Point FindPoint(bool unlimited) const;
    // As FindPoint, but the first slot instead of null.
    Point GetLastPoint(bool unlimited) const;
    // "Full": no counted empty slot with more than one free unit.
    bool CheckCapacity(bool unlimited) const;
    void Clear();

    // The counted capacity a pile of this id starts with.
    static int CapacityFor(const std::string& id, int pointAmount);
    // Builds the slot list afresh from the editor values (done at creation).
    void Layout();

    void Awake() override;

private:
    // Slots a scan looks at: the counted ones, never more than exist.
    size_t Scanned(bool unlimited) const;
};
