#pragma once
// Registers the shell's templates (prompt, loading overlay, back button, retry dialog, title,
// tile, transition, win screen) and its gallery scene "Shell Gallery", where every widget can be
// seen and tried on one screen. Called once by the app at start-up.
void registerShellTemplates();

inline constexpr const char* kShellGalleryScene = "Shell Gallery";
