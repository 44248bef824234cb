#pragma once
// The transform of a UI object: a rectangle placed in its parent's rectangle by anchors (points
// or a box given as fractions of the parent), a pivot (the rectangle's own reference point, as a
// fraction of its size), the pivot's offset from the anchors (the anchored position) and the size
// beyond the anchor box (the size delta). Its local position follows from those and the parent's
// rectangle; setting the local position directly moves the anchored position to match.
#include <array>

#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/core/Transform.h"
#include "engine/render/Sprite.h"

namespace engine {

class GameObject;

class RectTransform : public Transform {
public:
    LUMORA_CLONEABLE(RectTransform)
    enum class Axis { Horizontal = 0, Vertical = 1 };
    enum class Edge { Left, Right, Top, Bottom };

    glm::vec2 anchorMin() const { return anchorMin_; }
    glm::vec2 anchorMax() const { return anchorMax_; }
    glm::vec2 pivot() const { return pivot_; }
    glm::vec2 anchoredPosition() const;
    glm::vec3 anchoredPosition3D() const;
    glm::vec2 sizeDelta() const { return sizeDelta_; }
    // The lower-left and upper-right corners' offsets from their anchors.
    glm::vec2 offsetMin() const;
    glm::vec2 offsetMax() const;

    void setAnchorMin(glm::vec2 v);
    void setAnchorMax(glm::vec2 v);
    void setAnchors(glm::vec2 min, glm::vec2 max);
    void setPivot(glm::vec2 v);
    void setAnchoredPosition(glm::vec2 v);
    void setAnchoredPosition3D(glm::vec3 v);
    void setSizeDelta(glm::vec2 v);
    void setOffsetMin(glm::vec2 v);
    void setOffsetMax(glm::vec2 v);

    // The rectangle in local space: x, y is its lower-left corner relative to the pivot.
    Rect rect() const;
    float width() const { return rect().width; }
    float height() const { return rect().height; }
    glm::vec2 size() const { return {rect().width, rect().height}; }

    // Keeps the anchors and sets the size along an axis.
    void setSizeWithCurrentAnchors(Axis axis, float size);
    // Anchors to one parent edge, an inset from it, and the size along that axis (layout groups).
    void setInsetAndSizeFromParentEdge(Edge edge, float inset, float size);
    // Anchor point, pivot, position and size in one go (scene builders).
    void place(glm::vec2 anchor, glm::vec2 anchoredPosition, glm::vec2 size, glm::vec2 pivot = {0.5f, 0.5f});
    // Fills the parent: anchors 0..1, no offsets.
    void stretch(glm::vec2 insetMin = {0, 0}, glm::vec2 insetMax = {0, 0});

    // Corners bottom-left, top-left, top-right, bottom-right.
    std::array<glm::vec3, 4> localCorners() const;
    std::array<glm::vec3, 4> worldCorners() const;
    glm::vec3 worldCenter() const;

    // Bumped when this rectangle's size or placement in its own space changes.
    unsigned rectVersion() const { return rectVersion_; }
    RectTransform* parentRect() const;
    // Brings the local position up to date with the parent's rectangle (cheap when nothing moved).
    void sync() const;

    void onEnable() override;
    void onDisable() override;

protected:
    void onTransformChanged() override;

private:
    void rectChanged();
    // The anchor box in the parent's local space, from the parent's current rectangle.
    void anchorBox(glm::vec2& aMin, glm::vec2& aMax) const;
    glm::vec2 anchorReference() const;
    void applyPosition() const;
    void syncChildren() const;

    glm::vec2 anchorMin_{0.5f}, anchorMax_{0.5f};
    glm::vec2 pivot_{0.5f};
    glm::vec2 anchored_{0.0f};
    glm::vec2 sizeDelta_{100.0f, 100.0f};
    mutable unsigned rectVersion_ = 1;
    mutable glm::vec2 lastSize_{-1.0f};
    mutable glm::vec3 lastLocal_{0.0f};
    mutable const GameObject* lastParent_ = nullptr;
    mutable unsigned parentVersionSeen_ = 0;
    mutable bool applying_ = false;
};

// Helpers for points and rectangles between the screen and UI objects.
class RectTransformUtility {
public:
    // The point in the rectangle's local plane under the screen point; false when the plane is
    // edge-on to the view. Overlay canvases need no camera.
    static bool screenPointToLocalPoint(const RectTransform& rect, glm::vec2 screen, glm::vec2& local);
    static bool rectangleContainsScreenPoint(const RectTransform& rect, glm::vec2 screen);
    // Where a world point of a UI object lies on the screen.
    static glm::vec2 worldToScreenPoint(const RectTransform& rect, const glm::vec3& world);
};

}  // namespace engine
