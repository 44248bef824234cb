#pragma once
// Frame time as the app reads it. The engine loop advances it once per frame; headless runs use a
// virtual clock with a fixed frame step, so scaled and real time are both exact in tests.

namespace engine {

class Time {
public:
    // Scaled time (stands still at time scale 0).
    static float deltaTime();
    static float time();
    // Real time, untouched by the time scale; under the virtual clock it advances by the frame step.
    static float unscaledDeltaTime();
    static float unscaledTime();
    static double realtimeSinceStartup();

    static float timeScale();
    static void setTimeScale(float scale);  // kept across scene loads

    static float fixedDeltaTime();
    static void setFixedDeltaTime(float step);
    static float fixedTime();

    static long frameCount();

    static bool virtualClock();

    // --- driven by the engine loop ---
    static void reset(bool virtualClock, float frameStep = 1.0f / 60.0f);
    static float frameStep();
    static void setFrameStep(float step);
    // Starts a new frame; realDelta is ignored under the virtual clock (the frame step is used).
    static void beginFrame(double realDelta);
    static void advanceFixed();  // one fixed step consumed
    static void setInFixedStep(bool inFixed);
    static bool inFixedStep();
};

}  // namespace engine
