#pragma once
// The event system's physics raycaster: objects with 2D colliders under a pointer, as a camera sees
// them (the main camera unless one is given), topmost first by the point rule of Physics2D. Each hit
// carries the sorting layer and order of a renderer on the hit object, so the event system sorts it
// among world-space canvases as drawn. Register it once, at start-up or in a scene that needs
// pointer events on colliders (stickers, option tiles):
//
//   engine::EventSystem::addRaycaster(std::make_shared<engine::PhysicsRaycaster2D>());
//
// Header-only: the physics library itself does not depend on the UI; code that includes this links
// engine_ui (the app does).
#include <vector>

#include "engine/physics/Collider2D.h"
#include "engine/physics/Physics2D.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Raycaster.h"

namespace engine {

class PhysicsRaycaster2D : public Raycaster {
public:
    PhysicsRaycaster2D() = default;
    explicit PhysicsRaycaster2D(Camera& camera) : camera_(camera.ref<Camera>()), fixed_(true) {}

    int eventMask = kDefaultRaycastLayers;

    void raycast(const PointerEventData& pointer, std::vector<RaycastResult>& out) override {
        Camera* cam = fixed_ ? camera_.get() : Camera::main();
        if (!cam) return;
        int mask = eventMask & static_cast<int>(cam->cullingMask());
        for (const ScreenHit2D& h : Physics2D::raycastScreen(cam->view(), pointer.position, mask)) {
            RaycastResult r;
            r.gameObject = h.collider->gameObject().ref();
            r.module = this;
            r.distance = h.distance;
            r.worldPosition = h.worldPoint;
            r.screenPosition = pointer.position;
            if (auto* rend = h.collider->gameObject().get<Renderer>()) {
                r.sortingLayer = rend->sortingLayerIndex();
                r.sortingOrder = rend->sortingOrder();
            }
            out.push_back(r);
        }
    }

private:
    Ref<Camera> camera_;
    bool fixed_ = false;
};

}  // namespace engine
