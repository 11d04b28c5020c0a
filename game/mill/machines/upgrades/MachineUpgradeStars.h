/*
 * Pairs a single star, which runs its own scale and colour tweens, with the row that creates,
 * destroys and addresses the stars. The row counts from 1 in ActivateStar but from 0 in Star.
 */
#pragma once
// The star row of a machine upgrade panel: one star per level, the reached ones coloured.
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Routine.h"
#include "engine/ui/Graphic.h"

class StarController : public engine::Component {
public:
    // Taken from the star's own object in Awake when left unset.
    engine::Ref<engine::Image> _starImage;

    static void Describe(engine::TypeBuilder<StarController>& t) { t.Field("_starImage", &StarController::_starImage); }

    void SetStarColor(engine::Color color);
    void Show();
    void Hide();
    // A default Color when there is no image.
    engine::Color Color() const;

    void Awake() override;
};

class StarContainerController : public engine::Component {
public:
    static constexpr const char* kStarTemplate = "Prefabs/UI/MachineUpgradeStarController";

    // Parent of the spawned stars; the row's own transform when unset.
    engine::Ref<engine::Transform> _container;
    engine::Color _activeColor{1.0f, 0.8f, 0.2f, 1};
    engine::Color _inactiveColor{0.35f, 0.35f, 0.35f, 1};
    std::vector<engine::Ref<StarController>> _stars;

    static void Describe(engine::TypeBuilder<StarContainerController>& t) {
        t.Field("_container", &StarContainerController::_container)
            .Field("_activeColor", &StarContainerController::_activeColor)
            .Field("_inactiveColor", &StarContainerController::_inactiveColor);
    }

    void Init(int starCount, int activeStarCount);
    // Colours star number `level` (from 1); other numbers are ignored.
    void ActivateStar(int level);
    // A routine, as it waits between stars; run it after Init, which leaves the stars at zero
    // scale.
    engine::Routine ShowAnimation();
    void Hide();
    int StarCount() const { return static_cast<int>(_stars.size()); }
    // Null when the index is outside the row.
    StarController* Star(int index) const;
};
