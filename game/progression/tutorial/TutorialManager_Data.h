#pragma once
// The tutorial's progress: the step index, and each step's own flags.
#include "game/foundation/SavedProperty.h"

class TutorialManager_Data : public PropertyRecord {
    TY_RECORD_KIND(TutorialManager_Data)
public:
    static constexpr const char* kId = "TutorialManager";
    explicit TutorialManager_Data(std::string id = kId) : PropertyRecord(std::move(id)) {}

    TY_PROPERTY(int, TutorialIndex, "_TutorialIndex", 1)
};

// Id: "TutorialStep_" + the step's action name.
class TutorialStep_Data : public PropertyRecord {
    TY_RECORD_KIND(TutorialStep_Data)
public:
    explicit TutorialStep_Data(std::string id) : PropertyRecord(std::move(id)) {}

    TY_PROPERTY(bool, IsCompleted, "_IsCompleted", false)
    TY_PROPERTY(bool, IsStarted, "_IsStarted", false)
};
