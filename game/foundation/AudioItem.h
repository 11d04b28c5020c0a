#pragma once
// One named sound of the scene (the object's name is the sound's name): a few clips played on
// the object's audio source, throttled so it stays silent for `delayBetweenClip` after a play.
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/platform/AudioSource.h"

class AudioItem : public engine::Component {
public:
    // An audio mixer and some of its snapshots; kept with the content, used by nothing.
    struct SnapItem {
        std::string mixer;
        std::vector<std::string> snapshots;
        static void Describe(engine::TypeBuilder<SnapItem>& t) {
            t.Field("mixer", &SnapItem::mixer);
            t.Field("snapshots", &SnapItem::snapshots);
        }
    };

    std::vector<engine::AssetPath> clips;
    float delayBetweenClip = 0;

    static void Describe(engine::TypeBuilder<AudioItem>& t) {
        t.Field("clips", &AudioItem::clips);
        t.Field("delayBetweenClip", &AudioItem::delayBetweenClip);
        t.Method("Play", static_cast<void (AudioItem::*)()>(&AudioItem::Play));
        t.Method("Stop", static_cast<void (AudioItem::*)()>(&AudioItem::Stop));
    }

    engine::AudioSource* Source() const { return source.Get(); }
    bool IsPlaying() const;
    bool CanPlay() const { return canPlay; }

    // A random clip.
    void Play();
    // That clip; an index that does not exist plays nothing (said once).
    void Play(int index);
    // A random clip of min..max-1.
    void Play(int min, int max);
    // A random clip, its volume raised from 0 to `volume` over `duration`.
    void Play(float volume, float duration);
    // Overlapping one-shots on the source.
    void PlayOneShot();
    void PlayOneShot(int index);
    void PlayOneShot(int min, int max);

    void Stop();
    // Fades to silence, then stops; the volume comes back with the next play's release.
    void Stop(float duration);

    void Awake() override;

private:
    // Ready and with clips to play.
    bool Ready() const;
    bool ValidIndex(int index, const char* what);
    // Schedules the release of the throttle, then marks the item busy.
    void Throttle();
    void Start(int index);
    void StartOneShot(int index);

    engine::Ref<engine::AudioSource> source;
    float volume = 1;  // the source's base volume
    bool canPlay = true;
    bool warnedIndex_ = false;
};
