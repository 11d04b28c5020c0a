#pragma once
// The single-clip player: a list of clips, one playing at a time, started and stopped by name.
#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/AnimationClip.h"

namespace engine {

class Animation : public Component {
public:
    std::vector<AnimationClip> clips;
    std::string clip;               // the default clip
    bool playAutomatically = true;  // play the default clip whenever enabled
    float speed = 1;
    bool useUnscaledTime = false;

    // Raised with the clip's name at the end of each pass.
    Event<const std::string&> clipEnded;

    // The default clip; false (logged) when there is none.
    bool Play();
    // Restarts the named clip; false (logged) for an unknown name.
    bool Play(std::string_view name);
    // Stops whatever plays; the pose stays where it is.
    void Stop();
    void Stop(std::string_view name);
    bool isPlaying() const;
    bool IsPlaying(std::string_view name) const;
    const AnimationClip* GetClip(std::string_view name) const;

    void Advance(float dt);
    void OnEnable() override;
    void OnDisable() override;

    static void Describe(TypeBuilder<Animation>& t) {
        t.Field("clips", &Animation::clips);
        t.Field("clip", &Animation::clip);
        t.Field("playAutomatically", &Animation::playAutomatically);
        t.Field("speed", &Animation::speed);
        t.Field("useUnscaledTime", &Animation::useUnscaledTime);
    }

private:
    ClipPlayer player_;
    bool playing_ = false;
    uint64_t epoch_ = 0;
};

}  // namespace engine
