#pragma once
// The animations behind the shell's triggers, shared by every copy of a widget.
#include "engine/anim/AnimatorController.h"

namespace shell {

// "Start": the child "Cover" is switched on and slides down over the screen (0.5 s), then holds.
engine::AnimatorControllerPtr transitionAnimation();
// The overlay fades in when it is switched on or gets "Start" (0.25 s), and fades out on "End"
// (0.25 s), after which its children "Dim" and "Circle" are off so they take no taps.
engine::AnimatorControllerPtr loadingOverlayAnimation();
// The child "Card" pops up (0.35 s) each time the object is switched on.
engine::AnimatorControllerPtr popInAnimation();

inline constexpr float kCoverSeconds = 0.5f;
inline constexpr float kOverlayFadeSeconds = 0.25f;

}  // namespace shell
