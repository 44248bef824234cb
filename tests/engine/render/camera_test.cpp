/*
 * Checks the camera's projection maths on a CameraView held by value, with no scene or device
 * behind it. Points go from world to screen and back through a fixed table, then fields of the
 * view are changed to see the results follow. A screen point holds pixels from the bottom left in
 * x and y and the distance along the view in z, and that depth is what lets the way back recover a
 * full world point. Rays are checked against the same mapping.
 */
#include <gtest/gtest.h>

#include <glm/gtc/quaternion.hpp>

#include "engine/render/CameraView.h"

using engine::CameraView;

namespace {

void expectNear(const glm::vec3& a, const glm::vec3& b, float tol, const std::string& what) {
    EXPECT_NEAR(a.x, b.x, tol) << what;
    EXPECT_NEAR(a.y, b.y, tol) << what;
    EXPECT_NEAR(a.z, b.z, tol) << what;
}

// The scenes' camera: orthographic size 5 at z = -10 on the 1920 x 1080 design screen, so the
// visible world is 17.78 by 10 units.
CameraView sceneCamera() { return CameraView{}; }

struct PointCase {
    const char* what;
    glm::vec3 world;
    glm::vec3 screen;
};

TEST(CameraView, WorldToScreenAndBackTable) {
    // Half the visible width: 5 * 1920 / 1080 = 8.89 units. One unit is therefore 1080 / 10 = 108
    // pixels along both axes.
    const float halfW = 5.0f * 1920.0f / 1080.0f;
    const PointCase cases[] = {
        {"centre", {0, 0, 0}, {960, 540, 10}},
        {"top right corner", {halfW, 5, 0}, {1920, 1080, 10}},
        {"bottom left corner", {-halfW, -5, 0}, {0, 0, 10}},
        {"depth does not move an orthographic point", {1, 2, 5}, {960 + 108, 540 + 216, 15}},
        {"behind the camera keeps its place on screen", {0, -5, -20}, {960, 0, -10}},
    };
    CameraView cam = sceneCamera();
    for (const auto& c : cases) {
        expectNear(cam.worldToScreenPoint(c.world), c.screen, 1e-2f, c.what);
        // Starts from the table's screen point, not the one just computed, so matching errors in
        // the two directions cannot cancel out.
        expectNear(cam.screenToWorldPoint(c.screen), c.world, 1e-3f, c.what);
    }
}

TEST(CameraView, MeasuresAndMovedCamera) {
    CameraView cam = sceneCamera();
    EXPECT_NEAR(cam.aspect(), 16.0f / 9.0f, 1e-5f);
    EXPECT_NEAR(cam.worldWidth(), 17.7778f, 1e-3f);
    // A narrower (4:3) screen sees less width at the same height.
    cam.screenWidth = 1440;
    EXPECT_NEAR(cam.worldWidth(), 13.3333f, 1e-3f);

    cam = sceneCamera();
    cam.position = {3, -1, -10};
    cam.orthographicSize = 2.5f;
    expectNear(cam.worldToScreenPoint({3, -1, 0}), {960, 540, 10}, 1e-3f, "moved centre");
    // With size 2.5 around y = -1 the top edge lies at -1 + 2.5 = 1.5.
    expectNear(cam.worldToScreenPoint({3, 1.5f, 0}), {960, 1080, 10}, 1e-2f, "zoomed top");

    // Turned half around about y, the camera looks down -z and sees x mirrored.
    cam = sceneCamera();
    cam.position = {0, 0, 10};
    cam.rotation = glm::angleAxis(glm::radians(180.0f), glm::vec3(0, 1, 0));
    expectNear(cam.worldToScreenPoint({1, 0, 0}), {960 - 108, 540, 10}, 1e-2f, "turned");
}

TEST(CameraView, ViewportRectangleAndRays) {
    CameraView cam = sceneCamera();
    cam.viewport = {0.5f, 0.0f, 0.5f, 1.0f};  // right half only
    // Aspect follows the viewport's pixels, 960 by 1080, and its centre is at x = 960 + 480 =
    // 1440.
    EXPECT_NEAR(cam.aspect(), 960.0f / 1080.0f, 1e-5f);
    expectNear(cam.worldToScreenPoint({0, 0, 0}), {1440, 540, 10}, 1e-2f, "right half centre");

    cam = sceneCamera();
    engine::Ray ray = cam.screenPointToRay({960 + 108, 540});
    expectNear(ray.origin, {1, 0, -10 + cam.nearClip}, 1e-3f, "ray origin on the near plane");
    expectNear(ray.direction, {0, 0, 1}, 1e-5f, "orthographic rays run along the view");
}

TEST(CameraView, PerspectiveRoundTrip) {
    CameraView cam = sceneCamera();
    cam.orthographic = false;
    cam.fieldOfView = 60.0f;
    const glm::vec3 p{1.5f, -0.75f, 4.0f};
    glm::vec3 s = cam.worldToScreenPoint(p);
    // Depth is measured from the camera: 4 - (-10) = 14.
    EXPECT_NEAR(s.z, 14.0f, 1e-3f);
    expectNear(cam.screenToWorldPoint(s), p, 1e-3f, "perspective round trip");
    engine::Ray ray = cam.screenPointToRay({s.x, s.y});
    glm::vec3 towards = glm::normalize(p - ray.origin);
    expectNear(ray.direction, towards, 1e-3f, "the ray passes through the point");
}

}  // namespace
