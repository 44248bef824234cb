#pragma once
// The animator controllers of the spot-the-word scene, made once and shared.
//   Jorvo: "Idle" (a gentle bob) and the jumps "JumpLeft", "JumpFront", "JumpRight" on their
//   triggers; "BackToIdle" from anywhere. Drives the children "Poses", "Poses/IdlePose" and
//   "Poses/JumpPose".
//   Manhole: "Closed", and "Correct" (its "Glow" and "Sparkle" children pulse) on
//   "manHoleCorrect"; "manHoleReset" closes it again.
#include "engine/anim/AnimatorController.h"

namespace spot_the_word {

engine::AnimatorControllerPtr jorvoAnimator();
engine::AnimatorControllerPtr manholeAnimator();

}  // namespace spot_the_word
