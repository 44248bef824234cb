/*
 * Steps coroutines through their waits. A runner owns the root frame and tracks the innermost
 * suspended frame (leaf) with the wait it is on; step() resumes that leaf once ready() accepts the
 * wait for the current phase. Awaiting a nested routine moves the leaf down, and the nested
 * routine's end moves it back to the parent. Free tasks sit in one shared list that stepTasks()
 * walks.
 */
#include "engine/core/Routine.h"

#include <exception>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Time.h"

namespace engine {

// A nested routine passes control straight to its parent; a root has no continuation, so it marks
// the runner done and returns to whoever resumed it.
std::coroutine_handle<> Routine::promise_type::FinalAwaiter::await_suspend(
    std::coroutine_handle<promise_type> h) noexcept {
    auto& p = h.promise();
    if (p.continuation) {
        if (p.runner) p.runner->leaf = p.continuation;
        return p.continuation;
    }
    if (p.runner) p.runner->done = true;
    return std::noop_coroutine();
}

// The exception stops here: the routine then ends normally, and a parent awaiting it carries on.
void Routine::promise_type::unhandled_exception() {
    try {
        throw;
    } catch (const std::exception& e) {
        error(std::string("Routine failed: ") + e.what());
    } catch (...) {
        error("Routine failed with an unknown exception");
    }
}

Routine& Routine::operator=(Routine&& o) noexcept {
    if (this != &o) {
        if (h_) h_.destroy();
        h_ = o.h_;
        o.h_ = nullptr;
    }
    return *this;
}

Routine::~Routine() {
    if (h_) h_.destroy();
}

std::coroutine_handle<> Routine::await_suspend(Handle parent) noexcept {
    auto& p = h_.promise();
    // start() sets the runner on the root only, so each nested routine takes it from its parent.
    p.runner = parent.promise().runner;
    p.continuation = parent;
    if (p.runner) {
        p.runner->leaf = h_;
        p.runner->wait = {};
    }
    return h_;
}

RoutineRunner::~RoutineRunner() {
    // The root frame owns its nested routines (they are temporaries in its frame).
    if (root) root.destroy();
}

bool RoutineRunner::ready(WaitKind phase) const {
    if (done || stopped || resuming) return false;
    // A wait begun in frame 10 is first tested in frame 11, even seconds(0) or a predicate that
    // already holds.
    if (phase == WaitKind::NextFrame && Time::frameCount() <= wait.frame && wait.kind != WaitKind::None) return false;
    switch (wait.kind) {
        case WaitKind::None:
        case WaitKind::NextFrame:
            return phase == WaitKind::NextFrame;
        case WaitKind::ScaledUntil:
            return phase == WaitKind::NextFrame && Time::time() + 1e-6 >= wait.until;
        case WaitKind::RealUntil:
            return phase == WaitKind::NextFrame && Time::unscaledTime() + 1e-6 >= wait.until;
        case WaitKind::EndOfFrame:
            return phase == WaitKind::EndOfFrame;
        case WaitKind::FixedStep:
            return phase == WaitKind::FixedStep;
        case WaitKind::Predicate:
            return phase == WaitKind::NextFrame && (!wait.predicate || wait.predicate());
    }
    return false;
}

void RoutineRunner::step(WaitKind phase) {
    if (!ready(phase)) return;
    resuming = true;
    // Cleared before resuming, because the resumed code stores its next wait here; clearing
    // afterwards would erase it.
    wait = {};
    auto h = leaf;
    h.resume();
    resuming = false;
}

void WaitAwaiter::await_suspend(Routine::Handle h) noexcept {
    auto* r = h.promise().runner;
    if (!r) return;
    r->leaf = h;
    r->wait = wait;
    r->wait.frame = Time::frameCount();
}

WaitAwaiter nextFrame() { return {{WaitKind::NextFrame, 0.0, {}}}; }
WaitAwaiter endOfFrame() { return {{WaitKind::EndOfFrame, 0.0, {}}}; }
WaitAwaiter nextFixedStep() { return {{WaitKind::FixedStep, 0.0, {}}}; }
WaitAwaiter seconds(float s) { return {{WaitKind::ScaledUntil, static_cast<double>(Time::time()) + s, {}}}; }
WaitAwaiter realSeconds(float s) {
    return {{WaitKind::RealUntil, static_cast<double>(Time::unscaledTime()) + s, {}}};
}
WaitAwaiter until(std::function<bool()> predicate) { return {{WaitKind::Predicate, 0.0, std::move(predicate)}}; }
WaitAwaiter whileTrue(std::function<bool()> predicate) {
    return until([p = std::move(predicate)] { return !p(); });
}
WaitAwaiter waitFor(const Coroutine& c) {
    // Holds the runner weakly, so the wait also ends when that runner is gone.
    return until([w = c.runner()] {
        auto r = w.lock();
        return !r || r->done || r->stopped;
    });
}
WaitAwaiter waitFor(AsyncOperationPtr op) {
    return until([op = std::move(op)] { return !op || op->isDone(); });
}

namespace {
std::vector<std::shared_ptr<RoutineRunner>>& tasks() {
    static std::vector<std::shared_ptr<RoutineRunner>> t;
    return t;
}
}  // namespace

namespace routines {

std::shared_ptr<RoutineRunner> start(Routine r, Component* owner, std::string name) {
    auto runner = std::make_shared<RoutineRunner>();
    if (!r.valid()) {
        runner->done = true;
        return runner;
    }
    runner->root = r.release();
    // Must be set before the first resume, as the awaiters reach the runner through the promise.
    runner->root.promise().runner = runner.get();
    runner->leaf = runner->root;
    runner->owner = owner;
    runner->name = std::move(name);
    // A routine runs at once up to its first wait, as callers expect.
    runner->resuming = true;
    runner->leaf.resume();
    runner->resuming = false;
    return runner;
}

void stepTasks(WaitKind phase) {
    auto& t = tasks();
    // Walks a copy, since a stepped routine may start a task and grow the list; that task is first
    // stepped in a later pass.
    auto snapshot = t;
    for (auto& r : snapshot) r->step(phase);
    std::erase_if(t, [](const std::shared_ptr<RoutineRunner>& r) { return r->done || r->stopped; });
}

}  // namespace routines

Coroutine startTask(Routine r, std::string name) {
    auto runner = routines::start(std::move(r), nullptr, std::move(name));
    Coroutine c(runner);
    // A routine that finished during start() is never listed, so its runner dies on return and the
    // handle reads as not running.
    if (!runner->done) tasks().push_back(runner);
    return c;
}

void stopAllTasks() {
    auto& t = tasks();
    // The flag also halts runners that a stepTasks() copy still holds, which clearing the list
    // alone would not.
    for (auto& r : t) r->stopped = true;
    t.clear();
}

}  // namespace engine
