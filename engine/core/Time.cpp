/*
 * One set of clock values is read by the getters and advanced by the engine loop, through
 * beginFrame for frames and advanceFixed for fixed steps. While the fixed-step flag is set,
 * deltaTime and time answer with the fixed values, so the same update code works in both. Totals
 * are doubles, narrowed to float in the float getters.
 */
#include "engine/core/Time.h"

#include <algorithm>

namespace engine {

namespace {
struct ClockState {
    bool virtualClock = true;
    float frameStep = 1.0f / 60.0f;
    float timeScale = 1.0f;
    float fixedDelta = 0.02f;
    float delta = 0.0f;
    float unscaledDelta = 0.0f;
    double time = 0.0;
    double unscaledTime = 0.0;
    double fixedTime = 0.0;
    long frames = 0;
    bool inFixed = false;
};
ClockState g;
// A frame that stalls (a debugger, a long load) must not turn into a burst of catch-up steps.
constexpr double kMaxFrameDelta = 0.25;
}  // namespace

float Time::deltaTime() { return g.inFixed ? g.fixedDelta : g.delta; }
float Time::time() { return static_cast<float>(g.inFixed ? g.fixedTime : g.time); }
float Time::unscaledDeltaTime() { return g.unscaledDelta; }
float Time::unscaledTime() { return static_cast<float>(g.unscaledTime); }
double Time::realtimeSinceStartup() { return g.unscaledTime; }
float Time::timeScale() { return g.timeScale; }
void Time::setTimeScale(float scale) { g.timeScale = std::max(0.0f, scale); }
float Time::fixedDeltaTime() { return g.fixedDelta; }
// The floor keeps the step positive, so advanceFixed cannot stand still.
void Time::setFixedDeltaTime(float step) { g.fixedDelta = std::max(0.0001f, step); }
float Time::fixedTime() { return static_cast<float>(g.fixedTime); }
long Time::frameCount() { return g.frames; }
bool Time::virtualClock() { return g.virtualClock; }

void Time::reset(bool virtualClock, float frameStep) {
    // Also puts the time scale and fixed step back to their defaults.
    g = ClockState{};
    g.virtualClock = virtualClock;
    g.frameStep = frameStep;
}

float Time::frameStep() { return g.frameStep; }
void Time::setFrameStep(float step) { g.frameStep = std::max(0.0001f, step); }

void Time::beginFrame(double realDelta) {
    // A real delta of 3 s counts as 0.25 s and a negative one as 0. At time scale 0.5, that 0.25
    // becomes a delta of 0.125.
    double d = g.virtualClock ? g.frameStep : std::clamp(realDelta, 0.0, kMaxFrameDelta);
    g.unscaledDelta = static_cast<float>(d);
    g.unscaledTime += d;
    g.delta = static_cast<float>(d * g.timeScale);
    g.time += g.delta;
    ++g.frames;
}

void Time::advanceFixed() { g.fixedTime += g.fixedDelta; }
void Time::setInFixedStep(bool inFixed) { g.inFixed = inFixed; }
bool Time::inFixedStep() { return g.inFixed; }

}  // namespace engine
