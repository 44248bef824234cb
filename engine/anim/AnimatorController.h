#pragma once
// The state machine an Animator runs, built in C++ by scene builders and shared between objects:
// parameters (trigger, bool, int, float), states that play clips, and transitions between them on
// parameters or when a clip ends. The first state added to a layer is where it starts.
//
//   auto c = AnimatorController::create();
//   c->addTrigger("JumpLeft");
//   c->addState("Idle", idleClip);
//   c->addState("JumpLeft", jumpClip);
//   c->addTransition("Idle", "JumpLeft").when("JumpLeft");
//   c->addTransition("JumpLeft", "Idle").atEnd();
//   c->addAnyStateTransition("Hit").when("Hammer_Hit");
#include <memory>
#include <string>
#include <vector>

#include "engine/anim/AnimationClip.h"

namespace engine {

enum class AnimatorParameterType { Trigger, Bool, Int, Float };

struct AnimatorParameter {
    std::string name;
    AnimatorParameterType type = AnimatorParameterType::Trigger;
    float defaultValue = 0.0f;  // bools and triggers: 0 or 1
};

struct AnimatorCondition {
    enum class Mode { If, IfNot, Greater, Less, Equals, NotEqual };
    std::string parameter;
    Mode mode = Mode::If;
    float threshold = 0.0f;
};

struct AnimatorTransition {
    int destination = -1;
    bool hasExitTime = false;
    float exitTime = 1.0f;   // normalized time of the source state
    float duration = 0.0f;   // cross-fade, seconds
    std::vector<AnimatorCondition> conditions;

    // A trigger fired or a bool on.
    AnimatorTransition& when(const std::string& parameter);
    AnimatorTransition& whenNot(const std::string& parameter);
    AnimatorTransition& whenGreater(const std::string& parameter, float v);
    AnimatorTransition& whenLess(const std::string& parameter, float v);
    AnimatorTransition& whenEquals(const std::string& parameter, int v);
    AnimatorTransition& whenNotEqual(const std::string& parameter, int v);
    // When the source state's clip has played to its end (or to a share of it).
    AnimatorTransition& atEnd() { return atExitTime(1.0f); }
    AnimatorTransition& atExitTime(float normalized);
    AnimatorTransition& fade(float seconds);
};

struct AnimatorState {
    std::string name;
    AnimationClipPtr clip;  // none: an empty state that holds still
    float speed = 1.0f;
    std::vector<AnimatorTransition> transitions;
    bool loops() const { return clip && clip->isLooping(); }
    float length() const { return clip ? clip->length() : 0.0f; }
};

struct AnimatorLayer {
    std::string name;
    float weight = 1.0f;
    std::vector<AnimatorState> states;
    std::vector<AnimatorTransition> anyState;
};

class AnimatorController;
using AnimatorControllerPtr = std::shared_ptr<AnimatorController>;

class AnimatorController {
public:
    static AnimatorControllerPtr create();

    void addTrigger(const std::string& name);
    void addBool(const std::string& name, bool value = false);
    void addInt(const std::string& name, int value = 0);
    void addFloat(const std::string& name, float value = 0.0f);
    const std::vector<AnimatorParameter>& parameters() const { return parameters_; }
    int parameterIndex(const std::string& name) const;

    // Layer 0 always exists; later layers blend over it by their weight.
    int addLayer(const std::string& name, float weight = 1.0f);
    int layerCount() const { return static_cast<int>(layers_.size()); }
    const AnimatorLayer& layer(int i) const { return layers_.at(static_cast<std::size_t>(i)); }

    AnimatorState& addState(const std::string& name, AnimationClipPtr clip, int layer = 0);
    AnimatorState* state(const std::string& name, int layer = 0);
    int stateIndex(const std::string& name, int layer = 0) const;
    // Transitions by state name; a missing state gives an error line and a transition that never fires.
    AnimatorTransition& addTransition(const std::string& from, const std::string& to, int layer = 0);
    AnimatorTransition& addAnyStateTransition(const std::string& to, int layer = 0);

private:
    std::vector<AnimatorParameter> parameters_;
    std::vector<AnimatorLayer> layers_{AnimatorLayer{"Base Layer", 1.0f, {}, {}}};
    AnimatorTransition dummy_;
};

}  // namespace engine
