/*
 * Runs the frame loop over a cached list of components taken from the active objects. step() moves
 * the clock, catches up on fixed steps, then passes one snapshot through start, update, invokes,
 * routines and late update before hooks, destruction and scene loads. The loop state and the list
 * are globals shared by the static methods, so there is one engine per process. init() comes
 * first, as it resets that state and the clock; run() then repeats step() until quit() is called,
 * and shutdown() ends things.
 */
#include "engine/core/Engine.h"

#include <chrono>
#include <thread>
#include <vector>

#include "engine/core/FrameHooks.h"
#include "engine/core/Routine.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"

namespace engine {

namespace destruction {
void processTimed();
void processEndOfFrame();
}  // namespace destruction

namespace {
struct LoopState {
    EngineOptions options;
    bool quitRequested = false;
    bool quitting = false;
    bool paused = false;
    // Scaled time that has not yet been used up by fixed steps.
    double fixedAccumulator = 0.0;
    std::chrono::steady_clock::time_point last;
    bool started = false;
    std::function<void(double)> idleWaiter;
};
LoopState g;

using ComponentList = std::vector<std::shared_ptr<Component>>;

// The components of every active object, in hierarchy order. The list is kept until the
// structure changes, so a still scene costs no walk of its tree; a frame holds its own snapshot,
// which stays valid while update code adds or removes things.
std::shared_ptr<const ComponentList> g_list;
unsigned long g_listVersion = 0;  // the structure g_list was gathered from

std::shared_ptr<const ComponentList> gatherComponents() {
    if (g_list && g_listVersion == structureVersion()) return g_list;
    auto out = std::make_shared<ComponentList>();
    out->reserve(g_list ? g_list->size() : 1024);
    GameObject::forEachLoaded(
        [&](GameObject& go) {
            const auto& comps = go.components();
            // Starts at 1 because a game object's constructor puts its Transform at index 0, and
            // that needs no frame calls.
            for (std::size_t i = 1; i < comps.size(); ++i)
                if (!comps[i]->isDestroyed()) out->push_back(comps[i]);
        },
        false);
    g_list = std::move(out);
    g_listVersion = structureVersion();
    return g_list;
}

// While the structure is as it was when the list was gathered, every object on it is active.
bool live(const Component& c, unsigned long listVersion) {
    // The version test is a shortcut: the walk up the parents is needed only once something has
    // changed since the list was gathered.
    return !c.isDestroyed() && c.enabled() &&
           (structureVersion() == listVersion || c.gameObject().activeInHierarchy());
}

// Caps catch-up after a long frame.
constexpr int kMaxFixedStepsPerFrame = 8;
}  // namespace

void Engine::init(const EngineOptions& options) {
    // The idle waiter survives the reset, so it may be set before init().
    auto waiter = std::move(g.idleWaiter);
    g = LoopState{};
    g.idleWaiter = std::move(waiter);
    g.options = options;
    Time::reset(options.virtualClock, options.frameStep);
}

const EngineOptions& Engine::options() { return g.options; }

void Engine::step() {
    auto now = std::chrono::steady_clock::now();
    // The first frame has no earlier time to measure from, so its delta is 0.
    double realDelta = g.started ? std::chrono::duration<double>(now - g.last).count() : 0.0;
    g.last = now;
    g.started = true;
    Time::beginFrame(realDelta);

    runFrameHooks(FramePhase::BeginFrame);
    destruction::processTimed();

    // Fixed steps follow scaled time: none run at time scale 0.
    g.fixedAccumulator += Time::deltaTime();
    int steps = 0;
    // With 0.05 s gathered and a fixed step of 0.02 s, two steps run and 0.01 s stays for the next
    // frame. The tolerance stops rounding from delaying a step that is due.
    while (g.fixedAccumulator + 1e-7 >= Time::fixedDeltaTime() && steps < kMaxFixedStepsPerFrame) {
        g.fixedAccumulator -= Time::fixedDeltaTime();
        ++steps;
        Time::setInFixedStep(true);
        // Gathered anew for each step, since the one before may have added or removed objects.
        auto snapshot = gatherComponents();
        const auto& comps = *snapshot;
        unsigned long version = g_listVersion;
        for (auto& c : comps)
            if (c->started() && live(*c, version)) c->fixedUpdate();
        runFrameHooks(FramePhase::FixedStep);
        for (auto& c : comps)
            if (!c->isDestroyed()) c->stepRoutines(WaitKind::FixedStep);
        routines::stepTasks(WaitKind::FixedStep);
        Time::advanceFixed();
        Time::setInFixedStep(false);
    }
    // After hitting the cap the remaining time is dropped; otherwise one long frame would make the
    // following ones run extra steps too.
    if (steps == kMaxFixedStepsPerFrame) g.fixedAccumulator = 0.0;

    // This one snapshot serves the rest of the frame, so a component added during it gets its
    // start and update from the next frame on.
    auto snapshot = gatherComponents();
    const auto& comps = *snapshot;
    unsigned long version = g_listVersion;
    // Starts finish for the whole list before the first update, so an update can rely on what
    // other components set up in start().
    for (auto& c : comps)
        if (!c->started() && live(*c, version)) c->runStart();
    for (auto& c : comps)
        if (c->started() && live(*c, version)) c->update();
    // The enabled flag is left out on purpose of this test: a disabled component on an active
    // object still gets its invokes.
    for (auto& c : comps)
        if (!c->isDestroyed() && (structureVersion() == version || c->gameObject().activeInHierarchy())) c->stepInvokes();
    for (auto& c : comps)
        if (!c->isDestroyed()) c->stepRoutines(WaitKind::NextFrame);
    routines::stepTasks(WaitKind::NextFrame);
    for (auto& c : comps)
        if (c->started() && live(*c, version)) c->lateUpdate();

    runFrameHooks(FramePhase::AfterUpdate);
    runFrameHooks(FramePhase::Render);

    for (auto& c : comps)
        if (!c->isDestroyed()) c->stepRoutines(WaitKind::EndOfFrame);
    routines::stepTasks(WaitKind::EndOfFrame);

    destruction::processEndOfFrame();
    runFrameHooks(FramePhase::EndFrame);
    SceneManager::processPendingLoads();
}

void Engine::run() {
    using clock = std::chrono::steady_clock;
    while (!g.quitRequested) {
        auto t0 = clock::now();
        step();
        // Virtual time doesn't follow the wall clock, so frames run back to back.
        if (g.options.virtualClock) continue;
        auto target = t0 + std::chrono::duration<double>(g.options.frameStep);
        double left = std::chrono::duration<double>(target - clock::now()).count();
        if (left <= 0) continue;
        if (g.idleWaiter)
            g.idleWaiter(left);
        else
            std::this_thread::sleep_until(target);
    }
}

void Engine::setIdleWaiter(std::function<void(double)> waiter) { g.idleWaiter = std::move(waiter); }

void Engine::quit() { g.quitRequested = true; }
bool Engine::quitRequested() { return g.quitRequested; }

void Engine::shutdown() {
    if (g.quitting) return;
    g.quitting = true;
    // Quit callbacks come first, while objects and tasks still exist; then tasks stop and the
    // scenes are reset.
    auto snapshot = gatherComponents();
    for (auto& c : *snapshot)
        if (!c->isDestroyed()) c->onApplicationQuit();
    stopAllTasks();
    SceneManager::resetAll();
}

bool Engine::isQuitting() { return g.quitting; }

void Engine::setPaused(bool paused) {
    if (g.paused == paused) return;
    g.paused = paused;
    auto snapshot = gatherComponents();
    for (auto& c : *snapshot)
        if (!c->isDestroyed()) c->onApplicationPause(paused);
}

bool Engine::paused() { return g.paused; }

void Engine::advanceFrames(int n) {
    for (int i = 0; i < n; ++i) step();
}

void Engine::advanceSeconds(float s) {
    // Rounds to the nearest frame, with at least one: 0.1 s at 1/60 s per frame is 6 frames.
    int frames = static_cast<int>(s / Time::frameStep() + 0.5f);
    advanceFrames(frames < 1 ? 1 : frames);
}

}  // namespace engine
