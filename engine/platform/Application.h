#pragma once
// The app asking to end the run (the agreement's Disagree, a home button that closes the app). It
// is the frame loop's own quit flag (Engine::quit), so the loop ends after the frame and shuts down
// in order instead of the process ending in the middle of a frame.

namespace engine {

void requestQuit();
bool quitRequested();

}  // namespace engine
