/*
 * Drives the full-screen card along two paths that share one canvas. On the map path, a finished
 * load or a spell of idleness leads to StartMap, whose fade ends in BeginDay; that sets started,
 * hides the canvas and starts the day. On the next-day path, StartDay fades the overlay in and
 * plays the clip, NextDay runs the stored callback, and FinishDay fades out and raises
 * OnDayStarted. A group's earlier tween is killed before a new fade, so that two don't drive the
 * same alpha.
 */
#include "game/foundation/TransitionUI.h"

#include <fmt/format.h>

#include "engine/tween/Tween.h"
#include "game/foundation/CameraController.h"
#include "game/foundation/DataManager.h"
#include "game/progression/days/DayManager.h"

TY_REGISTER(TransitionUI);

namespace {

constexpr double kBytesPerMB = 1048576.0;
constexpr double kIdleWait = 1.0;  // seconds

// The group is passed as the tween's target, which is what lets Kill(group) find this fade later.
engine::Tweener FadeGroup(engine::CanvasGroup* group, float to, float duration) {
    return engine::Tween::Fade(
        group, [group] { return group->alpha(); }, [group](float a) { group->SetAlpha(a); }, to, duration);
}

// Accepts null, so callers can pass an unset reference's Get() straight in.
void SetActive(engine::Component* c, bool on) {
    if (c) c->gameObject()->SetActive(on);
}
void SetActive(engine::GameObject* go, bool on) {
    if (go) go->SetActive(on);
}

// A picture that isn't in the content stays hidden rather than drawn as a placeholder.
void ShowPicture(engine::Image* image, const std::string& sprite) {
    if (!image) return;
    // The name is tried as given and then under sprites/, but the path is assigned as given in
    // both cases.
    const bool present = !sprite.empty() && (engine::Resources::Exists(sprite, ".png") ||
                                             engine::Resources::Exists("sprites/" + sprite, ".png"));
    image->sprite.path = present ? sprite : std::string();
    if (!present) engine::Log::Info("TransitionUI: no picture '{}'; the card shows without it", sprite);
    image->gameObject()->SetActive(present);
}

// The map row of this scene: by the scene's name, else map 1.
int CurrentMapIndex() {
    DataManager* data = DataManager::Instance();
    GameConfig* config = data ? data->Config() : nullptr;
    if (!config) return 1;
    const std::string scene = engine::Engine::Current().activeSceneName();
    for (const auto& row : config->MapStats)
        if (row && row->SceneName == scene) return row->MapIndex;
    return 1;
}

}  // namespace

void TransitionUI::Awake() {
    canvas_ = GetComponent<engine::Canvas>();
    anim = GetComponent<engine::Animation>();
    SetMapContent(CurrentMapIndex());
    AddressableManager* manager = AddressableManager::Instance();
    if (!manager) {
        // With no manager there are no load events to wait for, so a fixed second stands in for
        // them.
        Invoke("StartMap", 1.0f);
        return;
    }
    manager->OnAddressableLoading.Subscribe(this, &TransitionUI::CheckMapLoading);
    manager->OnAddressablesInitialized.Subscribe(this, &TransitionUI::HandleAddressablesInitialized);
}

void TransitionUI::SetCanvas(bool on) {
    if (engine::Canvas* c = canvas_.Get()) c->SetEnabled(on);
}

void TransitionUI::SetMapContent(int index) {
    DataManager* data = DataManager::Instance();
    GameConfig* config = data ? data->Config() : nullptr;
    if (!config) {
        engine::Log::Warning("TransitionUI: no configuration; the map card keeps its content");
        return;
    }
    auto stats = config->GetMapStats(index);
    // An unknown index falls back to map 1; the content is left alone only when that row is
    // missing too.
    if (!stats) stats = config->GetMapStats(1);
    if (!stats) {
        engine::Log::Warning("TransitionUI: no map row {} nor 1; the map card keeps its content", index);
        return;
    }
    if (engine::Text* t = _loadingText.Get()) t->SetText(stats->LoadingText);
    ShowPicture(mapBackground.Get(), stats->BackgroundRender);
    ShowPicture(title.Get(), stats->TitleRender);
    SetActive(loadingPanel.Get(), true);
}

void TransitionUI::CheckMapLoading(bool loading) {
    // Set for both true and false, since either one shows that load events are arriving and
    // StartWhenIdle can stand down.
    heardLoading_ = true;
    if (!loading) {
        AddressableManager* manager = AddressableManager::Instance();
        if (manager && manager->HasFailedLoads()) {
            // The card stays until the retry brings the missing content.
            engine::Log::Info("TransitionUI: content failed to load; the map waits for a retry");
            return;
        }
        StartMap();
        return;
    }
    // Once the map has started, later loads (a house, an extra log) don't cover the screen again.
    if (started) return;
    SetCanvas(true);
    if (engine::CanvasGroup* m = map.Get()) {
        // A load can begin while StartMap's fade is still running. Dropping that fade keeps the
        // card opaque and leaves the start to the next finished load.
        engine::Tween::Kill(m);
        m->SetAlpha(1);
    }
}

void TransitionUI::HandleAddressablesInitialized() {
    // A scene whose delivered content was all requested by nobody (or is cached and counted
    // nothing) must still start: wait until the manager has nothing left to do.
    if (!started && !heardLoading_) StartRoutine(StartWhenIdle());
}

engine::Routine TransitionUI::StartWhenIdle() {
    // Idle for as long as a scene without a manager waits: time for late requests to show up.
    double idleSince = -1;
    for (;;) {
        co_await engine::NextFrame{};
        if (heardLoading_ || started) co_return;
        AddressableManager* m = AddressableManager::Instance();
        if (!m) break;
        const double now = engine::Time::unscaledTimeAsDouble();
        if (!m->IsIdle()) {
            // Any work restarts the wait: idle at 10.0, busy at 10.6 and idle again at 10.8 means
            // a start at about 11.8.
            idleSince = -1;
            continue;
        }
        if (idleSince < 0) idleSince = now;
        if (now - idleSince >= kIdleWait) break;
    }
    StartMap();
}

void TransitionUI::StartMap() {
    // The flag is set only in BeginDay, so a second call during the fade passes this test and
    // restarts the fade.
    if (started) return;
    engine::Log::Info("LOADCONTROL:TransitionUI:StartMap-- {}",
                      static_cast<float>(engine::Time::realtimeSinceStartup()));
    SetActive(nextDay.Get(), false);
    SetActive(map.Get(), true);
    SetCanvas(true);
    engine::CanvasGroup* m = map.Get();
    if (!m) {
        engine::Log::Warning("TransitionUI: no map card; the day starts at once");
        BeginDay();
        return;
    }
    engine::Tween::Kill(m);
    m->SetAlpha(1);
    engine::Ref<TransitionUI> self(this);
    // The card holds for 0.5 s and fades for 0.5 s, so the day begins about a second after this
    // call.
    FadeGroup(m, 0, 0.5f).SetDelay(0.5f).OnComplete([self] {
        if (TransitionUI* t = self.Get()) t->BeginDay();
    });
}

void TransitionUI::BeginDay() {
    if (started) return;
    // Set before the day starts, so that later loads no longer bring the card back.
    started = true;
    SetCanvas(false);
    if (auto* days = DaySystem::DayManager::Instance()) days->StartDay();
}

void TransitionUI::NextMap(int mapIndex, Action callback) {
    SetActive(loadingBar.Get(), false);
    SetActive(downloadBar.Get(), false);
    SetActive(nextDay.Get(), false);
    SetActive(map.Get(), true);
    SetCanvas(true);
    // Filled in before the fade, so the card already shows the next map as it appears.
    SetMapContent(mapIndex);
    engine::CanvasGroup* m = map.Get();
    if (!m) {
        // With no card to fade, the callback runs at once and the caller isn't left waiting.
        if (callback) callback();
        return;
    }
    engine::Tween::Kill(m);
    FadeGroup(m, 1, 0.5f).OnComplete([callback] {
        if (callback) callback();
    });
}

// Like NextMap, but keeps the card's present text and pictures.
void TransitionUI::SpecialBuildingSceneLoad(Action callback) {
    SetActive(nextDay.Get(), false);
    SetActive(loadingBar.Get(), false);
    SetActive(downloadBar.Get(), false);
    SetActive(map.Get(), true);
    SetCanvas(true);
    engine::CanvasGroup* m = map.Get();
    if (!m) {
        if (callback) callback();
        return;
    }
    engine::Tween::Kill(m);
    FadeGroup(m, 1, 0.5f).OnComplete([callback] {
        if (callback) callback();
    });
}

void TransitionUI::StartDay(engine::Transform* target, Action callback) {
    SetActive(nextDay.Get(), true);
    SetActive(map.Get(), false);
    SetActive(loadingBar.Get(), false);
    SetActive(downloadBar.Get(), false);
    // The overlay's clip moves the moon but can't switch it on, so the overlay does.
    SetActive(moon.Get(), true);
    // Only stored here; NextDay runs it when the animation reaches the change of day.
    OnNextDay = std::move(callback);
    SetCanvas(true);
    engine::CanvasGroup* n = nextDay.Get();
    if (!n) {
        engine::Log::Warning("TransitionUI: no next-day overlay");
        return;
    }
    engine::Tween::Kill(n);
    engine::Ref<TransitionUI> self(this);
    // The target may be destroyed during the fade, so it is held by reference and looked up again
    // afterwards.
    engine::Ref<engine::Transform> look(target);
    FadeGroup(n, 1, 0.2f).SetEase(engine::Ease::Linear).OnComplete([self, look] {
        TransitionUI* t = self.Get();
        if (!t) return;
        if (CameraController* cams = CameraController::Instance())
            cams->ShowCamera("StartCamera", look.Get());
        if (engine::Animation* a = t->anim.Get()) a->Play();
    });
}

void TransitionUI::NextDay() {
    if (OnNextDay) OnNextDay();
}

void TransitionUI::FinishDay() {
    engine::CanvasGroup* n = nextDay.Get();
    engine::Ref<TransitionUI> self(this);
    // Shared by the faded and the immediate ending, so OnDayStarted is raised even without an
    // overlay. The canvas is hidden before listeners hear of it.
    auto done = [self] {
        TransitionUI* t = self.Get();
        if (!t) return;
        SetActive(t->moon.Get(), false);
        t->SetCanvas(false);
        t->OnDayStarted.Raise();
    };
    if (!n) {
        done();
        return;
    }
    engine::Tween::Kill(n);
    FadeGroup(n, 0, 0.3f).SetDelay(0.25f).OnComplete(done);
}

void TransitionUI::SetDownloadContent(const DownloadStatus& status) {
    engine::Text* text = downloadSizeText.Get();
    // No total is known yet, so the bar keeps its value and only the text changes.
    if (status.TotalBytes <= 0) {
        if (text) text->SetText("INITIALIZING...");
        return;
    }
    if (engine::Slider* bar = downloadBar.Get()) bar->SetValue(status.Percent);
    // For example, 1572864 of 3145728 bytes reads "1.50MB / 3.00MB".
    if (text)
        text->SetText(fmt::format("{:.2f}MB / {:.2f}MB",
                                  static_cast<double>(status.DownloadedBytes) / kBytesPerMB,
                                  static_cast<double>(status.TotalBytes) / kBytesPerMB));
}
