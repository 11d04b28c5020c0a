/*
 * Turns clip names into cached clips and keeps a table of running voices, each mirrored to the
 * output back end under the same id. The table decides what is playing: Tick advances the
 * positions itself and stops voices that reach their end, without asking the back end. Parameters
 * pass through Sane before they are stored or sent on.
 */
#include "engine/platform/AudioSystem.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/Resources.h"

namespace engine {
namespace {
std::string Lower(std::string_view s) {
    std::string o(s);
    for (auto& c : o) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return o;
}
}  // namespace

AudioSystem::AudioSystem(std::unique_ptr<AudioOutput> output) : output_(std::move(output)) {
    if (!output_) output_ = std::make_unique<HeadlessAudioOutput>();
}

AudioSystem::~AudioSystem() {
    for (auto& [id, v] : voices_) output_->Stop(id);
}

void AudioSystem::SetOutput(std::unique_ptr<AudioOutput> output) {
    if (!output) return;
    for (auto& [id, v] : voices_) output_->Stop(id);
    voices_.clear();
    output_ = std::move(output);
    // A new back end has to be told the current pause state, since SetPaused passes on changes
    // only.
    output_->SetPaused(paused_);
}

std::shared_ptr<const AudioClip> AudioSystem::Clip(std::string_view name) {
    std::string key = Lower(Resources::Normalize(name));
    if (key.empty()) return nullptr;
    if (auto it = clips_.find(key); it != clips_.end()) return it->second;
    // Failed names are remembered too, so a missing or unreadable file is searched for and warned
    // about once.
    if (missing_.count(key)) return nullptr;
    std::string path = Resources::Normalize(name);
    if (Lower(path).ends_with(".wav")) path.resize(path.size() - 4);
    auto file = Resources::Find(path, ".wav");
    // Only a bare name is retried in the folder: "Money" becomes "sounds/Money", while
    // "Sounds/Money.wav" already has a slash.
    if (!file && path.find('/') == std::string::npos) file = Resources::Find("sounds/" + path, ".wav");
    std::string error;
    std::shared_ptr<AudioClip> clip;
    if (file)
        clip = ReadWavClip(*file, std::string(name), error);
    else
        error = "no sound '" + std::string(name) + "' under " + Resources::Root().string() + "/sounds";
    if (!clip) {
        missing_.insert(key);
        Log::Warning("Audio: {}; it stays silent", error);
        return nullptr;
    }
    clips_[key] = clip;
    return clip;
}

void AudioSystem::SetPaused(bool paused) {
    if (paused == paused_) return;
    paused_ = paused;
    output_->SetPaused(paused);
}

namespace {
VoiceParams Sane(VoiceParams p) {
    p.volume = std::isfinite(p.volume) ? std::clamp(p.volume, 0.0f, 1.0f) : 0.0f;
    p.pitch = std::isfinite(p.pitch) ? std::clamp(p.pitch, -3.0f, 3.0f) : 1.0f;
    return p;
}
}  // namespace

int AudioSystem::Play(const std::shared_ptr<const AudioClip>& clip, const VoiceParams& params) {
    if (!clip) return 0;
    // Ids count up from 1 and are not reused, so a stale id held by a source cannot reach a newer
    // voice.
    int id = next_++;
    VoiceState v{id, clip, Sane(params), 0};
    voices_[id] = v;
    output_->Start(id, *clip, v.params);
    return id;
}

void AudioSystem::Change(int voice, const VoiceParams& params) {
    auto it = voices_.find(voice);
    if (it == voices_.end()) return;
    it->second.params = Sane(params);
    output_->Change(voice, it->second.params);
}

void AudioSystem::Stop(int voice) {
    if (voices_.erase(voice)) output_->Stop(voice);
}

std::vector<AudioSystem::VoiceState> AudioSystem::voices() const {
    std::vector<VoiceState> v;
    for (auto& [id, s] : voices_) v.push_back(s);
    return v;
}

void AudioSystem::Tick(float unscaledDt) {
    if (paused_) return;
    std::vector<int> ended;
    for (auto& [id, v] : voices_) {
        // Speed counts without its sign: at pitch 2 or -2 a 3-second clip ends after 1.5 seconds.
        v.position += static_cast<double>(unscaledDt) * std::fabs(v.params.pitch);
        if (v.params.loop) {
            // Wraps past the end, 2.5 in a 2-second clip becoming 0.5. A zero length is skipped
            // because fmod would give NaN.
            if (v.clip->length > 0) v.position = std::fmod(v.position, v.clip->length);
        } else if (v.params.pitch == 0) {
            continue;  // held still
        } else if (v.position >= v.clip->length) {
            ended.push_back(id);
        }
    }
    // Done after the loop because Stop erases from voices_, which would invalidate the iterator in
    // use.
    for (int id : ended) Stop(id);
}

}  // namespace engine
