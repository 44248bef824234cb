#pragma once
// Layout groups place their active children: in a row, in a column, or in a grid of cells.
// LayoutGroup is the shared base (padding, child alignment, the children taking part, and the
// placement helpers), open for custom groups that compute their own cells.
#include <vector>

#include <glm/glm.hpp>

#include "engine/ui/Canvas.h"
#include "engine/ui/Layout.h"
#include "engine/ui/Text.h"

namespace engine {

struct Padding {
    float left = 0, right = 0, top = 0, bottom = 0;
    float horizontal() const { return left + right; }
    float vertical() const { return top + bottom; }
};

class LayoutGroup : public UiBehaviour, public ILayoutElement, public ILayoutController {
public:
    Padding padding() const { return padding_; }
    void setPadding(const Padding& p);
    TextAnchor childAlignment() const { return childAlignment_; }
    void setChildAlignment(TextAnchor a);

    // Gathers the children that take part (active, not ignoring layout), then the widths.
    void calculateLayoutInputHorizontal() override;
    void calculateLayoutInputVertical() override {}
    float minWidth() const override { return totalMin_[0]; }
    float preferredWidth() const override { return totalPreferred_[0]; }
    float flexibleWidth() const override { return totalFlexible_[0]; }
    float minHeight() const override { return totalMin_[1]; }
    float preferredHeight() const override { return totalPreferred_[1]; }
    float flexibleHeight() const override { return totalFlexible_[1]; }

    const std::vector<RectTransform*>& rectChildren() const { return rectChildren_; }

    void onEnable() override;
    void onDisable() override;

protected:
    LayoutGroup() = default;
    LayoutGroup(const LayoutGroup& o);

    void setLayoutInputForAxis(float totalMin, float totalPreferred, float totalFlexible, int axis);
    float totalMinSize(int axis) const { return totalMin_[axis]; }
    float totalPreferredSize(int axis) const { return totalPreferred_[axis]; }
    float totalFlexibleSize(int axis) const { return totalFlexible_[axis]; }
    // 0, 0.5 or 1: where children sit along the axis (0: left or top).
    float alignmentOnAxis(int axis) const;
    // The inset from the left or top edge that aligns content of this size (padding excluded).
    float startOffset(int axis, float requiredSpaceWithoutPadding) const;
    // Places a child at an inset from the parent's left (axis 0) or top (axis 1) edge.
    void setChildAlongAxis(RectTransform& rect, int axis, float pos, float size);
    void setChildAlongAxis(RectTransform& rect, int axis, float pos);
    void setDirty();

    Padding padding_;
    TextAnchor childAlignment_ = TextAnchor::UpperLeft;
    std::vector<RectTransform*> rectChildren_;

private:
    float totalMin_[2] = {0, 0}, totalPreferred_[2] = {0, 0}, totalFlexible_[2] = {0, 0};
};

class HorizontalOrVerticalLayoutGroup : public LayoutGroup {
public:
    float spacing() const { return spacing_; }
    void setSpacing(float s);
    bool childForceExpandWidth() const { return forceExpand_[0]; }
    bool childForceExpandHeight() const { return forceExpand_[1]; }
    void setChildForceExpand(bool width, bool height);
    // Whether the group sets the children's sizes (else only their positions).
    bool childControlWidth() const { return control_[0]; }
    bool childControlHeight() const { return control_[1]; }
    void setChildControlSize(bool width, bool height);
    bool reverseArrangement() const { return reverse_; }
    void setReverseArrangement(bool on);

protected:
    void calcAlongAxis(int axis, bool isVertical);
    void setChildrenAlongAxis(int axis, bool isVertical);

private:
    void childSizes(RectTransform& child, int axis, float& mn, float& pref, float& flex) const;

    float spacing_ = 0.0f;
    bool forceExpand_[2] = {true, true};
    bool control_[2] = {true, true};
    bool reverse_ = false;
};

class HorizontalLayoutGroup : public HorizontalOrVerticalLayoutGroup {
public:
    LUMORA_CLONEABLE(HorizontalLayoutGroup)
    void calculateLayoutInputHorizontal() override;
    void calculateLayoutInputVertical() override;
    void setLayoutHorizontal() override;
    void setLayoutVertical() override;
};

class VerticalLayoutGroup : public HorizontalOrVerticalLayoutGroup {
public:
    LUMORA_CLONEABLE(VerticalLayoutGroup)
    void calculateLayoutInputHorizontal() override;
    void calculateLayoutInputVertical() override;
    void setLayoutHorizontal() override;
    void setLayoutVertical() override;
};

class GridLayoutGroup : public LayoutGroup {
public:
    LUMORA_CLONEABLE(GridLayoutGroup)
    enum class Corner { UpperLeft, UpperRight, LowerLeft, LowerRight };
    enum class Axis { Horizontal, Vertical };
    enum class Constraint { Flexible, FixedColumnCount, FixedRowCount };

    glm::vec2 cellSize() const { return cellSize_; }
    void setCellSize(glm::vec2 s);
    glm::vec2 spacing() const { return spacing_; }
    void setSpacing(glm::vec2 s);
    Corner startCorner() const { return startCorner_; }
    void setStartCorner(Corner c);
    Axis startAxis() const { return startAxis_; }
    void setStartAxis(Axis a);
    Constraint constraint() const { return constraint_; }
    void setConstraint(Constraint c);
    int constraintCount() const { return constraintCount_; }
    void setConstraintCount(int n);

    void calculateLayoutInputHorizontal() override;
    void calculateLayoutInputVertical() override;
    void setLayoutHorizontal() override;
    void setLayoutVertical() override;

protected:
    void setCellsAlongAxis(int axis);

    glm::vec2 cellSize_{100.0f, 100.0f};
    glm::vec2 spacing_{0.0f, 0.0f};
    Corner startCorner_ = Corner::UpperLeft;
    Axis startAxis_ = Axis::Horizontal;
    Constraint constraint_ = Constraint::Flexible;
    int constraintCount_ = 2;
};

// Sizes its own rectangle to what its content asks for (min or preferred), per axis.
class ContentSizeFitter : public UiBehaviour, public ILayoutSelfController {
public:
    LUMORA_CLONEABLE(ContentSizeFitter)
    enum class FitMode { Unconstrained, MinSize, PreferredSize };
    FitMode horizontalFit() const { return fit_[0]; }
    FitMode verticalFit() const { return fit_[1]; }
    void setHorizontalFit(FitMode m);
    void setVerticalFit(FitMode m);
    void setLayoutHorizontal() override;
    void setLayoutVertical() override;
    void onEnable() override;
    void onDisable() override;

private:
    void fitAxis(int axis);
    FitMode fit_[2] = {FitMode::Unconstrained, FitMode::Unconstrained};
};

// Overrides the sizes an object gives to layouts, or takes it out of layout.
class LayoutElement : public UiBehaviour, public ILayoutElement, public ILayoutIgnorer {
public:
    LUMORA_CLONEABLE(LayoutElement)
    bool ignoreLayout() const override { return ignoreLayout_; }
    void setIgnoreLayout(bool on);
    // Values below 0 are not set.
    float minWidth() const override { return min_[0]; }
    float minHeight() const override { return min_[1]; }
    float preferredWidth() const override { return preferred_[0]; }
    float preferredHeight() const override { return preferred_[1]; }
    float flexibleWidth() const override { return flexible_[0]; }
    float flexibleHeight() const override { return flexible_[1]; }
    void setMinSize(float width, float height);
    void setPreferredSize(float width, float height);
    void setFlexibleSize(float width, float height);
    int layoutPriority() const override { return priority_; }
    void setLayoutPriority(int p);
    void onEnable() override;
    void onDisable() override;

private:
    bool ignoreLayout_ = false;
    float min_[2] = {-1, -1}, preferred_[2] = {-1, -1}, flexible_[2] = {-1, -1};
    int priority_ = 1;
};

}  // namespace engine
