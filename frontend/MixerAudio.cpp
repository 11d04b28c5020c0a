/*
 * Plays the engine's voices on SDL_mixer channels. Start turns a clip and a pitch into a cached
 * sample, gets a channel from PlayOn and records the pair in two maps, one for each direction.
 * Change, Stop and IsSounding find their channel through ChannelOf, which accepts a link only if
 * both maps agree, so a voice can't reach a channel that has passed to another. Samples stay
 * cached until the destructor, which halts playback before it frees them.
 */
#include "frontend/MixerAudio.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include <fmt/format.h>

#include "engine/core/Log.h"

namespace frontend {

std::unique_ptr<MixerAudioOutput> MixerAudioOutput::Open(std::string& error) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        error = std::string("no audio: ") + SDL_GetError();
        return nullptr;
    }
    // Signed 16-bit stereo exactly (no format changes allowed), so resampling knows the layout.
    if (Mix_OpenAudioDevice(44100, AUDIO_S16SYS, 2, 1024, nullptr, 0) != 0) {
        error = std::string("no audio device: ") + Mix_GetError();
        // Undoes the init above: with no object returned, no destructor will do it.
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    Mix_AllocateChannels(32);
    std::unique_ptr<MixerAudioOutput> out(new MixerAudioOutput());
    int freq = 0, channels = 0;
    Uint16 format = 0;
    if (Mix_QuerySpec(&freq, &format, &channels) && channels > 0) out->channelsOut_ = channels;
    return out;
}

MixerAudioOutput::~MixerAudioOutput() {
    // Channels read straight from the chunks, so they must fall silent before the chunks go; the
    // chunks in turn are freed while the mixer is still open.
    Mix_HaltChannel(-1);
    for (auto& [k, s] : samples_) Mix_FreeChunk(s->chunk);
    samples_.clear();
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

std::string MixerAudioOutput::Key(const std::string& file, float pitch) {
    return fmt::format("{}@{:.2f}", file, pitch);
}

MixerAudioOutput::Sample* MixerAudioOutput::SampleFor(const engine::AudioClip& clip, float pitch) {
    std::string file = clip.file.string();
    // Two decimals, as in Key, limit the number of copies: 1.234 and 1.23 share one. The sign is
    // dropped.
    pitch = std::round(std::clamp(std::fabs(pitch), 0.1f, 4.0f) * 100) / 100;
    std::string key = Key(file, pitch);
    if (auto it = samples_.find(key); it != samples_.end()) return it->second.get();
    // A failure is remembered per file, so a missing clip is tried and logged once, whatever the
    // pitch.
    if (failed_.count(file)) return nullptr;

    // The unpitched sample is loaded first even if another pitch is wanted, as the copies are made
    // from it.
    std::string baseKey = Key(file, 1);
    Sample* base = nullptr;
    if (auto it = samples_.find(baseKey); it != samples_.end()) base = it->second.get();
    if (!base) {
        Mix_Chunk* chunk = Mix_LoadWAV(file.c_str());
        if (!chunk) {
            failed_.insert(file);
            engine::Log::Warning("Audio: can't load '{}': {}", file, Mix_GetError());
            return nullptr;
        }
        auto s = std::make_unique<Sample>();
        s->chunk = chunk;
        base = s.get();
        samples_.emplace(baseKey, std::move(s));
    }
    if (pitch == 1.0f) return base;

    // Faster playback is a shorter sample: linear resampling of the device-format copy.
    const auto* src = reinterpret_cast<const int16_t*>(base->chunk->abuf);
    size_t ch = static_cast<size_t>(channelsOut_);
    size_t frames = base->chunk->alen / (sizeof(int16_t) * ch);
    // One second at 44100 frames and pitch 2 becomes 22050 frames. At least one frame, so the
    // buffer is never empty.
    size_t outFrames = std::max<size_t>(1, static_cast<size_t>(static_cast<double>(frames) / pitch));
    auto s = std::make_unique<Sample>();
    s->pcm.resize(outFrames * ch * sizeof(int16_t));
    auto* dst = reinterpret_cast<int16_t*>(s->pcm.data());
    for (size_t i = 0; i < outFrames; ++i) {
        double at = static_cast<double>(i) * pitch;
        size_t a = std::min(static_cast<size_t>(at), frames ? frames - 1 : 0);
        size_t b = std::min(a + 1, frames ? frames - 1 : 0);
        double t = at - static_cast<double>(a);
        for (size_t c = 0; c < ch; ++c) {
            // Blends two neighbours: at pitch 1.5, output frame 1 reads position 1.5, half of
            // frame 1 and half of frame 2.
            double v = frames ? src[a * ch + c] * (1 - t) + src[b * ch + c] * t : 0;
            dst[i * ch + c] = static_cast<int16_t>(std::clamp(v, -32768.0, 32767.0));
        }
    }
    // The chunk points into pcm without copying, so both live in one Sample, and nothing may
    // resize pcm afterwards.
    s->chunk = Mix_QuickLoad_RAW(s->pcm.data(), static_cast<Uint32>(s->pcm.size()));
    if (!s->chunk) return base;
    Sample* out = s.get();
    samples_.emplace(key, std::move(s));
    return out;
}

int MixerAudioOutput::PlayOn(Mix_Chunk* chunk, bool loop) {
    int channel = Mix_PlayChannel(-1, chunk, loop ? -1 : 0);
    if (channel < 0) {
        // Every channel busy: make room rather than drop the sound.
        int n = Mix_AllocateChannels(-1);
        // Doubles from 32 through 64 and 128 up to 256; beyond that the caller gets -1.
        if (n < 256) {
            Mix_AllocateChannels(n * 2);
            channel = Mix_PlayChannel(-1, chunk, loop ? -1 : 0);
        }
    }
    return channel;
}

void MixerAudioOutput::Start(int voice, const engine::AudioClip& clip, const engine::VoiceParams& p) {
    // Comes before the early returns, so a voice restarted with pitch 0 or an unloadable clip
    // still falls silent.
    Stop(voice);
    if (p.pitch == 0) return;  // held still: silent until it changes
    Sample* s = SampleFor(clip, p.pitch);
    if (!s) return;
    int channel = PlayOn(s->chunk, p.loop);
    if (channel < 0) {
        engine::Log::Warning("Audio: no free channel for '{}'", clip.name);
        return;
    }
    // The channel was free, so its former voice has finished; dropping that voice's link keeps the
    // maps in step.
    if (auto old = channelVoice_.find(channel); old != channelVoice_.end()) voiceChannel_.erase(old->second);
    Mix_Volume(channel, static_cast<int>(std::clamp(p.volume, 0.0f, 1.0f) * MIX_MAX_VOLUME + 0.5f));
    // Pausing all channels reaches just those already playing, so a later one has to be paused by
    // itself.
    if (paused_) Mix_Pause(channel);
    voiceChannel_[voice] = channel;
    channelVoice_[channel] = voice;
}

void MixerAudioOutput::Change(int voice, const engine::VoiceParams& p) {
    int channel = ChannelOf(voice);
    if (channel < 0) return;
    // Volume follows at once; a new pitch or loop flag applies from the next start.
    Mix_Volume(channel, static_cast<int>(std::clamp(p.volume, 0.0f, 1.0f) * MIX_MAX_VOLUME + 0.5f));
}

void MixerAudioOutput::Stop(int voice) {
    int channel = ChannelOf(voice);
    // Goes even when the link is stale; the halt below is then skipped, since the channel is no
    // longer this voice's.
    voiceChannel_.erase(voice);
    if (channel < 0) return;
    channelVoice_.erase(channel);
    Mix_HaltChannel(channel);
}

void MixerAudioOutput::SetPaused(bool paused) {
    paused_ = paused;
    if (paused) Mix_Pause(-1);
    else Mix_Resume(-1);
}

int MixerAudioOutput::ChannelOf(int voice) const {
    auto it = voiceChannel_.find(voice);
    if (it == voiceChannel_.end()) return -1;
    // The channel may since have finished and been taken by another voice.
    auto back = channelVoice_.find(it->second);
    return back != channelVoice_.end() && back->second == voice ? it->second : -1;
}

bool MixerAudioOutput::IsSounding(int voice) const {
    int channel = ChannelOf(voice);
    return channel >= 0 && Mix_Playing(channel) != 0;
}

int MixerAudioOutput::channelCount() const { return Mix_AllocateChannels(-1); }

int MixerAudioOutput::SampleFrames(const std::string& file, float pitch) const {
    auto it = samples_.find(Key(file, std::round(std::fabs(pitch) * 100) / 100));
    if (it == samples_.end() || !it->second->chunk) return 0;
    return static_cast<int>(it->second->chunk->alen / (sizeof(int16_t) * static_cast<size_t>(channelsOut_)));
}

}  // namespace frontend
