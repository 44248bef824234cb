/*
 * Converts points between world, viewport and screen. The way out goes through the matrices, while
 * the way back rebuilds the camera-space point directly from the lens settings, so both must
 * follow the same conventions. In both directions z is the distance along forward, not the clip
 * depth, which lets a converted point be fed back in.
 */
#include "engine/render/CameraView.h"

#include <algorithm>

#include <glm/gtc/matrix_transform.hpp>

namespace engine {

Rect CameraView::pixelRect() const {
    return {viewport.x * screenWidth, viewport.y * screenHeight, viewport.width * screenWidth,
            viewport.height * screenHeight};
}

float CameraView::aspect() const {
    Rect r = pixelRect();
    // A viewport without height gets aspect 1, which avoids a division by zero.
    return r.height > 0.0f ? r.width / r.height : 1.0f;
}

glm::mat4 CameraView::viewMatrix() const {
    glm::mat4 cameraToWorld = glm::translate(glm::mat4(1.0f), position) * glm::mat4_cast(rotation);
    return glm::inverse(cameraToWorld);
}

glm::mat4 CameraView::projectionMatrix() const {
    if (orthographic) {
        // orthographicSize is half the height: size 5 at 16:9 shows -5..5 vertically and about
        // -8.89..8.89 across.
        float h = orthographicSize, w = orthographicSize * aspect();
        return glm::orthoLH_NO(-w, w, -h, h, nearClip, farClip);
    }
    return glm::perspectiveLH_NO(glm::radians(fieldOfView), aspect(), nearClip, farClip);
}

glm::vec3 CameraView::worldToViewportPoint(const glm::vec3& world) const {
    glm::vec4 clip = viewProjection() * glm::vec4(world, 1.0f);
    // In perspective, w is zero for a point level with the camera, and dividing by 1 keeps the
    // result finite. Behind the camera w is negative and x and y come out mirrored, so check for a
    // negative z.
    float w = clip.w != 0.0f ? clip.w : 1.0f;
    glm::vec3 ndc = glm::vec3(clip) / w;
    return {ndc.x * 0.5f + 0.5f, ndc.y * 0.5f + 0.5f, depthOf(world)};
}

glm::vec3 CameraView::worldToScreenPoint(const glm::vec3& world) const {
    glm::vec3 v = worldToViewportPoint(world);
    Rect r = pixelRect();
    return {r.x + v.x * r.width, r.y + v.y * r.height, v.z};
}

glm::vec3 CameraView::viewportToWorldPoint(const glm::vec3& vp) const {
    // Build the camera-space point at the wanted depth, then go back to world.
    glm::vec2 ndc{vp.x * 2.0f - 1.0f, vp.y * 2.0f - 1.0f};
    glm::vec3 cameraSpace;
    if (orthographic) {
        cameraSpace = {ndc.x * orthographicSize * aspect(), ndc.y * orthographicSize, vp.z};
    } else {
        // t is half the visible height at distance 1. At 60 degrees it is about 0.577, so at
        // distance 10 the view reaches 5.77 up and down.
        float t = std::tan(glm::radians(fieldOfView) * 0.5f);
        cameraSpace = {ndc.x * t * aspect() * vp.z, ndc.y * t * vp.z, vp.z};
    }
    return position + rotation * cameraSpace;
}

glm::vec3 CameraView::screenToWorldPoint(const glm::vec3& screen) const {
    Rect r = pixelRect();
    // An empty rectangle is treated as one pixel wide or high to avoid dividing by zero.
    float w = r.width > 0.0f ? r.width : 1.0f, h = r.height > 0.0f ? r.height : 1.0f;
    return viewportToWorldPoint({(screen.x - r.x) / w, (screen.y - r.y) / h, screen.z});
}

Ray CameraView::screenPointToRay(const glm::vec2& screen) const {
    // Joining a near and a far point serves both projections: orthographic rays come out parallel,
    // perspective rays spread. If both points coincide, forward is used as the direction.
    glm::vec3 nearPoint = screenToWorldPoint({screen, nearClip});
    glm::vec3 farPoint = screenToWorldPoint({screen, farClip});
    glm::vec3 d = farPoint - nearPoint;
    float len = glm::length(d);
    return {nearPoint, len > 0.0f ? d / len : forward()};
}

float CameraView::depthOf(const glm::vec3& world) const { return glm::dot(world - position, forward()); }

}  // namespace engine
