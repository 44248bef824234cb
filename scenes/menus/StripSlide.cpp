/*
 * Eases a strip between two positions, one step per frame, looking the strip up anew each time.
 */
#include "scenes/menus/StripSlide.h"

#include <algorithm>

#include "engine/core/Time.h"

namespace menus {

float smoothStep01(float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    return t * t * (3.0f - 2.0f * t);
}

glm::vec3 keptStripPosition(const engine::Transform& strip, float keptX) {
    return {keptX, strip.localPosition().y, 0.0f};
}

engine::Routine PageTransition(engine::Ref<engine::Transform> strip, glm::vec3 start, glm::vec3 end, float seconds,
                               std::function<void()> finished) {
    float t = 0.0f;
    // The last pass takes t beyond 1, say from 0.95 to 1.05; the clamp turns that into 1, so the
    // strip lands on end.
    while (t <= 1.0f) {
        t += engine::Time::deltaTime() / seconds;
        engine::Transform* s = strip.get();
        if (!s) co_return;
        s->setLocalPosition(start + (end - start) * smoothStep01(t));
        co_await engine::nextFrame();
    }
    if (finished) finished();
}

}  // namespace menus
