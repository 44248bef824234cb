#pragma once
// Every scene and template of the app, registered explicitly at start-up.

// Hooks the systems that live for the whole run into the frame loop (UI, audio).
void installAppSystems();
void registerAppScenes();
// The scene the app opens when --scene does not say otherwise.
const char* firstSceneName();
