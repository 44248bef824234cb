// Frame time of a full redraw at 1920 x 1080 on the offscreen GL device (Mesa's software GL on
// machines without a GPU): a UI-like screen of 500 images and 200 texts. Target: under 8 ms per
// frame. The scattered case, everything overlapping everything, is the worst case for merging
// draw calls and is shown beside it.
#include <benchmark/benchmark.h>

#include "engine/core/Engine.h"
#include "engine/render/RenderDevice.h"
#include "engine/render/RenderSystem.h"
#include "render_scene.h"

using namespace engine;

namespace {

struct Setup {
    std::unique_ptr<RenderDevice> device;
    Setup(int images, int texts, benchscene::Layout layout = benchscene::Layout::Grid) {
        RenderDeviceOptions o;
        o.mode = RenderMode::Headless;
        device = RenderDevice::create(o);
        EngineOptions e;
        e.headless = true;
        e.virtualClock = true;
        Engine::init(e);
        SceneManager::resetAll();
        SceneManager::registerScene("Bench", [=](Scene& s) { benchscene::build(s, images, texts, layout); });
        SceneManager::loadScene("Bench");
        RenderSystem::install(device.get());
        Engine::step();  // loads the scene and draws the first frame (glyphs into the atlas)
        device->finish();
    }
    ~Setup() {
        RenderSystem::uninstall();
        SceneManager::resetAll();
    }
};

void redraw(benchmark::State& state, int images, int texts,
            benchscene::Layout layout = benchscene::Layout::Grid) {
    Setup s(images, texts, layout);
    if (!s.device) {
        state.SkipWithError("no GL device");
        return;
    }
    for (auto _ : state) {
        RenderSystem::renderFrame(true);
        s.device->finish();
    }
    state.counters["quads"] = static_cast<double>(RenderSystem::stats().quads);
    state.counters["drawCalls"] = static_cast<double>(RenderSystem::stats().drawCalls);
}

// The frame loop's own cost when nothing changed: gathering and comparing, no drawing.
void stillFrame(benchmark::State& state) {
    Setup s(500, 200);
    for (auto _ : state) benchmark::DoNotOptimize(RenderSystem::renderFrame(false));
}

void BM_Redraw_500Images200Texts(benchmark::State& state) { redraw(state, 500, 200); }
void BM_Redraw_EmptyScreen(benchmark::State& state) { redraw(state, 0, 0); }
void BM_Redraw_Scattered500Images200Texts(benchmark::State& state) {
    redraw(state, 500, 200, benchscene::Layout::Scattered);
}

}  // namespace

BENCHMARK(BM_Redraw_EmptyScreen)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Redraw_500Images200Texts)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Redraw_Scattered500Images200Texts)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(stillFrame)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK_MAIN();
