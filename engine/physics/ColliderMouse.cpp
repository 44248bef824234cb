/*
 * Turns one pointer sample per frame into enter, over, exit, down, drag and up calls on the
 * handlers beside a collider. update() settles hovering first and the button second, comparing the
 * sample with one shared state kept from the previous call. A press belongs to the collider it
 * began on until release. Pressing on A, moving to B and letting go tells A down, drag, exit and
 * up, tells B enter, and makes no click.
 */
#include "engine/physics/ColliderMouse.h"

#include <memory>

#include "engine/core/FrameHooks.h"
#include "engine/core/GameObject.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/Contacts2D.h"
#include "engine/physics/PhysicsWorld2D.h"

namespace engine {

namespace {
// Colliders are held weakly, so remembering one neither keeps it alive nor leaves a dangling
// pointer between frames.
struct MouseState {
    std::weak_ptr<Component> hovered;
    std::weak_ptr<Component> pressed;
    bool wasPressed = false;
    std::function<std::optional<PointerSample>()> source;
    int hook = 0;
};

MouseState& state() {
    static MouseState s;
    return s;
}

// A component can be marked destroyed while something still holds it, so a successful lock is not
// enough. The cast relies on weakOf() being the only source of these pointers.
Collider2D* live(const std::weak_ptr<Component>& w) {
    auto c = w.lock();
    if (!c || c->isDestroyed()) return nullptr;
    return static_cast<Collider2D*>(c.get());
}

template <class F>
void tell(Collider2D* c, F&& f) {
    if (!c) return;
    GameObject& g = c->gameObject();
    if (!g.activeInHierarchy()) return;
    auto comps = g.components();
    // The checks run just before each call, so a component that an earlier handler disabled or
    // destroyed is passed over.
    for (auto& comp : comps)
        if (!comp->isDestroyed() && comp->enabled())
            if (auto* h = dynamic_cast<MouseHandler2D*>(comp.get())) f(*h);
}

std::weak_ptr<Component> weakOf(Collider2D* c) {
    if (!c) return {};
    return c->weak_from_this();
}
}  // namespace

void ColliderMouse::update(const PointerSample& sample, int layerMask) {
    MouseState& s = state();
    Collider2D* over = Physics2D::topmostAtScreen(sample.camera, sample.screen, layerMask).collider;
    Collider2D* before = live(s.hovered);
    if (over != before) {
        tell(before, [](MouseHandler2D& h) { h.onMouseExit(); });
        // Replaced between the two calls: hovered() still names the old collider during exit and
        // already the new one during enter.
        s.hovered = weakOf(over);
        tell(over, [](MouseHandler2D& h) { h.onMouseEnter(); });
    }
    tell(live(s.hovered), [](MouseHandler2D& h) { h.onMouseOver(); });

    if (sample.pressed && !s.wasPressed) {
        // A press over nothing stores an empty pointer, so moving onto a collider with the button
        // held starts no drag.
        s.pressed = s.hovered;
        tell(live(s.pressed), [](MouseHandler2D& h) { h.onMouseDown(); });
    } else if (sample.pressed && s.wasPressed) {
        tell(live(s.pressed), [](MouseHandler2D& h) { h.onMouseDrag(); });
    } else if (!sample.pressed && s.wasPressed) {
        Collider2D* down = live(s.pressed);
        tell(down, [](MouseHandler2D& h) { h.onMouseUp(); });
        if (down && down == live(s.hovered)) tell(down, [](MouseHandler2D& h) { h.onMouseUpAsButton(); });
        s.pressed.reset();
    }
    s.wasPressed = sample.pressed;
}

// The frame hook is added once; later calls only swap the source, and an empty source leaves the
// hook idle.
void ColliderMouse::setPointerSource(std::function<std::optional<PointerSample>()> source) {
    MouseState& s = state();
    s.source = std::move(source);
    if (!s.hook)
        s.hook = addFrameHook(FramePhase::BeginFrame, "physics2d.mouse", [] {
            MouseState& st = state();
            if (!st.source) return;
            // Nothing to press or hover (most screens): no camera search, no query.
            if (physics::World::get().colliders().empty() && !live(st.hovered) && !live(st.pressed)) return;
            // A source that returns nothing skips the whole update, so hover and press state carry
            // over to the next sample.
            if (auto sample = st.source()) update(*sample);
        });
}

// No exit or up is sent. If the button is still held, the next update counts as a new press.
void ColliderMouse::reset() {
    MouseState& s = state();
    s.hovered.reset();
    s.pressed.reset();
    s.wasPressed = false;
}

Collider2D* ColliderMouse::hovered() { return live(state().hovered); }
Collider2D* ColliderMouse::pressedOn() { return live(state().pressed); }

}  // namespace engine
