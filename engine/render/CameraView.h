#pragma once
// The maths of a camera, apart from any scene: where it stands, what it sees, and the conversions
// between world points, screen pixels (origin bottom-left) and rays. The Camera component fills
// one of these from its transform. World space is left-handed, y up, the camera looking along its
// +z; orthographic by default, as the 2D scenes use it; perspective is kept for later 3D scenes.
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/render/Color.h"
#include "engine/render/Sprite.h"

namespace engine {

// The design screen every layout is made for.
inline constexpr int APP_WIDTH = 1920;
inline constexpr int APP_HEIGHT = 1080;

struct Ray {
    glm::vec3 origin{0.0f};
    glm::vec3 direction{0.0f, 0.0f, 1.0f};
    glm::vec3 point(float distance) const { return origin + direction * distance; }
};

struct CameraView {
    glm::vec3 position{0.0f, 0.0f, -10.0f};
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    bool orthographic = true;
    float orthographicSize = 5.0f;  // half the visible height in world units
    float fieldOfView = 60.0f;      // vertical, degrees (perspective only)
    float nearClip = 0.3f;
    float farClip = 1000.0f;
    Color backgroundColor{0.19215687f, 0.3019608f, 0.4745098f, 0.0f};
    // The part of the screen the camera draws into, normalised (0..1, origin bottom-left).
    Rect viewport{0, 0, 1, 1};
    // The screen in pixels.
    int screenWidth = APP_WIDTH;
    int screenHeight = APP_HEIGHT;

    Rect pixelRect() const;
    float aspect() const;
    // Visible size in world units at any depth (orthographic).
    float worldHeight() const { return 2.0f * orthographicSize; }
    float worldWidth() const { return worldHeight() * aspect(); }
    glm::vec3 forward() const { return rotation * glm::vec3(0, 0, 1); }

    // World to camera space (camera looking along +z) and camera space to clip space.
    glm::mat4 viewMatrix() const;
    glm::mat4 projectionMatrix() const;
    glm::mat4 viewProjection() const { return projectionMatrix() * viewMatrix(); }

    // Screen pixels (origin bottom-left) in x, y; z is the distance in front of the camera.
    glm::vec3 worldToScreenPoint(const glm::vec3& world) const;
    // Screen point (x, y in pixels) at a distance z in front of the camera, to world.
    glm::vec3 screenToWorldPoint(const glm::vec3& screen) const;
    // Viewport points are normalised to the camera's rectangle (0..1).
    glm::vec3 worldToViewportPoint(const glm::vec3& world) const;
    glm::vec3 viewportToWorldPoint(const glm::vec3& viewport) const;
    // From the near plane through the screen point.
    Ray screenPointToRay(const glm::vec2& screen) const;
    // Distance of a world point in front of the camera (what ties in sorting are broken by).
    float depthOf(const glm::vec3& world) const;
};

}  // namespace engine
