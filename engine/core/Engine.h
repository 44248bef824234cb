#pragma once
// The frame loop. One call of step() is one frame:
//   begin-frame hooks (input, network), fixed steps, start, update, invokes, routines, late update,
//   after-update hooks, render hooks, end-of-frame routines, destruction, end-frame hooks,
//   pending scene loads.
#include <functional>
#include <string>

namespace engine {

struct EngineOptions {
    bool headless = false;
    bool virtualClock = false;
    float frameStep = 1.0f / 60.0f;  // the virtual clock's step, and the target frame time
};

class Engine {
public:
    static void init(const EngineOptions& options);
    static const EngineOptions& options();
    static void step();
    // Runs frames until quit() is asked for; paces real-time runs to the frame step. Between
    // frames it waits with the idle waiter (the input layer's "wait for an event"), so a still
    // screen costs almost nothing and a touch is answered at once.
    static void run();
    static void setIdleWaiter(std::function<void(double seconds)> waiter);
    static void quit();
    static bool quitRequested();
    // Calls onApplicationQuit then destroys everything; services answer none from here on.
    static void shutdown();
    static bool isQuitting();
    static void setPaused(bool paused);
    static bool paused();
    // Advances frames under the virtual clock (tests).
    static void advanceFrames(int n);
    static void advanceSeconds(float s);
};

}  // namespace engine
