/*
 * Keeps a two-state control, its check graphic and its radio group in step. Clicks, submits and
 * callers' changes end in set(), which stores the state, lets the group switch the others off,
 * fades the graphic and then tells the listeners. A toggle is in its group's list only while
 * enabled: onEnable() registers it and onDisable() takes it out. The group holds Refs and skips
 * those whose toggle is gone.
 */
#include "engine/ui/Toggle.h"

#include <algorithm>

namespace engine {

Toggle::Toggle(const Toggle& o)
    : Selectable(o),
      IPointerClickHandler(o),
      ISubmitHandler(o),
      onValueChanged(o.onValueChanged),
      isOn_(o.isOn_),
      group_(o.group_),
      graphic_(o.graphic_) {}

Toggle::~Toggle() = default;

void Toggle::setIsOn(bool on) { set(on, true); }
void Toggle::setIsOnWithoutNotify(bool on) { set(on, false); }

void Toggle::setGroup(ToggleGroup* g) {
    if (ToggleGroup* old = group_.get()) old->unregisterToggle(this);
    group_ = g ? g->ref<ToggleGroup>() : Ref<ToggleGroup>();
    // Registering comes first: in a group that forbids switching off, the others stay off only if
    // anyTogglesOn() finds this one in the list.
    if (g && isActiveAndEnabled()) g->registerToggle(this);
    if (g && isOn_ && isActiveAndEnabled()) g->notifyToggleOn(this);
}

void Toggle::setGraphic(Graphic* g) {
    graphic_.set(gameObject(), g);
    playEffect(true);
}

void Toggle::set(bool on, bool notify) {
    if (isOn_ == on) return;
    // Stored before the group is asked, since anyTogglesOn() reads it. With A on and B turned on,
    // B already counts as on when A is told to go off, so A is not forced back.
    isOn_ = on;
    ToggleGroup* g = group_.get();
    if (g && isActiveAndEnabled()) {
        // Switching off the last toggle of a group that forbids it puts the state back to on, and
        // the listeners then receive true.
        if (isOn_ || (!g->anyTogglesOn() && !g->allowSwitchOff())) {
            isOn_ = true;
            g->notifyToggleOn(this, notify);
        }
    }
    playEffect(false);
    if (notify) onValueChanged.invoke(isOn_);
}

void Toggle::playEffect(bool instant) {
    Graphic* g = graphic();
    if (!g) return;
    g->crossFadeAlpha(isOn_ ? 1.0f : 0.0f, instant ? 0.0f : 0.1f, true);
}

void Toggle::internalToggle() {
    if (!isActiveAndEnabled() || !isInteractable()) return;
    setIsOn(!isOn_);
}

void Toggle::onPointerClick(PointerEventData& e) {
    if (e.button != PointerButton::Left) return;
    internalToggle();
}

void Toggle::onSubmit(BaseEventData&) { internalToggle(); }

void Toggle::onEnable() {
    Selectable::onEnable();
    if (ToggleGroup* g = group_.get()) g->registerToggle(this);
    playEffect(true);
}

void Toggle::onDisable() {
    if (ToggleGroup* g = group_.get()) g->unregisterToggle(this);
    Selectable::onDisable();
}

void Toggle::start() { playEffect(true); }

// ---------------------------------------------------------------- ToggleGroup

void ToggleGroup::registerToggle(Toggle* t) {
    for (auto& r : toggles_)
        if (r.get() == t) return;
    toggles_.push_back(t->ref<Toggle>());
}

void ToggleGroup::unregisterToggle(Toggle* t) {
    std::erase_if(toggles_, [t](const Ref<Toggle>& r) { return !r || r.get() == t; });
}

void ToggleGroup::notifyToggleOn(Toggle* toggle, bool notify) {
    // A copy, because listeners run by setIsOn() may register or remove toggles during the loop.
    auto list = toggles_;
    for (auto& r : list) {
        Toggle* t = r.get();
        if (!t || t == toggle) continue;
        if (notify)
            t->setIsOn(false);
        else
            t->setIsOnWithoutNotify(false);
    }
}

bool ToggleGroup::anyTogglesOn() const {
    return std::any_of(toggles_.begin(), toggles_.end(), [](const Ref<Toggle>& r) { return r && r->isOn(); });
}

std::vector<Toggle*> ToggleGroup::activeToggles() const {
    std::vector<Toggle*> out;
    for (auto& r : toggles_)
        if (r && r->isOn()) out.push_back(r.get());
    return out;
}

void ToggleGroup::setAllTogglesOff(bool notify) {
    bool old = allowSwitchOff_;
    // Allowed for the moment, otherwise set() would turn the last toggle on again.
    allowSwitchOff_ = true;
    auto list = toggles_;
    for (auto& r : list)
        if (Toggle* t = r.get()) {
            if (notify)
                t->setIsOn(false);
            else
                t->setIsOnWithoutNotify(false);
        }
    allowSwitchOff_ = old;
}

// If B and C are both on, the one registered first stays on. If none is on, the first live toggle
// goes on and its listeners are told.
void ToggleGroup::ensureValidState() {
    if (allowSwitchOff_ || anyTogglesOn()) {
        // Only one may stay on.
        auto on = activeToggles();
        if (on.size() > 1 && !allowSwitchOff_) notifyToggleOn(on.front());
        return;
    }
    for (auto& r : toggles_)
        if (Toggle* t = r.get()) {
            t->setIsOn(true);
            break;
        }
}

}  // namespace engine
