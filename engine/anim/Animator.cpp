/*
 * Runs a state machine in which each state plays one clip through a ClipPlayer. Every Advance
 * tries the transitions first, then moves the current state's clip. States are entered through
 * Enter, which bumps an epoch so that an Advance in progress stops when a callback switches state.
 * Parameters of all types are stored as floats, in the controller's order. EnsureReady loads the
 * controller and resets to the default state on first use, and again after a disable that doesn't
 * keep state.
 */
#include "engine/anim/Animator.h"

#include <cmath>

#include "engine/anim/AnimationSystem.h"

TY_REGISTER(engine::Animator);
TY_REGISTER(engine::AnimationClip);
TY_REGISTER(engine::AnimatorController);

namespace engine {

int AnimatorController::FindState(std::string_view name) const {
    for (size_t i = 0; i < states.size(); ++i)
        if (states[i].name == name) return static_cast<int>(i);
    return -1;
}

int AnimatorController::FindParameter(std::string_view name) const {
    for (size_t i = 0; i < parameters.size(); ++i)
        if (parameters[i].name == name) return static_cast<int>(i);
    return -1;
}

// The inline controller also serves when the file couldn't be loaded, since file_ is null then.
const AnimatorController& Animator::Ctrl() const { return file_ ? *file_ : controller; }

void Animator::EnsureReady() {
    if (ready_) return;
    // Set before Reset, which raises stateChanged: a listener that calls Play or a setter comes
    // back here and would otherwise reset again without end.
    ready_ = true;
    if (!controllerFile.empty())
        file_ = Engine::Current().Service<AnimationSystem>().LoadController(controllerFile.path);
    Reset();
}

void Animator::Reset() {
    const auto& c = Ctrl();
    params_.clear();
    for (auto& p : c.parameters) params_.push_back(p.defaultValue);
    // An empty default name means the first state, and -1 means there are no states at all. An
    // unknown name is logged below and also falls back to the first state.
    int first = c.defaultState.empty() ? (c.states.empty() ? -1 : 0) : c.FindState(c.defaultState);
    if (first < 0 && !c.defaultState.empty()) {
        Log::Error("Animator on '{}': default state '{}' doesn't exist", name(), c.defaultState);
        first = c.states.empty() ? -1 : 0;
    }
    // Enter looks up the name of the state being left, and an old index may not fit a newly loaded
    // controller. With -1 it reports an empty name instead.
    state_ = -1;
    player_.Clear();
    if (first >= 0) Enter(first, 0);
}

void Animator::Awake() { EnsureReady(); }

void Animator::OnEnable() {
    EnsureReady();
    Engine::Current().Service<AnimationSystem>().Add(this, [](Component* c, float dt, float udt) {
        auto* a = static_cast<Animator*>(c);
        a->Advance(a->updateMode == AnimatorUpdateMode::UnscaledTime ? udt : dt);
    });
}

void Animator::OnDisable() {
    if (Engine* e = Engine::TryCurrent())
        if (auto* s = e->TryService<AnimationSystem>()) s->Remove(this);
    // Only the flag changes here, so state and parameters stay readable until the next
    // EnsureReady. That may come from a setter or Play before the component is enabled again.
    if (!keepStateOnDisable) ready_ = false;  // starts over on the next enable
}

void Animator::Enter(int state, float normalizedTime) {
    const auto& c = Ctrl();
    std::string from = state_ >= 0 ? c.states[static_cast<size_t>(state_)].name : std::string();
    state_ = state;
    ++epoch_;
    const AnimationClip& clip = c.states[static_cast<size_t>(state)].clip;
    // Turns a fraction of the clip into seconds: 1.25 on a 2 second clip is 2.5, which a looping
    // clip takes as half a second into its second pass. Negative and non-finite values start at 0.
    double start = std::isfinite(normalizedTime) ? std::max(0.0f, normalizedTime) * clip.length : 0.0;
    player_.Start(&clip, start);
    // Poses at once, so the object shows the new state even if no time step follows.
    if (GameObject* go = gameObject()) player_.Pose(*go);
    // Raised last, when state, epoch and player already agree, because a listener may call Play
    // from inside it.
    stateChanged.Raise(from, c.states[static_cast<size_t>(state)].name);
}

void Animator::Play(std::string_view state, float normalizedTime) {
    EnsureReady();
    int s = Ctrl().FindState(state);
    if (s < 0) {
        Log::Error("Animator on '{}': no state '{}'", name(), state);
        return;
    }
    Enter(s, normalizedTime);
}

bool Animator::HasState(std::string_view state) const { return Ctrl().FindState(state) >= 0; }

const std::string& Animator::currentState() const {
    static const std::string none;
    const auto& c = Ctrl();
    return state_ >= 0 && static_cast<size_t>(state_) < c.states.size()
               ? c.states[static_cast<size_t>(state_)].name
               : none;
}

// ---------------------------------------------------------------- parameters
const float* Animator::Param(std::string_view n, AnimatorParameterType a, AnimatorParameterType b,
                             const char* op) const {
    // Shared lookup for the getters and setters. It accepts either of two types, and callers that
    // want just one pass it twice. The returned pointer goes into params_, so it must not be kept
    // across a Reset.
    const auto& c = Ctrl();
    int i = c.FindParameter(n);
    if (i < 0) {
        Log::Warning("Animator on '{}': {} of unknown parameter '{}'", name(), op, n);
        return nullptr;
    }
    auto type = c.parameters[static_cast<size_t>(i)].type;
    if (type != a && type != b) {
        Log::Warning("Animator on '{}': {} of parameter '{}' of another type", name(), op, n);
        return nullptr;
    }
    // The const getters can't call EnsureReady, so before the first setup params_ is empty and
    // they give 0 or false, not the default value.
    if (static_cast<size_t>(i) >= params_.size()) return nullptr;
    return &params_[static_cast<size_t>(i)];
}

// Getting ready first matters: a value set before the component is enabled would otherwise be
// overwritten by the later Reset.
float* Animator::Param(std::string_view n, AnimatorParameterType a, AnimatorParameterType b, const char* op) {
    EnsureReady();
    return const_cast<float*>(static_cast<const Animator*>(this)->Param(n, a, b, op));
}

using PT = AnimatorParameterType;
void Animator::SetBool(std::string_view n, bool v) {
    if (float* p = Param(n, PT::Bool, PT::Bool, "SetBool")) *p = v ? 1.0f : 0.0f;
}
void Animator::SetInteger(std::string_view n, int v) {
    // Being stored as a float, integers are exact up to 16777216 in size.
    if (float* p = Param(n, PT::Int, PT::Int, "SetInteger")) *p = static_cast<float>(v);
}
void Animator::SetFloat(std::string_view n, float v) {
    if (float* p = Param(n, PT::Float, PT::Float, "SetFloat")) *p = v;
}
void Animator::SetTrigger(std::string_view n) {
    // Stays set until a transition that names it is taken, or until ResetTrigger or a reset clears
    // it.
    if (float* p = Param(n, PT::Trigger, PT::Trigger, "SetTrigger")) *p = 1;
}
void Animator::ResetTrigger(std::string_view n) {
    if (float* p = Param(n, PT::Trigger, PT::Trigger, "ResetTrigger")) *p = 0;
}
bool Animator::GetBool(std::string_view n) const {
    // Triggers can be read as well, giving true while one is waiting to be used.
    const float* p = Param(n, PT::Bool, PT::Trigger, "GetBool");
    return p && *p != 0;
}
int Animator::GetInteger(std::string_view n) const {
    const float* p = Param(n, PT::Int, PT::Int, "GetInteger");
    return p ? static_cast<int>(*p) : 0;
}
float Animator::GetFloat(std::string_view n) const {
    const float* p = Param(n, PT::Float, PT::Float, "GetFloat");
    return p ? *p : 0.0f;
}

// ---------------------------------------------------------------- transitions
bool Animator::Holds(const AnimatorTransition& t) const {
    const auto& c = Ctrl();
    // Normalized time counts whole passes, so an exit time of 1.5 on a looping clip waits for the
    // middle of the second pass, and one of 0.75 goes on holding after the first.
    if (t.hasExitTime && player_.normalizedTime() < t.exitTime) return false;
    for (auto& cond : t.conditions) {
        int i = c.FindParameter(cond.parameter);
        // A condition on an unknown parameter fails, which keeps the whole transition from being
        // taken.
        if (i < 0 || static_cast<size_t>(i) >= params_.size()) return false;
        float v = params_[static_cast<size_t>(i)];
        bool ok = false;
        switch (cond.mode) {
            case AnimatorConditionMode::If:
                ok = v != 0;
                break;
            case AnimatorConditionMode::IfNot:
                ok = v == 0;
                break;
            case AnimatorConditionMode::Greater:
                ok = v > cond.threshold;
                break;
            case AnimatorConditionMode::Less:
                ok = v < cond.threshold;
                break;
            case AnimatorConditionMode::Equals:
                ok = v == cond.threshold;
                break;
            case AnimatorConditionMode::NotEqual:
                ok = v != cond.threshold;
                break;
        }
        if (!ok) return false;
    }
    return true;
}

bool Animator::TryTransitions() {
    const auto& c = Ctrl();
    const std::string& cur = currentState();
    // Transitions from any state are looked at first, then the current state's, in order.
    for (int pass = 0; pass < 2; ++pass) {
        for (auto& t : c.transitions) {
            bool anyState = t.from.empty();
            if (pass == 0 ? !anyState : (anyState || t.from != cur)) continue;
            // Without this, an any-state transition whose conditions stay true would restart its
            // own target every frame. A transition that names the current state as both ends is
            // still allowed.
            if (anyState && t.to == cur) continue;
            if (!Holds(t)) continue;
            int target = c.FindState(t.to);
            if (target < 0) {
                Log::Error("Animator on '{}': transition to unknown state '{}'", name(), t.to);
                continue;
            }
            // Triggers are used up only once the target is known to exist, and before Enter, so
            // one set again by a stateChanged listener survives for the next frame.
            for (auto& cond : t.conditions) {
                int i = c.FindParameter(cond.parameter);
                if (i >= 0 && c.parameters[static_cast<size_t>(i)].type == PT::Trigger)
                    params_[static_cast<size_t>(i)] = 0;
            }
            Enter(target, 0);
            // At most one transition is taken per call, so a chain of states whose conditions all
            // hold moves one state per frame.
            return true;
        }
    }
    return false;
}

void Animator::Advance(float dt) {
    EnsureReady();
    if (state_ < 0 || !IsAlive()) return;
    // Runs before the time step, so the state just entered gets the whole of dt, and an exit time
    // reached in this step is acted on in the next call. Transitions are tried even when dt or
    // speed is 0.
    TryTransitions();
    if (state_ < 0) return;
    const auto& st = Ctrl().states[static_cast<size_t>(state_)];
    double step = static_cast<double>(dt) * speed * st.speed;
    if (!(step > 0)) return;
    Ref<Animator> self(this);
    // Playing the current state again keeps the same clip pointer, so the epoch is what tells the
    // player to drop the rest of this step.
    uint64_t epoch = epoch_;
    // Copied so that the name stays valid for later listeners even if one of them changes the
    // controller.
    std::string stateName = st.name;
    player_.Advance(
        *this, step, [&] { clipEnded.Raise(stateName); },
        [&] { return self.Get() != nullptr && epoch_ == epoch && IsAlive() && !IsDestroyPending(); });
}

}  // namespace engine
