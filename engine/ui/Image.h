#pragma once
// A sprite in a UI rectangle: stretched (simple), nine-sliced, tiled, or filled (a share of it
// shown, horizontally, vertically or as a pie). Without a sprite it is a plain coloured box.
#include <glm/glm.hpp>

#include "engine/render/Sprite.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Layout.h"

namespace engine {

class Image : public Graphic, public ILayoutElement {
public:
    LUMORA_CLONEABLE(Image)
    enum class Type { Simple, Sliced, Tiled, Filled };
    enum class FillMethod { Horizontal, Vertical, Radial90, Radial180, Radial360 };
    // Fill origins by method (the same numbers the scenes use):
    //   Horizontal: Left 0, Right 1.  Vertical: Bottom 0, Top 1.
    //   Radial90: BottomLeft 0, TopLeft 1, TopRight 2, BottomRight 3.
    //   Radial180: Bottom 0, Left 1, Top 2, Right 3.  Radial360: Bottom 0, Right 1, Top 2, Left 3.

    const SpritePtr& sprite() const { return sprite_; }
    void setSprite(SpritePtr s);
    Type type() const { return type_; }
    void setType(Type t);
    FillMethod fillMethod() const { return fillMethod_; }
    void setFillMethod(FillMethod m);
    int fillOrigin() const { return fillOrigin_; }
    void setFillOrigin(int origin);
    bool fillClockwise() const { return fillClockwise_; }
    void setFillClockwise(bool on);
    float fillAmount() const { return fillAmount_; }
    void setFillAmount(float amount);  // clamped to 0..1
    bool fillCenter() const { return fillCenter_; }
    void setFillCenter(bool on);
    bool preserveAspect() const { return preserveAspect_; }
    void setPreserveAspect(bool on);
    // The nine-slice border in sprite pixels: left, bottom, right, top.
    glm::vec4 sliceBorder() const { return border_; }
    void setSliceBorder(glm::vec4 border);
    float pixelsPerUnitMultiplier() const { return ppuMultiplier_; }
    void setPixelsPerUnitMultiplier(float m);
    // Pointer hits pass through where the sprite's alpha is below this (0: the whole rectangle hits).
    float alphaHitTestMinimumThreshold() const { return alphaThreshold_; }
    void setAlphaHitTestMinimumThreshold(float t) { alphaThreshold_ = t; }

    // Sizes the rectangle to the sprite's pixels (at the canvas's reference pixels per unit).
    void setNativeSize();
    // The sprite's size in canvas units.
    glm::vec2 nativeSize() const;

    bool hitsAt(glm::vec2 localPoint) const override;

    // Layout: the sprite's native size (sliced and tiled images ask for their borders only).
    float preferredWidth() const override;
    float preferredHeight() const override;

protected:
    void populateMesh(UiMesh& out) override;

private:
    // The rectangle the sprite is drawn into (smaller than the object's with preserve aspect).
    Rect drawRect() const;
    float canvasUnitsPerPixel() const;

    SpritePtr sprite_;
    Type type_ = Type::Simple;
    FillMethod fillMethod_ = FillMethod::Radial360;
    int fillOrigin_ = 0;
    bool fillClockwise_ = true;
    float fillAmount_ = 1.0f;
    bool fillCenter_ = true;
    bool preserveAspect_ = false;
    glm::vec4 border_{0.0f};
    float ppuMultiplier_ = 1.0f;
    float alphaThreshold_ = 0.0f;
};

// The geometry of filled images, apart from any object (tests call it directly): the quads that
// show fill of the rectangle, with uvs mapped from the rectangle onto [uvMin, uvMax].
void buildFilledQuads(const Rect& rect, glm::vec2 uvMin, glm::vec2 uvMax, Image::FillMethod method, int origin,
                      bool clockwise, float fill, Color32 color, UiMesh& out, const TexturePtr& texture);

}  // namespace engine
