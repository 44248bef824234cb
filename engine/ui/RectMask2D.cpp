/*
 * Asks for a redraw when a clipping rectangle is enabled or disabled, or a mask's own graphic is
 * shown or hidden.
 */
#include "engine/ui/RectMask2D.h"

#include "engine/ui/UiSystem.h"

namespace engine {

void RectMask2D::onEnable() {
    rectTransform();
    UiSystem::markChanged();
}

void RectMask2D::onDisable() { UiSystem::markChanged(); }

void Mask::setShowMaskGraphic(bool on) {
    if (on == showMaskGraphic_) return;
    showMaskGraphic_ = on;
    UiSystem::markChanged();
}

}  // namespace engine
