/*
 * Finds cameras by walking the loaded objects, and turns one camera's settings and transform into
 * a CameraView. No view is cached: the pixel sizes build a new one on each call, so they follow
 * the current screen size. Setters store their value and then mark the render system dirty,
 * whereas enabling or disabling a camera reports a structure change.
 */
#include "engine/render/Camera.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/render/RenderSystem.h"

namespace engine {

// A single walk remembers the first enabled camera and the first enabled tagged one. The tagged
// camera wins even if it comes later, and the result is null when no camera is enabled.
Camera* Camera::main() {
    Camera* first = nullptr;
    Camera* tagged = nullptr;
    GameObject::forEachLoaded(
        [&](GameObject& g) {
            // Once a tagged camera is found, the remaining visits do nothing.
            if (tagged) return;
            for (Camera* c : g.getAll<Camera>()) {
                if (!c->enabled()) continue;
                if (!first) first = c;
                if (!tagged && g.compareTag("MainCamera")) tagged = c;
            }
        },
        false);
    return tagged ? tagged : first;
}

std::vector<Camera*> Camera::allCameras() {
    std::vector<Camera*> out;
    GameObject::forEachLoaded(
        [&](GameObject& g) {
            for (Camera* c : g.getAll<Camera>())
                if (c->enabled()) out.push_back(c);
        },
        false);
    // The sort must be stable to keep walk order among equal depths: depths 0, -1, 0 come out as
    // second, first, third.
    std::stable_sort(out.begin(), out.end(), [](Camera* a, Camera* b) { return a->depth() < b->depth(); });
    return out;
}

void Camera::changed() { RenderSystem::markDirty(); }

void Camera::setOrthographic(bool o) {
    orthographic_ = o;
    changed();
}
void Camera::setOrthographicSize(float s) {
    orthographicSize_ = s;
    changed();
}
void Camera::setFieldOfView(float f) {
    fieldOfView_ = f;
    changed();
}
void Camera::setClipPlanes(float nearClip, float farClip) {
    near_ = nearClip;
    far_ = farClip;
    changed();
}
void Camera::setBackgroundColor(const Color& c) {
    background_ = c;
    changed();
}
void Camera::setClearFlags(CameraClearFlags f) {
    clearFlags_ = f;
    changed();
}
void Camera::setDepth(float d) {
    depth_ = d;
    changed();
}
void Camera::setCullingMask(std::uint32_t m) {
    cullingMask_ = m;
    changed();
}
void Camera::setRect(const Rect& r) {
    viewport_ = r;
    changed();
}
void Camera::onEnable() { RenderSystem::markStructureChanged(); }
void Camera::onDisable() { RenderSystem::markStructureChanged(); }

// The result is a copy, so later changes to the camera do not reach it. Depth, clear flags and
// culling mask are not part of it and must be read from the camera.
CameraView Camera::view() const {
    CameraView v;
    v.position = transform().position();
    v.rotation = transform().rotation();
    v.orthographic = orthographic_;
    v.orthographicSize = orthographicSize_;
    v.fieldOfView = fieldOfView_;
    v.nearClip = near_;
    v.farClip = far_;
    v.backgroundColor = background_;
    v.viewport = viewport_;
    v.screenWidth = RenderSystem::screenWidth();
    v.screenHeight = RenderSystem::screenHeight();
    return v;
}

// The cast drops the fraction: a viewport width of 0.3333 on 1920 pixels is 639.936 and gives 639.
int Camera::pixelWidth() const { return static_cast<int>(view().pixelRect().width); }
int Camera::pixelHeight() const { return static_cast<int>(view().pixelRect().height); }

}  // namespace engine
