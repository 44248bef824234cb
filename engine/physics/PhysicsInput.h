#pragma once
// Hands the pointer to ColliderMouse: the mouse (or the first touch) through the main camera, read
// at the start of every frame after input has read its events. Call once at start-up.
//
// Header-only: the physics library does not depend on input; code that includes this links
// engine_input (the app does).
#include <optional>

#include "engine/input/Input.h"
#include "engine/physics/ColliderMouse.h"
#include "engine/render/Camera.h"

namespace engine {

inline void installColliderMouse() {
    Input::install();  // its frame hook first, so the pointer read is this frame's
    ColliderMouse::setPointerSource([]() -> std::optional<PointerSample> {
        Camera* cam = Camera::main();
        if (!cam) return std::nullopt;
        PointerSample s;
        s.camera = cam->view();
        if (Input::touchCount() > 0) {
            Touch t = Input::getTouch(0);
            s.screen = t.position;
            s.pressed = t.phase != TouchPhase::Ended && t.phase != TouchPhase::Canceled;
        } else {
            s.screen = Input::mousePosition();
            s.pressed = Input::getMouseButton(0);
        }
        return s;
    });
}

}  // namespace engine
