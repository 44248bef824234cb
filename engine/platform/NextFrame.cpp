#include "engine/platform/NextFrame.h"

#include <memory>

#include "engine/core/FrameHooks.h"

namespace engine::platform {

void runNextFrame(std::function<void()> fn) {
    // The hook removes itself before running fn, so fn may itself ask for another frame.
    auto id = std::make_shared<int>(0);
    *id = addFrameHook(FramePhase::BeginFrame, "platform.nextFrame", [id, fn = std::move(fn)] {
        removeFrameHook(*id);
        fn();
    });
}

}  // namespace engine::platform
