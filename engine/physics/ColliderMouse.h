#pragma once
// Pointer presses on 2D colliders, told to the MouseHandler2D components of the collider's object:
// the plain "mouse down on this object" of scene buttons and draggable pieces. The topmost collider
// under the pointer (see Physics2D's point rule) is the one pressed.
//
// Whoever owns the pointer calls update() once per frame; or hand a source to setPointerSource()
// (after the input system has set up its own frame hook) and it is polled at the start of every
// frame.
#include <functional>
#include <optional>

#include <glm/glm.hpp>

#include "engine/physics/Physics2D.h"
#include "engine/render/CameraView.h"

namespace engine {

struct PointerSample {
    CameraView camera;        // the camera the pointer looks through (the main camera)
    glm::vec2 screen{0.0f};   // pixels, origin bottom-left
    bool pressed = false;     // primary button or first touch held
};

class ColliderMouse {
public:
    static void update(const PointerSample& sample, int layerMask = kDefaultRaycastLayers);
    static void setPointerSource(std::function<std::optional<PointerSample>()> source);
    // Forgets what is hovered and pressed (scene changes, tests).
    static void reset();
    static Collider2D* hovered();
    static Collider2D* pressedOn();
};

}  // namespace engine
