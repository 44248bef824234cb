// CPU share of a still UI screen: the frame loop at 60 frames a second for a while with the demo
// scene's controls plus 500 images and 200 texts on an overlay canvas, at 1920 x 1080 on the
// offscreen device, and nothing changing. The loop waits between frames the way the app does
// (for the next device event or the frame's end). The baseline, in the same run, redraws every
// frame. Target: under 1 % of a core. Seconds per case: first argument (10).
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "engine/core/Engine.h"
#include "engine/input/Input.h"
#include "engine/render/RenderDevice.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/DemoScene.h"
#include "ui_scene.h"

using namespace engine;
using Clock = std::chrono::steady_clock;

namespace {

double cpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);  // every thread, the rasteriser's too
    return u.ru_utime.tv_sec + u.ru_utime.tv_usec * 1e-6 + u.ru_stime.tv_sec + u.ru_stime.tv_usec * 1e-6;
}

double run(double seconds, bool redrawEveryFrame, bool waitForEvents, long& drawn) {
    const long before = RenderSystem::stats().framesDrawn;
    const auto step = std::chrono::duration<double>(1.0 / 60.0);
    const double c0 = cpuSeconds();
    const auto t0 = Clock::now();
    auto next = t0;
    while (Clock::now() - t0 < std::chrono::duration<double>(seconds)) {
        if (redrawEveryFrame) RenderSystem::markDirty();
        Engine::step();
        next += std::chrono::duration_cast<Clock::duration>(step);
        double left = std::chrono::duration<double>(next - Clock::now()).count();
        if (left <= 0) continue;
        if (waitForEvents)
            Input::waitForEvent(static_cast<int>(left * 1000));
        else
            std::this_thread::sleep_until(next);
    }
    const double wall = std::chrono::duration<double>(Clock::now() - t0).count();
    drawn = RenderSystem::stats().framesDrawn - before;
    return (cpuSeconds() - c0) / wall;
}

}  // namespace

int main(int argc, char** argv) {
    const double seconds = argc > 1 ? std::atof(argv[1]) : 10.0;
    RenderDeviceOptions o;
    o.mode = RenderMode::Headless;
    auto device = RenderDevice::create(o);
    if (!device) return 1;
    EngineOptions e;
    e.headless = true;
    Engine::init(e);
    registerEngineDemoScene();
    SceneManager::registerScene("StillUi", [](Scene& s) { uibench::build(s, 500, 200); });
    SceneManager::loadScene(kEngineDemoScene);
    Engine::step();
    SceneManager::loadSceneAdditive("StillUi");
    RenderSystem::install(device.get());
    Engine::advanceFrames(5);
    device->finish();
    std::this_thread::sleep_for(std::chrono::seconds(1));

    long drawnSleep = 0, drawnWait = 0, drawnBase = 0;
    const double sleepShare = run(seconds, false, false, drawnSleep);
    const double waitShare = run(seconds, false, true, drawnWait);
    const double base = run(seconds, true, false, drawnBase);
    std::printf("still UI screen, sleeping between frames:   %6.2f %% of a core over %.0f s (%ld frames drawn)\n",
                sleepShare * 100, seconds, drawnSleep);
    std::printf("still UI screen, waiting for device events: %6.2f %% of a core over %.0f s (%ld frames drawn)\n",
                waitShare * 100, seconds, drawnWait);
    std::printf("redraw every frame (baseline):              %6.2f %% of a core over %.0f s (%ld frames drawn)\n",
                base * 100, seconds, drawnBase);
    std::printf("ratio still/redraw: %.3f   target: still under 1 %% (%s)\n", base > 0 ? sleepShare / base : 0.0,
                sleepShare < 0.01 ? "met" : "missed");
    RenderSystem::uninstall();
    SceneManager::resetAll();
    return 0;
}
