#pragma once
// Cancellation for waits bound to a token: a controller keeps one source, cancels it when it
// closes (or replaces it with a fresh one), and every delay on its token ends as cancelled.
#include <memory>

#include "engine/core/Routine.h"

namespace engine {

class CancellationToken {
public:
    CancellationToken() = default;
    explicit CancellationToken(std::shared_ptr<bool> flag) : flag_(std::move(flag)) {}
    bool isCancellationRequested() const { return flag_ && *flag_; }
    static CancellationToken none() { return {}; }

private:
    std::shared_ptr<bool> flag_;
};

class CancellationTokenSource {
public:
    CancellationTokenSource() : flag_(std::make_shared<bool>(false)) {}
    void cancel() { *flag_ = true; }
    bool isCancellationRequested() const { return *flag_; }
    CancellationToken token() const { return CancellationToken(flag_); }

private:
    std::shared_ptr<bool> flag_;
};

// A delay in real time (it runs on at time scale 0) that ends early when the token is cancelled.
// `bool finished = co_await delay(0.5f, token);` gives false when it was cancelled.
struct DelayAwaiter {
    double until;
    CancellationToken token;
    bool await_ready() const noexcept { return token.isCancellationRequested(); }
    void await_suspend(Routine::Handle h) noexcept;
    bool await_resume() const noexcept { return !token.isCancellationRequested(); }
};

DelayAwaiter delay(float seconds, CancellationToken token = {});

}  // namespace engine
