#pragma once
// What finds the objects under a pointer. The event system asks every registered raycaster and
// sorts their hits together: UI graphics on overlay canvases above everything, then world hits
// (world-space canvases, and objects with colliders once a physics raycaster is registered) by
// sorting layer, order and distance.
#include <memory>
#include <vector>

#include "engine/ui/EventData.h"

namespace engine {

class Raycaster {
public:
    virtual ~Raycaster() = default;
    virtual void raycast(const PointerEventData& pointer, std::vector<RaycastResult>& out) = 0;
};

// Graphics of every enabled canvas that receives events: raycast targets whose rectangle holds
// the point, inside their masks, not under a canvas group that lets hits through, and hit where
// an image's alpha is high enough.
class GraphicRaycaster : public Raycaster {
public:
    void raycast(const PointerEventData& pointer, std::vector<RaycastResult>& out) override;
};

}  // namespace engine
