#pragma once
// The course menus: "Main Menu" (storybooks and the course), "Level Selection Menu",
// "Sub Menu" (the units of a level) and "Unit Menu" (the activities of a unit), plus stand-ins
// for the scenes they open ("Free Storybooks Menu", "PreLoadingScene", "Reader Scene") while
// nobody else has registered them.
inline constexpr const char* kMainMenuScene = "Main Menu";
inline constexpr const char* kLevelSelectionMenuScene = "Level Selection Menu";
inline constexpr const char* kSubMenuScene = "Sub Menu";
inline constexpr const char* kUnitMenuScene = "Unit Menu";
inline constexpr const char* kFreeStorybooksMenuScene = "Free Storybooks Menu";
inline constexpr const char* kPreLoadingScene = "PreLoadingScene";
inline constexpr const char* kReaderScene = "Reader Scene";
inline constexpr const char* kLoginSceneName = "Login";

// Registers the four menus, and the stand-ins where those scenes are not registered yet. Called
// once by the app at start-up, after the shell's templates.
void registerMenuScenes();

void registerMainMenuScene();
void registerLevelSelectionMenuScene();
void registerSubMenuScene();
void registerUnitMenuScene();
void registerMenuStandIns();
