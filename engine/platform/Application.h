#pragma once
// A request to end the run. Anything may ask; the frame loop reads the flag and shuts down in
// order (quit callbacks, services) instead of the process ending in the middle of a frame.

namespace engine {

void requestQuit();
bool quitRequested();
void clearQuitRequest();  // a new run in the same process (tests)

}  // namespace engine
