/*
 * Plays one clip at a time, leaving timing, events and posing to a ClipPlayer. While enabled it is
 * registered with the AnimationSystem, whose tick calls Advance with scaled or unscaled time. Play
 * and Stop bump an epoch, which lets an Advance in progress notice that a callback changed
 * playback and give up the rest of its step.
 */
#include "engine/anim/Animation.h"

#include "engine/anim/AnimationSystem.h"

TY_REGISTER(engine::Animation);

namespace engine {

const AnimationClip* Animation::GetClip(std::string_view n) const {
    for (auto& c : clips)
        if (c.name == n) return &c;
    return nullptr;
}

bool Animation::Play() {
    if (clip.empty()) {
        Log::Warning("Animation on '{}': no default clip to play", name());
        return false;
    }
    return Play(clip);
}

bool Animation::Play(std::string_view n) {
    const AnimationClip* c = GetClip(n);
    if (!c) {
        Log::Error("Animation on '{}': no clip '{}'", name(), n);
        return false;
    }
    // Replaying the same clip leaves the player's clip pointer unchanged, so only the epoch
    // reveals the restart.
    ++epoch_;
    player_.Start(c);
    playing_ = true;
    if (GameObject* go = gameObject()) player_.Pose(*go);
    return true;
}

void Animation::Stop() {
    ++epoch_;
    playing_ = false;
    player_.Clear();
}

void Animation::Stop(std::string_view n) {
    if (IsPlaying(n)) Stop();
}

bool Animation::isPlaying() const { return playing_; }

bool Animation::IsPlaying(std::string_view n) const {
    return playing_ && player_.clip() && player_.clip()->name == n;
}

void Animation::Advance(float dt) {
    if (!playing_ || !player_.clip()) return;
    double step = static_cast<double>(dt) * speed;
    // Zero or negative speed holds the pose; the negated test also rejects NaN.
    if (!(step > 0)) return;
    Ref<Animation> self(this);
    uint64_t epoch = epoch_;
    std::string clipName = player_.clip()->name;
    player_.Advance(
        *this, step,
        [&] {
            // Cleared before the event is raised, so a listener that calls Play leaves the new
            // clip playing.
            if (player_.finished()) playing_ = false;
            clipEnded.Raise(clipName);
        },
        [&] { return self.Get() != nullptr && epoch_ == epoch && !IsDestroyPending(); });
}

void Animation::OnEnable() {
    Engine::Current().Service<AnimationSystem>().Add(this, [](Component* c, float dt, float udt) {
        auto* a = static_cast<Animation*>(c);
        a->Advance(a->useUnscaledTime ? udt : dt);
    });
    if (playAutomatically && !clip.empty()) Play(clip);
}

void Animation::OnDisable() {
    if (Engine* e = Engine::TryCurrent())
        if (auto* s = e->TryService<AnimationSystem>()) s->Remove(this);
    playing_ = false;
    player_.Clear();
}

}  // namespace engine
