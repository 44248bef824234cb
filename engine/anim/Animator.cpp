/*
 * Steps a state machine on each layer and blends the layers' clips into one pose. update scales
 * the frame time and hands it to advance, which steps the layers in order, firing events and
 * starting transitions, and samples only after that. Parameters of every type are floats in
 * values_, in the controller's order, and each layer's progress is in runs_. reset fills both, so
 * the setters, play, crossFade and advance call it first while ready_ is false.
 */
#include "engine/anim/Animator.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"

namespace engine {

namespace {
// Whether a state's playback from prev to now (seconds) reached a transition's exit time.
bool exitReached(const AnimatorState& s, double prev, double now, float exit) {
    double len = s.length();
    if (len <= 0.0) return true;  // an empty state leaves at once
    double p = prev / len, n = now / len;
    // Without looping, the exit stays open once passed, so a condition that comes true later can
    // still use it.
    if (!s.loops()) return n >= exit;
    // An exit beyond the first loop is passed once, counted from the start of the state: 2.5 is
    // reached halfway through the third play.
    if (exit > 1.0f) return p < exit && n >= exit;
    // A looping state offers the exit once in every loop.
    return n >= exit && std::floor(n - exit) != std::floor(p - exit);
}
}  // namespace

void Animator::setController(AnimatorControllerPtr c) {
    controller_ = std::move(c);
    cache_.clear();
    // With no new controller this stays false, so the old parameters and runs are cleared before a
    // later controller is used.
    ready_ = false;
    if (controller_) reset();
}

void Animator::reset() {
    values_.clear();
    runs_.clear();
    if (!controller_) return;
    for (const auto& p : controller_->parameters()) values_.push_back(p.defaultValue);
    for (int i = 0; i < controller_->layerCount(); ++i) {
        LayerRun r;
        // Layers start in their first state; -1 marks a layer without states, which stepLayer and
        // sampleAll skip.
        r.state = controller_->layer(i).states.empty() ? -1 : 0;
        runs_.push_back(r);
    }
    ready_ = true;
}

void Animator::onEnable() {
    // The first enabling resets even with keepStateOnDisable, as nothing has been filled yet.
    if (!keepStateOnDisable || !ready_) reset();
}

void Animator::onDisable() {}

// Lookup for the setters, with the warning. The getters search quietly and return false or 0 for
// an unknown name.
int Animator::param(const std::string& name) const {
    int i = controller_ ? controller_->parameterIndex(name) : -1;
    if (i < 0) warning("Animator on '" + gameObject().name() + "': no parameter '" + name + "'");
    return i;
}

void Animator::setTrigger(const std::string& name) {
    if (!ready_) reset();
    int i = param(name);
    // The trigger stays set until a transition that names it begins, or until resetTrigger or
    // reset.
    if (i >= 0) values_[static_cast<std::size_t>(i)] = 1.0f;
}

void Animator::resetTrigger(const std::string& name) {
    if (!ready_) reset();
    int i = param(name);
    if (i >= 0) values_[static_cast<std::size_t>(i)] = 0.0f;
}

void Animator::setBool(const std::string& name, bool v) {
    if (!ready_) reset();
    int i = param(name);
    if (i >= 0) values_[static_cast<std::size_t>(i)] = v ? 1.0f : 0.0f;
}

bool Animator::getBool(const std::string& name) const {
    int i = controller_ ? controller_->parameterIndex(name) : -1;
    // The size check matters before the first reset, when the controller has parameters but
    // values_ is still empty; a const getter can't fill it.
    return i >= 0 && static_cast<std::size_t>(i) < values_.size() && values_[static_cast<std::size_t>(i)] > 0.5f;
}

void Animator::setInteger(const std::string& name, int v) {
    if (!ready_) reset();
    int i = param(name);
    if (i >= 0) values_[static_cast<std::size_t>(i)] = static_cast<float>(v);
}

int Animator::getInteger(const std::string& name) const {
    int i = controller_ ? controller_->parameterIndex(name) : -1;
    if (i < 0 || static_cast<std::size_t>(i) >= values_.size()) return 0;
    return static_cast<int>(std::lround(values_[static_cast<std::size_t>(i)]));
}

void Animator::setFloat(const std::string& name, float v) {
    if (!ready_) reset();
    int i = param(name);
    if (i >= 0) values_[static_cast<std::size_t>(i)] = v;
}

float Animator::getFloat(const std::string& name) const {
    int i = controller_ ? controller_->parameterIndex(name) : -1;
    if (i < 0 || static_cast<std::size_t>(i) >= values_.size()) return 0.0f;
    return values_[static_cast<std::size_t>(i)];
}

bool Animator::hasParameter(const std::string& name) const {
    return controller_ && controller_->parameterIndex(name) >= 0;
}

void Animator::play(const std::string& state, int layer, float normalizedTime) {
    if (!controller_) return;
    if (!ready_) reset();
    int idx = controller_->stateIndex(state, layer);
    if (idx < 0 || layer < 0 || static_cast<std::size_t>(layer) >= runs_.size()) {
        warning("Animator.play: no state " + state + " on layer " + std::to_string(layer));
        return;
    }
    LayerRun& r = runs_[static_cast<std::size_t>(layer)];
    r.state = idx;
    // A normalizedTime of 0.5 in a 2 second state starts at 1 second.
    r.time = normalizedTime * controller_->layer(layer).states[static_cast<std::size_t>(idx)].length();
    r.starting = true;
    r.next = -1;
}

void Animator::crossFade(const std::string& state, float seconds, int layer) {
    if (!controller_) return;
    if (!ready_) reset();
    AnimatorTransition t;
    t.destination = controller_->stateIndex(state, layer);
    t.duration = std::max(0.0f, seconds);
    if (t.destination < 0 || layer < 0 || static_cast<std::size_t>(layer) >= runs_.size()) {
        warning("Animator.crossFade: no state " + state + " on layer " + std::to_string(layer));
        return;
    }
    // A fade of 0 seconds or less becomes an immediate switch in begin. Called during another
    // fade, this replaces the incoming state and keeps the outgoing one.
    begin(runs_[static_cast<std::size_t>(layer)], layer, t);
}

AnimatorStateInfo Animator::currentState(int layer) const {
    AnimatorStateInfo info;
    if (!controller_ || layer < 0 || static_cast<std::size_t>(layer) >= runs_.size()) return info;
    // During a cross-fade this is still the outgoing state, until the fade ends.
    const LayerRun& r = runs_[static_cast<std::size_t>(layer)];
    if (r.state < 0) return info;
    const AnimatorState& s = controller_->layer(layer).states[static_cast<std::size_t>(r.state)];
    info.name = s.name;
    info.length = s.length();
    info.loop = s.loops();
    // A state of no length reads as finished.
    info.normalizedTime = info.length > 0.0f ? static_cast<float>(r.time / info.length) : 1.0f;
    return info;
}

bool Animator::isInTransition(int layer) const {
    return layer >= 0 && static_cast<std::size_t>(layer) < runs_.size() && runs_[static_cast<std::size_t>(layer)].next >= 0;
}

// All conditions must hold, and an empty list holds. A condition on an unknown parameter fails,
// which blocks its transition.
bool Animator::conditionsHold(const AnimatorTransition& t) const {
    for (const auto& c : t.conditions) {
        int i = controller_->parameterIndex(c.parameter);
        if (i < 0) return false;
        float v = values_[static_cast<std::size_t>(i)];
        bool ok = false;
        switch (c.mode) {
            case AnimatorCondition::Mode::If: ok = v > 0.5f; break;
            case AnimatorCondition::Mode::IfNot: ok = v <= 0.5f; break;
            case AnimatorCondition::Mode::Greater: ok = v > c.threshold; break;
            case AnimatorCondition::Mode::Less: ok = v < c.threshold; break;
            // Both sides are rounded because integers are held as floats: 2.4 equals 2 here.
            case AnimatorCondition::Mode::Equals: ok = std::lround(v) == std::lround(c.threshold); break;
            case AnimatorCondition::Mode::NotEqual: ok = std::lround(v) != std::lround(c.threshold); break;
        }
        if (!ok) return false;
    }
    return true;
}

void Animator::consumeTriggers(const AnimatorTransition& t) {
    for (const auto& c : t.conditions) {
        int i = controller_->parameterIndex(c.parameter);
        if (i >= 0 && controller_->parameters()[static_cast<std::size_t>(i)].type == AnimatorParameterType::Trigger)
            values_[static_cast<std::size_t>(i)] = 0.0f;
    }
}

// Starts a transition, at once or as a fade. Triggers are used up first, so one trigger can't
// start a second transition on the next step.
void Animator::begin(LayerRun& r, int, const AnimatorTransition& t) {
    consumeTriggers(t);
    if (t.destination < 0) return;
    if (t.duration <= 0.0f) {
        r.state = t.destination;
        r.time = 0.0;
        r.starting = true;
        r.next = -1;
        return;
    }
    r.next = t.destination;
    // Zero also tells stepLayer that the incoming state hasn't been stepped yet.
    r.nextTime = 0.0;
    r.fadeElapsed = 0.0f;
    r.fadeDuration = t.duration;
}

// Moves one layer on by dt and starts at most one transition. Returns false when fireEvents does,
// and advance then stops without sampling.
bool Animator::stepLayer(int layer, double dt) {
    LayerRun& r = runs_[static_cast<std::size_t>(layer)];
    const AnimatorLayer& L = controller_->layer(layer);
    if (r.state < 0) return true;
    const AnimatorState& s = L.states[static_cast<std::size_t>(r.state)];
    double prev = r.time;
    if (r.starting) prev -= 1e-6;  // an event at the very start of a state belongs to it
    // Cleared before events fire, so a play() called by an event can set it again.
    r.starting = false;
    r.time += dt * s.speed;
    if (s.clip && !animation::fireEvents(*this, *s.clip, prev, r.time)) return false;
    if (r.next >= 0) {
        // Cross-fading: both clips play; the new one takes over at the end of the fade.
        const AnimatorState& n = L.states[static_cast<std::size_t>(r.next)];
        // Starting just below zero lets an event at time 0 of the incoming clip fire on the first
        // step of the fade.
        double np = r.nextTime == 0.0 ? -1e-6 : r.nextTime;
        r.nextTime += dt * n.speed;
        if (n.clip && !animation::fireEvents(*this, *n.clip, np, r.nextTime)) return false;
        r.fadeElapsed += static_cast<float>(dt);
        if (r.fadeElapsed >= r.fadeDuration) {
            r.state = r.next;
            // The incoming state keeps the time it gained while fading, so its clip goes on
            // without a jump and its first events don't repeat.
            r.time = r.nextTime;
            r.next = -1;
        }
        // No transition is looked at during a fade; a trigger set meanwhile stays set until the
        // fade is over.
        return true;
    }
    // These go before the state's own transitions, and the first match wins. Skipping the current
    // state keeps a bool that stays true from restarting it on each step.
    for (const auto& t : L.anyState)
        if (t.destination != r.state && !t.conditions.empty() && conditionsHold(t)) {
            begin(r, layer, t);
            return true;
        }
    for (const auto& t : s.transitions) {
        // With neither an exit time nor a condition, nothing would say when to leave.
        if (!t.hasExitTime && t.conditions.empty()) continue;
        // Exit times are fractions of the state's length: 0.75 in a 2 second state is reached at
        // 1.5 seconds.
        if (t.hasExitTime && !exitReached(s, prev, r.time, t.exitTime)) continue;
        if (!conditionsHold(t)) continue;
        begin(r, layer, t);
        return true;
    }
    return true;
}

void Animator::sampleAll() {
    animation::PoseBlender blender;
    for (int i = 0; i < controller_->layerCount(); ++i) {
        const AnimatorLayer& L = controller_->layer(i);
        const LayerRun& r = runs_[static_cast<std::size_t>(i)];
        if (r.state < 0) continue;
        // The bottom layer is shown in full, whatever weight it has.
        float w = i == 0 ? 1.0f : L.weight;
        auto show = [&](int index, double time, float weight) {
            const AnimatorState& s = L.states[static_cast<std::size_t>(index)];
            if (!s.clip || weight <= 0.0f) return;
            // State times run on unwrapped, so they are folded into the clip only here.
            float t = wrapTime(static_cast<float>(time), s.clip->length(), s.clip->wrapMode());
            blender.addClip(gameObject(), cache_, *s.clip, t, weight, i);
        };
        if (r.next >= 0) {
            // At 0.1 seconds of a 0.4 second fade k is 0.25, so the old state gets 0.75 of the
            // layer's weight and the new one 0.25.
            float k = r.fadeDuration > 0.0f ? std::clamp(r.fadeElapsed / r.fadeDuration, 0.0f, 1.0f) : 1.0f;
            show(r.state, r.time, w * (1.0f - k));
            show(r.next, r.nextTime, w * k);
        } else {
            show(r.state, r.time, w);
        }
    }
    blender.apply();
}

void Animator::advance(float seconds) {
    if (!controller_) return;
    if (!ready_) reset();
    // An event may destroy this animator or take away its controller. The weak pointer is tested
    // first after each layer, as isDestroyed() can only be asked of an object that still exists.
    std::weak_ptr<Component> self = weak_from_this();
    for (int i = 0; i < controller_->layerCount(); ++i) {
        if (!stepLayer(i, seconds)) return;
        auto alive = self.lock();
        if (!alive || isDestroyed() || !controller_) return;
    }
    sampleAll();
}

void Animator::update() {
    // At speed 2 a frame of 0.016 seconds advances 0.032; stepLayer multiplies the state's own
    // speed on top, but fades run on this time alone.
    advance((realTime_ ? Time::unscaledDeltaTime() : Time::deltaTime()) * speed_);
}

}  // namespace engine
