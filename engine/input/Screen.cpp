/*
 * Reports the screen's size and density, and scales points between design units and pixels. Each
 * axis has its own override and its own scale factor.
 */
#include "engine/input/Screen.h"

#include <SDL2/SDL.h>

#include "engine/render/CameraView.h"
#include "engine/render/RenderSystem.h"

namespace engine {

namespace {
int g_overrideW = 0, g_overrideH = 0;
}

int Screen::width() {
    if (g_overrideW > 0) return g_overrideW;
    return RenderSystem::screenWidth();
}

int Screen::height() {
    if (g_overrideH > 0) return g_overrideH;
    return RenderSystem::screenHeight();
}

float Screen::dpi() {
    float ddpi = 0;
    // Without a running video system or a usable reading, the density falls back to 96.
    if (SDL_WasInit(SDL_INIT_VIDEO) && SDL_GetDisplayDPI(0, &ddpi, nullptr, nullptr) == 0 && ddpi > 0) return ddpi;
    return 96.0f;
}

void Screen::setSizeOverride(int w, int h) {
    g_overrideW = w > 0 ? w : 0;
    g_overrideH = h > 0 ? h : 0;
}

glm::vec2 Screen::designToScreen(glm::vec2 p) {
    // With a 960 x 540 screen, design point (1920, 1080) becomes (960, 540).
    return {p.x * static_cast<float>(width()) / APP_WIDTH, p.y * static_cast<float>(height()) / APP_HEIGHT};
}

glm::vec2 Screen::screenToDesign(glm::vec2 p) {
    return {p.x * APP_WIDTH / static_cast<float>(width()), p.y * APP_HEIGHT / static_cast<float>(height())};
}

}  // namespace engine
