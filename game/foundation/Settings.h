#pragma once
// The player's sound and vibration switches and the data-privacy region, kept in the save.
#include <memory>

#include "game/foundation/Settings_Data.h"
#include "game/foundation/Singleton.h"

class Settings : public Singleton<Settings> {
public:
    static void Describe(engine::TypeBuilder<Settings>&) {}

    // Both switches are on without a record.
    bool IsVibration() const { return data ? data->IsVibration() : true; }
    bool IsSound() const { return data ? data->IsSound() : true; }
    bool IsGdprProtectedRegion() const { return data && data->IsGdprProtectedRegion(); }

    void SetVibration(bool value);
    // Also pauses or resumes every sound.
    void SetSound(bool value);

    void Awake() override;

    std::shared_ptr<Settings_Data> data;
};
