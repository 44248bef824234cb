#include "engine/ui/Button.h"

namespace engine {

void Button::press() {
    if (!isActiveAndEnabled() || !isInteractable()) return;
    onClick.invoke();
}

void Button::onPointerClick(PointerEventData& e) {
    if (e.button != PointerButton::Left) return;
    press();
}

void Button::onSubmit(BaseEventData&) {
    press();
    if (!isActiveAndEnabled() || !isInteractable()) return;
    // The pressed look for a moment, as a tap would show it.
    doStateTransition(SelectionState::Pressed, false);
    startCoroutine(flashPressed());
}

Routine Button::flashPressed() {
    co_await realSeconds(colors().fadeDuration);
    evaluateAndTransition(false);
}

}  // namespace engine
