// CPU share of a still screen: the frame loop at 60 frames a second for a while with a scene on
// screen that does not change (500 images, 200 texts at 1920 x 1080, offscreen GL). Nothing is
// redrawn, so the cost is the loop's own. The baseline redraws every frame, as a loop without the
// change check would. Target: under 1 % of a core. Seconds per case: first argument (10).
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "engine/core/Engine.h"
#include "engine/render/RenderDevice.h"
#include "engine/render/RenderSystem.h"
#include "render_scene.h"

using namespace engine;
using Clock = std::chrono::steady_clock;

namespace {

double cpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);  // every thread, the rasteriser's too
    return u.ru_utime.tv_sec + u.ru_utime.tv_usec * 1e-6 + u.ru_stime.tv_sec + u.ru_stime.tv_usec * 1e-6;
}

// Runs the loop paced at 60 frames a second; returns the CPU share of one core.
double run(double seconds, bool redrawEveryFrame, long& drawn) {
    const long before = RenderSystem::stats().framesDrawn;
    const auto step = std::chrono::duration<double>(1.0 / 60.0);
    const double c0 = cpuSeconds();
    const auto t0 = Clock::now();
    auto next = t0;
    while (Clock::now() - t0 < std::chrono::duration<double>(seconds)) {
        if (redrawEveryFrame) RenderSystem::markDirty();
        Engine::step();
        next += std::chrono::duration_cast<Clock::duration>(step);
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
    SceneManager::registerScene("Still", [](Scene& s) { benchscene::build(s, 500, 200); });
    SceneManager::loadScene("Still");
    RenderSystem::install(device.get());
    Engine::advanceFrames(3);
    // The first frames compile shaders on the rasteriser's threads; let that settle first.
    device->finish();
    std::this_thread::sleep_for(std::chrono::seconds(1));

    long drawnStill = 0, drawnBase = 0;
    const double still = run(seconds, false, drawnStill);
    const double base = run(seconds, true, drawnBase);
    std::printf("still screen:        %6.2f %% of a core over %.0f s (%ld frames drawn)\n", still * 100, seconds,
                drawnStill);
    std::printf("redraw every frame:  %6.2f %% of a core over %.0f s (%ld frames drawn)\n", base * 100, seconds,
                drawnBase);
    std::printf("ratio still/redraw:  %6.3f   target: still under 1 %% (%s)\n", base > 0 ? still / base : 0.0,
                still < 0.01 ? "met" : "missed");
    RenderSystem::uninstall();
    SceneManager::resetAll();
    return 0;
}
