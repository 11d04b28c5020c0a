#pragma once
// Gates around the unlock spots: a feature that shows only from a day and a level on (with an
// "UNLOCK LEVEL n" marker in its place before), one that shows only below a level, and the
// marker itself.
#include "engine/render/TextMesh.h"
#include "engine/ui/Graphic.h"
#include "game/progression/maps/UnlockController.h"

namespace UnlockSystem {

class UnlockObject : public engine::Component {
public:
    engine::Ref<engine::Text> levelText;
    engine::Ref<engine::TextMesh> levelMesh;  // the same on a world-space label

    static void Describe(engine::TypeBuilder<UnlockObject>& t) {
        t.Field("levelText", &UnlockObject::levelText).Field("levelMesh", &UnlockObject::levelMesh);
    }
    void SetContent(int level);
};

class VisibleController : public engine::Component {
public:
    int requiredDay = 0;
    int requiredLevel = 0;
    engine::AssetPath unlockObject;  // the marker's template; may be empty
    engine::Ref<engine::GameObject> currentObj;
    engine::Ref<UnlockController> controller;

    static void Describe(engine::TypeBuilder<VisibleController>& t) {
        t.Field("requiredDay", &VisibleController::requiredDay)
            .Field("requiredLevel", &VisibleController::requiredLevel)
            .Field("unlockObject", &VisibleController::unlockObject);
    }
    int RequiredDay() const { return requiredDay; }
    int RequiredLevel() const { return requiredLevel; }

    void Start() override;
    void CheckVisible();
};

class HiddenController : public engine::Component {
public:
    int requiredLevel = 0;

    static void Describe(engine::TypeBuilder<HiddenController>& t) {
        t.Field("requiredLevel", &HiddenController::requiredLevel);
    }
    void Start() override;
    void CheckHidden();
};

}  // namespace UnlockSystem
