/*
 * Turns a delay into a predicate wait on the routine's runner, which ends when the token is
 * cancelled or the unscaled clock reaches a fixed end time, whichever comes first.
 */
#include "engine/core/Cancellation.h"

#include "engine/core/Time.h"

namespace engine {

void DelayAwaiter::await_suspend(Routine::Handle h) noexcept {
    auto* r = h.promise().runner;
    if (!r) return;
    r->leaf = h;
    double end = until;
    CancellationToken t = token;
    // The predicate captures copies, so it doesn't depend on the awaiter.
    r->wait = {WaitKind::Predicate, 0.0,
               [end, t] { return t.isCancellationRequested() || Time::unscaledTime() + 1e-6 >= end; },
               Time::frameCount()};
}

DelayAwaiter delay(float seconds, CancellationToken token) {
    return {static_cast<double>(Time::unscaledTime()) + seconds, std::move(token)};
}

}  // namespace engine
