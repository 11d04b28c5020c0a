/*
 * A tap on the panel reaches Click, which raises OnSelected with the panel itself as argument, so
 * one handler can serve several panels and still tell them apart. The slot's entry point is
 * Unlock. Click and Unlock are also registered by name in the Describe functions, next to the
 * fields the scene data fills in.
 */
#pragma once
// Two office widgets the scene data may show: a rent progress panel of one house and the
// button that adds a rent slot by video.
#include "engine/render/ParticleSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"
#include "game/ads/AdManager.h"
#include "game/progression/village/BuildingStats.h"

namespace BuildingSystem::Office::UI {

class RentPanel : public engine::Component {
public:
    engine::Event<RentPanel*> OnSelected;

    engine::Ref<engine::Image> render;
    engine::Ref<engine::Text> nameText, rentText;
    engine::Ref<engine::GameObject> selectedView;
    engine::Ref<engine::Transform> targetPoint;
    engine::Ref<engine::Slider> processBar;
    engine::Ref<engine::ParticleSystem> waveEffect, sparkleEffect;
    BuildingStats stats;
    float time = 0;

    static void Describe(engine::TypeBuilder<RentPanel>& t) {
        t.Field("render", &RentPanel::render)
            .Field("nameText", &RentPanel::nameText)
            .Field("rentText", &RentPanel::rentText)
            .Field("selectedView", &RentPanel::selectedView)
            .Field("targetPoint", &RentPanel::targetPoint)
            .Field("processBar", &RentPanel::processBar)
            .Field("waveEffect", &RentPanel::waveEffect)
            .Field("sparkleEffect", &RentPanel::sparkleEffect);
        // The tap method is registered under its name, so renaming it means changing the string
        // and whatever data refers to it.
        t.Method("Click", &RentPanel::Click);
    }

    void SetContent(const BuildingStats& row);
    void PlayHighlight();
    void Select();
    void Unselect();
    // Showing goes through Unselect, so a selection left from an earlier showing does not carry
    // over.
    void Show() { Unselect(); }
    void Click() { OnSelected.Raise(this); }
    void Sell() {}

    void Start() override;
    void Update() override;
};

class RentUnlockSlot : public engine::Component {
public:
    static void Describe(engine::TypeBuilder<RentUnlockSlot>& t) { t.Method("Unlock", &RentUnlockSlot::Unlock); }

    void Unlock();
    void Start() override;
    void OnDestroy() override;

private:
    void Rewarded(AdType type);
    bool listening_ = false;
};

}  // namespace BuildingSystem::Office::UI
