#pragma once
// Systems outside the core (HTTP polling, audio, input, rendering) hook into the frame loop here,
// so the core never needs to know them.
#include <functional>
#include <string>

namespace engine {

enum class FramePhase {
    BeginFrame,   // before any update: poll input, network, decoders
    FixedStep,    // once per fixed step, after fixedUpdate (physics)
    AfterUpdate,  // after update, routines and lateUpdate
    Render,       // draw the frame
    EndFrame,     // after end-of-frame routines and destruction
};

// Returns an id for removeFrameHook. Hooks of one phase run in the order they were added.
int addFrameHook(FramePhase phase, std::string name, std::function<void()> fn);
void removeFrameHook(int id);
void runFrameHooks(FramePhase phase);

}  // namespace engine
