#pragma once
// The state-machine animator: runs an AnimatorController on its object, playing each state's clip,
// following transitions as parameters change or clips end, cross-fading, and calling the clips'
// events (operations by name on the object: "Hammer_Hit" -> "HammerHitMole"). Disabling it (or its
// object) stops it; enabled again it starts over from the first state with its parameters reset,
// as the animations of our screens expect. Runs on scaled time unless setRealTime().
#include <string>
#include <vector>

#include "engine/anim/AnimatorController.h"
#include "engine/anim/ClipPlayback.h"
#include "engine/core/Component.h"

namespace engine {

struct AnimatorStateInfo {
    std::string name;
    float normalizedTime = 0.0f;  // 1 at the end of the first play; keeps counting when it loops
    float length = 0.0f;
    bool loop = false;
    bool isName(const std::string& n) const { return name == n; }
};

class Animator : public Component {
public:
    Animator() = default;
    explicit Animator(AnimatorControllerPtr controller) : controller_(std::move(controller)) {}

    const AnimatorControllerPtr& controller() const { return controller_; }
    void setController(AnimatorControllerPtr c);
    float speed() const { return speed_; }
    void setSpeed(float s) { speed_ = s; }
    bool realTime() const { return realTime_; }
    void setRealTime(bool on) { realTime_ = on; }
    // Keep the state and parameters when disabled instead of starting over.
    bool keepStateOnDisable = false;

    // Unknown names give a warning line and change nothing.
    void setTrigger(const std::string& name);
    void resetTrigger(const std::string& name);
    void setBool(const std::string& name, bool v);
    bool getBool(const std::string& name) const;
    void setInteger(const std::string& name, int v);
    int getInteger(const std::string& name) const;
    void setFloat(const std::string& name, float v);
    float getFloat(const std::string& name) const;
    bool hasParameter(const std::string& name) const;

    // Jumps to a state at once (from the start unless told), dropping any cross-fade.
    void play(const std::string& state, int layer = 0, float normalizedTime = 0.0f);
    void crossFade(const std::string& state, float seconds, int layer = 0);
    AnimatorStateInfo currentState(int layer = 0) const;
    bool isInTransition(int layer = 0) const;
    // Advances by a time at once (tests, or a paused screen drawn by hand).
    void advance(float seconds);

    void onEnable() override;
    void onDisable() override;
    void update() override;

private:
    struct LayerRun {
        int state = -1;
        double time = 0.0;  // seconds in the state, unwrapped
        bool starting = true;
        int next = -1;
        double nextTime = 0.0;
        float fadeElapsed = 0.0f, fadeDuration = 0.0f;
    };
    void reset();
    bool conditionsHold(const AnimatorTransition& t) const;
    void consumeTriggers(const AnimatorTransition& t);
    void begin(LayerRun& run, int layer, const AnimatorTransition& t);
    bool stepLayer(int layer, double dt);
    void sampleAll();
    int param(const std::string& name) const;

    AnimatorControllerPtr controller_;
    std::vector<float> values_;
    std::vector<LayerRun> runs_;
    float speed_ = 1.0f;
    bool realTime_ = false;
    bool ready_ = false;
    animation::BindingCache cache_;
};

}  // namespace engine
