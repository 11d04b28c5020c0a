#pragma once
// The full-screen card between scenes and days: the map card that covers a map while its
// delivered content loads and fades away to start the day (once per scene), and the next-day
// overlay played at each change of day.
#include <functional>

#include "engine/anim/Animation.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"
#include "game/foundation/AddressableManager.h"
#include "game/foundation/Singleton.h"

class TransitionUI : public Singleton<TransitionUI> {
public:
    using Action = std::function<void()>;

    engine::Ref<engine::CanvasGroup> map;
    engine::Ref<engine::CanvasGroup> nextDay;
    engine::Ref<engine::GameObject> moon;
    engine::Ref<engine::GameObject> loadingPanel;
    engine::Ref<engine::Image> mapBackground;
    engine::Ref<engine::Image> title;
    engine::Ref<engine::Text> mapNameText;
    engine::Ref<engine::Text> _loadingText;
    engine::Ref<engine::Text> downloadSizeText;
    engine::Ref<engine::Slider> loadingBar;
    engine::Ref<engine::Slider> downloadBar;

    Action OnNextDay;
    engine::Event<> OnDayStarted;

    static void Describe(engine::TypeBuilder<TransitionUI>& t) {
        t.Field("map", &TransitionUI::map);
        t.Field("nextDay", &TransitionUI::nextDay);
        t.Field("moon", &TransitionUI::moon);
        t.Field("loadingPanel", &TransitionUI::loadingPanel);
        t.Field("mapBackground", &TransitionUI::mapBackground);
        t.Field("title", &TransitionUI::title);
        t.Field("mapNameText", &TransitionUI::mapNameText);
        t.Field("_loadingText", &TransitionUI::_loadingText);
        t.Field("downloadSizeText", &TransitionUI::downloadSizeText);
        t.Field("loadingBar", &TransitionUI::loadingBar);
        t.Field("downloadBar", &TransitionUI::downloadBar);
        t.Method("StartMap", &TransitionUI::StartMap);
        // Called by the next-day animation at the moment the day changes.
        t.Method("NextDay", &TransitionUI::NextDay);
        t.Method("FinishDay", &TransitionUI::FinishDay);
    }

    engine::Slider* LoadingBar() const { return loadingBar.Get(); }
    engine::Slider* DownloadBar() const { return downloadBar.Get(); }
    engine::Canvas* canvas() const { return canvas_.Get(); }
    bool Started() const { return started; }

    void SetMapContent(int index);
    void CheckMapLoading(bool loading);
    void StartMap();
    void NextMap(int mapIndex, Action callback);
    void StartDay(engine::Transform* target, Action callback);
    void NextDay();
    void FinishDay();
    void SetDownloadContent(const DownloadStatus& status);
    void SpecialBuildingSceneLoad(Action callback);

    void Awake() override;

private:
    void SetCanvas(bool on);
    void HandleAddressablesInitialized();
    engine::Routine StartWhenIdle();
    void BeginDay();

    engine::Ref<engine::Canvas> canvas_;
    engine::Ref<engine::Animation> anim;
    bool started = false;
    bool heardLoading_ = false;  // a counted load has been announced in this scene
};
