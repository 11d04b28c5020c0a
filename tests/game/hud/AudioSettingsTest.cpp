// The sound bank, the haptic gate and the settings screen's switches.
#include "HudFixture.h"
#include "engine/tween/Tween.h"
#include "engine/ui/EventSystem.h"
#include "game/foundation/AudioManager.h"
#include "game/foundation/Settings.h"
#include "game/foundation/SettingsUI.h"
#include "game/foundation/Vibration.h"

using namespace engine;

namespace {

// Ends with a slash so that child paths can be appended directly.
const std::string kSettings = "UI/HUDCanvas/SettingsScreen/";

// The helpers look their objects up at each call, so a test can use them again after Restart
// instead of holding a pointer across it.
struct AudioSettingsTest : HudFixture {
    // A missing item is reported but does not end the test, and null is returned, so a caller that
    // goes on to use it without a check would crash.
    AudioItem* Item(const char* name) {
        AudioItem* item = AudioManager::Instance()->GetItem(name);
        EXPECT_TRUE(item) << name;
        return item;
    }
    HeadlessAudioOutput* Out() { return Platform().headlessAudio(); }
    SettingsUI* Screen() { return Get<SettingsUI>(kSettings); }
    Settings_Data* Record() { return Settings::Instance()->data.get(); }
};

TEST_F(AudioSettingsTest, EverySoundTheGamePlaysIsInTheBankWithItsClips) {
    const char* names[] = {"BatteryTake",
                           "Chest",
                           "CollectWood",
                           "Cut",
                           "Day",
                           "DropWood",
                           "ForkliftRecharge",
                           "HouseCard",
                           "HouseCardSent",
                           "HouseCompleted",
                           "LevelUp",
                           "MachineUpgrade-LevelUp",
                           "MachineUpgrade-Upgrade",
                           "Money",
                           "OrderComplete",
                           "OrderResourceAddition",
                           "Plant",
                           "Purchased",
                           "Repair",
                           "RewardElement",
                           "Saw",
                           "ShipDepart/Arrival",
                           "Upgrade"};
    for (const char* name : names) {
        AudioItem* item = Item(name);
        ASSERT_TRUE(item);
        // An item without clips would slip through the loop below unchecked, so it ends the test
        // here.
        ASSERT_FALSE(item->clips.empty()) << name;
        for (auto& clip : item->clips)
            EXPECT_TRUE(Platform().audio().Clip(clip.path)) << name << ": " << clip.path;
    }
    EXPECT_EQ(Item("Money")->clips.size(), 2u) << "0 when taken, 1 when it lands";
    EXPECT_EQ(AudioManager::Instance()->GetItem("money"), nullptr) << "names match exactly";
    EXPECT_EQ(AudioManager::Instance()->GetItem("Nothing"), nullptr);
}

TEST_F(AudioSettingsTest, ItemThrottlesItselfForItsDelay) {
    AudioItem* money = Item("Money");
    // With a delay of 0.2 the calls at 0 and about 0.25 seconds play, while those in the same
    // frame and at 0.1 are dropped. A dropped call is not played later.
    money->delayBetweenClip = 0.2f;
    Out()->ClearHistory();
    money->Play(0);
    money->Play(1);  // same frame: dropped
    EXPECT_EQ(Out()->started(), (std::vector<std::string>{"sounds/Money-Collect"}));
    Step(0.1f);
    money->Play(1);
    EXPECT_EQ(Out()->started().size(), 1u);
    Step(0.15f);
    money->Play(1);
    EXPECT_EQ(Out()->started(), (std::vector<std::string>{"sounds/Money-Collect", "sounds/Money-Land"}));

    // A zero delay is ready again once the Timer has run, never within the same call.
    AudioItem* wood = Item("CollectWood");
    wood->delayBetweenClip = 0;
    wood->Play();
    EXPECT_FALSE(wood->CanPlay());
    Step(kDt);
    EXPECT_TRUE(wood->CanPlay());
}

TEST_F(AudioSettingsTest, ClipIndexThatDoesNotExistPlaysNothingAndSaysSoOnce) {
    AudioItem* money = Item("Money");
    Out()->ClearHistory();
    LogCapture log;
    // Money has two clips, so 2 is one past the end and -1 is below the start. The other two calls
    // are refused as well, even though 1 alone is a valid index.
    money->Play(2);
    money->Play(-1);
    money->PlayOneShot(7);
    money->Play(1, 3);
    EXPECT_TRUE(Out()->started().empty());
    // Four refused calls leave a single line, so a bad index in a repeated call cannot flood the
    // log.
    EXPECT_EQ(log.Count("AudioItem 'Money'"), 1u);
    EXPECT_TRUE(money->CanPlay()) << "nothing played, nothing throttled";
    money->Play(1);
    EXPECT_EQ(Out()->started(), (std::vector<std::string>{"sounds/Money-Land"}));
}

TEST_F(AudioSettingsTest, StopFadesOnlyWhatPlays) {
    AudioItem* saw = Item("Saw");
    saw->Stop(0.3f);  // not playing: nothing
    // The fade is a tween on the source. One started on a silent item would lower the volume of
    // whatever it plays next.
    EXPECT_FALSE(Tween::IsTweening(saw->Source()));
    saw->Play();
    ASSERT_TRUE(saw->IsPlaying());
    saw->Stop(0.5f);
    // Halfway through the fade of 0.5 seconds the sound still plays, only below its base volume of
    // 0.8. The next step brings the total to 0.6, past the end.
    Step(0.25f);
    EXPECT_TRUE(saw->IsPlaying());
    EXPECT_LT(saw->Source()->volume(), 0.8f);
    Step(0.35f);
    EXPECT_FALSE(saw->IsPlaying());
    EXPECT_FLOAT_EQ(saw->Source()->volume(), 0) << "stays silent";
    saw->Play();
    EXPECT_FLOAT_EQ(saw->Source()->volume(), 0) << "the next play starts silent";
    // Playing does not restore the volume; the end of the throttle does. The extra 0.05 makes sure
    // that the delay has run out.
    Step(saw->delayBetweenClip + 0.05f);
    EXPECT_FLOAT_EQ(saw->Source()->volume(), 0.8f) << "its throttle release brings the base volume back";
}

TEST_F(AudioSettingsTest, SoundSwitchPausesEverythingAndIsSavedAndAppliedAtTheNextStart) {
    EXPECT_TRUE(Get<Toggle>(kSettings + "Window/Sound/Toggle")->isOn());
    Screen()->Show();
    // The haptic count keeps growing through a test, so it is compared with a starting value and
    // not with zero.
    const size_t taps = Taps();
    // Clicks the toggle through the event system, so the wiring from the scene to the settings is
    // tested along with the switch.
    ASSERT_TRUE(EventSystem::Get().Click(Find(kSettings + "Window/Sound/Toggle")));  // its off event
    EXPECT_FALSE(Record()->IsSound());
    EXPECT_TRUE(Platform().audio().paused());
    EXPECT_EQ(Taps(), taps + 1);
    // Saved before the restart, so that the new start reads the switched-off state from the save.
    DataManager::Instance()->SaveData();

    Restart();
    EXPECT_FALSE(Settings::Instance()->IsSound());
    EXPECT_TRUE(Platform().audio().paused()) << "applied again when the scene starts";
    EXPECT_FALSE(Get<Toggle>(kSettings + "Window/Sound/Toggle")->isOn());
    Screen()->SoundOn();
    EXPECT_FALSE(Platform().audio().paused());
    EXPECT_TRUE(Record()->IsSound());
}

TEST_F(AudioSettingsTest, VibrationSwitchGatesEveryHaptic) {
    const size_t taps = Taps();
    Screen()->VibrationOf();
    EXPECT_EQ(Taps(), taps) << "switching off gives no haptic";
    EXPECT_FALSE(Record()->IsVibration());
    Vibration::Instance()->Haptic(HapticPreset::LightImpact);
    Vibration::Instance()->StartContinuous(0.015f, 0.015f, 2);
    // Neither the single preset nor the continuous haptic may add a call while the switch is off.
    EXPECT_TRUE(Haptics()->calls().size() == taps);
    Screen()->VibrationOn();
    EXPECT_EQ(Taps(), taps + 1) << "switching on is felt";
    DataManager::Instance()->SaveData();
    Restart();
    EXPECT_TRUE(Settings::Instance()->IsVibration());
    EXPECT_TRUE(Get<Toggle>(kSettings + "Window/Vibration/Toggle")->isOn());
}

TEST_F(AudioSettingsTest, SettingsScreenOpensWithItsButtonAndShowsPrivacyOnlyWhereItApplies) {
    ASSERT_TRUE(EventSystem::Get().Click(Find("UI/HUDCanvas/SettingsView/SettingsButton")));
    EXPECT_TRUE(Screen()->viewer()->IsShow());
    EXPECT_FALSE(Active(kSettings + "Window/Gdpr"));
    Step(0.5f);
    ASSERT_TRUE(EventSystem::Get().Click(Find(kSettings + "Window/Close")));
    // Gives the closing time to finish, since the canvas is checked as disabled only after it.
    Step(0.5f);
    EXPECT_FALSE(Screen()->viewer()->canvas()->enabled());
    EXPECT_TRUE(Record()->IsGdprProtectedRegionFetched());

    // The region is asked once per save: a new answer later changes nothing.
    DataManager::Instance()->SaveData();
    // The callback changes the platform's answer for the new start, yet the answer stored in the
    // save wins.
    Restart([] { Platform().localPrivacy()->SetProtectedRegion(true); });
    EXPECT_FALSE(Settings::Instance()->IsGdprProtectedRegion());

    // Emptying the save directory makes the next start a first one, so the region is asked again
    // and the protected answer is taken this time.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    Restart([] { Platform().localPrivacy()->SetProtectedRegion(true); });
    EXPECT_TRUE(Settings::Instance()->IsGdprProtectedRegion());
    Screen()->Show();
    EXPECT_TRUE(Active(kSettings + "Window/Gdpr"));
    Screen()->OnClickGdpr();
    EXPECT_EQ(Platform().localPrivacy()->screensOpened(), 1);
}

}  // namespace
