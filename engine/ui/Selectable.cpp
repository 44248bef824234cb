/*
 * Turns pointer, selection and canvas group events into one visible state per control, and finds
 * the next control for directional navigation. The event handlers record flags,
 * evaluateAndTransition picks a state from them by priority, and doStateTransition shows it as a
 * tint or a sprite. Enabled controls sit in a shared list that onEnable adds to, onDisable and the
 * destructor remove from, and findSelectable scans. The list holds plain pointers, so a control
 * must leave it before it is destroyed.
 */
#include "engine/ui/Selectable.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/ui/CanvasGroup.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/UiSystem.h"

namespace engine {

namespace {
std::vector<Selectable*>& registry() {
    static std::vector<Selectable*> v;
    return v;
}
}  // namespace

// Copies the settings but leaves run-time state at its defaults. If registered_ came across as
// true, onEnable would skip the list and navigation could not find the copy.
Selectable::Selectable(const Selectable& o)
    : UiBehaviour(o),
      IPointerDownHandler(o),
      IPointerUpHandler(o),
      IPointerEnterHandler(o),
      IPointerExitHandler(o),
      ISelectHandler(o),
      IDeselectHandler(o),
      IMoveHandler(o),
      interactable_(o.interactable_),
      target_(o.target_),
      targetSet_(o.targetSet_),
      transition_(o.transition_),
      colors_(o.colors_),
      spriteState_(o.spriteState_),
      navigation_(o.navigation_) {}

Selectable::~Selectable() {
    if (registered_) std::erase(registry(), this);
}

void Selectable::setInteractable(bool on) {
    if (on == interactable_) return;
    interactable_ = on;
    if (!on && EventSystem::selectedGameObject() == &gameObject()) EventSystem::select(nullptr);
    evaluateAndTransition(false);
}

bool Selectable::isInteractable() const {
    return interactable_ && CanvasGroup::combinedFor(gameObject()).interactable;
}

// targetSet_ tells a target that was not assigned from one assigned as null: the first falls back
// to the object's own graphic, the second gives no graphic and so no visible transition.
Graphic* Selectable::targetGraphic() const {
    if (Graphic* g = target_.get(gameObject())) return g;
    // Unset: the graphic on the control's own object.
    return targetSet_ ? nullptr : gameObject().get<Graphic>();
}

void Selectable::setTargetGraphic(Graphic* g) {
    target_.set(gameObject(), g);
    targetSet_ = true;
    // The remembered sprite belongs to the previous graphic; the next sprite swap must read it
    // afresh from the new one.
    normalSpriteKnown_ = false;
    evaluateAndTransition(true);
}

Image* Selectable::image() const { return dynamic_cast<Image*>(targetGraphic()); }

void Selectable::setTransition(Transition t) {
    transition_ = t;
    evaluateAndTransition(true);
}

void Selectable::setColors(const ColorBlock& c) {
    colors_ = c;
    evaluateAndTransition(true);
}

void Selectable::setSpriteState(const SpriteState& s) {
    spriteState_ = s;
    evaluateAndTransition(true);
}

bool Selectable::isPressed() const { return isActiveAndEnabled() && pointerInside_ && pointerDown_; }
bool Selectable::isHighlighted() const { return isActiveAndEnabled() && pointerInside_ && !pointerDown_; }

// The order of the checks is the priority. A selected control shows Pressed while held and
// Selected again after release, and hovering over it does not change its look. Pressed here does
// not need the pointer to be inside, unlike isPressed, so dragging off a held control keeps the
// pressed look.
Selectable::SelectionState Selectable::currentSelectionState() const {
    if (!isInteractable()) return SelectionState::Disabled;
    if (pointerDown_) return SelectionState::Pressed;
    if (hasSelection_) return SelectionState::Selected;
    if (pointerInside_) return SelectionState::Highlighted;
    return SelectionState::Normal;
}

void Selectable::evaluateAndTransition(bool instant) {
    // Nothing is shown while the control is off; onEnable evaluates again and catches up with what
    // changed meanwhile.
    if (!gameObject().activeInHierarchy() || !enabled()) return;
    SelectionState s = currentSelectionState();
    shown_ = s;
    doStateTransition(s, instant);
}

void Selectable::doStateTransition(SelectionState state, bool instant) {
    Graphic* g = targetGraphic();
    if (!g) return;
    if (transition_ == Transition::ColorTint) {
        Color c = colors_.normalColor;
        switch (state) {
            case SelectionState::Normal: c = colors_.normalColor; break;
            case SelectionState::Highlighted: c = colors_.highlightedColor; break;
            case SelectionState::Pressed: c = colors_.pressedColor; break;
            case SelectionState::Selected: c = colors_.selectedColor; break;
            case SelectionState::Disabled: c = colors_.disabledColor; break;
        }
        // The multiplier scales alpha too: a disabled alpha of 0.5 with a multiplier of 2 is
        // passed on as 1.
        float m = colors_.colorMultiplier;
        g->crossFadeColor({c.r * m, c.g * m, c.b * m, c.a * m}, instant ? 0.0f : colors_.fadeDuration, true, true);
    } else if (transition_ == Transition::SpriteSwap) {
        auto* img = dynamic_cast<Image*>(g);
        if (!img) return;
        // Must run before the first setSprite below. Read any later, the image could already hold
        // a state sprite, which would then be taken for the normal one.
        if (!normalSpriteKnown_) {
            normalSprite_ = img->sprite();
            normalSpriteKnown_ = true;
        }
        SpritePtr s = normalSprite_;
        switch (state) {
            case SelectionState::Highlighted: s = spriteState_.highlightedSprite; break;
            case SelectionState::Pressed: s = spriteState_.pressedSprite; break;
            case SelectionState::Selected: s = spriteState_.selectedSprite; break;
            case SelectionState::Disabled: s = spriteState_.disabledSprite; break;
            default: break;
        }
        img->setSprite(s ? s : normalSprite_);
    }
}

void Selectable::select() {
    if (EventSystem::alreadySelecting()) return;
    EventSystem::select(&gameObject());
}

void Selectable::onPointerDown(PointerEventData& e) {
    if (e.button != PointerButton::Left) return;
    // Pressing a control selects it (the keyboard then works on it).
    if (isInteractable() && navigation_.mode != Navigation::Mode::None) EventSystem::select(&gameObject());
    // Recorded even when the control is not interactable; currentSelectionState tests Disabled
    // first, so the press stays hidden until interaction is allowed.
    pointerDown_ = true;
    evaluateAndTransition(false);
}

void Selectable::onPointerUp(PointerEventData& e) {
    if (e.button != PointerButton::Left) return;
    pointerDown_ = false;
    evaluateAndTransition(false);
}

void Selectable::onPointerEnter(PointerEventData&) {
    pointerInside_ = true;
    evaluateAndTransition(false);
}

void Selectable::onPointerExit(PointerEventData&) {
    pointerInside_ = false;
    evaluateAndTransition(false);
}

void Selectable::onSelect(BaseEventData&) {
    hasSelection_ = true;
    evaluateAndTransition(false);
}

void Selectable::onDeselect(BaseEventData&) {
    hasSelection_ = false;
    evaluateAndTransition(false);
}

// Returns a copy, so the caller can enable or disable controls while walking through it.
std::vector<Selectable*> Selectable::allSelectables() { return registry(); }

Selectable* Selectable::findSelectable(glm::vec2 dir) const {
    if (glm::length(dir) < 1e-6f) return nullptr;
    dir = glm::normalize(dir);
    auto& rt = rectTransform();
    glm::vec3 center = rt.worldCenter();
    float best = -std::numeric_limits<float>::infinity();
    Selectable* bestPick = nullptr;
    for (Selectable* s : registry()) {
        if (s == this || !s->isActiveAndEnabled() || !s->isInteractable() ||
            s->navigation_.mode == Navigation::Mode::None)
            continue;
        glm::vec3 c = s->rectTransform().worldCenter();
        glm::vec2 v{c.x - center.x, c.y - center.y};
        float dot = glm::dot(dir, v);
        // Drops what lies behind or exactly sideways. It also drops a control with the same
        // centre, for which the division below would be by zero.
        if (dot <= 0.0f) continue;
        // Prefer what lies straight ahead and near: the projection over the squared distance.
        float score = dot / glm::dot(v, v);
        if (score > best) {
            best = score;
            bestPick = s;
        }
    }
    return bestPick;
}

// Explicit mode returns the link as it is, even if null or disabled, without a search. Of the
// other modes, Horizontal and Automatic search here; the up and down versions swap the roles of
// Horizontal and Vertical.
Selectable* Selectable::findSelectableOnLeft() const {
    if (navigation_.mode == Navigation::Mode::Explicit) return navigation_.selectOnLeft.get();
    if (navigation_.mode == Navigation::Mode::Vertical || navigation_.mode == Navigation::Mode::None) return nullptr;
    return findSelectable({-1, 0});
}
Selectable* Selectable::findSelectableOnRight() const {
    if (navigation_.mode == Navigation::Mode::Explicit) return navigation_.selectOnRight.get();
    if (navigation_.mode == Navigation::Mode::Vertical || navigation_.mode == Navigation::Mode::None) return nullptr;
    return findSelectable({1, 0});
}
Selectable* Selectable::findSelectableOnUp() const {
    if (navigation_.mode == Navigation::Mode::Explicit) return navigation_.selectOnUp.get();
    if (navigation_.mode == Navigation::Mode::Horizontal || navigation_.mode == Navigation::Mode::None) return nullptr;
    return findSelectable({0, 1});
}
Selectable* Selectable::findSelectableOnDown() const {
    if (navigation_.mode == Navigation::Mode::Explicit) return navigation_.selectOnDown.get();
    if (navigation_.mode == Navigation::Mode::Horizontal || navigation_.mode == Navigation::Mode::None) return nullptr;
    return findSelectable({0, -1});
}

void Selectable::onMove(AxisEventData& e) {
    Selectable* next = nullptr;
    switch (e.moveDir) {
        case MoveDirection::Left: next = findSelectableOnLeft(); break;
        case MoveDirection::Right: next = findSelectableOnRight(); break;
        case MoveDirection::Up: next = findSelectableOnUp(); break;
        case MoveDirection::Down: next = findSelectableOnDown(); break;
        case MoveDirection::None: break;
    }
    // An explicit link may point to a disabled control, so this is checked again here. Without a
    // usable target the event stays unused and the selection does not move.
    if (next && next->isActiveAndEnabled()) {
        e.use();
        next->select();
    }
}

void Selectable::awake() {
    rectTransform();
    UiSystem::install();
}

void Selectable::onEnable() {
    if (!registered_) {
        registry().push_back(this);
        registered_ = true;
    }
    // onDisable cleared the flag, and the object may still be, or have become, the selection while
    // this control was off.
    if (EventSystem::selectedGameObject() == &gameObject()) hasSelection_ = true;
    groupsAllowed_ = CanvasGroup::combinedFor(gameObject()).interactable;
    evaluateAndTransition(true);
}

void Selectable::onDisable() {
    if (registered_) {
        std::erase(registry(), this);
        registered_ = false;
    }
    // A disabled control cannot count on receiving the matching up, exit or deselect event, so
    // stale flags would show a wrong state when it is enabled again.
    pointerInside_ = pointerDown_ = hasSelection_ = false;
    if (Graphic* g = targetGraphic()) {
        if (transition_ == Transition::ColorTint) g->crossFadeColor(Color::white(), 0.0f, true, true);
    }
}

// Compares the combined result of the groups with the last one seen, so a group change that leaves
// the outcome the same does not restart a transition.
void Selectable::onCanvasGroupChanged() {
    bool allowed = CanvasGroup::combinedFor(gameObject()).interactable;
    if (allowed != groupsAllowed_) {
        groupsAllowed_ = allowed;
        evaluateAndTransition(true);
    }
}

}  // namespace engine
