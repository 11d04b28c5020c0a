/*
 * Declares a popup whose scene references may be left unset, since the code tests them before use.
 * Describe registers the fields and handlers under text names, which don't follow a rename of the
 * C++ members. The handlers change Settings directly, whether a toggle event or a call by name
 * reaches them.
 */
#pragma once
// The settings popup: sound and vibration switches and the data-privacy button.
#include "engine/ui/Selectable.h"
#include "game/foundation/ui/UIViewer.h"

class SettingsUI : public engine::Component {
public:
    engine::Ref<engine::Toggle> vibrationToggle;
    engine::Ref<engine::Toggle> soundToggle;
    engine::Ref<engine::GameObject> gdprButton;

    static void Describe(engine::TypeBuilder<SettingsUI>& t) {
        t.Field("vibrationToggle", &SettingsUI::vibrationToggle);
        t.Field("soundToggle", &SettingsUI::soundToggle);
        t.Field("gdprButton", &SettingsUI::gdprButton);
        t.Method("Show", &SettingsUI::Show);
        t.Method("Hide", &SettingsUI::Hide);
        t.Method("VibrationOn", &SettingsUI::VibrationOn);
        t.Method("VibrationOf", &SettingsUI::VibrationOf);
        t.Method("SoundOn", &SettingsUI::SoundOn);
        t.Method("SoundOff", &SettingsUI::SoundOff);
        t.Method("OnClickGdpr", &SettingsUI::OnClickGdpr);
    }

    // Null until Start has looked up the UIViewer on this object.
    UIViewer* viewer() const { return viewer_.Get(); }

    void Show();
    void Hide();
    void VibrationOn();
    // Vibration off.
    void VibrationOf();
    void SoundOn();
    void SoundOff();
    void OnClickGdpr();

    void Start() override;

private:
    void RefreshGdpr();

    engine::Ref<UIViewer> viewer_;
};
