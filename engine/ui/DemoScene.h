#pragma once
// A small scene that shows what the engine draws and handles: a sprite in the world, a title with
// coloured letters, a button that counts, a tick box, a text field, a drop-down, a pie that fills,
// and a scroll list laid out by a layout group. `make run` can open it; a test screenshots it.
#include <string>

namespace engine {

inline constexpr const char* kEngineDemoScene = "EngineDemo";

// Registers the scene under kEngineDemoScene (idempotent).
void registerEngineDemoScene();

}  // namespace engine
