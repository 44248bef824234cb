/*
 * Switches one or two objects to the opposite of what currently shows, skipping a reference that
 * resolves to nothing.
 */
#include "scenes/shell/MyToggle.h"

namespace {
void flip(const engine::Ref<engine::GameObject>& target) {
    if (auto* g = target.get()) g->setActive(!g->activeInHierarchy());
}
}  // namespace

void MyToggle::awake() {
    expose("Toggle", &MyToggle::Toggle);
    expose("ToggleBoth", &MyToggle::ToggleBoth);
}

void MyToggle::Toggle() { flip(ObjectToToggle); }

void MyToggle::ToggleBoth() {
    Toggle();
    flip(ObjectToToggle2);
}
