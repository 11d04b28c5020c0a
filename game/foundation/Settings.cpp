/*
 * Connects the saved switches to the platform's audio and privacy services. Awake fetches the
 * record and applies the sound switch; the setters later update the record, and SetSound also
 * updates the audio.
 */
#include "game/foundation/Settings.h"

#include "engine/platform/Platform.h"
#include "game/foundation/DataManager.h"

TY_REGISTER(Settings);

void Settings::Awake() {
    DataManager* dm = DataManager::Instance();
    if (!dm) {
        engine::Log::Error("Settings: no DataManager in the scene; the switches stay on and are not saved");
        return;
    }
    data = dm->GetData<Settings_Data>(Settings_Data::kId);
    engine::Platform().audio().SetPaused(!data->IsSound());
    // The region is asked once per save.
    if (!data->IsGdprProtectedRegionFetched()) {
        // The answer is stored before the fetched flag, which stops later scenes from asking
        // again.
        data->SetIsGdprProtectedRegion(engine::Platform().privacy().IsProtectedRegion());
        data->SetIsGdprProtectedRegionFetched(true);
    }
}

void Settings::SetVibration(bool value) {
    if (data) data->SetIsVibration(value);
}

void Settings::SetSound(bool value) {
    // Without a record the value isn't kept, but the audio still follows the switch.
    if (data) data->SetIsSound(value);
    engine::Platform().audio().SetPaused(!value);
}
