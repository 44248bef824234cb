/*
 * Forwards quit requests to the engine's flag, logging only while none is pending.
 */
#include "engine/platform/Application.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"

namespace engine {

void requestQuit() {
    if (!Engine::quitRequested()) log("Quit requested");
    Engine::quit();
}

bool quitRequested() { return Engine::quitRequested(); }

}  // namespace engine
