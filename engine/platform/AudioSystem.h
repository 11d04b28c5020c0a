#pragma once
// Voices of the audio sources: clips by name from content/sounds, a global pause, and the
// output back end they play through. Voice lengths are kept here, so headless and desktop
// runs agree on what is still playing.
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/platform/AudioClip.h"
#include "engine/platform/AudioOutput.h"
#include "engine/platform/PlatformService.h"

namespace engine {

class AudioSystem final : public PlatformService {
public:
    explicit AudioSystem(std::unique_ptr<AudioOutput> output);
    ~AudioSystem() override;

    // Swapping the back end stops every voice.
    void SetOutput(std::unique_ptr<AudioOutput> output);
    AudioOutput& output() { return *output_; }

    // "Money", "sounds/Money" or "Sounds/Money.wav". Null when missing (logged once per name).
    std::shared_ptr<const AudioClip> Clip(std::string_view name);

    void SetPaused(bool paused);
    bool paused() const { return paused_; }

    // Returns a voice id (0: nothing started).
    int Play(const std::shared_ptr<const AudioClip>& clip, const VoiceParams& params);
    void Change(int voice, const VoiceParams& params);
    void Stop(int voice);
    bool IsPlaying(int voice) const { return voices_.count(voice) > 0; }
    size_t voiceCount() const { return voices_.size(); }

    struct VoiceState {
        int id;
        std::shared_ptr<const AudioClip> clip;
        VoiceParams params;
        double position = 0;  // seconds into the clip
    };
    std::vector<VoiceState> voices() const;

    void Tick(float unscaledDt) override;

private:
    std::unique_ptr<AudioOutput> output_;
    std::map<std::string, std::shared_ptr<const AudioClip>> clips_;
    std::set<std::string> missing_;
    std::map<int, VoiceState> voices_;
    int next_ = 1;
    bool paused_ = false;
};

}  // namespace engine
