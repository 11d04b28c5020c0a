#include <gtest/gtest.h>

#include <SDL_mixer.h>

#include <cstdlib>

#include "engine/platform/AudioClip.h"
#include "frontend/MixerAudio.h"

namespace {

std::unique_ptr<frontend::MixerAudioOutput> OpenSilent(std::string& error) {
    // No speakers needed: SDL's dummy device mixes into nowhere at real speed.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    return frontend::MixerAudioOutput::Open(error);
}

std::shared_ptr<engine::AudioClip> Clip(const char* name) {
    std::string error;
    auto c = engine::ReadWavClip(std::string(TY_SOURCE_DIR) + "/content/sounds/" + name + ".wav", name, error);
    EXPECT_TRUE(c) << error;
    return c;
}

}  // namespace

// Each voice gets its own channel at its volume; stopping one leaves the others; the
// global pause holds every channel, new ones included.
TEST(MixerAudioTest, VoicesPlayOnTheirOwnChannelsUnderTheGlobalPause) {
    std::string error;
    auto out = OpenSilent(error);
    if (!out) GTEST_SKIP() << "no audio device, not even SDL's dummy one: " << error;
    auto saw = Clip("Saw"), money = Clip("Money-Collect");
    ASSERT_TRUE(saw && money);

    out->Start(1, *saw, {0.5f, 1, true});
    out->Start(2, *money, {1, 1, false});
    EXPECT_TRUE(out->IsSounding(1));
    EXPECT_TRUE(out->IsSounding(2));
    EXPECT_NE(out->ChannelOf(1), out->ChannelOf(2));
    EXPECT_EQ(Mix_Volume(out->ChannelOf(1), -1), MIX_MAX_VOLUME / 2);
    out->Change(1, {0.25f, 1, true});
    EXPECT_EQ(Mix_Volume(out->ChannelOf(1), -1), MIX_MAX_VOLUME / 4);

    out->SetPaused(true);
    EXPECT_EQ(Mix_Paused(out->ChannelOf(1)), 1);
    out->Start(3, *money, {1, 1, false});
    EXPECT_EQ(Mix_Paused(out->ChannelOf(3)), 1);
    out->SetPaused(false);
    EXPECT_EQ(Mix_Paused(out->ChannelOf(3)), 0);

    out->Stop(2);
    EXPECT_FALSE(out->IsSounding(2));
    EXPECT_TRUE(out->IsSounding(1));
    out->Stop(2);  // twice is harmless
    out->Stop(99);
    out->Change(99, {1, 1, false});
}

// Pitch is played by a resampled copy: twice the pitch, half the frames; made once per pitch.
TEST(MixerAudioTest, PitchResamplesOncePerPitch) {
    std::string error;
    auto out = OpenSilent(error);
    if (!out) GTEST_SKIP() << "no audio device, not even SDL's dummy one: " << error;
    auto click = Clip("Click");
    ASSERT_TRUE(click);
    out->Start(1, *click, {1, 1, false});
    out->Start(2, *click, {1, 2, false});
    out->Start(3, *click, {1, 2, false});
    out->Start(4, *click, {1, 0, false});  // held still: nothing sounds
    EXPECT_EQ(out->cachedSamples(), 2u);
    int base = out->SampleFrames(click->file.string(), 1), fast = out->SampleFrames(click->file.string(), 2);
    ASSERT_GT(base, 100);
    EXPECT_NEAR(fast, base / 2, 1);
    EXPECT_FALSE(out->IsSounding(4));

    // More voices than channels: the mixer grows rather than drop sounds.
    int channels = out->channelCount();
    for (int v = 10; v < 10 + channels + 4; ++v) out->Start(v, *click, {0.1f, 1, true});
    EXPECT_GT(out->channelCount(), channels);
    EXPECT_TRUE(out->IsSounding(10 + channels + 3));
}
