// Frame time of a UI screen of 500 images and 200 texts drawn at 1920 x 1080 on the offscreen
// device (software GL here), the whole frame (update, layout, drawing, the rasteriser finishing)
// redrawn every time. Against it, in the same run: the same frame with nothing on the canvas
// (the clear alone), and one where every text changes each frame. Target: under 8 ms.
#include <benchmark/benchmark.h>

#include <memory>

#include "engine/core/Engine.h"
#include "engine/render/RenderDevice.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/Text.h"
#include "ui_scene.h"

using namespace engine;

namespace {

std::unique_ptr<RenderDevice>& device() {
    static std::unique_ptr<RenderDevice> d;
    if (!d) {
        RenderDeviceOptions o;
        o.mode = RenderMode::Headless;
        d = RenderDevice::create(o);
    }
    return d;
}

bool open(int images, int texts) {
    if (!device()) return false;
    SceneManager::resetAll();
    EngineOptions e;
    e.headless = true;
    e.virtualClock = true;
    Engine::init(e);
    SceneManager::registerScene("Ui", [images, texts](Scene& s) { uibench::build(s, images, texts); });
    SceneManager::loadScene("Ui");
    RenderSystem::install(device().get());
    Engine::advanceFrames(3);
    device()->finish();
    return true;
}

void frame() {
    RenderSystem::markDirty();
    Engine::step();
    device()->finish();
}

void BM_UiScreen500Images200Texts(benchmark::State& state) {
    if (!open(500, 200)) return state.SkipWithError("no offscreen GL");
    for (auto _ : state) frame();
    state.counters["quads"] = static_cast<double>(RenderSystem::stats().quads);
    state.counters["drawCalls"] = static_cast<double>(RenderSystem::stats().drawCalls);
}

void BM_BaselineEmptyCanvas(benchmark::State& state) {
    if (!open(0, 0)) return state.SkipWithError("no offscreen GL");
    for (auto _ : state) frame();
}

void BM_UiScreenEveryTextChanging(benchmark::State& state) {
    if (!open(500, 200)) return state.SkipWithError("no offscreen GL");
    auto texts = GameObject::findObjectsOfType<Text>();
    int n = 0;
    for (auto _ : state) {
        ++n;
        for (Text* t : texts) t->setText("t" + std::to_string(n % 100));
        frame();
    }
}

BENCHMARK(BM_BaselineEmptyCanvas)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UiScreen500Images200Texts)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UiScreenEveryTextChanging)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
