#pragma once
// A loading circle that turns in steps (a tenth of a turn about every 0.2 s), like a clock hand,
// for as long as the component lives.
#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class Image;
}

class LoadingCircle : public engine::Behaviour {
public:
    engine::Ref<engine::Image> loadingCircle;  // the image that turns
    glm::vec3 rotationEuler{0.0f};             // kept for scenes that set it; the steps do not read it

    void start() override;
    // Turns by angle degrees about axis, waits a frame and 0.2 s, and again, without end. inTime is
    // not used: each step is a jump, not a sweep.
    engine::Routine RotateObject(float angle, glm::vec3 axis, float inTime);
};
