#pragma once
// Platform answers (a loaded table, a script result, a chosen file) arrive on a later frame, as
// they do from a real system service; callers that subscribe right after asking still hear them.
#include <functional>

namespace engine::platform {

// Runs fn once at the start of the next frame (the frame hooks' BeginFrame phase). A call made
// while that phase runs lands on the frame after.
void runNextFrame(std::function<void()> fn);

}  // namespace engine::platform
