#pragma once
// The engine's audio output on SDL_mixer: one mixer channel per voice, volume per channel,
// pitch by resampling the clip once per pitch, and the global pause.
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/platform/AudioOutput.h"

struct Mix_Chunk;

namespace frontend {

class MixerAudioOutput final : public engine::AudioOutput {
public:
    // Opens the default sound device; null with `error` set when there is none.
    static std::unique_ptr<MixerAudioOutput> Open(std::string& error);
    ~MixerAudioOutput() override;
    MixerAudioOutput(const MixerAudioOutput&) = delete;
    MixerAudioOutput& operator=(const MixerAudioOutput&) = delete;

    void Start(int voice, const engine::AudioClip& clip, const engine::VoiceParams& params) override;
    void Change(int voice, const engine::VoiceParams& params) override;
    void Stop(int voice) override;
    void SetPaused(bool paused) override;

    // The voice's channel is still playing it.
    bool IsSounding(int voice) const;
    int ChannelOf(int voice) const;
    bool paused() const { return paused_; }
    int channelCount() const;
    // Samples kept in memory (one per clip and pitch).
    size_t cachedSamples() const { return samples_.size(); }
    // Frames of the sample kept for a clip at a pitch (0 if it isn't loaded).
    int SampleFrames(const std::string& file, float pitch) const;

private:
    MixerAudioOutput() = default;
    struct Sample {
        Mix_Chunk* chunk = nullptr;
        std::vector<uint8_t> pcm;  // resampled copies own their bytes
    };
    Sample* SampleFor(const engine::AudioClip& clip, float pitch);
    static std::string Key(const std::string& file, float pitch);
    int PlayOn(Mix_Chunk* chunk, bool loop);

    std::map<std::string, std::unique_ptr<Sample>> samples_;
    std::set<std::string> failed_;
    std::map<int, int> voiceChannel_;
    std::map<int, int> channelVoice_;
    int channelsOut_ = 2;  // speakers of the device
    bool paused_ = false;
};

}  // namespace frontend
