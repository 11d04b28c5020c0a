#pragma once
// Plays the states of a controller: one state at a time, switched by Play() or by
// transitions whose conditions on the parameters hold. Advanced once a frame by scaled time
// (or real time), times `speed` and the state's own speed.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/AnimatorController.h"

namespace engine {
enum class AnimatorUpdateMode { Normal, UnscaledTime };
}  // namespace engine

TY_ENUM(engine::AnimatorUpdateMode, {engine::AnimatorUpdateMode::Normal, "Normal"},
        {engine::AnimatorUpdateMode::UnscaledTime, "UnscaledTime"});

namespace engine {

class Animator : public Component {
public:
    AnimatorController controller;  // inline content...
    AssetPath controllerFile;       // ...or a shared file, which wins when set
    float speed = 1;
    AnimatorUpdateMode updateMode = AnimatorUpdateMode::Normal;
    // Off: re-enabling starts over from the default state with default parameters.
    bool keepStateOnDisable = false;

    // Raised with the state's name each time its clip reaches its end (every pass of a
    // looping clip).
    Event<const std::string&> clipEnded;
    // Raised with (from, to) on every change of state.
    Event<const std::string&, const std::string&> stateChanged;

    // Starts a state from `normalizedTime` (restarts it when it is the current one).
    // Unknown states are logged and ignored.
    void Play(std::string_view state, float normalizedTime = 0);
    bool HasState(std::string_view state) const;
    const std::string& currentState() const;
    bool IsInState(std::string_view state) const { return currentState() == state; }
    float normalizedTime() const { return player_.normalizedTime(); }

    // Unknown names and wrong types are logged and ignored (gets give 0 / false).
    void SetBool(std::string_view name, bool v);
    void SetInteger(std::string_view name, int v);
    void SetFloat(std::string_view name, float v);
    void SetTrigger(std::string_view name);
    void ResetTrigger(std::string_view name);
    bool GetBool(std::string_view name) const;
    int GetInteger(std::string_view name) const;
    float GetFloat(std::string_view name) const;

    // One step of `dt` seconds (the animation system calls it every frame).
    void Advance(float dt);

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

    static void Describe(TypeBuilder<Animator>& t) {
        t.Field("controller", &Animator::controller);
        t.Field("controllerFile", &Animator::controllerFile);
        t.Field("speed", &Animator::speed);
        t.Field("updateMode", &Animator::updateMode);
        t.Field("keepStateOnDisable", &Animator::keepStateOnDisable);
    }

private:
    const AnimatorController& Ctrl() const;
    void EnsureReady();
    void Reset();
    void Enter(int state, float normalizedTime);
    bool Holds(const AnimatorTransition& t) const;
    bool TryTransitions();
    float* Param(std::string_view name, AnimatorParameterType a, AnimatorParameterType b, const char* op);
    const float* Param(std::string_view name, AnimatorParameterType a, AnimatorParameterType b,
                       const char* op) const;

    std::shared_ptr<const AnimatorController> file_;
    bool ready_ = false;
    int state_ = -1;
    uint64_t epoch_ = 0;  // bumps on every state change, so callbacks can tell
    std::vector<float> params_;
    ClipPlayer player_;
};

}  // namespace engine
