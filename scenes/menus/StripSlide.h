#pragma once
// The slide of a menu's strip back to where it was when a tile was last tapped: from where it
// lies to the kept horizontal position in a fixed time, eased at both ends.
#include <functional>

#include <glm/glm.hpp>

#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/core/Transform.h"

namespace menus {

inline constexpr float kStripSlideSeconds = 0.3f;

// 3t^2 - 2t^3 of t clamped to 0..1.
float smoothStep01(float t);

// Moves the object's local position from start to end over `seconds` of scaled time: each frame
// t grows by the frame's duration over `seconds`, the position is start + (end - start) *
// smoothStep01(t); once t has passed 1 the slide ends and `finished` runs. Ends quietly when the
// object goes.
engine::Routine PageTransition(engine::Ref<engine::Transform> strip, glm::vec3 start, glm::vec3 end, float seconds,
                               std::function<void()> finished);

// The kept position a strip slides to: its x, its own y, depth 0.
glm::vec3 keptStripPosition(const engine::Transform& strip, float keptX);

}  // namespace menus
