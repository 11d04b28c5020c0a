/*
 * Samples keyframed curves and tracks the playback of one clip on one object. Start sets the
 * position as a count of whole passes plus seconds into the current one; Advance, a template in
 * the header, moves it on, using Fire for the events passed and Pose to write the curves to
 * transforms. The clip is held by plain pointer, so it has to stay in place while it plays.
 */
#include "engine/anim/AnimationClip.h"

#include <algorithm>
#include <cmath>

namespace engine {

Vector3 TransformCurve::Sample(float time) const {
    if (keys.empty()) return Vector3(0);
    if (time <= keys.front().time) return keys.front().value;
    if (time >= keys.back().time) return keys.back().value;
    // Finds the first key after `time`, which needs keys sorted by time. The two early returns
    // guarantee a key on both sides, so `it - 1` is valid. With keys at 1 and 3, time 2 gives f =
    // 0.5.
    auto it = std::upper_bound(keys.begin(), keys.end(), time,
                               [](float t, const Keyframe& k) { return t < k.time; });
    const Keyframe& b = *it;
    const Keyframe& a = *(it - 1);
    float span = b.time - a.time;
    float f = span > 0 ? (time - a.time) / span : 1.0f;
    return a.value + (b.value - a.value) * f;
}

void ClipPlayer::Start(const AnimationClip* clip, double time) {
    clip_ = clip;
    finished_ = false;
    pass_ = 0;
    local_ = 0;
    if (clip && clip->length > 0 && time > 0) {
        double len = clip->length;
        if (clip->loop) {
            // For a 2 second clip, time 5 gives pass 2 and 1 second into it; without looping it is
            // held at 2.
            pass_ = static_cast<long long>(std::floor(time / len));
            local_ = time - static_cast<double>(pass_) * len;
        } else {
            local_ = std::min(time, len);
        }
    }
}

double ClipPlayer::time() const {
    if (!clip_ || !(clip_->length > 0)) return 0;
    return static_cast<double>(pass_) * clip_->length + local_;
}

float ClipPlayer::normalizedTime() const {
    if (!clip_) return 0;
    // A clip without length has no fraction to report, so it jumps from 0 to 1 once its events
    // have fired.
    if (!(clip_->length > 0)) return finished_ ? 1.0f : 0.0f;
    return static_cast<float>(static_cast<double>(pass_) + local_ / clip_->length);
}

bool ClipPlayer::Fire(Component& owner, double from, double to, bool includeEnd,
                      const std::function<bool()>& stillMine) {
    const auto& events = clip_->events;
    if (events.empty()) return true;
    std::vector<const AnimationEvent*> due;
    // The end is left out unless a pass closes, so an event on a step boundary fires once: at 0.5
    // it is skipped by 0 to 0.5 and taken by 0.5 to 1.
    for (auto& e : events)
        if (e.time >= from && (e.time < to || (includeEnd && e.time <= to))) due.push_back(&e);
    // Stable, so events at the same time keep their order in the clip.
    std::stable_sort(due.begin(), due.end(), [](auto* a, auto* b) { return a->time < b->time; });
    // Copies: a callback may change the clip the pointers point into.
    std::vector<std::string> names;
    for (auto* e : due) names.push_back(e->function);
    for (auto& n : names) {
        Call(owner, n);
        if (!stillMine()) return false;
    }
    return true;
}

void ClipPlayer::Call(Component& owner, const std::string& function) {
    GameObject* go = owner.gameObject();
    if (!go || function.empty()) return;
    std::vector<Ref<Component>> comps;
    // References are gathered before any call because a method may destroy components; those gone
    // by their turn are skipped.
    for (auto& c : go->components()) comps.emplace_back(c.get());
    bool any = false;
    for (auto& r : comps) {
        Component* c = r.Get();
        if (!c) continue;
        if (const MethodInfo* m = c->Type().FindMethod(function)) {
            any = true;
            m->call(c);
        }
    }
    if (!any && std::find(warned_.begin(), warned_.end(), function) == warned_.end()) {
        warned_.push_back(function);
        Log::Warning("Animation event '{}' on '{}' has no receiver", function, go->name());
    }
}

void ClipPlayer::Pose(GameObject& go) {
    if (!clip_ || clip_->curves.empty()) return;
    // Paths are looked up once per clip, so a missing child is warned about once here and its
    // curve is skipped on later poses.
    if (boundFor_ != clip_) {
        bound_.assign(clip_->curves.size(), Ref<Transform>());
        for (size_t i = 0; i < clip_->curves.size(); ++i) {
            const std::string& path = clip_->curves[i].path;
            Transform* t = path.empty() ? go.transform() : go.transform()->Find(path);
            if (!t) Log::Warning("Animation curve on '{}': no child '{}'", go.name(), path);
            bound_[i] = Ref<Transform>(t);
        }
        boundFor_ = clip_;
    }
    float at = static_cast<float>(local_);
    for (size_t i = 0; i < clip_->curves.size(); ++i) {
        Transform* t = bound_[i].Get();
        if (!t) continue;
        const TransformCurve& c = clip_->curves[i];
        Vector3 v = c.Sample(at);
        switch (c.property) {
            case CurveProperty::Position:
                t->SetLocalPosition(v);
                break;
            case CurveProperty::Rotation:
                t->SetLocalRotation(math::Euler(v));
                break;
            case CurveProperty::Scale:
                t->SetLocalScale(v);
                break;
        }
    }
}

}  // namespace engine
