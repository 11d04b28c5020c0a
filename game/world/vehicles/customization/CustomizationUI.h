/*
 * Declares three nested components: the screen lists set panels, a set panel lists part panels,
 * and a part panel refers to its part. Refreshes and the choice of the video offer travel down
 * from the screen, while OnPanelUpdated travels up after a purchase and starts a refresh of the
 * sets. A part panel needs CreateCustomizablePanel before a refresh can show its state, and a set
 * needs Init after panels are added, to sort them and connect their events.
 */
#pragma once
// The customization screen: a scroll list of set panels, each with one panel per part. A part
// panel shows its part's state (locked, priced, free, video offer, owned, worn) and its buttons
// preview, buy, select or ask for a video. At most one panel holds the video offer.
#include <vector>

#include "engine/ui/Graphic.h"
#include "engine/ui/ScrollRect.h"
#include "game/foundation/Singleton.h"
#include "game/foundation/ui/UIViewer.h"
#include "game/progression/tutorial/TutorialManager.h"
#include "game/world/vehicles/customization/CustomizablePart.h"

namespace VehicleEngine {
class VehicleLoader;
}

namespace Customization {

// The first three states are for parts not owned, the last two for owned ones. Free and video
// offer have no state of their own: free is a price of 0 or less, and the offer is the
// isShowingAd_ flag on top of an unlocked, unowned state.
enum class CustomizablePanelState : int {
    Locked = 0,
    NotPurchasedEnoughMoney = 1,
    NotPurchasedNotEnoughMoney = 2,
    PurchasedNotSelected = 3,
    PurchasedSelected = 4
};

class CustomizationUI;

// Shows one part and handles its clicks. The panel doesn't watch money, level or ownership itself,
// so whoever changes them must have SetPanelState() called.
class CustomizablePanel : public engine::Component {
public:
    // Raised after a purchase or a video reward. A preview or a choice doesn't raise it, because
    // the Garage redraws the panels of the replaced parts itself.
    engine::Event<> OnPanelUpdated;

    // Starts as Locked, so CreateAd passes over a panel that hasn't been refreshed yet.
    CustomizablePanelState _panelState = CustomizablePanelState::Locked;
    engine::Ref<CustomizablePart> _customizablePart;
    engine::Ref<engine::Text> moneyText, lockedLevelText;
    engine::Ref<engine::GameObject> NotPreviewBg, LockedBg, renderObject, notEnoughMoneyButton, enoughMoneyButton,
        notSelectedButton, selectedButton, watchAdButton, moneyTextGameObject, freeButton;
    engine::Ref<engine::Image> renderImage;
    engine::Ref<engine::GameObject> tutorialPanel;
    engine::Ref<VehicleEngine::VehicleLoader> loader;
    // Empty means not built yet: the first redraw fills it through ArrangeChangingFieldsList.
    std::vector<engine::Ref<engine::GameObject>> changingFields;
    // Null until CreateCustomizablePanel supplies a row; purchases are refused while it is null.
    std::shared_ptr<CustomizableStats> stats;

    static void Describe(engine::TypeBuilder<CustomizablePanel>& t);

    CustomizablePanelState PanelState() const { return _panelState; }
    void SetPanelState(CustomizablePanelState state);
    CustomizablePart* Part() const { return _customizablePart.Get(); }
    const CustomizableStats* Stats() const { return stats.get(); }
    bool isShowingAd() const { return isShowingAd_; }
    // Sets the flag alone; the buttons change at the next redraw.
    void SetIsShowingAd(bool v) { isShowingAd_ = v; }

    void CreateCustomizablePanel(CustomizablePart* part, std::shared_ptr<CustomizableStats> stats);
    void SetPanelState();
    void UpdatePanelState();
    void OnClickPreview();
    void OnClickSelect();
    void OnClickPurchase();
    void OnClickWatchAd();
    void OnPurchaseReward(AdType type, const Monetization::AdValues& values);
    void TutorialEvent(TutorialManager::TutorialStep& step);
    void CloseChangingFieldsExcept(const std::vector<engine::GameObject*>& keep);
    void ArrangeChangingFieldsList();
    void SetTutorialPanel(bool value);

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    // Affects the look in the two unlocked, unowned states; in the others the redraw ignores it.
    bool isShowingAd_ = false;
};

// Groups the part panels of one set. Garage::FindSet looks it up by partSet and returns the first
// match, so two panels for one set would leave the second unused by it.
class ColorSetPanel : public engine::Component {
public:
    CustomizablePartSet partSet = CustomizablePartSet::ORIGINAL;
    // When unset, the set panel's own transform holds the part panels.
    engine::Ref<engine::Transform> contentParent;
    std::vector<engine::Ref<CustomizablePanel>> partPanels;

    static void Describe(engine::TypeBuilder<ColorSetPanel>& t) {
        t.Field("partSet", &ColorSetPanel::partSet).Field("contentParent", &ColorSetPanel::contentParent);
    }

    void Init(CustomizationUI* customizationUI);
    void PanelUpdatedEvent();
    void AddCustomizablePanel(CustomizablePanel* customizablePanel);
    CustomizablePanel* CreateAd();
    void CancelAdsExcept(const CustomizablePanel* panel);
};

class CustomizationUI : public Singleton<CustomizationUI> {
public:
    // Compared with the action of tutorial steps here and in Garage::Open, so it must match the
    // name the tutorial uses.
    static constexpr const char* kTutorialStep = "OpenGarageUI";
    static constexpr float kInitDelay = 1.0f;

    engine::Ref<engine::Transform> content;
    engine::Ref<engine::GameObject> tutorialPanel;
    engine::Ref<UIViewer> viewer;
    engine::Ref<engine::ScrollRect> scrollRect;
    // Raised from the HideView callback in Close; the Garage listens to it to drop previews and
    // free the player.
    engine::Event<> OnExit;
    std::vector<engine::Ref<ColorSetPanel>> setPanels;

    static void Describe(engine::TypeBuilder<CustomizationUI>& t) {
        t.Field("content", &CustomizationUI::content).Field("tutorialPanel", &CustomizationUI::tutorialPanel);
        // Init is registered under the string that Start passes to Invoke, so the two must stay
        // the same.
        t.Method("Close", &CustomizationUI::Close).Method("Init", &CustomizationUI::Init);
    }

    bool IsShow() const;
    void Open();
    void Close();
    void Init();
    void CallPanelUpdatedEvent();
    void CreateAdForPart();
    void AddPanelToContent(ColorSetPanel* setPanel);
    void ShowTutorialPanel();
    void HideTutorialPanel();
    // The panel holding the video offer, or null.
    CustomizablePanel* AdPanel() const;

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    void ScrollToTop();
    void SetScrolling(bool on);
};

}  // namespace Customization

TY_ENUM(Customization::CustomizablePanelState, {Customization::CustomizablePanelState::Locked, "Locked"},
        {Customization::CustomizablePanelState::NotPurchasedEnoughMoney, "NotPurchasedEnoughMoney"},
        {Customization::CustomizablePanelState::NotPurchasedNotEnoughMoney, "NotPurchasedNotEnoughMoney"},
        {Customization::CustomizablePanelState::PurchasedNotSelected, "PurchasedNotSelected"},
        {Customization::CustomizablePanelState::PurchasedSelected, "PurchasedSelected"});
