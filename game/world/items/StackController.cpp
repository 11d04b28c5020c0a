/*
 * Tracks how many units each pile slot holds. Layout builds the slots and the counted capacity at
 * Awake, and the searches then look only at the counted slots unless called with unlimited. Add
 * and Remove on a slot change what those searches find.
 */
#include "game/world/items/StackController.h"

#include <algorithm>

#include "engine/core/FieldCodecs.h"
#include "game/foundation/GameConfig.h"
#include "game/foundation/SavedProperty.h"

TY_REGISTER(StackController);

// IsEmpty turns false only when the slot is full and true again only at 0. In a slot of 2, one
// plank leaves it true, but removing one of two planks leaves it false.
void StackController::SpawnPoint::Add(int amount) {
    Count += amount;
    if (Count >= size) IsEmpty = false;
}

void StackController::SpawnPoint::Remove(int amount) {
    Count -= amount;
    if (Count <= 0) {
        Count = 0;
        IsEmpty = true;
    }
}

void StackController::SpawnPoint::Clear() {
    Count = 0;
    IsEmpty = true;
}

int StackController::CapacityFor(const std::string& id, int pointAmount) {
    const GameConfig& config = RecordConfig();
    if (id == "LoaderStack" || id == "TrailerStack") return config.LoaderCapacity;
    if (id == "TruckStack") return config.TruckCapacity;
    if (id == "DebardForkliftStack" || id == "CantingForkliftStack" || id == "ResawForkliftStack")
        return config.ForkliftCapacity;
    return pointAmount;
}

// Creates new slot objects, so handles held by pieces to the old ones expire once nobody else owns
// them.
void StackController::Layout() {
    points.clear();
    width = height = floor = 0;
    currentCapacity = CapacityFor(id, pointAmount);
    for (int i = 0; i < pointAmount; ++i) {
        auto p = std::make_shared<SpawnPoint>();
        p->Position = {widthStep * static_cast<float>(width), floorStep * static_cast<float>(floor),
                       heightStep * static_cast<float>(height)};
        p->size = pointSize;
        points.push_back(std::move(p));
        ++height;
        // With maxHeight 3 and maxWidth 2, index 3 starts the second column and index 6 the next
        // floor.
        if (height >= maxHeight) {
            ++width;
            height = 0;
            if (width >= maxWidth) {
                width = 0;
                ++floor;
            }
        }
    }
}

void StackController::Awake() { Layout(); }

size_t StackController::Scanned(bool unlimited) const {
    if (unlimited) return points.size();
    // A negative capacity is raised to 0 before the cast, which would otherwise make it a huge
    // count.
    return std::min(points.size(), static_cast<size_t>(std::max(currentCapacity, 0)));
}

int StackController::AmountRemaning() const {
    int n = 0;
    const size_t count = Scanned(false);
    for (size_t i = 0; i < count; ++i)
        if (points[i]->IsEmpty) ++n;
    return n;
}

float StackController::RowItemStep() const {
    if (heightStep >= widthStep) return widthStep;
    return heightStep > 0 ? heightStep : floorStep;
}

StackController::Point StackController::GetPoint(int size, bool unlimited) const {
    const size_t count = Scanned(unlimited);
    // Compares free units rather than IsEmpty, so a half-filled slot can still take a plank.
    for (size_t i = 0; i < count; ++i)
        if (points[i]->AmountRemaning() >= size) return points[i];
    return nullptr;
}

StackController::Point StackController::FindPoint(bool unlimited) const {
    // Counting down this way ends cleanly at 0 with an unsigned index, even when there are no
    // slots.
    for (size_t i = Scanned(unlimited); i-- > 0;)
        if (points[i]->Count > 0) return points[i];
    return nullptr;
}

StackController::Point StackController::GetLastPoint(bool unlimited) const {
    if (Point p = FindPoint(unlimited)) return p;
    return points.empty() ? nullptr : points.front();
}

bool StackController::CheckCapacity(bool unlimited) const {
    if (unlimited) return false;
    const size_t count = Scanned(false);
    for (size_t i = 0; i < count; ++i)
        if (points[i]->IsEmpty && points[i]->AmountRemaning() > 1) return false;
    return true;
}

void StackController::Clear() {
    for (auto& p : points) p->Clear();
}
