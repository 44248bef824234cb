#pragma once
// An operation that finishes on a later frame (a request, a load, a decode). Routines can await
// one; the owner polls it from the frame loop, so no thread is involved.
#include <memory>

namespace engine {

class AsyncOperation {
public:
    virtual ~AsyncOperation() = default;
    virtual bool isDone() const = 0;
    virtual float progress() const { return isDone() ? 1.0f : 0.0f; }
};

using AsyncOperationPtr = std::shared_ptr<AsyncOperation>;

}  // namespace engine
