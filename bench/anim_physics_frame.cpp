// The motion layer under load: 5,000 running tweens and 500 dynamic bodies piling up in a box,
// one engine frame per iteration (fixed step 0.02 s at 60 frames a second, so most frames step
// the physics once). The baseline is the same 5,500 objects standing still (no tweens, no
// bodies or colliders); "x_idle" is each case's frame time as a multiple of it.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

#include "engine/anim/Tweens.h"
#include "engine/core/Engine.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/Physics2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/testing/TestEngine.h"

namespace {

using namespace engine;

constexpr int kTweens = 5000;
constexpr int kBodies = 500;

void buildScene(Scene& s, bool physics) {
    for (int i = 0; i < kTweens; ++i) {
        auto& g = s.create("Tweened" + std::to_string(i));
        g.transform().setPosition({static_cast<float>(i % 100), static_cast<float>(i / 100), 5.0f});
    }
    // A box 20 wide, open at the top, and the bodies dropped into it in rows.
    auto& floor = s.create("Floor");
    floor.transform().setPosition({0, -10, 0});
    if (physics) floor.add<BoxCollider2D>(glm::vec2(22.0f, 1.0f));
    for (float x : {-11.0f, 11.0f}) {
        auto& wall = s.create("Wall");
        wall.transform().setPosition({x, 10, 0});
        if (physics) wall.add<BoxCollider2D>(glm::vec2(1.0f, 40.0f));
    }
    for (int i = 0; i < kBodies; ++i) {
        auto& g = s.create("Body" + std::to_string(i));
        g.transform().setPosition({-9.5f + static_cast<float>(i % 20), -8.0f + static_cast<float>(i / 20) * 1.1f, 0});
        if (!physics) continue;
        g.add<Rigidbody2D>();
        if (i % 2)
            g.add<CircleCollider2D>(0.45f);
        else
            g.add<BoxCollider2D>(glm::vec2(0.9f, 0.9f));
    }
}

void startTweens() {
    int i = 0;
    for (const auto& root : SceneManager::activeScene()->roots()) {
        GameObject* g = root.get();
        if (g->name().rfind("Tweened", 0) != 0) continue;
        Transform& t = g->transform();
        switch (i % 4) {
            case 0: tween::moveY(t, t.position().y + 1.0f, 1.0f).setLoops(-1, LoopType::Yoyo); break;
            case 1: tween::scale(t, 1.5f, 0.7f).setEase(Ease::OutBack).setLoops(-1, LoopType::Yoyo); break;
            case 2: tween::spinZ(t, 360.0f, 2.0f).setEase(Ease::Linear).setLoops(-1, LoopType::Incremental); break;
            case 3: {
                Sequence s = tween::sequence();
                s.append(tween::moveX(t, t.position().x + 0.5f, 0.5f))
                    .join(tween::scale(t, 1.2f, 0.5f))
                    .append(tween::moveX(t, t.position().x, 0.5f).setEase(Ease::InOutSine))
                    .setLoops(-1);
                break;
            }
        }
        ++i;
    }
}

double idleFrameSeconds = 0.0;

void runFrames(benchmark::State& state, bool tweens, bool physics) {
    testkit::TestEngine te;
    tween::killAll();
    Random::seed(1);
    SceneManager::registerScene("Load", [=](Scene& s) { buildScene(s, physics); });
    te.load("Load");
    if (tweens) startTweens();
    te.frames(30);  // let the pile start to settle
    for (auto _ : state) Engine::step();
    double perFrame = 0.0;
    if (state.iterations() > 0) {
        // Measured again outside the loop so the ratio uses the same clock for every case.
        auto t0 = std::chrono::steady_clock::now();
        for (int i = 0; i < 60; ++i) Engine::step();
        perFrame = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count() / 60.0;
    }
    if (!tweens && !physics) idleFrameSeconds = perFrame;
    state.counters["ms_per_frame"] = perFrame * 1e3;
    if (idleFrameSeconds > 0.0) state.counters["x_idle"] = perFrame / idleFrameSeconds;
    state.counters["tweens"] = tween::activeCount();
    state.counters["bodies"] = Physics2D::bodyCount();
    tween::killAll();
}

void BM_IdleFrame(benchmark::State& state) { runFrames(state, false, false); }
void BM_Tweens5000(benchmark::State& state) { runFrames(state, true, false); }
void BM_Bodies500(benchmark::State& state) { runFrames(state, false, true); }
void BM_Tweens5000AndBodies500(benchmark::State& state) { runFrames(state, true, true); }

BENCHMARK(BM_IdleFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Tweens5000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Bodies500)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Tweens5000AndBodies500)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
