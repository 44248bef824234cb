#pragma once
// The layout protocol. A rebuild runs four passes over a canvas: the horizontal inputs (minimum,
// preferred and flexible widths) from the leaves up, the horizontal placement from the top down,
// then the same for heights, so heights may depend on widths (wrapped text).
namespace engine {

class RectTransform;

// Something that tells layouts what size it wants (images, texts, layout groups, LayoutElement).
class ILayoutElement {
public:
    virtual ~ILayoutElement() = default;
    virtual void calculateLayoutInputHorizontal() {}
    virtual void calculateLayoutInputVertical() {}
    virtual float minWidth() const { return 0.0f; }
    virtual float preferredWidth() const { return 0.0f; }
    virtual float flexibleWidth() const { return -1.0f; }  // < 0: not set
    virtual float minHeight() const { return 0.0f; }
    virtual float preferredHeight() const { return 0.0f; }
    virtual float flexibleHeight() const { return -1.0f; }
    // The element with the highest priority on an object decides each value it sets.
    virtual int layoutPriority() const { return 0; }
};

// Something that sets rectangles: layout groups place children, fitters size their own object.
class ILayoutController {
public:
    virtual ~ILayoutController() = default;
    virtual void setLayoutHorizontal() = 0;
    virtual void setLayoutVertical() = 0;
};

// A controller of its own rectangle (a content size fitter): runs before the object's groups.
class ILayoutSelfController : public ILayoutController {};

// An object that layout groups leave alone.
class ILayoutIgnorer {
public:
    virtual ~ILayoutIgnorer() = default;
    virtual bool ignoreLayout() const = 0;
};

enum class LayoutAxis { Horizontal = 0, Vertical = 1 };

// Reads what an object's layout elements say (the highest priority wins for each value).
class LayoutUtility {
public:
    static float minSize(const RectTransform& rect, int axis);
    static float preferredSize(const RectTransform& rect, int axis);
    static float flexibleSize(const RectTransform& rect, int axis);
    static float preferredWidth(const RectTransform& rect) { return preferredSize(rect, 0); }
    static float preferredHeight(const RectTransform& rect) { return preferredSize(rect, 1); }
};

// Runs the four passes over every active canvas (the UI system calls it when layouts are dirty),
// or over one object's subtree at once (forceRebuildLayoutImmediate).
class LayoutRebuilder {
public:
    static void rebuildAll();
    static void forceRebuildLayoutImmediate(RectTransform& root);
    static void markLayoutForRebuild(RectTransform& rect);
};

}  // namespace engine
