/*
 * Collects the graphics under a pointer and defines which of two hits lies in front. The raycast
 * walks the canvases in draw order and appends hits unsorted; above is the comparison that ranks
 * them afterwards. World-space canvases need the world camera, both to find the point on their
 * plane and to measure distance.
 */
#include "engine/ui/Raycaster.h"

#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/UiSystem.h"
#include "engine/ui/UiTraversal.h"

namespace engine {

// Depth is an index within one canvas walk, so world hits compare it only when module and canvas
// order agree; otherwise the nearer hit wins.
bool RaycastResult::above(const RaycastResult& o) const {
    if (overlay != o.overlay) return overlay;
    if (overlay) {
        if (sortingOrder != o.sortingOrder) return sortingOrder > o.sortingOrder;
        if (canvasOrder != o.canvasOrder) return canvasOrder > o.canvasOrder;
        return depth > o.depth;
    }
    if (sortingLayer != o.sortingLayer) return sortingLayer > o.sortingLayer;
    if (sortingOrder != o.sortingOrder) return sortingOrder > o.sortingOrder;
    if (module == o.module && canvasOrder == o.canvasOrder && depth != o.depth) return depth > o.depth;
    return distance < o.distance;
}

GameObject* BaseEventData::selectedObject() const { return EventSystem::selectedGameObject(); }

void GraphicRaycaster::raycast(const PointerEventData& pointer, std::vector<RaycastResult>& out) {
    // Looked up at most once per call, and only when a world-space canvas turns up. Without a
    // camera those canvases are skipped while overlays still get hits.
    std::optional<CameraView> cam;
    bool camAsked = false;
    for (Canvas* c : UiSystem::canvasesInDrawOrder()) {
        if (!c->receivesEvents()) continue;
        const CameraView* view = nullptr;
        if (!c->isOverlay()) {
            if (!camAsked) {
                cam = UiSystem::worldCamera();
                camAsked = true;
            }
            if (!cam) continue;
            view = &*cam;
        }
        walkCanvas(*c, view, [&](const UiVisit& v) {
            Graphic* g = v.graphic;
            if (!g->raycastTarget() || !v.blocksRaycasts) return;
            glm::vec2 local;
            auto& rt = g->rectTransform();
            if (!RectTransformUtility::screenPointToLocalPoint(rt, pointer.position, local)) return;
            if (!rt.rect().contains(local)) return;
            // Each mask is tested in its own local plane, so a rotated mask clips hits along its
            // rotated edges.
            for (RectTransform* m : *v.masks) {
                glm::vec2 ml;
                if (!RectTransformUtility::screenPointToLocalPoint(*m, pointer.position, ml) || !m->rect().contains(ml))
                    return;
            }
            if (!g->hitsAt(local)) return;
            RaycastResult r;
            r.gameObject = g->gameObject().ref();
            r.module = this;
            r.overlay = c->isOverlay();
            r.sortingOrder = c->sortingOrder();
            r.canvasOrder = c->enableOrder();
            r.depth = v.index;
            r.screenPosition = pointer.position;
            r.worldPosition = rt.transformPoint({local, 0.0f});
            if (view) r.distance = view->depthOf(r.worldPosition);
            out.push_back(r);
        });
    }
}

}  // namespace engine
