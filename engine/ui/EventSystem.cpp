/*
 * Turns mouse, finger and navigation input into calls on handler components, once per
 * processFrame. Each pointer keeps a PointerEventData between frames: a cast fills its current
 * hit, processPress turns button or finger changes into down, up, click and drop, and processDrag
 * runs the drag. The selection is shared by presses, navigation and outside callers. All of this
 * lives in one static State, so it works without any EventSystem component. Handlers run in the
 * middle of these steps and may destroy objects or change the selection, which is why objects are
 * held as Ref and several are read again after a call.
 */
#include "engine/ui/EventSystem.h"

#include <algorithm>
#include <map>

#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UiSystem.h"

namespace engine {

namespace {

// The pointers map uses -1 for the mouse and finger ids for touches. An entry stays after its
// finger lifts, which lets lastPress and clickCount carry over to the next tap with that id.
struct State {
    std::map<int, PointerEventData> pointers;
    Ref<GameObject> selected;
    bool selecting = false;
    std::vector<EventSystem*> components;  // every live one, enabled or not
    std::vector<std::shared_ptr<Raycaster>> raycasters;
    std::shared_ptr<GraphicRaycaster> graphics = std::make_shared<GraphicRaycaster>();
    bool sendNavigation = true;
    int dragThreshold = 10;
    // Navigation repeat.
    int consecutiveMoves = 0;
    float prevActionTime = 0.0f;
    glm::vec2 lastMoveVector{0.0f};
    // The mouse's last hit, kept while nothing moved (a still screen costs no hit tests).
    bool haveCast = false;
    glm::vec2 castAt{0.0f};
    unsigned long castChanges = 0;
};

State& st() {
    static State s;
    return s;
}

// The first two are in seconds; the last is a rate, so 10 moves per second means 0.1 s between
// repeats.
constexpr float kDoubleClickTime = 0.3f;
constexpr float kRepeatDelay = 0.5f;
constexpr float kActionsPerSecond = 10.0f;

// Collects the hits of the graphic raycaster first, then those of the extra ones, and sorts them
// topmost first. The sort is stable, so hits that do not outrank each other stay in collecting
// order.
std::vector<RaycastResult> castAll(const PointerEventData& e) {
    auto& s = st();
    std::vector<RaycastResult> hits;
    s.graphics->raycast(e, hits);
    auto extra = s.raycasters;
    for (auto& r : extra)
        if (r) r->raycast(e, hits);
    std::stable_sort(hits.begin(), hits.end(), [](const RaycastResult& a, const RaycastResult& b) { return a.above(b); });
    for (std::size_t i = 0; i < hits.size(); ++i) hits[i].index = static_cast<int>(i);
    return hits;
}

// Nearest object that both chains of parents contain, a and b included; null when either is null
// or the chains never meet.
GameObject* commonRoot(GameObject* a, GameObject* b) {
    for (GameObject* x = a; x; x = x->parent())
        for (GameObject* y = b; y; y = y->parent())
            if (x == y) return x;
    return nullptr;
}

void removeHovered(PointerEventData& e, GameObject* g) {
    std::erase_if(e.hovered, [g](const Ref<GameObject>& r) { return r.get() == g || !r; });
}

// Moves the hover from the old object to newEnter. Only the parts of the two parent chains below
// their common root hear of it: going from A/B/C to A/D sends exit to C and B, then enter to D,
// and nothing to A. With a null newEnter, or an old object that is gone, everything still in
// hovered gets its exit.
void handleExitAndEnter(PointerEventData& e, GameObject* newEnter) {
    if (!newEnter || !e.pointerEnter) {
        auto hovered = e.hovered;
        for (auto& h : hovered)
            if (GameObject* g = h.get()) ExecuteEvents::execute<IPointerExitHandler>(g, [&](auto& x) { x.onPointerExit(e); });
        e.hovered.clear();
        if (!newEnter) {
            e.pointerEnter = nullptr;
            return;
        }
    }
    if (e.pointerEnter.get() == newEnter) return;
    GameObject* root = commonRoot(e.pointerEnter.get(), newEnter);
    if (GameObject* old = e.pointerEnter.get()) {
        for (GameObject* t = old; t; t = t->parent()) {
            if (root && root == t) break;
            ExecuteEvents::execute<IPointerExitHandler>(t, [&](auto& x) { x.onPointerExit(e); });
            removeHovered(e, t);
        }
    }
    e.pointerEnter = newEnter->ref();
    for (GameObject* t = newEnter; t && t != root; t = t->parent()) {
        ExecuteEvents::execute<IPointerEnterHandler>(t, [&](auto& x) { x.onPointerEnter(e); });
        e.hovered.push_back(t->ref());
    }
}

// A press that does not land on the selected object or inside it clears the selection. Over empty
// space the handler is null, so whatever was selected is dropped.
void deselectIfSelectionChanged(GameObject* currentOverGo) {
    GameObject* selHandler = ExecuteEvents::getEventHandler<ISelectHandler>(currentOverGo);
    if (selHandler != EventSystem::selectedGameObject()) EventSystem::select(nullptr);
}

// Compares squares, which avoids a root: with a threshold of 10, a move of (6, 8) gives 36 + 64 =
// 100 and just starts the drag.
bool shouldStartDrag(glm::vec2 press, glm::vec2 now, float threshold, bool useThreshold) {
    if (!useThreshold) return true;
    glm::vec2 d = now - press;
    return d.x * d.x + d.y * d.y >= threshold * threshold;
}

// Handles the two edges of a press and does nothing between them. Both can be true in one frame;
// the press then goes first, so that the release finds its targets filled in.
void processPress(PointerEventData& e, bool pressed, bool released, bool isTouch) {
    GameObject* over = e.pointerCurrentRaycast.object();
    if (pressed) {
        e.eligibleForClick = true;
        e.delta = glm::vec2(0.0f);
        e.dragging = false;
        e.useDragThreshold = true;
        e.pressPosition = e.position;
        e.pointerPressRaycast = e.pointerCurrentRaycast;
        e.reset();
        deselectIfSelectionChanged(over);
        // A finger has no hover before it lands, so its enter is sent here, ahead of down. The
        // mouse gets its enter from processMouse.
        if (isTouch && e.pointerEnter.get() != over) handleExitAndEnter(e, over);
        GameObject* newPressed = ExecuteEvents::executeHierarchy<IPointerDownHandler>(over, [&](auto& x) { x.onPointerDown(e); });
        GameObject* newClick = ExecuteEvents::getEventHandler<IPointerClickHandler>(over);
        if (!newPressed) newPressed = newClick;
        float now = Time::unscaledTime();
        if (newPressed && newPressed == e.lastPress.get()) {
            // Time runs from press to press. On one object, presses at 1.0 s and 1.2 s give a
            // count of 2, and another at 1.6 s starts again at 1, since 0.4 s have passed.
            e.clickCount = (now - e.clickTime < kDoubleClickTime) ? e.clickCount + 1 : 1;
        } else {
            e.clickCount = 1;
        }
        e.clickTime = now;
        e.pointerPress = newPressed ? newPressed->ref() : Ref<GameObject>();
        if (newPressed) e.lastPress = newPressed->ref();
        e.rawPointerPress = over ? over->ref() : Ref<GameObject>();
        e.pointerClick = newClick ? newClick->ref() : Ref<GameObject>();
        GameObject* drag = ExecuteEvents::getEventHandler<IDragHandler>(over);
        e.pointerDrag = drag ? drag->ref() : Ref<GameObject>();
        if (drag)
            ExecuteEvents::execute<IInitializePotentialDragHandler>(drag, [&](auto& x) { x.onInitializePotentialDrag(e); });
    }
    if (released) {
        ExecuteEvents::execute<IPointerUpHandler>(e.pointerPress.get(), [&](auto& x) { x.onPointerUp(e); });
        // A click needs press and release to agree: the nearest click handler under the pointer
        // now must be the one noted at the press, and no drag may have cleared eligibleForClick in
        // between.
        GameObject* clickHandler = ExecuteEvents::getEventHandler<IPointerClickHandler>(over);
        GameObject* click = e.pointerClick.get();
        if (click && click == clickHandler && e.eligibleForClick)
            ExecuteEvents::execute<IPointerClickHandler>(click, [&](auto& x) { x.onPointerClick(e); });
        // The drop goes first, so the dragged object hears the outcome when its drag ends.
        if (e.pointerDrag && e.dragging)
            ExecuteEvents::executeHierarchy<IDropHandler>(over, [&](auto& x) { x.onDrop(e); });
        e.eligibleForClick = false;
        e.pointerPress = nullptr;
        e.rawPointerPress = nullptr;
        e.pointerClick = nullptr;
        if (e.pointerDrag && e.dragging)
            ExecuteEvents::execute<IEndDragHandler>(e.pointerDrag.get(), [&](auto& x) { x.onEndDrag(e); });
        // Cleared only now, so that drop and end handlers still read dragging as true. The end
        // handler already finds pointerPress null.
        e.dragging = false;
        e.pointerDrag = nullptr;
        if (isTouch) {
            handleExitAndEnter(e, nullptr);
        } else if (over != e.pointerEnter.get()) {
            handleExitAndEnter(e, nullptr);
            handleExitAndEnter(e, over);
        }
    }
}

// Starts the drag once the pointer is far enough from the press point, then sends onDrag in each
// frame in which it moved. A release clears pointerDrag, so a call later in that frame returns at
// once.
void processDrag(PointerEventData& e) {
    GameObject* drag = e.pointerDrag.get();
    if (!e.isPointerMoving() || !drag) return;
    if (!e.dragging && shouldStartDrag(e.pressPosition, e.position, static_cast<float>(st().dragThreshold),
                                       e.useDragThreshold)) {
        ExecuteEvents::execute<IBeginDragHandler>(drag, [&](auto& x) { x.onBeginDrag(e); });
        e.dragging = true;
    }
    if (!e.dragging) return;
    // This is the case of a button inside a scrolling list. An object that took both the press and
    // the drag stays pressed until the release.
    if (e.pointerPress.get() != e.pointerDrag.get()) {
        // A drag takes over: the pressed control is released without a click.
        ExecuteEvents::execute<IPointerUpHandler>(e.pointerPress.get(), [&](auto& x) { x.onPointerUp(e); });
        e.eligibleForClick = false;
        e.pointerPress = nullptr;
        e.rawPointerPress = nullptr;
    }
    if (GameObject* d = e.pointerDrag.get()) ExecuteEvents::execute<IDragHandler>(d, [&](auto& x) { x.onDrag(e); });
}

void setRaycast(PointerEventData& e) {
    auto hits = castAll(e);
    e.pointerCurrentRaycast = hits.empty() ? RaycastResult{} : hits.front();
}

// Runs the left button through pointer -1. The order matters: the hit is refreshed first because
// press, hover and scrolling all use it, and the drag comes after the press that sets its target.
void processMouse() {
    auto& s = st();
    PointerEventData& e = s.pointers[-1];
    e.pointerId = -1;
    e.button = PointerButton::Left;
    glm::vec2 pos = Input::mousePosition();
    e.delta = pos - e.position;
    e.position = pos;
    e.scrollDelta = Input::mouseScrollDelta();
    bool press = Input::getMouseButtonDown(0) || Input::getMouseButtonUp(0);
    bool worldHits = !s.raycasters.empty();
    for (Canvas* c : UiSystem::canvasesInDrawOrder())
        if (!c->isOverlay()) worldHits = true;
    // World objects under a still pointer can only change when something in the world moved, and
    // then the last frame was drawn; a still screen casts nothing.
    bool worldMoved = worldHits && RenderSystem::lastFrameDrawn();
    if (!s.haveCast || press || worldMoved || pos != s.castAt || UiSystem::changeCount() != s.castChanges) {
        setRaycast(e);
        s.haveCast = true;
        s.castAt = pos;
        s.castChanges = UiSystem::changeCount();
    }
    GameObject* over = e.pointerCurrentRaycast.object();
    bool pressed = Input::getMouseButtonDown(0), released = Input::getMouseButtonUp(0);
    processPress(e, pressed, released, false);
    // Hovering: enter and exit follow the mouse even with no button held.
    if (!released) handleExitAndEnter(e, over);
    processDrag(e);
    if (e.scrollDelta != glm::vec2(0.0f))
        ExecuteEvents::executeHierarchy<IScrollHandler>(over, [&](auto& x) { x.onScroll(e); });
}

// Unlike the mouse, each touch is cast anew in each frame. Enter and exit come only with landing
// and lifting, so sliding onto another object leaves pointerEnter as it was.
void processTouches() {
    auto& s = st();
    for (const Touch& t : Input::touches()) {
        PointerEventData& e = s.pointers[t.fingerId];
        e.pointerId = t.fingerId;
        e.button = PointerButton::Left;
        bool pressed = t.phase == TouchPhase::Began;
        bool released = t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
        // The stored position may belong to an earlier touch with the same id, so a landing starts
        // with no movement.
        e.delta = pressed ? glm::vec2(0.0f) : t.position - e.position;
        e.position = t.position;
        setRaycast(e);
        processPress(e, pressed, released, true);
        if (!released) processDrag(e);
    }
}

// The dead zone has a radius of 0.6, squared to 0.36: (0.5, 0.3) gives 0.34 and counts as no move.
// Equal parts go to the vertical, so (0.7, 0.7) is Up.
MoveDirection directionOf(glm::vec2 v) {
    if (v.x * v.x + v.y * v.y < 0.36f) return MoveDirection::None;
    if (std::abs(v.x) > std::abs(v.y)) return v.x > 0 ? MoveDirection::Right : MoveDirection::Left;
    return v.y > 0 ? MoveDirection::Up : MoveDirection::Down;
}

// Sends submit, cancel and moves to the selected object. A direction held from time 0 moves at
// once, again after 0.5 s and then every 0.1 s or so: near 0, 0.5, 0.6 and 0.7.
void processNavigation() {
    auto& s = st();
    GameObject* sel = s.selected.get();
    if (Input::hasAxis("Submit") && Input::getButtonDown("Submit") && sel) {
        BaseEventData e;
        ExecuteEvents::execute<ISubmitHandler>(sel, [&](auto& x) { x.onSubmit(e); });
    }
    sel = s.selected.get();
    if (Input::hasAxis("Cancel") && Input::getButtonDown("Cancel") && sel) {
        BaseEventData e;
        ExecuteEvents::execute<ICancelHandler>(sel, [&](auto& x) { x.onCancel(e); });
    }
    glm::vec2 move{Input::hasAxis("Horizontal") ? Input::getAxisRaw("Horizontal") : 0.0f,
                   Input::hasAxis("Vertical") ? Input::getAxisRaw("Vertical") : 0.0f};
    MoveDirection dir = directionOf(move);
    if (dir == MoveDirection::None) {
        s.consecutiveMoves = 0;
        return;
    }
    float now = Time::unscaledTime();
    // Positive when the new direction is less than 90 degrees from the last one acted on. A turn
    // from right to up gives 0, which skips the wait and starts the count at 1 again.
    bool similar = glm::dot(move, s.lastMoveVector) > 0.0f;
    bool allow = s.consecutiveMoves == 0 ||
                 (similar && s.consecutiveMoves == 1 ? now > s.prevActionTime + kRepeatDelay
                                                      : now > s.prevActionTime + 1.0f / kActionsPerSecond);
    if (!similar) allow = true;
    if (!allow) return;
    sel = s.selected.get();
    if (sel) {
        AxisEventData e;
        e.moveVector = move;
        e.moveDir = dir;
        ExecuteEvents::execute<IMoveHandler>(sel, [&](auto& x) { x.onMove(e); });
    }
    s.consecutiveMoves = similar ? s.consecutiveMoves + 1 : 1;
    s.prevActionTime = now;
    s.lastMoveVector = move;
}

bool processingOn() {
    auto& s = st();
    if (s.components.empty()) return true;  // no EventSystem object: the default one runs
    return std::any_of(s.components.begin(), s.components.end(),
                       [](EventSystem* c) { return c->isActiveAndEnabled(); });
}

}  // namespace

EventSystem* EventSystem::current() {
    auto& v = st().components;
    for (auto it = v.rbegin(); it != v.rend(); ++it)
        if ((*it)->isActiveAndEnabled()) return *it;
    return nullptr;
}

bool EventSystem::sendNavigationEvents() const { return st().sendNavigation; }
void EventSystem::setSendNavigationEvents(bool on) { st().sendNavigation = on; }
int EventSystem::pixelDragThreshold() const { return st().dragThreshold; }
void EventSystem::setPixelDragThreshold(int px) { st().dragThreshold = std::max(0, px); }

void EventSystem::awake() {
    UiSystem::install();
    auto& v = st().components;
    if (std::find(v.begin(), v.end(), this) == v.end()) v.push_back(this);
}

void EventSystem::onEnable() {}
void EventSystem::onDisable() {}

void EventSystem::onDestroy() {
    auto& v = st().components;
    v.erase(std::remove(v.begin(), v.end(), this), v.end());
}

// The list holds bare pointers, so one left behind would dangle. If onDestroy has already removed
// this component, the second removal finds nothing.
EventSystem::~EventSystem() {
    auto& v = st().components;
    v.erase(std::remove(v.begin(), v.end(), this), v.end());
}

void EventSystem::start() {
    if (GameObject* g = firstSelected_.get()) select(g);
}

GameObject* EventSystem::selectedGameObject() { return st().selected.get(); }

bool EventSystem::alreadySelecting() { return st().selecting; }

// Sends deselect to the old object, then select to the new one; neither is called when g is
// selected already. During onDeselect the shared selection still names the old object, during
// onSelect the new one. A handler that calls select from in here has its call logged and dropped.
void EventSystem::select(GameObject* g) {
    auto& s = st();
    if (s.selecting) {
        error("Attempting to select " + (g ? g->name() : std::string("none")) + " while already selecting an object.");
        return;
    }
    s.selecting = true;
    GameObject* old = s.selected.get();
    if (g != old) {
        BaseEventData e;
        if (old) ExecuteEvents::execute<IDeselectHandler>(old, [&](auto& x) { x.onDeselect(e); });
        s.selected = g ? g->ref() : Ref<GameObject>();
        if (g) ExecuteEvents::execute<ISelectHandler>(g, [&](auto& x) { x.onSelect(e); });
        UiSystem::markChanged();
    }
    s.selecting = false;
}

bool EventSystem::pointerOverGameObject(int pointerId) {
    auto& s = st();
    auto over = [&](int id) {
        auto it = s.pointers.find(id);
        return it != s.pointers.end() && it->second.pointerEnter.get() != nullptr;
    };
    if (over(pointerId)) return true;
    // With no finger down, touch 0 is the mouse.
    if (pointerId == 0 && !Input::fingersActive()) return over(-1);
    return false;
}

std::vector<RaycastResult> EventSystem::raycastAll(glm::vec2 p) {
    PointerEventData e;
    e.position = p;
    return castAll(e);
}

GameObject* EventSystem::topmostAt(glm::vec2 p) {
    auto hits = raycastAll(p);
    return hits.empty() ? nullptr : hits.front().object();
}

void EventSystem::addRaycaster(std::shared_ptr<Raycaster> r) {
    if (r) st().raycasters.push_back(std::move(r));
}

void EventSystem::removeRaycaster(const std::shared_ptr<Raycaster>& r) {
    auto& v = st().raycasters;
    v.erase(std::remove(v.begin(), v.end(), r), v.end());
}

// Looks up without creating an entry. The result stays valid while other fingers are added,
// because map elements do not move, but resetPointers invalidates it.
const PointerEventData* EventSystem::pointerData(int id) {
    auto& p = st().pointers;
    auto it = p.find(id);
    return it == p.end() ? nullptr : &it->second;
}

// Forgets pointers and selection silently: no exit, up, end of drag or deselect is sent. haveCast
// has to go as well, since the kept hit lived in the mouse's entry.
void EventSystem::resetPointers() {
    auto& s = st();
    s.pointers.clear();
    s.haveCast = false;
    s.selected = nullptr;
    s.consecutiveMoves = 0;
}

// Navigation comes last, so an object selected by this frame's press can already receive this
// frame's move or submit.
void EventSystem::processFrame() {
    if (!processingOn()) return;
    auto& s = st();
    if (GameObject* sel = s.selected.get()) {
        BaseEventData e;
        ExecuteEvents::execute<IUpdateSelectedHandler>(sel, [&](auto& x) { x.onUpdateSelected(e); });
    }
    // Real fingers when there are any; else the mouse (which is also touch 0).
    if (Input::fingersActive())
        processTouches();
    else
        processMouse();
    if (s.sendNavigation) processNavigation();
}

}  // namespace engine
