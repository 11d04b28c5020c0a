/*
 * Writes the workshop's wood counts to labels and runs the carpenter screen with its furniture
 * panels. Carpenter pushes numbers into the count panel, while the screen pulls them from
 * Carpenter::Instance when it opens and on each OnUpdated. Show first matches the furniture orders
 * to the panels, then fades in the background and the panels one after another. Hide fades the
 * background out and only then disables the canvas. Fades and waits use unscaled time, so they
 * keep running while game time is stopped.
 */
#include "game/mill/carpenter/CarpenterUI.h"

#include "engine/tween/Tween.h"
#include "game/foundation/DataManager.h"
#include "game/foundation/Extensions.h"
#include "game/mill/carpenter/Carpenter.h"
#include "game/mill/orders/OrderPanelController.h"

TY_REGISTER(CarpenterSystem::UI::CarpenterBottomUI);
TY_REGISTER(CarpenterSystem::UI::RequiredResourcePanelUI);
TY_REGISTER(CarpenterSystem::UI::FurniturePanelUI);
TY_REGISTER(CarpenterSystem::UI::CarpenterUI);

namespace CarpenterSystem::UI {

namespace {
void SetNumber(const engine::Ref<engine::Text>& label, int value) {
    if (engine::Text* t = label.Get()) t->text = Extensions::FormatNumber(value);
}
// The tween reaches the group through a Ref, so a group destroyed during the fade is skipped
// instead of written to.
engine::Tweener FadeGroup(engine::CanvasGroup* g, float to, float duration) {
    engine::Ref<engine::CanvasGroup> ref(g);
    return engine::Tween::Fade(
               g, [ref] { return ref ? ref->alpha() : 0.0f; },
               [ref](float a) {
                   if (ref) ref->SetAlpha(a);
               },
               to, duration)
        .SetUnscaled(true);
}
// Passes a missing component on as a null object, which the callers below filter out.
engine::GameObject* ObjectOf(engine::Component* c) { return c ? c->gameObject() : nullptr; }
}  // namespace

// --- count panel

void CarpenterBottomUI::UpdateCounts(int logValue, int strippedLogValue, int cuttedLogValue, int timberValue) {
    SetNumber(logCount, logValue);
    SetNumber(strippedLogCount, strippedLogValue);
    SetNumber(cuttedLogCount, cuttedLogValue);
    SetNumber(timberCount, timberValue);
}

// Rewrites the one label that belongs to the type, for a piece that has just landed; UpdateCounts
// rewrites all four.
void CarpenterBottomUI::SetContent(int value, ResourceType resourceType) {
    switch (resourceType) {
        case ResourceType::LOG: SetNumber(logCount, value); break;
        case ResourceType::DEBARKED_LOG: SetNumber(strippedLogCount, value); break;
        case ResourceType::CANT: SetNumber(cuttedLogCount, value); break;
        case ResourceType::PLANK: SetNumber(timberCount, value); break;
    }
}

void RequiredResourcePanelUI::UpdatePanel(const engine::AssetPath& sprite, int, int) {
    if (engine::Image* i = render.Get()) i->sprite = sprite;
}

// --- furniture panel

void FurniturePanelUI::Awake() { canvasGroup = GetComponent<engine::CanvasGroup>(); }

// A null order empties the panel, as DetachFurnitureOrder does. The stats are fetched before
// Refresh because Refresh takes the icon path from them.
void FurniturePanelUI::AttachFurnitureOrder(std::shared_ptr<FurnitureOrder> order) {
    currentFurnitureOrder = std::move(order);
    const OrderPanelController* panel =
        currentFurnitureOrder ? currentFurnitureOrder->relatedOrderPanelController.Get() : nullptr;
    if (panel)
        if (DataManager* dm = DataManager::Instance(); dm && dm->Config()) {
            currentFurnitureStats = dm->Config()->GetFurnitureStats(panel->ResourceType());
            currentResourceStats = dm->Config()->GetResourceStats(panel->ResourceType(), ResourceTier::COMMON);
        }
    Refresh();
}

void FurniturePanelUI::DetachFurnitureOrder() {
    currentFurnitureOrder.reset();
    Refresh();
}

// Lists the objects that Refresh switches on and off; unassigned ones are left out.
void FurniturePanelUI::BuildChangingFields() {
    auto add = [this](engine::GameObject* go) {
        if (go) changingFields.emplace_back(go);
    };
    add(ObjectOf(nameText.Get()));
    // The text's parent is listed, not the text itself, so whatever surrounds the number is
    // switched along with it.
    if (engine::Text* m = multiplier.Get()) add(m->transform()->parent() ? m->transform()->parent()->gameObject() : nullptr);
    add(ObjectOf(render.Get()));
    add(ObjectOf(resourceRequirementsParent.Get()));
    for (const auto* ref : {&ProcessPanel, &speedUpProcessButton, &inProgressPanel, &closedMakeButton,
                            &notEnoughResourcePanel, &enoughResourcePanel, &makeButton, &emptyPanel})
        add(ref->Get());
}

void FurniturePanelUI::Refresh() {
    // Built on first use instead of in Awake, so an order can be attached before the panel has
    // woken. Once filled, the list is not built again.
    if (changingFields.empty()) BuildChangingFields();
    // An order can outlive its ship-order panel; it is then shown as empty, the same as no order.
    const OrderPanelController* panel =
        currentFurnitureOrder ? currentFurnitureOrder->relatedOrderPanelController.Get() : nullptr;
    if (!panel) {
        CloseChangingFieldsExcept({emptyPanel.Get()});
        return;
    }
    if (engine::Text* t = nameText.Get()) t->text = std::string(engine::EnumName(panel->ResourceType()));
    // An order for 4 items reads "x4".
    if (engine::Text* t = multiplier.Get()) t->text = "x" + std::to_string(panel->OrderItemAmount());
    if (engine::Image* i = render.Get()) i->sprite.path = currentResourceStats.Render;
    // Furniture making has no states yet: an order shows its name, amount and icon only, so a
    // panel that was empty before does not keep hiding them.
    engine::Text* m = multiplier.Get();
    CloseChangingFieldsExcept({ObjectOf(nameText.Get()),
                               m && m->transform()->parent() ? m->transform()->parent()->gameObject() : nullptr,
                               ObjectOf(render.Get())});
}

// Objects outside changingFields are left as they are. Null entries in keep match nothing, because
// dead references are skipped before the search.
void FurniturePanelUI::CloseChangingFieldsExcept(const std::vector<engine::GameObject*>& keep) {
    for (const auto& ref : changingFields)
        if (engine::GameObject* go = ref.Get())
            go->SetActive(std::find(keep.begin(), keep.end(), go) != keep.end());
}

// --- screen

void CarpenterUI::Awake() {
    // The order of this list decides which furniture order lands on which panel.
    furniturePanels.clear();
    if (engine::Transform* parent = contentParent.Get())
        for (FurniturePanelUI* p : parent->gameObject()->GetComponentsInChildren<FurniturePanelUI>(true))
            furniturePanels.emplace_back(p);
}

void CarpenterUI::Start() {
    // If there is no workshop yet, the screen gets no live updates, but Show still prints the
    // counts each time it opens.
    if (Carpenter* c = Carpenter::Instance()) c->OnUpdated.Subscribe(this, &CarpenterUI::OnCarpenterUpdated);
    PrintResourceData();
}

void CarpenterUI::OnDestroy() {
    if (Carpenter* c = Carpenter::Instance()) c->OnUpdated.UnsubscribeAll(this);
    Singleton<CarpenterUI>::OnDestroy();
}

// Stays true while Hide is fading, since the canvas is disabled only when that fade ends.
bool CarpenterUI::IsShown() const {
    const engine::Canvas* c = canvas.Get();
    return c && c->enabled();
}

void CarpenterUI::Show() {
    UpdateFurniturePanels();
    PrintResourceData();
    if (engine::Canvas* c = canvas.Get()) c->SetEnabled(true);
    if (engine::CanvasGroup* bg = background.Get()) {
        // A Hide still in progress would disable the canvas when its fade completes, so it is
        // stopped before the new fade starts.
        engine::Tween::Kill(bg);
        bg->SetAlpha(0);
        FadeGroup(bg, 1, kFadeTime);
    }
    // Opening the screen again restarts the panel sequence instead of running two side by side.
    StopAllRoutines();
    StartRoutine(PanelAnimation());
}

// Blanks the panels, waits for the background, then fades them in one by one. With the present
// times the first starts at 0.25 s, the second at 0.35 s and the third at 0.45 s, each lasting
// 0.15 s, so neighbours overlap by 0.05 s.
engine::Routine CarpenterUI::PanelAnimation() {
    for (const auto& ref : furniturePanels)
        if (FurniturePanelUI* p = ref.Get())
            if (engine::CanvasGroup* g = p->canvasGroup.Get()) g->SetAlpha(0);
    co_await engine::WaitForSecondsRealtime(kFadeTime);
    // This loop stays open across waits, so furniturePanels must not change while the routine
    // runs.
    for (const auto& ref : furniturePanels) {
        if (FurniturePanelUI* p = ref.Get())
            if (engine::CanvasGroup* g = p->canvasGroup.Get()) FadeGroup(g, 1, kPanelFadeTime);
        co_await engine::WaitForSecondsRealtime(kPanelGap);
    }
}

void CarpenterUI::Hide() {
    engine::CanvasGroup* bg = background.Get();
    // The completion callback captures this copy and not the screen, so it does not depend on the
    // screen still existing.
    engine::Ref<engine::Canvas> c = canvas;
    // With no background there is nothing to fade, so the canvas goes off at once.
    if (!bg) {
        if (c) c->SetEnabled(false);
        return;
    }
    engine::Tween::Kill(bg);
    FadeGroup(bg, 0, kFadeTime).OnComplete([c] {
        if (c) c->SetEnabled(false);
    });
}

void CarpenterUI::OnCarpenterUpdated() { PrintResourceData(); }

// Prints zeros when there is no workshop, so no old numbers stay on the labels.
void CarpenterUI::PrintResourceData() {
    const Carpenter* c = Carpenter::Instance();
    SetNumber(logCount, c ? c->LogAmount() : 0);
    SetNumber(debarkedLogCount, c ? c->DebarkedLogAmount() : 0);
    SetNumber(cantCount, c ? c->CantAmount() : 0);
    SetNumber(plankCount, c ? c->PlankAmount() : 0);
}

void CarpenterUI::UpdateFurniturePanels() {
    // Every panel is emptied first, so those beyond the number of orders show their empty state
    // and not an earlier order.
    for (const auto& ref : furniturePanels)
        if (FurniturePanelUI* p = ref.Get()) p->DetachFurnitureOrder();
    const Carpenter* c = Carpenter::Instance();
    if (!c) return;
    const auto& orders = c->currentFurnitureOrders;
    if (orders.size() > furniturePanels.size())
        engine::Log::Warning("CarpenterUI: {} furniture orders for {} panels; the rest are not shown", orders.size(),
                             furniturePanels.size());
    // Pairs by index up to the shorter list: with 5 orders and 3 panels the first 3 are shown and
    // the warning above is logged.
    for (size_t i = 0; i < orders.size() && i < furniturePanels.size(); ++i)
        if (FurniturePanelUI* p = furniturePanels[i].Get()) p->AttachFurnitureOrder(orders[i]);
}

}  // namespace CarpenterSystem::UI
