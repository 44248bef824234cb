/*
 * Builds the data of an animation state machine: named parameters, layers of states, and
 * transitions with their conditions. State names become indices as a transition is added, so both
 * states must already be in the same layer. The class appends to its lists and removes nothing,
 * which keeps those indices right. A returned state or transition reference lasts only until its
 * list grows again, so settings are chained on it at once.
 */
#include "engine/anim/AnimatorController.h"

#include "engine/core/Log.h"

namespace engine {

AnimatorTransition& AnimatorTransition::when(const std::string& p) {
    conditions.push_back({p, AnimatorCondition::Mode::If, 0.0f});
    return *this;
}
AnimatorTransition& AnimatorTransition::whenNot(const std::string& p) {
    conditions.push_back({p, AnimatorCondition::Mode::IfNot, 0.0f});
    return *this;
}
AnimatorTransition& AnimatorTransition::whenGreater(const std::string& p, float v) {
    conditions.push_back({p, AnimatorCondition::Mode::Greater, v});
    return *this;
}
AnimatorTransition& AnimatorTransition::whenLess(const std::string& p, float v) {
    conditions.push_back({p, AnimatorCondition::Mode::Less, v});
    return *this;
}
// The integer is held as a float, like an int parameter's default. That is exact up to 16,777,216;
// beyond it, neighbouring integers can become the same threshold.
AnimatorTransition& AnimatorTransition::whenEquals(const std::string& p, int v) {
    conditions.push_back({p, AnimatorCondition::Mode::Equals, static_cast<float>(v)});
    return *this;
}
AnimatorTransition& AnimatorTransition::whenNotEqual(const std::string& p, int v) {
    conditions.push_back({p, AnimatorCondition::Mode::NotEqual, static_cast<float>(v)});
    return *this;
}
// Conditions already added stay in place; the exit time is kept beside them, with its own flag.
AnimatorTransition& AnimatorTransition::atExitTime(float normalized) {
    hasExitTime = true;
    exitTime = normalized;
    return *this;
}
AnimatorTransition& AnimatorTransition::fade(float seconds) {
    // A negative time or NaN fails the comparison and becomes 0, so a stored duration is never
    // below zero when set this way.
    duration = seconds > 0.0f ? seconds : 0.0f;
    return *this;
}

AnimatorControllerPtr AnimatorController::create() { return std::make_shared<AnimatorController>(); }

void AnimatorController::addTrigger(const std::string& name) {
    parameters_.push_back({name, AnimatorParameterType::Trigger, 0.0f});
}
void AnimatorController::addBool(const std::string& name, bool value) {
    parameters_.push_back({name, AnimatorParameterType::Bool, value ? 1.0f : 0.0f});
}
void AnimatorController::addInt(const std::string& name, int value) {
    parameters_.push_back({name, AnimatorParameterType::Int, static_cast<float>(value)});
}
void AnimatorController::addFloat(const std::string& name, float value) {
    parameters_.push_back({name, AnimatorParameterType::Float, value});
}

// The first match wins. The add calls accept a name already in use, so a later parameter of the
// same name cannot be found here.
int AnimatorController::parameterIndex(const std::string& name) const {
    for (std::size_t i = 0; i < parameters_.size(); ++i)
        if (parameters_[i].name == name) return static_cast<int>(i);
    return -1;
}

int AnimatorController::addLayer(const std::string& name, float weight) {
    layers_.push_back({name, weight, {}, {}});
    return static_cast<int>(layers_.size()) - 1;
}

AnimatorState& AnimatorController::addState(const std::string& name, AnimationClipPtr clip, int layer) {
    if (layer < 0 || layer >= layerCount()) {
        error("AnimatorController: no layer " + std::to_string(layer) + " for state " + name);
        // Layer 0 exists from construction, so even a bad layer number gives the caller a real
        // state to set up, though in another layer.
        layer = 0;
    }
    auto& states = layers_[static_cast<std::size_t>(layer)].states;
    states.push_back({name, std::move(clip), 1.0f, {}});
    return states.back();
}

int AnimatorController::stateIndex(const std::string& name, int layer) const {
    if (layer < 0 || layer >= layerCount()) return -1;
    const auto& states = layers_[static_cast<std::size_t>(layer)].states;
    for (std::size_t i = 0; i < states.size(); ++i)
        if (states[i].name == name) return static_cast<int>(i);
    return -1;
}

AnimatorState* AnimatorController::state(const std::string& name, int layer) {
    int i = stateIndex(name, layer);
    return i < 0 ? nullptr : &layers_[static_cast<std::size_t>(layer)].states[static_cast<std::size_t>(i)];
}

AnimatorTransition& AnimatorController::addTransition(const std::string& from, const std::string& to, int layer) {
    AnimatorState* src = state(from, layer);
    int dst = stateIndex(to, layer);
    // A bad layer number ends here too, since both lookups then report nothing. The message names
    // from when that state is missing, and otherwise to.
    if (!src || dst < 0) {
        error("AnimatorController: no state " + (src ? to : from) + " for a transition");
        // The caller may still chain settings, so it gets a spare transition that belongs to no
        // state. Clearing it first keeps conditions from an earlier failed call from piling up.
        dummy_ = {};
        return dummy_;
    }
    src->transitions.push_back({});
    src->transitions.back().destination = dst;
    return src->transitions.back();
}

AnimatorTransition& AnimatorController::addAnyStateTransition(const std::string& to, int layer) {
    int dst = stateIndex(to, layer);
    if (dst < 0) {
        error("AnimatorController: no state " + to + " for a transition");
        dummy_ = {};
        return dummy_;
    }
    // The layer needs no check of its own: stateIndex gives -1 for one out of range, so a valid
    // dst proves it exists.
    auto& any = layers_[static_cast<std::size_t>(layer)].anyState;
    any.push_back({});
    any.back().destination = dst;
    return any.back();
}

}  // namespace engine
