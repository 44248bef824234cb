#pragma once
// Routines: C++20 coroutines that wait between frames. A routine is started on a component (or as
// a free task) and dies with it. Inside, `co_await` one of the waits below, another Routine (runs it
// to its end, then goes on) or an AsyncOperation.
//
//   engine::Routine Foo::play() {
//       co_await engine::seconds(0.8f);       // scaled time
//       co_await engine::realSeconds(1.0f);   // real time, runs at time scale 0
//       co_await engine::nextFrame();
//       co_await engine::until([&] { return ready; });
//       co_await other();                      // a nested routine
//   }
#include <coroutine>
#include <functional>
#include <memory>
#include <string>

#include "engine/core/Async.h"

namespace engine {

class Component;
struct RoutineRunner;

enum class WaitKind { None, NextFrame, ScaledUntil, RealUntil, EndOfFrame, FixedStep, Predicate };

struct RoutineWait {
    WaitKind kind = WaitKind::None;
    double until = 0.0;
    std::function<bool()> predicate;
    long frame = 0;  // the frame in which the wait began: frame waits end in a later frame
};

class Routine {
public:
    struct promise_type {
        RoutineRunner* runner = nullptr;
        std::coroutine_handle<> continuation;

        Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        struct FinalAwaiter {
            bool await_ready() noexcept { return false; }
            std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> h) noexcept;
            void await_resume() noexcept {}
        };
        FinalAwaiter final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : h_(h) {}
    Routine(Routine&& o) noexcept : h_(o.h_) { o.h_ = nullptr; }
    Routine& operator=(Routine&& o) noexcept;
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine();

    bool valid() const { return static_cast<bool>(h_); }
    Handle release() {
        auto h = h_;
        h_ = nullptr;
        return h;
    }

    // Awaiting a routine runs it inside the caller's stack.
    bool await_ready() const noexcept { return !h_ || h_.done(); }
    std::coroutine_handle<> await_suspend(Handle parent) noexcept;
    void await_resume() const noexcept {}

private:
    Handle h_;
};

// A running routine: its stack of frames and what it is waiting for.
struct RoutineRunner {
    Routine::Handle root;
    std::coroutine_handle<> leaf;
    RoutineWait wait;
    std::string name;
    Component* owner = nullptr;  // none for free tasks
    bool done = false;
    bool stopped = false;
    bool resuming = false;
    ~RoutineRunner();
    // Resumes the routine if its wait is over; phase says which waits this pass serves.
    void step(WaitKind phase);
    bool ready(WaitKind phase) const;
};

// What startCoroutine gives back: lets a caller stop it or wait for it.
class Coroutine {
public:
    Coroutine() = default;
    explicit Coroutine(std::weak_ptr<RoutineRunner> r) : r_(std::move(r)) {}
    bool running() const {
        auto r = r_.lock();
        return r && !r->done && !r->stopped;
    }
    std::weak_ptr<RoutineRunner> runner() const { return r_; }
    explicit operator bool() const { return !r_.expired(); }

private:
    std::weak_ptr<RoutineRunner> r_;
};

// --- waits ---
struct WaitAwaiter {
    RoutineWait wait;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) noexcept;
    void await_resume() const noexcept {}
};

WaitAwaiter nextFrame();
WaitAwaiter endOfFrame();
WaitAwaiter nextFixedStep();
WaitAwaiter seconds(float s);      // scaled time
WaitAwaiter realSeconds(float s);  // real (unscaled) time
WaitAwaiter until(std::function<bool()> predicate);
WaitAwaiter whileTrue(std::function<bool()> predicate);
WaitAwaiter waitFor(const Coroutine& c);        // another started routine to end
WaitAwaiter waitFor(AsyncOperationPtr op);      // an async operation to finish

// Lets `co_await op;` work directly on an async operation.
inline WaitAwaiter operator co_await(AsyncOperationPtr op) { return waitFor(std::move(op)); }

// Free tasks: routines that belong to no component and run until they end (async work of a
// service that must outlive whoever asked). They are stopped only when the engine shuts down.
Coroutine startTask(Routine r, std::string name = "task");
void stopAllTasks();

// Used by the frame loop.
namespace routines {
std::shared_ptr<RoutineRunner> start(Routine r, Component* owner, std::string name);
void stepTasks(WaitKind phase);
}  // namespace routines

}  // namespace engine
