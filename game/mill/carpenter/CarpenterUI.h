/*
 * Declares the views that show the workshop's state; none of them changes a count or an order. The
 * count panel is passive and is written to by the workshop, while the screen reads the workshop
 * itself and hands one order to each furniture panel. A furniture panel shares ownership of its
 * order and works out from it which of its child objects are visible. References listed in
 * Describe are set from outside, and the remaining ones are filled at run time.
 */
#pragma once
// The carpenter's count panel under the workshop, and the carpenter screen: the workshop's
// counts and one furniture panel per ship order (type name, amount and icon).
#include <memory>
#include <vector>

#include "engine/core/Routine.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"
#include "game/foundation/Singleton.h"
#include "game/mill/machines/FurnitureStats.h"
#include "game/world/items/ResourceStats.h"

namespace CarpenterSystem {

// A forward declaration is enough for the shared_ptr members here; code that looks inside an order
// must include Carpenter.h.
class FurnitureOrder;

namespace UI {

// Keeps no numbers of its own, so a label shows the last value passed in.
class CarpenterBottomUI : public engine::Component {
public:
    engine::Ref<engine::Image> fill;
    // The label names differ from the resource types: strippedLogCount shows DEBARKED_LOG,
    // cuttedLogCount shows CANT and timberCount shows PLANK.
    engine::Ref<engine::Text> logCount, strippedLogCount, cuttedLogCount, timberCount;

    static void Describe(engine::TypeBuilder<CarpenterBottomUI>& t) {
        t.Field("fill", &CarpenterBottomUI::fill)
            .Field("logCount", &CarpenterBottomUI::logCount)
            .Field("strippedLogCount", &CarpenterBottomUI::strippedLogCount)
            .Field("cuttedLogCount", &CarpenterBottomUI::cuttedLogCount)
            .Field("timberCount", &CarpenterBottomUI::timberCount);
    }

    // Four ints in the order log, debarked log, cant, plank; a swapped pair would compile and show
    // wrong numbers.
    void UpdateCounts(int logValue, int strippedLogValue, int cuttedLogValue, int timberValue);
    void SetContent(int value, ResourceType resourceType);
};

class RequiredResourcePanelUI : public engine::Component {
public:
    engine::Ref<engine::GameObject> enoughPanel, notEnoughPanel;
    engine::Ref<engine::Image> render;
    engine::Ref<engine::Text> count;
    ResourceType shownResource = ResourceType::LOG;

    static void Describe(engine::TypeBuilder<RequiredResourcePanelUI>& t) {
        t.Field("enoughPanel", &RequiredResourcePanelUI::enoughPanel)
            .Field("notEnoughPanel", &RequiredResourcePanelUI::notEnoughPanel)
            .Field("render", &RequiredResourcePanelUI::render)
            .Field("count", &RequiredResourcePanelUI::count)
            .Field("shownResource", &RequiredResourcePanelUI::shownResource);
    }

    ResourceType ShownResource() const { return shownResource; }
    void UpdatePanel(const engine::AssetPath& sprite, int requiredAmount, int collectedAmount);
};

// Shows one furniture order or the empty state. Attaching and detaching both end in Refresh, which
// decides what is visible.
class FurniturePanelUI : public engine::Component {
public:
    // Null means the panel is empty. Shared ownership keeps the order valid here even after the
    // workshop has removed it from its list.
    std::shared_ptr<FurnitureOrder> currentFurnitureOrder;
    std::shared_ptr<FurnitureStats> currentFurnitureStats;
    // Looked up at the COMMON tier when an order is attached; Refresh uses its icon path.
    ResourceStats currentResourceStats;
    // Taken from the panel's own object in Awake; the fade-in skips a panel that has none.
    engine::Ref<engine::CanvasGroup> canvasGroup;
    // Filled by the first Refresh from the references below, so those must be assigned before it.
    std::vector<engine::Ref<engine::GameObject>> changingFields;
    // Refresh leaves emptyPanel on only when there is no order to show; the others in this group
    // are switched off in both cases.
    engine::Ref<engine::GameObject> emptyPanel, enoughResourcePanel, makeButton, notEnoughResourcePanel,
        closedMakeButton, inProgressPanel, speedUpProcessButton, ProcessPanel;
    engine::Ref<engine::Slider> processSlider;
    engine::Ref<engine::Text> remainingTime, nameText, multiplier;
    engine::Ref<engine::Image> render;
    engine::Ref<engine::Transform> resourceRequirementsParent;

    static void Describe(engine::TypeBuilder<FurniturePanelUI>& t) {
        t.Field("emptyPanel", &FurniturePanelUI::emptyPanel)
            .Field("enoughResourcePanel", &FurniturePanelUI::enoughResourcePanel)
            .Field("makeButton", &FurniturePanelUI::makeButton)
            .Field("notEnoughResourcePanel", &FurniturePanelUI::notEnoughResourcePanel)
            .Field("closedMakeButton", &FurniturePanelUI::closedMakeButton)
            .Field("inProgressPanel", &FurniturePanelUI::inProgressPanel)
            .Field("speedUpProcessButton", &FurniturePanelUI::speedUpProcessButton)
            .Field("ProcessPanel", &FurniturePanelUI::ProcessPanel)
            .Field("processSlider", &FurniturePanelUI::processSlider)
            .Field("remainingTime", &FurniturePanelUI::remainingTime)
            .Field("nameText", &FurniturePanelUI::nameText)
            .Field("multiplier", &FurniturePanelUI::multiplier)
            .Field("render", &FurniturePanelUI::render)
            .Field("resourceRequirementsParent", &FurniturePanelUI::resourceRequirementsParent);
    }

    void Awake() override;
    void AttachFurnitureOrder(std::shared_ptr<FurnitureOrder> order);
    void DetachFurnitureOrder();
    // Must be called again after the order changes, since the panel does not watch it.
    void Refresh();
    // Switches on the listed objects that are in changingFields and switches off the rest of that
    // list; keep may contain nulls.
    void CloseChangingFieldsExcept(const std::vector<engine::GameObject*>& keep);

private:
    void BuildChangingFields();
};

// The screen itself. Its canvas is enabled and disabled while the object stays, so it goes on
// receiving count updates when hidden.
class CarpenterUI : public Singleton<CarpenterUI> {
public:
    // Also the delay before the first furniture panel appears, so the panels begin when the
    // background has finished.
    static constexpr float kFadeTime = 0.25f;
    static constexpr float kPanelFadeTime = 0.15f;
    // Measured from the start of one panel's fade to the start of the next; being shorter than
    // kPanelFadeTime, it makes the fades overlap.
    static constexpr float kPanelGap = 0.1f;

    // Its enabled flag is the only record of whether the screen is shown.
    engine::Ref<engine::Canvas> canvas;
    engine::Ref<engine::CanvasGroup> background;
    engine::Ref<engine::Transform> contentParent;
    engine::Ref<engine::Text> logCount, debarkedLogCount, cantCount, plankCount;
    // Collected from under contentParent in Awake; index i shows the workshop's order i.
    std::vector<engine::Ref<FurniturePanelUI>> furniturePanels;

    static void Describe(engine::TypeBuilder<CarpenterUI>& t) {
        t.Field("canvas", &CarpenterUI::canvas)
            .Field("background", &CarpenterUI::background)
            .Field("contentParent", &CarpenterUI::contentParent)
            .Field("logCount", &CarpenterUI::logCount)
            .Field("debarkedLogCount", &CarpenterUI::debarkedLogCount)
            .Field("cantCount", &CarpenterUI::cantCount)
            .Field("plankCount", &CarpenterUI::plankCount);
        t.Method("Show", &CarpenterUI::Show).Method("Hide", &CarpenterUI::Hide);
    }

    bool IsShown() const;
    void Show();
    void Hide();
    void OnCarpenterUpdated();
    void PrintResourceData();
    // Show calls this before anything becomes visible, so the panels never fade in with the
    // previous contents.
    void UpdateFurniturePanels();

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    engine::Routine PanelAnimation();
};

}  // namespace UI
}  // namespace CarpenterSystem
