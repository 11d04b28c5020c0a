#include "game/mill/economy/InventoryManager.h"

#include <algorithm>
#include <limits>

#include "game/world/items/Resource.h"

TY_REGISTER(InventorySystem::InventoryManager);

namespace InventorySystem {

int* InventoryManager::CountOf(ResourceType type) {
    switch (type) {
        case ResourceType::LOG:
            return &LogCount;
        case ResourceType::DEBARKED_LOG:
            return &DebarkedLogCount;
        case ResourceType::CANT:
            return &CantCount;
        case ResourceType::PLANK:
            return &PlankCount;
    }
    return nullptr;
}

int InventoryManager::GetResourceCount(ResourceType type) const {
    switch (type) {
        case ResourceType::LOG:
            return LogCount;
        case ResourceType::DEBARKED_LOG:
            return DebarkedLogCount;
        case ResourceType::CANT:
            return CantCount;
        case ResourceType::PLANK:
            return PlankCount;
    }
    return std::numeric_limits<int>::max();
}

void InventoryManager::Prune() {
    std::erase_if(resources_, [](const engine::Ref<Resource>& r) { return !r; });
}

bool InventoryManager::Contains(const Resource* resource) const {
    return std::any_of(resources_.begin(), resources_.end(),
                       [resource](const engine::Ref<Resource>& r) { return r.Get() == resource; });
}

void InventoryManager::AddResource(Resource* resource) {
    if (!resource || !resource->IsAlive() || Contains(resource)) return;
    Prune();
    int* count = CountOf(resource->Type());
    if (!count) {
        engine::Log::Warning("InventoryManager: piece '{}' has an unknown type",
                             resource->gameObject()->name());
        return;
    }
    ++*count;
    resources_.emplace_back(resource);
    OnUpdated.Raise(resource);
    if (isCleared_) {
        isCleared_ = false;
        OnChanged.Raise();
    }
}

void InventoryManager::RemoveResource(Resource* resource) {
    if (!resource || !Contains(resource)) return;
    int* count = CountOf(resource->Type());
    if (count && --*count <= 0) {
        *count = 0;
        isCleared_ = true;
        OnChanged.Raise();
    }
    std::erase_if(resources_,
                  [resource](const engine::Ref<Resource>& r) { return !r || r.Get() == resource; });
    OnUpdated.Raise(resource);
}

}  // namespace InventorySystem
