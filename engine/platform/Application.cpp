#include "engine/platform/Application.h"

#include "engine/core/Log.h"

namespace engine {

namespace {
bool g_quit = false;
}

void requestQuit() {
    if (!g_quit) log("Quit requested");
    g_quit = true;
}

bool quitRequested() { return g_quit; }
void clearQuitRequest() { g_quit = false; }

}  // namespace engine
