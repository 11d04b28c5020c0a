/*
 * Plays an item's clips on the object's audio source, either as the source's own clip or as
 * overlapping one-shots. The public overloads check readiness and indices, pick a clip and hand
 * over to Start or StartOneShot, which both go through Throttle first. Fades in and out share one
 * tween id per item, so a new fade or a Start ends the old one. Awake has to find the source
 * before anything can sound.
 */
#include "game/foundation/AudioItem.h"

#include "engine/core/Random.h"
#include "engine/tween/Tween.h"
#include "game/foundation/ui/UIDelay.h"

TY_REGISTER(AudioItem);

namespace {
// The instance id keeps one item's KillId from ending another item's fade.
std::string FadeId(const AudioItem* item) { return "AudioFade_" + std::to_string(item->GetInstanceID()); }
}  // namespace

void AudioItem::Awake() {
    source = GetComponent<engine::AudioSource>();
    // The volume the source has at this point becomes the level that each throttle release
    // restores.
    if (engine::AudioSource* s = source.Get()) volume = s->volume();
    canPlay = true;
}

bool AudioItem::IsPlaying() const {
    engine::AudioSource* s = source.Get();
    return s && s->isPlaying();
}

bool AudioItem::Ready() const { return canPlay && !clips.empty(); }

bool AudioItem::ValidIndex(int index, const char* what) {
    if (index >= 0 && static_cast<size_t>(index) < clips.size()) return true;
    // One flag serves every overload, so after the first bad index later ones are refused
    // silently.
    if (!warnedIndex_) {
        warnedIndex_ = true;
        engine::Log::Warning("AudioItem '{}': {} asks for clip {} of {}; nothing played",
                             gameObject()->name(), what, index, clips.size());
    }
    return false;
}

void AudioItem::Throttle() {
    ui_delay::After(this, delayBetweenClip, [this] {
        canPlay = true;
        // Puts back the base volume, which a fade may have left at another level.
        if (engine::AudioSource* s = source.Get()) s->SetVolume(volume);
    });
    canPlay = false;
}

void AudioItem::Start(int index) {
    Throttle();
    engine::AudioSource* s = source.Get();
    if (!s) return;
    // Ends a fade-out still running, which could otherwise go on to silence and stop the clip
    // started here.
    engine::Tween::KillId(FadeId(this));
    s->SetClip(clips[static_cast<size_t>(index)]);
    s->Play();
}

// Unlike Start, this leaves the source's clip and any running fade as they are.
void AudioItem::StartOneShot(int index) {
    Throttle();
    if (engine::AudioSource* s = source.Get()) s->PlayOneShot(clips[static_cast<size_t>(index)]);
}

void AudioItem::Play() {
    if (!Ready()) return;
    Start(engine::Random::Range(0, static_cast<int>(clips.size())));
}

void AudioItem::Play(int index) {
    if (!Ready() || !ValidIndex(index, "Play")) return;
    Start(index);
}

void AudioItem::Play(int min, int max) {
    // The upper bound is exclusive, so the last index to check is max - 1. With 3 clips, Play(1,
    // 3) checks 1 and 2 and picks one of them; Play(1, 4) is refused because of 3.
    if (!Ready() || !ValidIndex(min, "Play(min, max)") || !ValidIndex(max - 1, "Play(min, max)")) return;
    Start(engine::Random::Range(min, max));
}

void AudioItem::Play(float targetVolume, float duration) {
    if (!Ready()) return;
    Start(engine::Random::Range(0, static_cast<int>(clips.size())));
    engine::AudioSource* s = source.Get();
    if (!s) return;
    // Set after Start, which has already ended any older fade that would write to the volume too.
    s->SetVolume(0);
    engine::Tween::ToFloat([s] { return s->volume(); }, [s](float v) { s->SetVolume(v); }, targetVolume,
                           duration)
        .SetTarget(s)
        .SetId(FadeId(this));
}

void AudioItem::PlayOneShot() {
    if (!Ready()) return;
    StartOneShot(engine::Random::Range(0, static_cast<int>(clips.size())));
}

void AudioItem::PlayOneShot(int index) {
    if (!Ready() || !ValidIndex(index, "PlayOneShot")) return;
    StartOneShot(index);
}

void AudioItem::PlayOneShot(int min, int max) {
    if (!Ready() || !ValidIndex(min, "PlayOneShot(min, max)") ||
        !ValidIndex(max - 1, "PlayOneShot(min, max)"))
        return;
    StartOneShot(engine::Random::Range(min, max));
}

void AudioItem::Stop() {
    if (engine::AudioSource* s = source.Get(); s && s->isPlaying()) s->Stop();
}

void AudioItem::Stop(float duration) {
    engine::AudioSource* s = source.Get();
    if (!s || !s->isPlaying()) return;
    // Two tweens must not drive the volume at once, so a fade-in gives way here.
    engine::Tween::KillId(FadeId(this));
    engine::Tween::ToFloat([s] { return s->volume(); }, [s](float v) { s->SetVolume(v); }, 0.0f, duration)
        .SetTarget(s)
        .SetId(FadeId(this))
        .OnComplete([s] { s->Stop(); });
}
