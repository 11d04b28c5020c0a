/*
 * Plays clips through audio sources against a headless output that records started names and live
 * voices instead of making sound. Clips are short silent files written by the fixture, and time
 * moves by stepping frames with a fixed delta, so a voice ends once the stepped time reaches its
 * length. Stopping, disabling or destroying a source removes its voices, while a global pause
 * holds them. A last test loads the game's own content folder and checks the named sounds there.
 */
#include <gtest/gtest.h>

#include "PlatformTestUtil.h"
#include "engine/core/Serialization.h"

using namespace engine;

namespace {

class AudioTest : public test::PlatformFixture {
protected:
    AudioTest() {
        // 0.1 s and 0.4 s clips at 1 kHz.
        AddContent("sounds/Chop.wav", test::SilentWav(1000, 100));
        AddContent("sounds/Saw.wav", test::SilentWav(1000, 400));
    }
    AudioSystem& audio() { return platform().audio(); }
    HeadlessAudioOutput& out() { return *platform().headlessAudio(); }
    // The source belongs to the new object. A clip name that matches nothing is accepted here and
    // matters when Play is called.
    AudioSource* Speaker(const char* clip) {
        auto* s = GameObject::Create("Speaker")->AddComponent<AudioSource>();
        s->SetClip({clip});
        return s;
    }
};

TEST_F(AudioTest, ClipsAreFoundByNameUnderSoundsAndAMissingOneIsLoggedOnce) {
    // Bare name, folder with different case, and full file name all lead to the same 0.1 s clip.
    for (const char* name : {"Chop", "sounds/chop", "Sounds/Chop.wav"}) {
        auto clip = audio().Clip(name);
        ASSERT_TRUE(clip) << name;
        EXPECT_DOUBLE_EQ(clip->length, 0.1);
        EXPECT_EQ(clip->sampleRate, 1000);
        EXPECT_EQ(clip->channels, 1);
    }
    LogCapture log;
    EXPECT_FALSE(audio().Clip("Nope"));
    EXPECT_FALSE(audio().Clip("Nope"));
    EXPECT_EQ(log.Count("no sound 'Nope'"), 1u);
    // The file is found this time but cannot be decoded, which gives a different message from a
    // missing name.
    AddContent("sounds/Broken.wav", "RIFF....WAVEjunk");
    EXPECT_FALSE(audio().Clip("Broken"));
    EXPECT_TRUE(log.Contains("no readable sound data", LogLevel::Warning));
}

TEST_F(AudioTest, PlayRunsForTheClipLengthAndLoopsUntilStopped) {
    auto* chop = Speaker("Chop");
    auto* saw = Speaker("Saw");
    saw->SetLoop(true);
    chop->Play();
    saw->Play();
    EXPECT_EQ(out().started(), (std::vector<std::string>{"Chop", "Saw"}));
    EXPECT_EQ(out().playing().size(), 2u);
    EXPECT_TRUE(chop->isPlaying());
    Frames(3, 0.05f);  // the first tick sees no time yet; then 0.05 + 0.05 s
    EXPECT_FALSE(chop->isPlaying());
    EXPECT_TRUE(saw->isPlaying());
    // Twenty more frames add 1.0 s, well over twice the 0.4 s clip, so only looping can keep it
    // alive.
    Frames(20, 0.05f);
    EXPECT_TRUE(saw->isPlaying());
    saw->Stop();
    EXPECT_FALSE(saw->isPlaying());
    EXPECT_TRUE(out().playing().empty());
}

TEST_F(AudioTest, OneShotsOverlapAndStopEndsThemAll) {
    auto* s = Speaker("Saw");
    s->SetVolume(0.5f);
    s->Play();
    // The scale multiplies the source volume: 0.5 * 0.5 = 0.25. Without one the voice gets the
    // source's 0.5.
    s->PlayOneShot({"Chop"}, 0.5f);
    s->PlayOneShot({"Chop"});
    ASSERT_EQ(out().playing().size(), 3u);
    std::vector<float> volumes;
    // Voices come out in the order they were started, which the expected list relies on.
    for (auto& [id, v] : out().playing()) volumes.push_back(v.params.volume);
    EXPECT_EQ(volumes, (std::vector<float>{0.5f, 0.25f, 0.5f}));
    s->SetVolume(1.0f);  // reaches the live voices
    EXPECT_FLOAT_EQ(out().playing().begin()->second.params.volume, 1.0f);
    s->Stop();
    EXPECT_TRUE(out().playing().empty());
    EXPECT_FALSE(s->isPlaying());
}

TEST_F(AudioTest, TheGlobalPauseHoldsEveryVoice) {
    auto* s = Speaker("Chop");
    s->Play();
    audio().SetPaused(true);
    EXPECT_TRUE(out().paused());
    // Half a second passes, five times the clip's length, without ending the voice.
    Frames(10, 0.05f);
    EXPECT_TRUE(s->isPlaying());  // held, not finished
    s->PlayOneShot({"Chop"});     // starts held too
    EXPECT_EQ(out().playing().size(), 2u);
    audio().SetPaused(false);
    EXPECT_FALSE(out().paused());
    // Three frames of 0.05 s cover the 0.1 s clip once the pause is lifted.
    Frames(3, 0.05f);
    EXPECT_FALSE(s->isPlaying());
}

TEST_F(AudioTest, SourcesFromContentPlayOnAwakeAndDisablingStopsThem) {
    Resources::AddPrefab("Prefabs/Speaker", Json::parse(R"({"name": "Speaker", "components": [
        {"type": "AudioSource", "clip": "sounds/Saw", "loop": true, "volume": 0.25, "pitch": 1.5, "playOnAwake": true}]})"));
    GameObject* go = Instantiate("Prefabs/Speaker");
    ASSERT_NE(go, nullptr);
    auto* s = go->GetComponent<AudioSource>();
    ASSERT_TRUE(s->isPlaying());
    // This reference points into the output's live voices, so it is read before the source is
    // switched off.
    const auto& voice = out().playing().begin()->second;
    EXPECT_EQ(voice.clip, "sounds/Saw");
    EXPECT_FLOAT_EQ(voice.params.volume, 0.25f);
    EXPECT_FLOAT_EQ(voice.params.pitch, 1.5f);
    EXPECT_TRUE(voice.params.loop);
    go->SetActive(false);
    EXPECT_FALSE(s->isPlaying());
    EXPECT_TRUE(out().playing().empty());
    // Becoming active again restarts the clip, as playOnAwake is set.
    go->SetActive(true);
    EXPECT_TRUE(s->isPlaying());
    Destroy(go);
    Frames(1);
    EXPECT_TRUE(out().playing().empty());
}

TEST_F(AudioTest, AMissingOrEmptyClipPlaysNothingAndSaysSoOnce) {
    LogCapture log;
    auto* s = Speaker("Nothing");
    s->Play();
    s->PlayOneShot({"AlsoNothing"});
    EXPECT_FALSE(s->isPlaying());
    auto* silent = Speaker("");
    silent->Play();
    silent->Play();
    EXPECT_FALSE(silent->isPlaying());
    // Neither the missing names nor the empty clip reached the output.
    EXPECT_TRUE(out().started().empty());
    EXPECT_EQ(log.Count("Play without a clip"), 1u);
}

TEST(ShippedSoundsTest, EverySoundTheGameNamesIsAReadableClip) {
    Resources::SetRoot(std::filesystem::path(TY_SOURCE_DIR) / "content");
    {
        // The inner scope destroys the engine before the content root is reset below.
        Engine engine;
        auto& audio = engine.Service<PlatformServices>().audio();
        // Kept by hand: a sound is covered here once its name is in this list.
        for (const char* name : {"BatteryTake",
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
                                 "Money-Collect",
                                 "Money-Land",
                                 "OrderComplete",
                                 "OrderResourceAddition",
                                 "Plant",
                                 "Purchased",
                                 "Repair",
                                 "RewardElement",
                                 "Saw",
                                 "ShipDepart",
                                 "ShipArrival",
                                 "Upgrade",
                                 "Click"}) {
            auto clip = audio.Clip(name);
            ASSERT_TRUE(clip) << name << " (run scripts/make-sounds)";
            EXPECT_GT(clip->length, 0.03) << name;
            EXPECT_LT(clip->length, 2.0) << name;
        }
    }
    Resources::SetRoot({});
}

}  // namespace
