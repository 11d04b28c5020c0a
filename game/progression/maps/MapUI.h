/*
 * Declares the picker, its cards and the screens that announce progress, which are linked by
 * events and singletons. MapUI creates a MapElement for each map entry and hands the entry over;
 * the card shows its state and asks MapTransition to open it. MapButtonView and CompletedUI work
 * in turns, the button opening the screen and the screen's event calling the button back.
 * ContentCompletedUI and SpawnPoint each stand alone, driven by the events they subscribe to in
 * Awake.
 */
#pragma once
// The map picker (cards in table order, a pin that hops to the selected map on the region
// picture), the HUD map button with its new-map dot, the new-map congratulation, the
// end-of-content screen, and the placement of delivered scene pieces.
#include <memory>
#include <vector>

#include "engine/core/Serialization.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/ScrollSnap.h"
#include "engine/anim/Animation.h"
#include "engine/render/ParticleSystem.h"
#include "game/foundation/AddressableAssetHolder.h"
#include "game/foundation/AddressableGameObjectHolder.h"
#include "game/foundation/AddressablePreload.h"
#include "game/foundation/Singleton.h"
#include "game/progression/maps/MapManager.h"

class UIViewer;

namespace MapSystem::UI {

// One card of the picker. SetContent gives it an entry, and the other methods derive what they
// show from that entry, so it comes first; before it the card has no map and counts as not new.
class MapElement : public engine::Component {
public:
    // activeView and unlockView are opposites, chosen by whether the map is unlocked. checkView
    // marks an opened map and newPanel an unlocked one not yet opened, so a locked map that was
    // never opened shows neither.
    engine::Ref<engine::GameObject> activeView, unlockView, newPanel, checkView, playButton, topView, completedView;
    engine::Ref<engine::Image> activeRender, unlockRender;
    engine::Ref<engine::Text> nameText, unlockText;
    // Both are on only while a map tutorial runs and this card's map is new.
    engine::Ref<engine::GameObject> tutorialPanel, hand;
    // Active on the selected card when its map is new; CheckNewMap stops them on all cards before
    // starting any.
    std::vector<engine::Ref<engine::GameObject>> effects;
    MapManager::MapEvent* map = nullptr;  // owned by the scene's MapManager

    static void Describe(engine::TypeBuilder<MapElement>& t);

    void SetContent(MapManager::MapEvent* entry);
    void CheckContent();
    void SetTutorialPanel(bool value);
    void Play();
    void PlayEffects();
    void StopEffects();

private:
    void ShowBadges();
};

class MapButtonView : public Singleton<MapButtonView> {
public:
    // Stays visible as long as the register reports a new map, including after a restart of the
    // scene.
    engine::Ref<engine::Transform> redDotImage;
    engine::Ref<engine::Animation> anim;

    static void Describe(engine::TypeBuilder<MapButtonView>& t) {
        t.Field("redDotImage", &MapButtonView::redDotImage).Field("anim", &MapButtonView::anim);
    }
    void Start() override;
    void CheckCompleted();
    void HandleMaps();
};

}  // namespace MapSystem::UI

class MapUI : public Singleton<MapUI> {
public:
    // The prefab at this path must carry a MapElement; an instance without one is left out of the
    // elements list.
    static constexpr const char* kCardTemplate = "Prefabs/UI/MapElement";

    engine::Ref<engine::Transform> content;
    // One set of flags serves all maps: GoToMap hides the three and pops those that fit the
    // selected map.
    engine::Ref<engine::Transform> hereFlag, newFlag, unlockFlag;
    engine::Ref<engine::Text> totalText;
    // render is the pin. regions slides to the selected map's coordinate while the pin keeps its
    // horizontal place, and maps is brought back to its origin.
    engine::Ref<engine::Transform> maps, regions, render;
    engine::Ref<engine::ScrollRect> scroll;
    engine::Ref<engine::GameObject> tutorialPanel;
    engine::Ref<UIViewer> viewer;
    engine::Ref<engine::ScrollSnap> simpleScroll;
    engine::Ref<AddressableErrorIndicatorController> _addressableErrorIndicator;
    std::shared_ptr<const engine::Prefab> elementPrefab;
    // Must keep the order of MapManager's list, since cards and entries are matched by position
    // when the register changes.
    std::vector<engine::Ref<MapSystem::UI::MapElement>> elements;
    // Counts from 1 like the map entries, one more than the scroll's page number.
    int selectedMapIndex = 1;

    static void Describe(engine::TypeBuilder<MapUI>& t);

    static bool MapTutorialActive();

    void Awake() override;
    void Start() override;
    void Update() override;

    void Show();
    void Hide();
    void SelectMap(int index);
    void GoToMap(bool vibration);
    void CheckNewMap();
    void CheckElements();
    void UpdateElements();
    void SetTutorialPanel(bool value);
    void ResetMapLocation();

private:
    void BuildCards();
};

class CompletedUI : public Singleton<CompletedUI> {
public:
    // Seconds from a successful Show to the automatic Hide.
    static constexpr float kShowTime = 3.5f;

    // Tells the map button that the congratulation is over and the dot and tutorial may start.
    engine::Event<> OnCompleted;
    engine::Ref<engine::ParticleSystem> confettiFx, highlightFx;
    engine::Ref<UIViewer> viewer;

    static void Describe(engine::TypeBuilder<CompletedUI>& t) {
        t.Field("confettiFx", &CompletedUI::confettiFx).Field("highlightFx", &CompletedUI::highlightFx);
        t.Method("Hide", &CompletedUI::Hide);
    }
    void Awake() override;
    void Show();
    void Hide();
};

// Shown at most once per instance; showed and ready live in memory and start as false with each
// new one.
class ContentCompletedUI : public engine::Component {
public:
    // The map whose finished tasks count as the end of the content. It is a described field, so
    // scene data can set another value than 4.
    int lastMapIndex = 4;
    engine::Ref<engine::ParticleSystem> confettiFx, highlightFx;
    engine::Ref<UIViewer> viewer;
    // Turns true half a second after the screen appears; until then Close does nothing.
    bool ready = false;
    bool showed = false;

    static void Describe(engine::TypeBuilder<ContentCompletedUI>& t) {
        t.Field("lastMapIndex", &ContentCompletedUI::lastMapIndex)
            .Field("confettiFx", &ContentCompletedUI::confettiFx)
            .Field("highlightFx", &ContentCompletedUI::highlightFx);
        t.Method("Close", &ContentCompletedUI::Close);
    }
    void Awake() override;
    void HandleLevelTaskCompleted();
    void Close();
};

namespace MapSystem {

// Parents a delivered object under itself.
class SpawnPoint : public engine::Component {
public:
    engine::Ref<AddressableGameObjectHolder> gameObjectHolder;
    static void Describe(engine::TypeBuilder<SpawnPoint>&) {}
    void Awake() override;
    // Handles one object and then unsubscribes.
    void HandleInstantiated(engine::GameObject* obj);
};

}  // namespace MapSystem

// Idle: nothing asks it for a skin.
class SkinGenerator : public engine::Component {
public:
    engine::Ref<AddressableAssetHolder> assetHolder;
    bool generated = false;
    static void Describe(engine::TypeBuilder<SkinGenerator>&) {}
    void Awake() override { assetHolder = GetComponent<AddressableAssetHolder>(); }
    void CheckSkin(MapSystem::MapManager::MapEvent* map);
    void HandleAssetLoaded(const std::shared_ptr<const engine::DeliveredAsset>& asset);
};
