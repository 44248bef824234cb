#pragma once
// The scenes that bring a user into the app and out again: "StartUp Scene", "Login",
// "Select Class" and "TokenExpiredScene", plus stand-ins for the scenes they lead to ("Main Menu",
// "School Zone", "AssignLessonScene") while those are not registered by their own folders.
inline constexpr const char* kLoginScene = "Login";
inline constexpr const char* kSelectClassScene = "Select Class";
inline constexpr const char* kTokenExpiredScene = "TokenExpiredScene";

// Registers all of them (called once by the app at start-up, after the shell's templates).
void registerStartupAndLoginScenes();

void registerLoginScene();
void registerSelectClassScene();
void registerTokenExpiredScene();
// Registers a stand-in for each of the three scenes that nobody has registered yet.
void registerLoginPlaceholders();
