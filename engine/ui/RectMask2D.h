#pragma once
// Clips everything below it to its rectangle (drawing and pointer hits): the viewport of a scroll
// view, a panel that hides what slides out. Mask is the same clip, with the choice of hiding the
// mask object's own graphic.
#include "engine/ui/Canvas.h"

namespace engine {

class RectMask2D : public UiBehaviour {
public:
    LUMORA_CLONEABLE(RectMask2D)
    void onEnable() override;
    void onDisable() override;
};

class Mask : public RectMask2D {
public:
    LUMORA_CLONEABLE(Mask)
    bool showMaskGraphic() const { return showMaskGraphic_; }
    void setShowMaskGraphic(bool on);

private:
    bool showMaskGraphic_ = true;
};

}  // namespace engine
