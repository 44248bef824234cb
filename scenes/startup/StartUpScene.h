#pragma once
// "StartUp Scene": the app's first screen.
inline constexpr const char* kStartUpScene = "StartUp Scene";

void registerStartUpScene();
