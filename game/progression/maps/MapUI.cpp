/*
 * Drives the map picker and the screens around it: a card per MapManager entry, a pin animation
 * for the selected map, and screens for a new map and for finished content. MapUI finds its parts
 * in Awake, builds cards in Start, and keeps selectedMapIndex, which Show or a scroll selection
 * sets and GoToMap turns into a tween chain. A claimed reward reaches MapButtonView, which may
 * show CompletedUI; when that hides, its event returns to the button to light the dot and start a
 * tutorial step. Cards hold plain pointers to entries that MapManager owns.
 */
#include "game/progression/maps/MapUI.h"

#include "engine/core/Input.h"
#include "engine/tween/Tween.h"
#include "game/foundation/GameManager.h"
#include "game/foundation/Timer.h"
#include "game/foundation/Vibration.h"
#include "game/foundation/ui/GameplayLinks.h"
#include "game/foundation/ui/HUD.h"
#include "game/foundation/ui/UIViewer.h"
#include "game/progression/maps/MapTransition.h"
#include "game/progression/rewards/RewardElement.h"

TY_REGISTER(MapSystem::UI::MapElement);
TY_REGISTER(MapSystem::UI::MapButtonView);
TY_REGISTER(MapUI);
TY_REGISTER(CompletedUI);
TY_REGISTER(ContentCompletedUI);
TY_REGISTER(MapSystem::SpawnPoint);
TY_REGISTER(SkinGenerator);

using engine::Tween;

namespace {
// Accepts null, so a card that leaves some of its views unassigned still works.
void SetActive(engine::GameObject* go, bool on) {
    if (go) go->SetActive(on);
}
void Play(const engine::Ref<engine::ParticleSystem>& fx) {
    if (engine::ParticleSystem* p = fx.Get()) p->Play();
}
::Timer* SharedTimer() {
    // Gives null when there is no GameManager; callers then run the delayed step at once or leave
    // it out.
    GameManager* gm = GameManager::Instance();
    return gm ? gm->Timer() : nullptr;
}
// These names must match the ones HandleMaps starts: MapTutorialActive asks about each of them,
// and a card's Play completes them.
const char* const kMapSteps[] = {"MapUI2", "MapUI3", "MapUI4"};
}  // namespace

namespace MapSystem::UI {

void MapElement::Describe(engine::TypeBuilder<MapElement>& t) {
    t.Field("activeView", &MapElement::activeView)
        .Field("unlockView", &MapElement::unlockView)
        .Field("newPanel", &MapElement::newPanel)
        .Field("checkView", &MapElement::checkView)
        .Field("playButton", &MapElement::playButton)
        .Field("topView", &MapElement::topView)
        .Field("completedView", &MapElement::completedView)
        .Field("activeRender", &MapElement::activeRender)
        .Field("unlockRender", &MapElement::unlockRender)
        .Field("nameText", &MapElement::nameText)
        .Field("unlockText", &MapElement::unlockText)
        .Field("tutorialPanel", &MapElement::tutorialPanel)
        .Field("hand", &MapElement::hand)
        .Field("effects", &MapElement::effects);
    t.Method("Play", &MapElement::Play);
}

// Fills the card from an entry and can be called again whenever the map register changes. The
// entry is stored before the null check, so passing null detaches the card from its map but leaves
// its pictures and texts as they were.
void MapElement::SetContent(MapManager::MapEvent* entry) {
    map = entry;
    if (!entry || !entry->Stat) return;
    const int current = MapTransition::Current();
    SetActive(activeView.Get(), entry->IsUnlock());
    SetActive(unlockView.Get(), !entry->IsUnlock());
    // The comparison with the current map leaves it with neither view: with current 2, map 3 gets
    // the play button, map 1 gets the completed view, and map 2 gets none.
    SetActive(playButton.Get(), entry->Index() > current);
    SetActive(completedView.Get(), entry->Index() < current);
    if (engine::Image* i = activeRender.Get()) i->sprite.path = entry->Stat->ActiveRender;
    if (engine::Image* i = unlockRender.Get()) i->sprite.path = entry->Stat->UnlockRender;
    if (engine::Text* t = nameText.Get()) t->text = entry->Stat->Name;
    if (engine::Text* t = unlockText.Get())
        t->text = entry->Stat->IsFake ? "COMING SOON.." : "UNLOCK LEVEL " + std::to_string(entry->Stat->RequiredLevel);
    // The badges follow 0.15 s later through the shared timer and read the entry at that moment,
    // so a change made in between is shown. Without a timer they are set right away.
    if (::Timer* timer = SharedTimer()) timer->Add(this, [this] { ShowBadges(); }, 0.15f);
    else ShowBadges();
}

void MapElement::ShowBadges() {
    if (!map) return;
    SetActive(checkView.Get(), map->IsOpen());
    // "New" means unlocked but not yet opened; the same test decides the tutorial panel, the card
    // effects and the new flag, so the four places have to change together.
    SetActive(newPanel.Get(), map->IsUnlock() && !map->IsOpen());
}

void MapElement::CheckContent() { SetTutorialPanel(MapUI::MapTutorialActive()); }

// Puts the card into or out of its tutorial look. The look needs both a running map tutorial and a
// new map on this card, so a call with true still switches the other cards off.
void MapElement::SetTutorialPanel(bool value) {
    const bool isNew = map && map->IsUnlock() && !map->IsOpen();
    const bool on = value && isNew;
    SetActive(tutorialPanel.Get(), on);
    SetActive(hand.Get(), on);
    // While the look is on, the main view, the top view and the effects hang under the tutorial
    // panel; otherwise they go back to the card itself. Parts already under the right parent are
    // skipped, so repeated calls do not move them again.
    engine::Transform* parent = on && tutorialPanel ? tutorialPanel->transform() : transform();
    for (engine::GameObject* part : {activeView.Get(), topView.Get()})
        if (part && part->transform()->parent() != parent) part->transform()->SetParent(parent, true);
    for (auto& fx : effects)
        if (engine::GameObject* e = fx.Get(); e && e->transform()->parent() != parent) e->transform()->SetParent(parent, true);
}

void MapElement::Play() {
    if (Vibration* v = Vibration::Instance()) v->Haptic(engine::HapticPreset::LightImpact, this);
    if (MapUI* ui = MapUI::Instance()) ui->Hide();
    if (MapTransition* transition = MapTransition::Instance()) transition->OpenMap(map);
    // All three steps are completed, whichever one was running, so entering a map from a card ends
    // the map tutorial in every case.
    for (const char* step : kMapSteps) GameplayLinks::Get().CompleteTutorial(step);
}

void MapElement::PlayEffects() {
    for (auto& fx : effects)
        if (engine::GameObject* e = fx.Get()) {
            // The object is activated before its particle system is played, and StopEffects goes
            // the other way round, stopping first and deactivating last.
            e->SetActive(true);
            if (auto* p = e->GetComponent<engine::ParticleSystem>()) p->Play();
        }
}

void MapElement::StopEffects() {
    for (auto& fx : effects)
        if (engine::GameObject* e = fx.Get()) {
            if (auto* p = e->GetComponent<engine::ParticleSystem>()) p->Stop();
            e->SetActive(false);
        }
}

// Wires the chain for a new map: a claimed reward leads to CheckCompleted, which shows
// CompletedUI, and its OnCompleted leads to HandleMaps. This is done in Start, so singletons that
// register during Awake can be found.
void MapButtonView::Start() {
    if (auto* reward = RewardSystem::UI::RewardUI::Instance())
        reward->OnRewardClaimed.Subscribe(this, [this] { CheckCompleted(); });
    if (CompletedUI* completed = CompletedUI::Instance())
        completed->OnCompleted.Subscribe(this, [this] { HandleMaps(); });
    // A new map not yet entered keeps its dot across launches.
    MapManager* maps = MapManager::Instance();
    if (engine::Transform* dot = redDotImage.Get()) dot->gameObject()->SetActive(maps && maps->GetNewMap());
}

void MapButtonView::CheckCompleted() {
    MapManager* maps = MapManager::Instance();
    if (maps && maps->GetNewMap())
        if (CompletedUI* completed = CompletedUI::Instance()) completed->Show();
}

// Brings the button in line with the register. With no new map left it stops the animation and
// hides the dot; otherwise it starts the tutorial step, plays the animation and pops the dot.
void MapButtonView::HandleMaps() {
    MapManager* maps = MapManager::Instance();
    MapManager::MapEvent* entry = maps ? maps->GetNewMap() : nullptr;
    engine::Transform* dot = redDotImage.Get();
    if (!entry) {
        if (engine::Animation* a = anim.Get()) a->Stop();
        if (dot) dot->gameObject()->SetActive(false);
        return;
    }
    const int index = entry->Index();
    // Map 4 starts MapUI4, map 3 starts MapUI3, and any other index falls back to MapUI2.
    GameplayLinks::Get().StartTutorial(index == 4 ? "MapUI4" : index == 3 ? "MapUI3" : "MapUI2");
    if (engine::Animation* a = anim.Get()) a->Play();
    if (dot) {
        // A scale tween still running from an earlier call would fight the new one, so it is
        // killed before the dot restarts from zero.
        Tween::Kill(dot);
        dot->SetLocalScale(engine::Vector3(0));
        dot->gameObject()->SetActive(true);
        Tween::Scale(dot, 1.0f, 0.3f).SetEase(engine::Ease::OutBack);
    }
}

}  // namespace MapSystem::UI

void MapUI::Describe(engine::TypeBuilder<MapUI>& t) {
    t.Field("content", &MapUI::content)
        .Field("hereFlag", &MapUI::hereFlag)
        .Field("newFlag", &MapUI::newFlag)
        .Field("unlockFlag", &MapUI::unlockFlag)
        .Field("totalText", &MapUI::totalText)
        .Field("maps", &MapUI::maps)
        .Field("regions", &MapUI::regions)
        .Field("render", &MapUI::render)
        .Field("scroll", &MapUI::scroll)
        .Field("tutorialPanel", &MapUI::tutorialPanel);
    t.Method("Show", &MapUI::Show);
    t.Method("Hide", &MapUI::Hide);
    t.Method("ResetMapLocation", &MapUI::ResetMapLocation);
}

bool MapUI::MapTutorialActive() {
    for (const char* step : kMapSteps)
        if (GameplayLinks::Get().TutorialActive(step)) return true;
    return false;
}

// A template that fails to load is only logged here; BuildCards then returns early and the picker
// stays without cards.
void MapUI::Awake() {
    viewer = GetComponent<UIViewer>();
    simpleScroll = GetComponentInChildren<engine::ScrollSnap>(true);
    _addressableErrorIndicator = GetComponentInChildren<AddressableErrorIndicatorController>(true);
    if (engine::ScrollSnap* snap = simpleScroll.Get())
        snap->onSelectionChanged.Subscribe(this, [this](int selected, int) { SelectMap(selected); });
    std::string err;
    elementPrefab = engine::Resources::LoadPrefab(kCardTemplate, &err);
    if (!elementPrefab) engine::Log::Error("MapUI: {}", err);
}

void MapUI::Start() {
    // After every Awake: the map register has its list by then.
    BuildCards();
    if (auto* mapsManager = MapSystem::MapManager::Instance())
        mapsManager->OnUpdated.Subscribe(this, [this] { UpdateElements(); });
}

// Makes the cards once, in the order of Maps(), because UpdateElements later pairs cards and
// entries by position. Cards go under content, or under this object when content is unassigned.
void MapUI::BuildCards() {
    auto* mapsManager = MapSystem::MapManager::Instance();
    if (!mapsManager || !elementPrefab) return;
    engine::Transform* parent = content ? content.Get() : transform();
    for (const auto& entry : mapsManager->Maps()) {
        engine::GameObject* go = engine::Instantiate(*elementPrefab, parent);
        auto* card = go ? go->GetComponent<MapSystem::UI::MapElement>() : nullptr;
        if (!card) continue;
        // Named by map, so a card can be found by its path (input scripts, tools).
        go->SetName("MapElement_" + std::to_string(entry->Index()));
        card->SetContent(entry.get());
        elements.emplace_back(card);
    }
    if (engine::Text* t = totalText.Get()) t->text = "Total Factories: " + std::to_string(mapsManager->TotalUnlockMap());
    // The first selection is the map being played, and the pin goes there without a haptic tick.
    selectedMapIndex = MapSystem::MapTransition::Current();
    GoToMap(false);
}

// Refreshes existing cards in place and creates none. The loop stops at the shorter of the two
// lists, so neither is read past its end.
void MapUI::UpdateElements() {
    auto* mapsManager = MapSystem::MapManager::Instance();
    if (!mapsManager) return;
    const auto& list = mapsManager->Maps();
    for (size_t i = 0; i < elements.size() && i < list.size(); ++i)
        if (auto* card = elements[i].Get()) card->SetContent(list[i].get());
    if (engine::Text* t = totalText.Get()) t->text = "Total Factories: " + std::to_string(mapsManager->TotalUnlockMap());
}

void MapUI::Update() {
    // Developer key that ships.
    if (engine::Input::GetKeyDown(engine::KeyCode::Q)) Show();
}

void MapUI::Show() {
    UIViewer* v = viewer.Get();
    // When the viewer refuses to show, nothing below runs and the selection stays as it was. A
    // missing viewer does not count as a refusal.
    if (v && !v->ShowView()) return;
    if (Vibration* vib = Vibration::Instance()) vib->StopContinuous();
    auto* mapsManager = MapSystem::MapManager::Instance();
    MapSystem::MapManager::MapEvent* fresh = mapsManager ? mapsManager->GetNewMap() : nullptr;
    // A new map takes precedence over the one being played, so the picker opens on what the player
    // has just gained.
    selectedMapIndex = fresh ? fresh->Index() : MapSystem::MapTransition::Current();
    // Map indices start at 1 and scroll pages at 0: map 3 is page 2. SelectMap adds the 1 back.
    if (engine::ScrollSnap* snap = simpleScroll.Get()) snap->SnapTo(selectedMapIndex - 1, true);
    if (HUD* hud = HUD::Instance()) hud->SetTutorialPanel(false, "Map");
    // The tutorial state is set on the picker first and then passed to each card, both read from
    // the same MapTutorialActive answer.
    SetTutorialPanel(MapTutorialActive());
    CheckElements();
    if (auto* mark = _addressableErrorIndicator.Get()) mark->CheckError();
    GoToMap(false);
}

// Only the panel is switched off here; the scroll keeps the state it has until the next Show sets
// both again.
void MapUI::Hide() {
    if (UIViewer* v = viewer.Get()) v->HideView();
    if (engine::GameObject* p = tutorialPanel.Get()) p->SetActive(false);
}

// Scrolling is blocked while the tutorial panel is up, so the player cannot drag away from the map
// it points to.
void MapUI::SetTutorialPanel(bool value) {
    if (engine::GameObject* p = tutorialPanel.Get()) p->SetActive(value);
    if (engine::ScrollRect* s = scroll.Get()) s->SetEnabled(!value);
}

void MapUI::CheckElements() {
    for (auto& e : elements)
        if (auto* card = e.Get()) card->CheckContent();
}

void MapUI::SelectMap(int) {
    // The index is read from the scroll itself rather than from the argument, and turned from a
    // page number into a map index. Without a scroll the earlier selection is kept.
    if (engine::ScrollSnap* snap = simpleScroll.Get()) selectedMapIndex = snap->selectedIndex() + 1;
    GoToMap(true);
    CheckNewMap();
}

// Moves the effects to the selected card. Every card is stopped first, so the card left behind
// does not go on playing, and then the selected one starts if its map is new.
void MapUI::CheckNewMap() {
    for (auto& e : elements)
        if (auto* card = e.Get()) card->StopEffects();
    for (auto& e : elements)
        if (auto* card = e.Get(); card && card->map && card->map->Index() == selectedMapIndex && card->map->IsUnlock() &&
                                  !card->map->IsOpen())
            card->PlayEffects();
}

void MapUI::ResetMapLocation() {
    if (engine::Transform* m = maps.Get()) Tween::AnchorPos(m, engine::Vector2(0, 0), 0.3f);
}

// Plays the pin's jump to selectedMapIndex. The pin lifts and tilts, the region picture slides to
// the map's coordinate beneath it, the pin lands, widens for a moment, and the flags pop up as it
// narrows. Each stage starts the next from its completion callback, so killing the current tween
// ends the chain. With a region picture the flags appear after about 0.85 s: 0.15 + 0.3 + 0.15 +
// 0.1 + 0.15.
void MapUI::GoToMap(bool vibration) {
    auto* mapsManager = MapSystem::MapManager::Instance();
    MapSystem::MapManager::MapEvent* entry = mapsManager ? mapsManager->FindMap(selectedMapIndex) : nullptr;
    engine::Transform* pin = render.Get();
    // Quick swipes can call this during a running jump, so tweens on each part are killed first;
    // two chains would otherwise pull the same transforms in different directions.
    for (engine::Transform* t : {pin, regions.Get(), maps.Get(), hereFlag.Get(), newFlag.Get(), unlockFlag.Get()})
        if (t) Tween::Kill(t);
    // Flags are hidden before the early return, so an unknown map leaves no flag from the previous
    // selection on screen.
    for (engine::Transform* flag : {hereFlag.Get(), newFlag.Get(), unlockFlag.Get()})
        if (flag) flag->gameObject()->SetActive(false);
    if (!entry || !entry->Stat || !pin) return;
    // A killed jump can leave the pin raised, tilted or widened; each new jump starts from the
    // rest pose.
    pin->rect().anchoredPosition = engine::Vector3(0, 0, 0);
    pin->SetLocalRotation(engine::math::Identity());
    pin->SetLocalScale(engine::Vector3(1));
    // The state is read now and copied into the callbacks, so the flags describe the map as it was
    // when the jump began.
    const bool isCurrent = entry->Index() == MapSystem::MapTransition::Current();
    const bool locked = !entry->IsUnlock();
    const bool isNew = entry->IsUnlock() && !entry->IsOpen();
    const engine::Vector2 coordinate = entry->Stat->Coordinate;
    // The callbacks hold this reference and ask it again at each stage, since the picker or its
    // pin may be gone before a tween ends.
    engine::Ref<MapUI> self(this);
    auto pop = [](engine::Transform* flag) {
        if (!flag) return;
        flag->gameObject()->SetActive(true);
        // Flattened to zero height, then stretched to full height with a slight overshoot.
        flag->SetLocalScale({1, 0, 1});
        Tween::ScaleY(flag, 1.0f, 0.2f).SetEase(engine::Ease::OutBack);
    };
    Tween::AnchorPosY(pin, 75, 0.15f);
    Tween::LocalRotate(pin, engine::Vector3(0, 0, -15), 0.15f).OnComplete([self, coordinate, vibration, isCurrent,
                                                                           locked, isNew, pop] {
        MapUI* ui = self.Get();
        if (!ui) return;
        if (engine::Transform* m = ui->maps.Get()) Tween::AnchorPos(m, engine::Vector2(0, 0), 0.3f);
        engine::Transform* region = ui->regions.Get();
        // Kept as a separate step because it has two ways in: after the region slide, or directly
        // when no region picture is assigned.
        auto land = [self, vibration, isCurrent, locked, isNew, pop] {
            MapUI* u = self.Get();
            engine::Transform* p = u ? u->render.Get() : nullptr;
            if (!p) return;
            Tween::AnchorPosY(p, 0, 0.15f);
            Tween::LocalRotate(p, engine::Vector3(0), 0.15f).OnComplete([self, vibration, isCurrent, locked, isNew, pop] {
                MapUI* v = self.Get();
                engine::Transform* q = v ? v->render.Get() : nullptr;
                if (!q) return;
                if (vibration)
                    if (Vibration* vib = Vibration::Instance()) vib->Haptic(engine::HapticPreset::LightImpact);
                Tween::ScaleX(q, 1.2f, 0.15f).SetDelay(0.1f).OnComplete([self, isCurrent, locked, isNew, pop] {
                    MapUI* w = self.Get();
                    engine::Transform* r = w ? w->render.Get() : nullptr;
                    if (!r) return;
                    Tween::ScaleX(r, 1.0f, 0.15f);
                    // The "here" flag is independent of the other two, which exclude each other. A
                    // map that was opened before and is not the current one gets no flag.
                    if (isCurrent) pop(w->hereFlag.Get());
                    if (locked) pop(w->unlockFlag.Get());
                    else if (isNew) pop(w->newFlag.Get());
                });
            });
        };
        if (region) Tween::AnchorPos(region, coordinate, 0.3f).OnComplete(land);
        else land();
    });
}

void CompletedUI::Awake() { viewer = GetComponent<UIViewer>(); }

// Shows the congratulation and schedules its own end. If the viewer refuses, no hide is scheduled,
// so this call leads to no OnCompleted.
void CompletedUI::Show() {
    UIViewer* v = viewer.Get();
    if (v && !v->ShowView()) return;
    Play(confettiFx);
    if (::Timer* timer = SharedTimer()) timer->Add(this, [this] { Play(highlightFx); }, 0.1f);
    // Hide is called by its name, the one Describe registers, so a rename has to change both.
    Invoke("Hide", kShowTime);
}

void CompletedUI::Hide() {
    if (UIViewer* v = viewer.Get()) v->HideView();
    // Raised whenever Hide runs, with or without a viewer, because the button's HandleMaps waits
    // for it.
    OnCompleted.Raise();
}

// Two events lead to the same check: a claimed reward, and the HUD's start, which covers content
// that was already finished when the scene began.
void ContentCompletedUI::Awake() {
    viewer = GetComponent<UIViewer>();
    if (auto* reward = RewardSystem::UI::RewardUI::Instance())
        reward->OnRewardClaimed.Subscribe(this, [this] { HandleLevelTaskCompleted(); });
    if (HUD* hud = HUD::Instance()) hud->OnStarted.Subscribe(this, [this] { HandleLevelTaskCompleted(); });
}

// The check runs 0.1 s after the event, or at once without a timer, and does nothing once the
// screen has been shown.
void ContentCompletedUI::HandleLevelTaskCompleted() {
    if (showed) return;
    ::Timer* timer = SharedTimer();
    auto check = [this] {
        // Tested again because two events inside the 0.1 s wait can each have queued a check.
        if (showed) return;
        const auto chapter = GameplayLinks::Get().LevelTaskChapterIndex.Or(std::nullopt);
        // The screen needs a chapter index of exactly -1 on the last map. With lastMapIndex 4, the
        // same -1 on map 3 does nothing, and neither does an absent chapter value.
        if (!chapter || *chapter != -1 || MapSystem::MapTransition::Current() != lastMapIndex) return;
        if (HUD* hud = HUD::Instance()) hud->SetContentCompleted();
        UIViewer* v = viewer.Get();
        // A refused view returns before showed is set, so a later event can try again. The HUD has
        // been told by then in either case.
        if (v && !v->ShowView()) return;
        Play(confettiFx);
        if (::Timer* t = SharedTimer()) t->Add(this, [this] { Play(highlightFx); }, 0.1f);
        showed = true;
        // Close is ignored for the first half second, so a tap meant for the previous screen does
        // not dismiss this one unseen.
        if (::Timer* t = SharedTimer()) t->Add(this, [this] { ready = true; }, 0.5f);
    };
    if (timer) timer->Add(this, check, 0.1f);
    else check();
}

void ContentCompletedUI::Close() {
    if (!ready) return;
    if (UIViewer* v = viewer.Get()) v->HideView();
}

namespace MapSystem {

void SpawnPoint::Awake() {
    gameObjectHolder = GetComponent<AddressableGameObjectHolder>();
    if (AddressableGameObjectHolder* h = gameObjectHolder.Get())
        h->OnGameObjectInstantiated.Subscribe(this, [this](engine::GameObject* go) { HandleInstantiated(go); });
}

// Takes the first object delivered, lines it up with this point and stops listening, so later
// deliveries are not moved here. A null delivery keeps the subscription. The object's scale is
// left alone.
void SpawnPoint::HandleInstantiated(engine::GameObject* obj) {
    if (!obj) return;
    obj->transform()->SetParent(transform(), false);
    obj->transform()->SetLocalPosition({0, 0, 0});
    obj->transform()->SetLocalRotation(engine::math::Identity());
    if (AddressableGameObjectHolder* h = gameObjectHolder.Get()) h->OnGameObjectInstantiated.UnsubscribeAll(this);
}

}  // namespace MapSystem

void SkinGenerator::CheckSkin(MapSystem::MapManager::MapEvent* map) {
    if (generated || !map || !map->IsUnlock() || !map->IsOpen()) return;
    AddressableAssetHolder* holder = assetHolder.Get();
    if (!holder) return;
    holder->OnAssetLoaded.Subscribe(this, [this](std::shared_ptr<const engine::DeliveredAsset> a) { HandleAssetLoaded(a); });
    holder->LoadAsset();
}

void SkinGenerator::HandleAssetLoaded(const std::shared_ptr<const engine::DeliveredAsset>& asset) {
    if (asset && asset->prefab) engine::Instantiate(*asset->prefab, transform());
    if (AddressableAssetHolder* h = assetHolder.Get()) h->OnAssetLoaded.UnsubscribeAll(this);
    generated = true;
}
