#pragma once
// The screen the app draws on, in pixels: the drawing device's frame, or the design size when no
// device exists (tests without a renderer).
#include <glm/glm.hpp>

namespace engine {

class Screen {
public:
    static int width();
    static int height();
    static glm::vec2 size() { return {static_cast<float>(width()), static_cast<float>(height())}; }
    static float dpi();
    // Overrides the size (tests of scaling without a device); 0 goes back to the device.
    static void setSizeOverride(int width, int height);
    // Design-screen point (1920 x 1080, origin bottom-left) to screen pixels and back.
    static glm::vec2 designToScreen(glm::vec2 design);
    static glm::vec2 screenToDesign(glm::vec2 screen);
};

}  // namespace engine
