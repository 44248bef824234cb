/*
 * Turns an image in 36-degree jumps from one endless coroutine, looking the image up afresh on
 * every step.
 */
#include "scenes/shell/LoadingCircle.h"

#include <glm/gtc/quaternion.hpp>

#include "engine/core/GameObject.h"
#include "engine/ui/Image.h"

void LoadingCircle::start() { startCoroutine(RotateObject(36.0f, glm::vec3(0.0f, 0.0f, -1.0f), 0.0f)); }

engine::Routine LoadingCircle::RotateObject(float angle, glm::vec3 axis, float /*inTime*/) {
    const glm::quat step = glm::angleAxis(glm::radians(angle), glm::normalize(axis));
    for (;;) {
        if (auto* img = loadingCircle.get()) {
            auto& t = img->gameObject().transform();
            const glm::quat from = t.localRotation();
            t.setLocalRotation(from * step);
        }
        // Waits outside the check, so the loop still yields when there is no image instead of
        // spinning forever.
        co_await engine::nextFrame();
        co_await engine::seconds(0.2f);
    }
}
