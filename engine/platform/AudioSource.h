#pragma once
// A sound emitter on a scene object: one clip voice plus overlapping one-shots.
#include <utility>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/FieldCodecs.h"

namespace engine {

class AudioSystem;

class AudioSource final : public Component {
public:
    static void Describe(TypeBuilder<AudioSource>& t) {
        t.Field("clip", &AudioSource::clip_);
        t.Field("loop", &AudioSource::loop_);
        t.Field("volume", &AudioSource::volume_);
        t.Field("pitch", &AudioSource::pitch_);
        t.Field("playOnAwake", &AudioSource::playOnAwake_);
        t.Method("Play", &AudioSource::Play);
        t.Method("Stop", &AudioSource::Stop);
    }

    // A clip by name ("Money" or "sounds/Money"). Changing it stops the clip voice.
    const AssetPath& clip() const { return clip_; }
    void SetClip(AssetPath clip);
    bool loop() const { return loop_; }
    void SetLoop(bool loop);
    float volume() const { return volume_; }
    void SetVolume(float volume);  // 0..1
    float pitch() const { return pitch_; }
    void SetPitch(float pitch);
    bool playOnAwake() const { return playOnAwake_; }
    void SetPlayOnAwake(bool on) { playOnAwake_ = on; }

    // The clip from the start (restarts it when already playing).
    void Play();
    // Overlaps whatever plays; never loops; scaled by `volumeScale`.
    void PlayOneShot(const AssetPath& clip, float volumeScale = 1.0f);
    // Stops the clip voice and every one-shot.
    void Stop();
    // The clip voice or a one-shot is playing (also while the global pause holds them).
    bool isPlaying() const;

    void OnEnable() override;
    void OnDisable() override;

private:
    AudioSystem* System() const;
    void Push();

    AssetPath clip_;
    bool loop_ = false;
    float volume_ = 1.0f;
    float pitch_ = 1.0f;
    bool playOnAwake_ = false;
    int voice_ = 0;
    bool warnedNoClip_ = false;
    std::vector<std::pair<int, float>> oneShots_;  // voice, volume scale
};

}  // namespace engine
