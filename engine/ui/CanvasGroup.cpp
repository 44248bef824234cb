/*
 * Stores one group's fade and input settings, and works out what nested groups amount to for an
 * object. Nothing combined is cached: combinedFor walks up the parents on each call, so the
 * setters only report the change.
 */
#include "engine/ui/CanvasGroup.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UiSystem.h"

namespace engine {

void CanvasGroup::setAlpha(float a) {
    a = std::clamp(a, 0.0f, 1.0f);
    if (a == alpha_) return;
    alpha_ = a;
    UiSystem::markChanged();
}

namespace {
// Controls under the group change their look.
void tellControls(CanvasGroup& g) {
    if (!g.gameObject().sceneReady()) return;
    for (auto* s : g.gameObject().getAllInChildren<Selectable>(false)) s->onCanvasGroupChanged();
}
}  // namespace

void CanvasGroup::setInteractable(bool on) {
    if (on == interactable_) return;
    interactable_ = on;
    UiSystem::markChanged();
    tellControls(*this);
}

// Nothing is reported here; combinedFor reads the flag on its next call.
void CanvasGroup::setBlocksRaycasts(bool on) { blocksRaycasts_ = on; }

void CanvasGroup::onEnable() {
    UiSystem::markChanged();
    if (!interactable_) tellControls(*this);
}
void CanvasGroup::onDisable() {
    UiSystem::markChanged();
    if (!interactable_) tellControls(*this);
}
void CanvasGroup::setIgnoreParentGroups(bool on) {
    if (on == ignoreParentGroups_) return;
    ignoreParentGroups_ = on;
    UiSystem::markChanged();
    tellControls(*this);
}

// Two nested groups of alpha 0.5 give 0.25, while a single false is enough to turn a flag off.
// With no enabled group the defaults of State come back.
CanvasGroup::State CanvasGroup::combinedFor(const GameObject& g) {
    State s;
    for (const GameObject* o = &g; o; o = o->parent()) {
        bool stop = false;
        for (auto* cg : o->getAll<CanvasGroup>()) {
            if (!cg->isActiveAndEnabled()) continue;
            s.alpha *= cg->alpha_;
            s.interactable = s.interactable && cg->interactable_;
            s.blocksRaycasts = s.blocksRaycasts && cg->blocksRaycasts_;
            // Only noted here, so the other groups on the same object still count before the walk
            // ends.
            if (cg->ignoreParentGroups_) stop = true;
        }
        if (stop) break;
    }
    return s;
}

}  // namespace engine
