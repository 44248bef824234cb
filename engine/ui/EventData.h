#pragma once
// What the event system hands to components: the pointer's state and hit, and the handler
// interfaces a component implements to hear pointer, drag, selection and navigation events.
// An event goes to the hit object, or to its nearest parent that handles that kind of event.
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"

namespace engine {

class Raycaster;

// One hit of a pointer: what was under it and how it sorts against other hits.
struct RaycastResult {
    Ref<GameObject> gameObject;
    Raycaster* module = nullptr;
    bool overlay = false;       // on a screen-space canvas: above everything in the world
    int sortingLayer = 0;
    int sortingOrder = 0;
    long canvasOrder = 0;       // among canvases of the same sorting order
    int depth = 0;              // drawing order within a canvas (higher is on top)
    float distance = 0.0f;      // from the camera (world hits)
    glm::vec3 worldPosition{0.0f};
    glm::vec2 screenPosition{0.0f};
    int index = 0;              // place in the sorted list

    bool isValid() const { return gameObject.get() != nullptr; }
    GameObject* object() const { return gameObject.get(); }
    // Whether this hit is on top of the other.
    bool above(const RaycastResult& o) const;
};

class BaseEventData {
public:
    virtual ~BaseEventData() = default;
    void use() { used_ = true; }
    bool used() const { return used_; }
    void reset() { used_ = false; }
    GameObject* selectedObject() const;

private:
    bool used_ = false;
};

enum class PointerButton { Left, Right, Middle };

class PointerEventData : public BaseEventData {
public:
    int pointerId = -1;  // -1: the mouse's left button; touches: their finger id
    PointerButton button = PointerButton::Left;
    glm::vec2 position{0.0f};
    glm::vec2 delta{0.0f};
    glm::vec2 pressPosition{0.0f};
    glm::vec2 scrollDelta{0.0f};
    int clickCount = 0;
    float clickTime = 0.0f;
    bool eligibleForClick = false;
    bool dragging = false;
    bool useDragThreshold = true;
    RaycastResult pointerCurrentRaycast;
    RaycastResult pointerPressRaycast;
    // The object under the pointer, the one that took the press, the first hit at the press, the
    // one being dragged, and the one that will get the click.
    Ref<GameObject> pointerEnter;
    Ref<GameObject> pointerPress;
    Ref<GameObject> lastPress;
    Ref<GameObject> rawPointerPress;
    Ref<GameObject> pointerDrag;
    Ref<GameObject> pointerClick;
    std::vector<Ref<GameObject>> hovered;

    bool isPointerMoving() const { return delta.x * delta.x + delta.y * delta.y > 0.0f; }
};

enum class MoveDirection { Left, Up, Right, Down, None };

class AxisEventData : public BaseEventData {
public:
    glm::vec2 moveVector{0.0f};
    MoveDirection moveDir = MoveDirection::None;
};

// --- handlers ---
class IPointerEnterHandler {
public:
    virtual ~IPointerEnterHandler() = default;
    virtual void onPointerEnter(PointerEventData& e) = 0;
};
class IPointerExitHandler {
public:
    virtual ~IPointerExitHandler() = default;
    virtual void onPointerExit(PointerEventData& e) = 0;
};
class IPointerDownHandler {
public:
    virtual ~IPointerDownHandler() = default;
    virtual void onPointerDown(PointerEventData& e) = 0;
};
class IPointerUpHandler {
public:
    virtual ~IPointerUpHandler() = default;
    virtual void onPointerUp(PointerEventData& e) = 0;
};
class IPointerClickHandler {
public:
    virtual ~IPointerClickHandler() = default;
    virtual void onPointerClick(PointerEventData& e) = 0;
};
class IInitializePotentialDragHandler {
public:
    virtual ~IInitializePotentialDragHandler() = default;
    virtual void onInitializePotentialDrag(PointerEventData& e) = 0;
};
class IBeginDragHandler {
public:
    virtual ~IBeginDragHandler() = default;
    virtual void onBeginDrag(PointerEventData& e) = 0;
};
class IDragHandler {
public:
    virtual ~IDragHandler() = default;
    virtual void onDrag(PointerEventData& e) = 0;
};
class IEndDragHandler {
public:
    virtual ~IEndDragHandler() = default;
    virtual void onEndDrag(PointerEventData& e) = 0;
};
class IDropHandler {
public:
    virtual ~IDropHandler() = default;
    virtual void onDrop(PointerEventData& e) = 0;
};
class IScrollHandler {
public:
    virtual ~IScrollHandler() = default;
    virtual void onScroll(PointerEventData& e) = 0;
};
class ISelectHandler {
public:
    virtual ~ISelectHandler() = default;
    virtual void onSelect(BaseEventData& e) = 0;
};
class IDeselectHandler {
public:
    virtual ~IDeselectHandler() = default;
    virtual void onDeselect(BaseEventData& e) = 0;
};
class IUpdateSelectedHandler {
public:
    virtual ~IUpdateSelectedHandler() = default;
    virtual void onUpdateSelected(BaseEventData& e) = 0;
};
class IMoveHandler {
public:
    virtual ~IMoveHandler() = default;
    virtual void onMove(AxisEventData& e) = 0;
};
class ISubmitHandler {
public:
    virtual ~ISubmitHandler() = default;
    virtual void onSubmit(BaseEventData& e) = 0;
};
class ICancelHandler {
public:
    virtual ~ICancelHandler() = default;
    virtual void onCancel(BaseEventData& e) = 0;
};

// Delivers events to the components of an object that handle them.
class ExecuteEvents {
public:
    // Calls f on every enabled handler H of the object; true when there was one.
    template <class H, class F>
    static bool execute(GameObject* target, F&& f) {
        if (!target || target->isDestroyed() || !target->activeInHierarchy()) return false;
        auto comps = target->components();
        bool any = false;
        for (auto& c : comps) {
            if (c->isDestroyed() || !c->isActiveAndEnabled()) continue;
            if (auto* h = dynamic_cast<H*>(c.get())) {
                f(*h);
                any = true;
            }
        }
        return any;
    }
    // The object itself or its nearest parent with an enabled handler H.
    template <class H>
    static GameObject* getEventHandler(GameObject* start) {
        for (GameObject* g = start; g; g = g->parent())
            if (canHandle<H>(g)) return g;
        return nullptr;
    }
    // Delivers to getEventHandler<H>(start); returns the object that handled it.
    template <class H, class F>
    static GameObject* executeHierarchy(GameObject* start, F&& f) {
        GameObject* g = getEventHandler<H>(start);
        if (g) execute<H>(g, f);
        return g;
    }
    template <class H>
    static bool canHandle(GameObject* g) {
        if (!g || g->isDestroyed() || !g->activeInHierarchy()) return false;
        for (auto& c : g->components())
            if (!c->isDestroyed() && c->isActiveAndEnabled() && dynamic_cast<H*>(c.get())) return true;
        return false;
    }
};

}  // namespace engine
