// Frame-loop overhead: 10,000 objects with an empty update and 1,000 running routines.
#include <benchmark/benchmark.h>

#include "engine/core/Engine.h"
#include "engine/core/Scene.h"
#include "engine/io/Settings.h"
#include "engine/testing/TestEngine.h"

namespace {
// Times single engine steps over a scene of 100 groups with 100 children each, built and run for
// two frames before the timed loop, so loading stays out of the result.
class Empty : public engine::Behaviour {
public:
    void update() override {}
};

class Looper : public engine::Behaviour {
public:
    void start() override { startCoroutine(loop()); }
    engine::Routine loop() {
        for (;;) {
            ++n;
            // Hands control back once per pass; without it the endless loop would never let the
            // frame finish.
            co_await engine::nextFrame();
        }
    }
    long n = 0;
};

void BM_FrameLoop(benchmark::State& state) {
    engine::testkit::TestEngine te;
    engine::SceneManager::registerScene("Load", [](engine::Scene& s) {
        for (int i = 0; i < 100; ++i) {
            auto& group = s.create("Group" + std::to_string(i));
            for (int j = 0; j < 100; ++j) {
                auto& g = group.createChild("Obj");
                g.add<Empty>();
                // i * 100 + j numbers the children 0 to 9,999, so j = 0, 10, ... 90 match: 10 per
                // group, 1,000 in all.
                if ((i * 100 + j) % 10 == 0) g.add<Looper>();
            }
        }
    });
    te.load("Load");
    te.frames(2);
    for (auto _ : state) engine::Engine::step();
}
BENCHMARK(BM_FrameLoop)->Unit(benchmark::kMillisecond);
}  // namespace

BENCHMARK_MAIN();
