#pragma once
// Where sound goes: the back end that turns voices into sound (the front end's mixer) and a
// headless one that only keeps state.
#include <map>
#include <string>
#include <vector>

#include "engine/platform/AudioClip.h"

namespace engine {

struct VoiceParams {
    float volume = 1;
    float pitch = 1;
    bool loop = false;
};

class AudioOutput {
public:
    virtual ~AudioOutput() = default;
    virtual void Start(int voice, const AudioClip& clip, const VoiceParams& params) = 0;
    virtual void Change(int voice, const VoiceParams& params) = 0;
    virtual void Stop(int voice) = 0;
    // The global pause: every voice holds where it is.
    virtual void SetPaused(bool paused) = 0;
};

// Keeps what would be heard, so tests can assert it.
class HeadlessAudioOutput final : public AudioOutput {
public:
    struct Voice {
        std::string clip;
        VoiceParams params;
    };
    void Start(int voice, const AudioClip& clip, const VoiceParams& params) override {
        playing_[voice] = {clip.name, params};
        started_.push_back(clip.name);
    }
    void Change(int voice, const VoiceParams& params) override {
        if (auto it = playing_.find(voice); it != playing_.end()) it->second.params = params;
    }
    void Stop(int voice) override { playing_.erase(voice); }
    void SetPaused(bool paused) override { paused_ = paused; }

    const std::map<int, Voice>& playing() const { return playing_; }
    // Every clip started, in order.
    const std::vector<std::string>& started() const { return started_; }
    bool paused() const { return paused_; }
    void ClearHistory() { started_.clear(); }

private:
    std::map<int, Voice> playing_;
    std::vector<std::string> started_;
    bool paused_ = false;
};

}  // namespace engine
