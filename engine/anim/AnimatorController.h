#pragma once
// A state machine as content: parameters, states (each playing a clip) and the transitions
// between them, taken when their conditions on the parameters hold.
#include <string>
#include <vector>

#include "engine/anim/AnimationClip.h"

namespace engine {
enum class AnimatorParameterType { Float, Int, Bool, Trigger };
enum class AnimatorConditionMode { If, IfNot, Greater, Less, Equals, NotEqual };
}  // namespace engine

TY_ENUM(engine::AnimatorParameterType, {engine::AnimatorParameterType::Float, "Float"},
        {engine::AnimatorParameterType::Int, "Int"}, {engine::AnimatorParameterType::Bool, "Bool"},
        {engine::AnimatorParameterType::Trigger, "Trigger"});
TY_ENUM(engine::AnimatorConditionMode, {engine::AnimatorConditionMode::If, "If"},
        {engine::AnimatorConditionMode::IfNot, "IfNot"}, {engine::AnimatorConditionMode::Greater, "Greater"},
        {engine::AnimatorConditionMode::Less, "Less"}, {engine::AnimatorConditionMode::Equals, "Equals"},
        {engine::AnimatorConditionMode::NotEqual, "NotEqual"});

namespace engine {

struct AnimatorParameter {
    std::string name;
    AnimatorParameterType type = AnimatorParameterType::Bool;
    float defaultValue = 0;  // bools and triggers: 0 or 1
    static void Describe(TypeBuilder<AnimatorParameter>& t) {
        t.Field("name", &AnimatorParameter::name);
        t.Field("type", &AnimatorParameter::type);
        t.Field("defaultValue", &AnimatorParameter::defaultValue);
    }
};

// If / IfNot test a bool or trigger; Greater / Less / Equals / NotEqual compare a number.
struct AnimatorCondition {
    std::string parameter;
    AnimatorConditionMode mode = AnimatorConditionMode::If;
    float threshold = 0;
    static void Describe(TypeBuilder<AnimatorCondition>& t) {
        t.Field("parameter", &AnimatorCondition::parameter);
        t.Field("mode", &AnimatorCondition::mode);
        t.Field("threshold", &AnimatorCondition::threshold);
    }
};

// From a state (empty `from`: from any state but its target) to another. With an exit
// time it waits until the state has played that many passes (0.9 = 90% of the first).
struct AnimatorTransition {
    std::string from;
    std::string to;
    std::vector<AnimatorCondition> conditions;
    bool hasExitTime = false;
    float exitTime = 1;
    static void Describe(TypeBuilder<AnimatorTransition>& t) {
        t.Field("from", &AnimatorTransition::from);
        t.Field("to", &AnimatorTransition::to);
        t.Field("conditions", &AnimatorTransition::conditions);
        t.Field("hasExitTime", &AnimatorTransition::hasExitTime);
        t.Field("exitTime", &AnimatorTransition::exitTime);
    }
};

struct AnimatorState {
    std::string name;
    AnimationClip clip;
    float speed = 1;
    static void Describe(TypeBuilder<AnimatorState>& t) {
        t.Field("name", &AnimatorState::name);
        t.Field("clip", &AnimatorState::clip);
        t.Field("speed", &AnimatorState::speed);
    }
};

struct AnimatorController {
    std::vector<AnimatorParameter> parameters;
    std::vector<AnimatorState> states;
    std::vector<AnimatorTransition> transitions;
    std::string defaultState;  // empty: the first state
    static void Describe(TypeBuilder<AnimatorController>& t) {
        t.Field("parameters", &AnimatorController::parameters);
        t.Field("states", &AnimatorController::states);
        t.Field("transitions", &AnimatorController::transitions);
        t.Field("defaultState", &AnimatorController::defaultState);
    }
    int FindState(std::string_view name) const;
    int FindParameter(std::string_view name) const;
};

}  // namespace engine
