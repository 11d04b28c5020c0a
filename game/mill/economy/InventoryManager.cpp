/*
 * Keeps a list of registered wood pieces with a running count per type, and drives the HUD
 * counters from it. Adding or removing a piece changes the count first and then raises OnUpdated
 * with that piece; the panel of its type answers by reading the new count back and showing or
 * hiding itself. OnChanged is the coarser signal: it marks a count reaching 0 and the first
 * registration after that. References in the list can turn null, so lookups test each one before
 * use.
 */
#include "game/mill/economy/InventoryManager.h"

#include <algorithm>
#include <limits>

#include "game/foundation/Extensions.h"
#include "game/foundation/ui/GameplayLinks.h"
#include "game/world/items/Resource.h"

TY_REGISTER(InventorySystem::InventoryManager);
TY_REGISTER(InventorySystem::UI::InventoryResourcePanel);
TY_REGISTER(InventorySystem::UI::InventoryUI);

namespace InventorySystem {

// Gives the counter itself, so that adding and removing can change it in place. Callers must test
// for null, the answer for a value outside the four types.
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

Resource* InventoryManager::GetResource(ResourceType type) const {
    for (const auto& ref : resources_)
        if (Resource* r = ref.Get(); r && r->Type() == type) return r;
    return nullptr;
}

// Walks the list instead of using the counters, because CanJoinOrder is a matter of the single
// piece: with 5 logs listed and 2 of them free to join, this gives 2 while GetResourceCount gives
// 5.
int InventoryManager::GetOrderableCount(ResourceType type) const {
    int n = 0;
    for (const auto& ref : resources_)
        if (Resource* r = ref.Get(); r && r->Type() == type && r->CanJoinOrder()) ++n;
    return n;
}

Resource* InventoryManager::GetOrderableResource(ResourceType type) const {
    for (const auto& ref : resources_)
        if (Resource* r = ref.Get(); r && r->Type() == type && r->CanJoinOrder()) return r;
    return nullptr;
}

void InventoryManager::Prune() {
    std::erase_if(resources_, [](const engine::Ref<Resource>& r) { return !r; });
}

bool InventoryManager::Contains(const Resource* resource) const {
    return std::any_of(resources_.begin(), resources_.end(),
                       [resource](const engine::Ref<Resource>& r) { return r.Get() == resource; });
}

void InventoryManager::AddResource(Resource* resource) {
    // A second entry for the same piece would raise the count twice, while its removal erases both
    // entries and takes off just one.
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
    // One flag serves the four types. If the last log goes, LogCount falls from 1 to 0 and the
    // flag is set; a plank added next clears it and raises OnChanged, although LogCount is still
    // 0.
    if (isCleared_) {
        isCleared_ = false;
        OnChanged.Raise();
    }
}

void InventoryManager::RemoveResource(Resource* resource) {
    if (!resource || !Contains(resource)) return;
    int* count = CountOf(resource->Type());
    // OnChanged is raised here while the piece is still listed, OnUpdated below once it is gone. A
    // listener to OnChanged can therefore still find the piece through GetResource.
    if (count && --*count <= 0) {
        *count = 0;
        isCleared_ = true;
        OnChanged.Raise();
    }
    std::erase_if(resources_,
                  [resource](const engine::Ref<Resource>& r) { return !r || r.Get() == resource; });
    OnUpdated.Raise(resource);
}

namespace UI {

void InventoryResourcePanel::Awake() {
    if (auto* inventory = InventoryManager::Instance())
        inventory->OnUpdated.Subscribe(this, [this](Resource* piece) { HandleUpdate(piece); });
    // The panel starts inactive, so the subscription above is what brings it back: HandleUpdate
    // leads to ShowView, which activates it.
    gameObject()->SetActive(false);
}

void InventoryResourcePanel::HandleUpdate(Resource* piece) {
    if (!piece || piece->Type() != resourceType) return;
    if (auto* inventory = InventoryManager::Instance()) SetContent(inventory->GetResourceCount(resourceType));
}

void InventoryResourcePanel::SetContent(int amount) {
    if (amount <= 0) {
        HideView();
        return;
    }
    if (engine::Text* label = amountText.Get()) {
        label->SetText(Extensions::FormatNumber(amount));
        engine::Transform* t = label->transform();
        engine::Tween::Kill(t);
        // Back to full size before each punch; otherwise a punch cut off midway would leave the
        // label at an odd scale, and quick updates would add up.
        t->SetLocalScale({1, 1, 1});
        engine::Tween::PunchScale(t, {0.1f, 0.1f, 0.1f}, 0.2f, 1, 1.0f);
    }
    ShowView();
}

void InventoryResourcePanel::ShowView() {
    if (isShow) return;
    isShow = true;
    gameObject()->SetActive(true);
    engine::Transform* t = transform();
    engine::Tween::Kill(t);
    t->SetLocalScale({0, 0, 0});
    engine::Tween::Scale(t, 1.0f, 0.3f).SetEase(engine::Ease::OutBack);
}

void InventoryResourcePanel::HideView() {
    // Dropped at once, not at the end of the shrink, so an amount that arrives within those 0.2
    // seconds gets past the early return in ShowView.
    isShow = false;
    engine::Transform* t = transform();
    engine::Tween::Kill(t);
    engine::Ref<engine::GameObject> self(gameObject());
    engine::Tween::Scale(t, 0.0f, 0.2f).OnComplete([self] {
        if (self) self->SetActive(false);
    });
}

void InventoryUI::Awake() {
    if (auto* c = gameObject()->GetComponent<engine::Canvas>()) canvas = engine::Ref<engine::Canvas>(c);
    // Enabling is repeated at each change of vehicle, which makes no difference once the canvas is
    // on.
    GameplayLinks::Get().OnVehicleChanged.Subscribe(this, [this](VehicleKind, float) {
        if (engine::Canvas* c = canvas.Get()) c->SetEnabled(true);
    });
}

}  // namespace UI
}  // namespace InventorySystem
