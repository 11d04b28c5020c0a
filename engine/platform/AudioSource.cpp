/*
 * Drives the sounds of one scene object through voice ids handed out by the AudioSystem, with 0
 * standing for no clip voice. The volume and pitch setters clamp their value and pass it to
 * running voices through Push, while Play and PlayOneShot start new ones. A voice can end in the
 * AudioSystem without notice here, so a stored id may be stale and isPlaying asks the system about
 * it.
 */
#include "engine/platform/AudioSource.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/platform/Platform.h"

TY_REGISTER(engine::AudioSource);

namespace engine {

AudioSystem* AudioSource::System() const {
    Engine* e = Engine::TryCurrent();
    if (!e) return nullptr;
    return &e->Service<PlatformServices>().audio();
}

void AudioSource::Push() {
    AudioSystem* s = System();
    if (!s) return;
    if (voice_) s->Change(voice_, {volume_, pitch_, loop_});
    // Each one-shot keeps its own scale, so a new source volume is multiplied in afresh: volume
    // 0.5 with scale 0.5 gives 0.25. Loop stays false whatever loop_ says.
    for (auto& [v, scale] : oneShots_) s->Change(v, {volume_ * scale, pitch_, false});
}

void AudioSource::SetClip(AssetPath clip) {
    if (clip == clip_) return;
    clip_ = std::move(clip);
    if (voice_)
        if (AudioSystem* s = System()) s->Stop(voice_);
    voice_ = 0;
}

void AudioSource::SetLoop(bool loop) {
    loop_ = loop;
    Push();
}

void AudioSource::SetVolume(float volume) {
    volume_ = std::isfinite(volume) ? std::clamp(volume, 0.0f, 1.0f) : 0.0f;
    Push();
}

void AudioSource::SetPitch(float pitch) {
    pitch_ = std::isfinite(pitch) ? std::clamp(pitch, -3.0f, 3.0f) : 1.0f;
    Push();
}

void AudioSource::Play() {
    AudioSystem* s = System();
    if (!s) return;
    // The old voice goes first, even if the clip then turns out to be missing and nothing new
    // starts.
    if (voice_) s->Stop(voice_);
    voice_ = 0;
    if (clip_.empty()) {
        if (!warnedNoClip_)
            Log::Warning("AudioSource on '{}': Play without a clip",
                         gameObject() ? gameObject()->name() : "?");
        warnedNoClip_ = true;
        return;
    }
    voice_ = s->Play(s->Clip(clip_.path), {volume_, pitch_, loop_});
}

void AudioSource::PlayOneShot(const AssetPath& clip, float volumeScale) {
    AudioSystem* s = System();
    if (!s) return;
    // Ended one-shots are dropped here, so the list does not grow with every shot fired.
    std::erase_if(oneShots_, [s](const auto& o) { return !s->IsPlaying(o.first); });
    float scale = std::isfinite(volumeScale) ? std::max(0.0f, volumeScale) : 0.0f;
    if (int v = s->Play(s->Clip(clip.path), {volume_ * scale, pitch_, false}))
        oneShots_.emplace_back(v, scale);
}

void AudioSource::Stop() {
    AudioSystem* s = System();
    if (s) {
        if (voice_) s->Stop(voice_);
        for (auto& o : oneShots_) s->Stop(o.first);
    }
    voice_ = 0;
    oneShots_.clear();
}

bool AudioSource::isPlaying() const {
    Engine* e = Engine::TryCurrent();
    // TryService rather than System(), so that merely asking does not create the platform
    // services.
    auto* platform = e ? e->TryService<PlatformServices>() : nullptr;
    if (!platform) return false;
    AudioSystem& s = platform->audio();
    if (voice_ && s.IsPlaying(voice_)) return true;
    return std::any_of(oneShots_.begin(), oneShots_.end(),
                       [&s](const auto& o) { return s.IsPlaying(o.first); });
}

void AudioSource::OnEnable() {
    if (playOnAwake_) Play();
}

void AudioSource::OnDisable() {
    // During engine teardown the platform may already be gone; don't make a new one.
    Engine* e = Engine::TryCurrent();
    if (e && e->TryService<PlatformServices>()) Stop();
    voice_ = 0;
    oneShots_.clear();
}

}  // namespace engine
